// Any request to the class server: a method, a path and a body, one after the other. Each
// gets an answer with a status and, for the API, a JSON body; never a crash, a hang or a
// sanitizer report, and a file is only ever one of the page's. The class code is fixed, so
// that well-formed posts reach the replay; the runs per post are few.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzClass.h"

namespace {

using namespace fig::classroom;
using fuzz::Class;
using fuzz::token;

constexpr std::string_view methods[] = {"GET", "POST", "DELETE", "HEAD", "PUT"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Class* const theClass = new Class();  // one class for the whole run, as a server
    if (size < 2) {
        return 0;
    }
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    ApiRequest request;
    request.method = std::string(methods[static_cast<std::uint8_t>(input[0]) % std::size(methods)]);
    if ((static_cast<std::uint8_t>(input[0]) & 0x80U) != 0) {
        request.authorization = std::string("Bearer ") + token;
    }
    if ((static_cast<std::uint8_t>(input[0]) & 0x40U) == 0) {
        request.contentType = "application/json";
    }
    const std::string_view rest = input.substr(1);
    const std::size_t end = rest.find('\n');
    request.path = std::string(rest.substr(0, end));
    if (end != std::string_view::npos) {
        request.body = std::string(rest.substr(end + 1));
    }
    const auto query = request.path.find("?round=");
    if (query != std::string::npos) {
        request.roundParameter = request.path.substr(query + 7);
        request.path.resize(query);
    }
    if (request.path.rfind("/api/", 0) == 0) {
        const ApiAnswer answer = theClass->api->handle(request);
        if (answer.status < 200 || answer.status > 599) {
            std::abort();
        }
        if (answer.contentType == "application/json" &&
            nlohmann::json::parse(answer.body, nullptr, false).is_discarded()) {
            std::abort();
        }
    } else if (const StaticFile* file = theClass->files.find(request.path)) {
        if (file->plain->find("secret") != std::string::npos) {
            std::abort();
        }
    }
    return 0;
}
