#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "classroom/api/Gates.h"
#include "classroom/class/ClassRoom.h"

namespace fig::classroom {

// A request as the class's API sees it, whatever carried it.
struct ApiRequest {
    std::string method;
    std::string path;            // decoded, without the query
    std::string roundParameter;  // ?round=ID, empty when absent
    std::string authorization;   // the Authorization header
    std::string contentType;     // the Content-Type header
    std::string body;
    std::string peer;  // the client's address, for the limits per address
};

struct ApiAnswer {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

inline constexpr std::size_t largestBody = std::size_t{16} * 1024;

// The pupils' address and the board's QR code of it, as the board shows them.
struct ClassAddresses {
    std::vector<std::string> pupils;  // "http://ADDRESS:PORT/"
    int qrSize = 0;
    std::string qrModules;  // row by row, '1' dark
};

// The class's API on top of the class room: every /api/ request, its checks and answers.
class ClassApi {
  public:
    ClassApi(ClassRoom& room, std::string token);
    // Known once the server has its port; set before it serves.
    void setAddresses(ClassAddresses addresses) { addresses_ = std::move(addresses); }
    // The clock the limits read; set before it serves.
    void setClock(const Now& now) { gates_ = std::make_unique<Gates>(now); }

    [[nodiscard]] ApiAnswer handle(const ApiRequest& request) const;
    // "Bearer TOKEN" with the teacher's token, compared in constant time.
    [[nodiscard]] bool teacher(std::string_view authorization) const;

  private:
    [[nodiscard]] ApiAnswer classInfo() const;
    [[nodiscard]] ApiAnswer join(const std::string& body, const std::string& peer) const;
    [[nodiscard]] ApiAnswer postRuns(const std::string& body, const std::string& peer) const;
    [[nodiscard]] ApiAnswer dealTickets(const std::string& body, const std::string& peer) const;
    // The class code's check, within the limit of wrong codes per address; nullopt: right.
    [[nodiscard]] std::optional<ApiAnswer> wrongCode(const std::string& code,
                                                     const std::string& peer) const;
    [[nodiscard]] ApiAnswer board(const std::string& roundParameter) const;
    [[nodiscard]] ApiAnswer newRound(const std::string& body) const;
    [[nodiscard]] ApiAnswer roundAction(const ApiRequest& request,
                                        const std::vector<std::string_view>& parts) const;

    ClassRoom& room_;
    std::string token_;
    ClassAddresses addresses_;
    std::unique_ptr<Gates> gates_ = std::make_unique<Gates>();
};

}  // namespace fig::classroom
