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
// A request the class did not take: the reason's status, and {"error": words, "reason":
// key} beside the fields of `more`; `detail`, when given, says it more precisely. A wait in
// `more` ("retryAfter", in seconds) goes in Retry-After too.
ApiAnswer postRefusedAnswer(PostRefusal why, const std::string& detail = "",
                            nlohmann::json more = nlohmann::json::object());

// The five values under their JSON keys, as whole numbers.
nlohmann::json valuesJson(const AlbumParameters& values);

nlohmann::json roundJson(const Round& round);
// A round's guesses for the board: null when it asks for none; their number, and once
// revealed their histogram and median.
nlohmann::json guessesJson(const Round& round, const GuessFigures& guesses);

// The class the board shows, and every class with its rounds.
struct BoardClass {
    ClassRecord current;
    std::vector<ClassSummary> classes;
};

nlohmann::json classesJson(const std::vector<ClassSummary>& classes);
// What the board shows of one round, beside the class's rounds, its classes and addresses.
nlohmann::json boardJson(const RoundView& view, const std::vector<Round>& rounds,
                         const BoardClass& shown, const ClassAddresses& addresses);

}  // namespace fig::classroom
