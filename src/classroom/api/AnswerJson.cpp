#include "classroom/api/AnswerJson.h"

#include <array>
#include <cmath>
#include <utility>

#include "simulation/ValueRules.h"

namespace fig::classroom {

namespace {

using nlohmann::json;

// Every reason the class gives, its status and its words for the pupil.
struct PostRefusalAnswer {
    PostRefusal why;
    int status;
    const char* words;
};

constexpr std::array postRefusalAnswers{
    PostRefusalAnswer{PostRefusal::runsOutOfBounds, 400, "número de corridas fora dos limites"},
    PostRefusalAnswer{PostRefusal::stuckState, 422,
                      "replayState não pode ser todo zero: o gerador nunca sairia dele"},
    PostRefusalAnswer{PostRefusal::roundNotOpen, 409,
                      "a rodada não está aberta: espere o professor abrir outra"},
    PostRefusalAnswer{PostRefusal::otherValues, 409, "os valores não são os da rodada"},
    PostRefusalAnswer{PostRefusal::roundClosedMeanwhile, 409,
                      "a rodada fechou antes de a corrida chegar"},
    PostRefusalAnswer{PostRefusal::tooManyPosts, 429,
                      "envios demais neste minuto; tente de novo daqui a pouco"},
    PostRefusalAnswer{PostRefusal::serverBusy, 429,
                      "o servidor está ocupado; tente de novo daqui a pouco"},
    PostRefusalAnswer{PostRefusal::stopping, 503,
                      "o servidor está parando; a corrida fica para depois"},
    PostRefusalAnswer{PostRefusal::runDiffers, 422,
                      "os números da corrida não conferem com a simulação"},
    PostRefusalAnswer{PostRefusal::runsDiffer, 422,
                      "os números das corridas não conferem com a simulação"},
    PostRefusalAnswer{PostRefusal::replayTooLong, 422,
                      "a corrida não termina como uma corrida desta rodada terminaria"},
    PostRefusalAnswer{PostRefusal::ticket, 409, "o bilhete não serve para esta corrida"},
    PostRefusalAnswer{PostRefusal::notKept, 503,
                      "o computador do professor não conseguiu guardar a corrida; ela fica na "
                      "sua página e é enviada de novo daqui a pouco"},
};

json ticketsJson(const TicketCounts& counts) {
    return {
        {"dealt", counts.dealt}, {"returned", counts.returned}, {"abandoned", counts.abandoned}};
}

json histogramJson(const std::vector<std::uint64_t>& packCounts) {
    json histogram = json::array();
    for (std::size_t t = 0; t < packCounts.size(); ++t) {
        if (packCounts[t] > 0) {
            histogram.push_back({t, packCounts[t]});
        }
    }
    return histogram;
}

// The exact distribution's negligible tail is left out: it would only weigh the answer.
json exactJson(const std::vector<double>& distribution) {
    json exact = json::array();
    for (std::size_t t = 1; t < distribution.size(); ++t) {
        if (distribution[t] >= 1e-7) {
            exact.push_back({t, distribution[t]});
        }
    }
    return exact;
}

}  // namespace

ApiAnswer jsonAnswer(int status, const json& body) {
    return {status, "application/json", body.dump(), {}};
}

ApiAnswer refusedAnswer(int status, const std::string& reason) {
    return jsonAnswer(status, json{{"error", reason}});
}

ApiAnswer postRefusedAnswer(PostRefusal why, const std::string& detail, long long waitSeconds) {
    for (const PostRefusalAnswer& refusal : postRefusalAnswers) {
        if (refusal.why != why) {
            continue;
        }
        ApiAnswer answer = refusedAnswer(refusal.status, detail.empty() ? refusal.words : detail);
        if (waitSeconds > 0) {
            // The page says how long the post waits, and when it goes.
            answer = jsonAnswer(refusal.status,
                                json{{"error", refusal.words}, {"retryAfter", waitSeconds}});
            answer.headers.emplace_back("Retry-After", std::to_string(waitSeconds));
        }
        return answer;
    }
    return refusedAnswer(500, "erro interno");
}

json roundJson(const Round& round) {
    json body{{"id", round.id}, {"open", round.open}};
    const AlbumParameters values = parametersOf(round.values);
    for (const AlbumValue& value : albumValues) {
        body[std::string(value.key)] = static_cast<int>(values.*value.member);
    }
    return body;
}

json boardJson(const RoundView& view, const std::vector<Round>& rounds, const std::string& code,
               const ClassAddresses& addresses) {
    json body;
    body["code"] = code;
    body["addresses"] = addresses.pupils;
    body["qr"] = {{"size", addresses.qrSize}, {"modules", addresses.qrModules}};
    body["rounds"] = json::array();
    for (const Round& r : rounds) {
        body["rounds"].push_back(roundJson(r));
    }
    body["round"] = roundJson(view.round);
    body["runs"] = view.runs;
    body["pupils"] = json::array();
    for (const auto& pupil : view.pupils) {
        body["pupils"].push_back({{"pupil", pupil.pupil},
                                  {"nickname", pupil.nickname},
                                  {"runs", pupil.runs},
                                  {"meanPacks", pupil.meanPacks},
                                  {"tickets", ticketsJson(pupil.tickets)},
                                  {"seenAgo", pupil.seenAgo},
                                  {"here", pupil.here},
                                  {"left", pupil.left}});
    }
    const double runs = static_cast<double>(view.runs);
    body["pooled"] = {
        {"meanPacks", view.meanPacks},
        {"standardError", view.runs > 1 ? view.packsDeviation / std::sqrt(runs) : 0.0},
        {"exactMean", view.theory->expectedPacks},
        {"completeRuns", view.completeRuns},
        {"completeProbability", view.theory->completeProbability},
        {"surelyCompletes", view.theory->surelyCompletes},
        {"histogram", histogramJson(view.packCounts)},
        {"exact", exactJson(view.theory->packsDistribution)}};
    body["tickets"] = ticketsJson(view.tickets);
    body["tickets"]["abandonedPooled"] = view.abandonedReplayed;
    body["meanTrail"] = json::array();
    for (const auto& [soFar, mean] : view.trail) {
        body["meanTrail"].push_back({soFar, mean});
    }
    return body;
}

}  // namespace fig::classroom
