#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "classroom/api/ApiExchange.h"
#include "classroom/class/ClassRoom.h"

namespace fig::classroom {

// The pupils' address and the board's QR code of it, as the board shows them.
struct ClassAddresses {
    std::vector<std::string> pupils;  // "http://ADDRESS:PORT/"
    int qrSize = 0;
    std::string qrModules;  // row by row, '1' dark
};

ApiAnswer jsonAnswer(int status, const nlohmann::json& body);
// {"error": reason}, the reason in words for the page.
ApiAnswer refusedAnswer(int status, const std::string& reason);
// A post the class did not take, with its status and words.
// The refusal's status and words; `detail`, when given, says it more precisely; a wait, when
// given, goes with it (Retry-After and "retryAfter", in seconds).
ApiAnswer postRefusedAnswer(PostRefusal why, const std::string& detail = "",
                            long long waitSeconds = 0);

nlohmann::json roundJson(const Round& round);

// What the board shows of one round, beside every round and the class's addresses.
nlohmann::json boardJson(const RoundView& view, const std::vector<Round>& rounds,
                         const std::string& code, const ClassAddresses& addresses);

}  // namespace fig::classroom
