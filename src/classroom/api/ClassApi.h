#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "classroom/api/AnswerJson.h"
#include "classroom/api/ApiExchange.h"
#include "classroom/api/ApiRoutes.h"
#include "classroom/api/Gates.h"
#include "classroom/class/ClassRoom.h"

namespace fig::classroom {

// The class's API on top of the class room: every /api/ request, routed by one table,
// checked, and answered. The transport sees only ApiRequest, ApiAnswer and the updates the
// board's event stream sends.
class ClassApi {
  public:
    ClassApi(ClassRoom& room, const std::string& token);
    // The teacher's token known only by its SHA-256 (sha256Hex), as the data file keeps it.
    struct TokenHash {
        std::string hex;
    };
    ClassApi(ClassRoom& room, const TokenHash& token);
    // The pupils' addresses and the QR code for a class code: known once the server has its
    // port; set before it serves. A new class's code brings new ones.
    using AddressesOf = std::function<ClassAddresses(const std::string& code)>;
    void setAddresses(AddressesOf addressesOf) { addressesOf_ = std::move(addressesOf); }
    void setAddresses(const ClassAddresses& fixed) {
        addressesOf_ = [fixed](const std::string&) { return fixed; };
    }
    // The clock the limits per address and per pupil read; set before it serves.
    void setClock(const Now& now) { gates_ = std::make_unique<Gates>(now); }

    [[nodiscard]] ApiAnswer handle(const ApiRequest& request) const;
    // Every endpoint, in one table.
    static std::span<const ApiRoute> routes();

    // For the board's event stream: the class's changes so far, a wait for the next (or the
    // class's close), and the update event that tells the board of them.
    [[nodiscard]] std::uint64_t changes() const { return room_.changes(); }
    std::uint64_t waitForChange(std::uint64_t seen, std::chrono::milliseconds timeout) const {
        return room_.waitForChange(seen, timeout);
    }
    [[nodiscard]] bool closed() const { return room_.closed(); }
    [[nodiscard]] std::string updateEvent() const;
    // The class stops: replays are cut short and the event streams end.
    void close() const { room_.close(); }
    // The server's own replays (ClassRoom::replayDue), run on the transport's pool when the
    // alarm it is given says.
    std::optional<ClassRoom::Clock::time_point> replayDue() const { return room_.replayDue(); }
    void onReplayDue(ClassRoom::ReplayAlarm alarm) const { room_.onReplayDue(std::move(alarm)); }

    // "Bearer TOKEN" with the teacher's token, compared in constant time (its hash): the
    // routes' teacher rule, and the event streams'.
    [[nodiscard]] bool teacher(std::string_view authorization) const;

    // For the pupils' event stream, whose Authorization is "Pupil CODE ID": the refusal of
    // one who may not follow it (a wrong code counts as one), whether it still holds, the
    // pupil following or not, and the event that tells the pages of the class's round.
    [[nodiscard]] std::optional<ApiAnswer> pupilStreamRefusal(std::string_view authorization,
                                                              const std::string& peer) const;
    [[nodiscard]] bool pupilHolds(std::string_view authorization) const;
    void pupilFollowing(std::string_view authorization, bool following) const;
    [[nodiscard]] std::string pupilsEvent() const;

  private:
    ApiAnswer classInfo(const ApiRequest& request, const PathValues& path) const;
    ApiAnswer join(const ApiRequest& request, const PathValues& path) const;
    ApiAnswer postRuns(const ApiRequest& request, const PathValues& path) const;
    ApiAnswer dealTickets(const ApiRequest& request, const PathValues& path) const;
    ApiAnswer postGuess(const ApiRequest& request, const PathValues& path) const;
    // A pupil's code and id checked (the code as wrongCode does); nullopt: both hold.
    [[nodiscard]] std::optional<ApiAnswer> notThePupil(const std::string& code,
                                                       const std::string& pupil,
                                                       const std::string& peer) const;
    // The class code's check, within the limit of wrong codes per address; nullopt: right.
    [[nodiscard]] std::optional<ApiAnswer> wrongCode(const std::string& code,
                                                     const std::string& peer) const;
    [[nodiscard]] std::string inClass(const std::string& peer) const;
    ApiAnswer events(const ApiRequest& request, const PathValues& path) const;
    ApiAnswer pupilState(const ApiRequest& request, const PathValues& path) const;
    ApiAnswer leave(const ApiRequest& request, const PathValues& path) const;
    std::optional<ApiAnswer> pupilOf(const ApiRequest& request, std::string& pupil) const;
    ApiAnswer board(const ApiRequest& request, const PathValues& path) const;
    ApiAnswer newClass(const ApiRequest& request, const PathValues& path) const;
    [[nodiscard]] ClassAddresses addressesFor(const std::string& code) const;
    ApiAnswer newRound(const ApiRequest& request, const PathValues& path) const;
    ApiAnswer openRound(const ApiRequest& request, const PathValues& path) const;
    ApiAnswer closeRound(const ApiRequest& request, const PathValues& path) const;
    ApiAnswer revealGuesses(const ApiRequest& request, const PathValues& path) const;
    ApiAnswer exportCsv(const ApiRequest& request, const PathValues& path) const;
    ApiAnswer exportGuesses(const ApiRequest& request, const PathValues& path) const;
    [[nodiscard]] static ApiAnswer csvAnswer(std::string csv, const std::string& name);
    ApiAnswer plot(const ApiRequest& request, const PathValues& path) const;
    ApiAnswer removePupilRuns(const ApiRequest& request, const PathValues& path) const;
    [[nodiscard]] ApiAnswer setRoundOpen(const PathValues& path, bool open) const;

    ClassRoom& room_;
    std::string tokenHash_;
    AddressesOf addressesOf_;
    // The last code's addresses, made once: a QR code is not drawn at every board's load.
    mutable std::mutex addressesMutex_;
    mutable std::string addressesCode_;
    mutable bool addressesMade_ = false;
    mutable ClassAddresses addresses_;
    std::unique_ptr<Gates> gates_ = std::make_unique<Gates>();
};

}  // namespace fig::classroom
