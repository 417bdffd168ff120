/*
 * Builds the JSON bodies and HTTP answers that the class server sends. Refusals are looked up in
 * one table that gives status, key and words together, while the board's body is put together from
 * the smaller builders for rounds, guesses, tickets, histograms and classes. The builders only
 * read what they are given and keep nothing between calls, so the caller has to gather a
 * consistent view first.
 */
#include "classroom/api/AnswerJson.h"

#include <array>
#include <cmath>
#include <utility>

#include "platform/Messages.h"
#include "simulation/ValueRules.h"

namespace fig::classroom {

namespace {

using nlohmann::json;

// Every reason the class gives: its key for the pages, its status and its words.
struct PostRefusalAnswer {
    PostRefusal why;
    const char* key;
    int status;
    // Kept untranslated: the table is constexpr, so translate runs only when an answer is made.
    const char* words;
};

// One row for each reason. A reason added to PostRefusal without a row here is answered as a 500
// internal error. The rows with 429 and 503 are those whose words tell the pupil that the run
// waits or goes again, so status and words should change together.
constexpr std::array postRefusalAnswers{
    PostRefusalAnswer{PostRefusal::runsOutOfBounds, "runsOutOfBounds", 400,
                      translatedLater("the number of runs is out of bounds")},
    PostRefusalAnswer{PostRefusal::stuckState, "stuckState", 422,
                      translatedLater("the run's starting state is all zeros: the generator "
                                      "would never leave it")},
    PostRefusalAnswer{PostRefusal::roundNotOpen, "roundNotOpen", 409,
                      translatedLater("the round is not open: wait for the teacher to open "
                                      "the next one")},
    PostRefusalAnswer{PostRefusal::otherValues, "otherValues", 409,
                      translatedLater("the five values are not the round's")},
    PostRefusalAnswer{PostRefusal::roundClosedMeanwhile, "roundClosedMeanwhile", 409,
                      translatedLater("the round closed before the run arrived")},
    PostRefusalAnswer{PostRefusal::tooManyPosts, "tooManyPosts", 429,
                      translatedLater("too many runs sent this minute; they go again shortly")},
    PostRefusalAnswer{PostRefusal::serverBusy, "serverBusy", 429,
                      translatedLater("the server is busy; the run goes again shortly")},
    PostRefusalAnswer{PostRefusal::stopping, "stopping", 503,
                      translatedLater("the server is stopping; the run waits for it")},
    PostRefusalAnswer{PostRefusal::runDiffers, "runDiffers", 422,
                      translatedLater("the run's figures do not match the simulation")},
    PostRefusalAnswer{PostRefusal::runsDiffer, "runsDiffer", 422,
                      translatedLater("the runs' figures do not match the simulation")},
    PostRefusalAnswer{PostRefusal::replayTooLong, "replayTooLong", 422,
                      translatedLater("the run does not end as a run of this round would")},
    PostRefusalAnswer{PostRefusal::ticket, "ticket", 409,
                      translatedLater("the server's draw does not fit this run")},
    PostRefusalAnswer{PostRefusal::countedOtherwise, "countedOtherwise", 409,
                      translatedLater("the server already ran this draw itself, with other runs")},
    PostRefusalAnswer{PostRefusal::notKept, "notKept", 503,
                      translatedLater("the teacher's computer could not keep the run; it stays "
                                      "on your page and is sent again shortly")},
    PostRefusalAnswer{PostRefusal::classEnded, "classEnded", 410,
                      translatedLater("this class has ended: the teacher started a new one; "
                                      "join again with the code on the board")},
    PostRefusalAnswer{PostRefusal::guessFirst, "guessFirst", 409,
                      translatedLater("Give your guess before you start")},
    PostRefusalAnswer{PostRefusal::noGuesses, "noGuesses", 409,
                      translatedLater("this round asks for no guesses")},
    PostRefusalAnswer{PostRefusal::guessesRevealed, "guessesRevealed", 409,
                      translatedLater("this round's guesses were already revealed")},
    PostRefusalAnswer{PostRefusal::guessOutOfRange, "guessOutOfRange", 422,
                      translatedLater("the guess is outside the round's bounds")},
    PostRefusalAnswer{PostRefusal::guessGiven, "guessGiven", 409,
                      translatedLater("you already gave your guess in this round")},
};

json ticketsJson(const TicketCounts& counts) {
    return {
        {"dealt", counts.dealt}, {"returned", counts.returned}, {"abandoned", counts.abandoned}};
}

json histogramJson(const std::vector<std::uint64_t>& packCounts) {
    // Starting from an explicit array makes an empty histogram come out as [] and not null.
    json histogram = json::array();
    for (std::size_t t = 0; t < packCounts.size(); ++t) {
        if (packCounts[t] > 0) {
            // Only the counts above zero are sent, as pairs of packs and runs: {0, 0, 3, 0, 1}
            // becomes [[2,3],[4,1]]. The index has to travel with the count because of the gaps.
            histogram.push_back({t, packCounts[t]});
        }
    }
    return histogram;
}

// The exact distribution's negligible tail is left out: it would only weigh the answer.
json exactJson(const std::vector<double>& distribution) {
    json exact = json::array();
    // Starts at 1, so an entry for zero packs is never sent. With the tail cut too, the
    // probabilities sent may add up to slightly less than 1.
    for (std::size_t t = 1; t < distribution.size(); ++t) {
        if (distribution[t] >= 1e-7) {
            exact.push_back({t, distribution[t]});
        }
    }
    return exact;
}

}  // namespace

ApiAnswer jsonAnswer(int status, const json& body) {
    // dump throws when a string in the body is not valid UTF-8, so names and messages must be
    // valid before they get here.
    return {status, "application/json", body.dump(), {}};
}

ApiAnswer refusedAnswer(int status, const std::string& reason) {
    return jsonAnswer(status, json{{"error", reason}});
}

// `more` is taken by value and becomes the body itself, so it must be an object. Its own "error"
// or "reason" would be overwritten by the ones set here.
ApiAnswer postRefusedAnswer(PostRefusal why, const std::string& detail, json more) {
    for (const PostRefusalAnswer& refusal : postRefusalAnswers) {
        if (refusal.why == why) {
            more["error"] = detail.empty() ? translate(refusal.words) : detail;
            more["reason"] = refusal.key;
            ApiAnswer answer = jsonAnswer(refusal.status, more);
            // The wait stays in the body and is copied to the header as JSON text. A number 5
            // gives the header 5, while a string would carry its quotes along, so callers should
            // pass a number.
            if (const auto wait = more.find("retryAfter"); wait != more.end()) {
                // The page says how long the post waits, and when it goes.
                answer.headers.emplace_back("Retry-After", wait->dump());
            }
            return answer;
        }
    }
    // Reached only when the table has no row for the reason; `detail` and `more` are dropped then.
    return refusedAnswer(500, translate("internal error"));
}

json valuesJson(const AlbumParameters& values) {
    json body = json::object();
    for (const AlbumValue& value : albumValues) {
        // Each entry of albumValues pairs a key with a pointer to a member, so a value added to
        // that table shows up here without a change. The cast makes the output a whole number
        // whatever numeric type the member has.
        body[std::string(value.key)] = static_cast<long long>(values.*value.member);
    }
    return body;
}

json roundJson(const Round& round) {
    json body{{"id", round.id}, {"open", round.open}, {"guesses", round.guesses}};
    // Merges the values in beside the round's own fields, at the same level. A value keyed "id",
    // "open" or "guesses" would replace the round's field.
    body.update(valuesJson(round.values));
    // A round without guesses has neither of these two keys, so a reader has to look at "guesses"
    // first.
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
        // Once revealed, the key is present even when there is no median, as null.
        body["median"] = guesses.median ? json(*guesses.median) : json(nullptr);
    }
    return body;
}

json classesJson(const std::vector<ClassSummary>& classes) {
    json list = json::array();
    for (const ClassSummary& c : classes) {
        json rounds = json::array();
        for (const auto& [round, runs] : c.rounds) {
            // A round is cut down to three fields here, without its values; roundJson gives the
            // full form for the rounds of the class being shown.
            rounds.push_back({{"id", round.id}, {"open", round.open}, {"runs", runs}});
        }
        list.push_back({{"id", c.record.id},
                        {"name", c.record.name},
                        {"current", c.current},
                        {"rounds", rounds}});
    }
    return list;
}

// `view` describes one round and `rounds` the list to choose from, so the shown round normally
// appears in both. view.theory is dereferenced without a check and must be set by the caller.
json boardJson(const RoundView& view, const std::vector<Round>& rounds, const BoardClass& shown,
               const ClassAddresses& addresses) {
    json body;
    body["code"] = shown.current.code;
    body["class"] = {{"id", shown.current.id}, {"name", shown.current.name}};
    body["classes"] = classesJson(shown.classes);
    body["addresses"] = addresses.pupils;
    body["qr"] = {{"size", addresses.qrSize}, {"modules", addresses.qrModules}};
    body["rounds"] = json::array();
    for (const Round& r : rounds) {
        body["rounds"].push_back(roundJson(r));
    }
    body["round"] = roundJson(view.round);
    body["runs"] = view.runs;
    // Set before the loop so that a class with no pupils sends [] and not a missing key.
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
    // Converted once for the square root below. The standard error is the deviation over the root
    // of the runs: a deviation of 12 over 144 runs gives 1. With no run or a single one it is sent
    // as 0, which also avoids dividing by zero.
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
    // These two are added to the object made just above; assigning ticketsJson after them would
    // wipe them out.
    body["tickets"]["abandonedPooled"] = view.abandonedReplayed;
    body["tickets"]["awaitingReplay"] = view.awaitingReplay;
    body["guesses"] = guessesJson(view.round, view.guesses);
    body["meanTrail"] = json::array();
    for (const auto& [soFar, mean] : view.trail) {
        // Each point is a pair, the runs so far and the mean at that point, in the order the view
        // holds them.
        body["meanTrail"].push_back({soFar, mean});
    }
    return body;
}

}  // namespace fig::classroom
