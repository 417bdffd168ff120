#include "classroom/api/AnswerJson.h"

#include <array>
#include <cmath>
#include <utility>

#include "simulation/ValueRules.h"

namespace fig::classroom {

namespace {

using nlohmann::json;

// Every reason the class gives: its key for the page, its status and its words for the pupil.
struct PostRefusalAnswer {
    PostRefusal why;
    const char* key;
    int status;
    const char* words;
};

constexpr std::array postRefusalAnswers{
    PostRefusalAnswer{PostRefusal::runsOutOfBounds, "runsOutOfBounds", 400,
                      "número de corridas fora dos limites"},
    PostRefusalAnswer{PostRefusal::stuckState, "stuckState", 422,
                      "replayState não pode ser todo zero: o gerador nunca sairia dele"},
    PostRefusalAnswer{PostRefusal::roundNotOpen, "roundNotOpen", 409,
                      "a rodada não está aberta; recarregue a página"},
    PostRefusalAnswer{PostRefusal::otherValues, "otherValues", 409,
                      "os valores não são os da rodada"},
    PostRefusalAnswer{PostRefusal::roundClosedMeanwhile, "roundClosedMeanwhile", 409,
                      "a rodada fechou antes de a corrida chegar"},
    PostRefusalAnswer{PostRefusal::tooManyPosts, "tooManyPosts", 429,
                      "envios demais neste minuto; tente de novo daqui a pouco"},
    PostRefusalAnswer{PostRefusal::serverBusy, "serverBusy", 429,
                      "o servidor está ocupado; tente de novo daqui a pouco"},
    PostRefusalAnswer{PostRefusal::stopping, "stopping", 503,
                      "o servidor está parando; a corrida fica para depois"},
    PostRefusalAnswer{PostRefusal::runDiffers, "runDiffers", 422,
                      "os números da corrida não conferem com a simulação"},
    PostRefusalAnswer{PostRefusal::runsDiffer, "runsDiffer", 422,
                      "os números das corridas não conferem com a simulação"},
    PostRefusalAnswer{PostRefusal::replayTooLong, "replayTooLong", 422,
                      "a corrida não termina como uma corrida desta rodada terminaria"},
    PostRefusalAnswer{PostRefusal::ticket, "ticket", 409, "o bilhete não serve para esta corrida"},
    PostRefusalAnswer{PostRefusal::countedOtherwise, "countedOtherwise", 409,
                      "o servidor já correu este bilhete por conta própria, com outras execuções"},
    PostRefusalAnswer{PostRefusal::notKept, "notKept", 503,
                      "o computador do professor não conseguiu guardar a corrida; ela fica na "
                      "sua página e é enviada de novo daqui a pouco"},
    PostRefusalAnswer{PostRefusal::guessFirst, "guessFirst", 409,
                      "Dê seu palpite antes de começar"},
    PostRefusalAnswer{PostRefusal::noGuesses, "noGuesses", 409, "esta rodada não pede palpites"},
    PostRefusalAnswer{PostRefusal::guessesRevealed, "guessesRevealed", 409,
                      "os palpites desta rodada já foram revelados"},
    PostRefusalAnswer{PostRefusal::guessOutOfRange, "guessOutOfRange", 422,
                      "o palpite está fora dos limites da rodada"},
    PostRefusalAnswer{PostRefusal::guessGiven, "guessGiven", 409,
                      "você já deu seu palpite nesta rodada"},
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

ApiAnswer postRefusedAnswer(PostRefusal why, const std::string& detail, json more) {
    for (const PostRefusalAnswer& refusal : postRefusalAnswers) {
        if (refusal.why == why) {
            more["error"] = detail.empty() ? refusal.words : detail;
            more["reason"] = refusal.key;
            return jsonAnswer(refusal.status, more);
        }
    }
    return refusedAnswer(500, "erro interno");
}

json valuesJson(const AlbumParameters& values) {
    json body = json::object();
    for (const AlbumValue& value : albumValues) {
        body[std::string(value.key)] = static_cast<long long>(values.*value.member);
    }
    return body;
}

json roundJson(const Round& round) {
    json body{{"id", round.id}, {"open", round.open}, {"guesses", round.guesses}};
    body.update(valuesJson(round.values));
    if (round.guesses) {
        const GuessRange range = guessRange(round.values);
        body["guessesRevealed"] = round.guessesRevealed;
        body["guessRange"] = {range.fewest, range.most};
    }
    return body;
}

// Before they are revealed only their number: the board is on the projector.
json guessesJson(const Round& round, const GuessFigures& guesses) {
    if (!round.guesses) {
        return nullptr;
    }
    json body{{"count", guesses.count}, {"revealed", round.guessesRevealed}};
    if (round.guessesRevealed) {
        body["histogram"] = json::array();
        for (const auto& [packs, count] : guesses.histogram) {
            body["histogram"].push_back({packs, count});
        }
        body["median"] = guesses.median ? json(*guesses.median) : json(nullptr);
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
                                  {"tickets", ticketsJson(pupil.tickets)}});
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
    body["tickets"]["awaitingReplay"] = view.awaitingReplay;
    body["guesses"] = guessesJson(view.round, view.guesses);
    body["meanTrail"] = json::array();
    for (const auto& [soFar, mean] : view.trail) {
        body["meanTrail"].push_back({soFar, mean});
    }
    return body;
}

}  // namespace fig::classroom
