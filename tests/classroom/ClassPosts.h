/*
 * Builds the JSON bodies of pupils' posts with true results: each builder replays its runs from
 * the very state or seed it puts in the post, so a receiver that replays them the same way gets
 * the same figures. Two builders start from a seed chosen by the caller and add a nickname; the
 * other two start from a dealt ticket, repeat it in the post and send no nickname. reportOf and
 * blockTotals work out the figures for both pairs.
 */
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <utility>

#include "classroom/api/AnswerJson.h"
#include "classroom/class/RunReplay.h"
#include "platform/HexText.h"

namespace fig::classroom::test {

inline constexpr const char* pupilA = "pupil-aaaaaaaaaaaaaaaa";
inline constexpr const char* pupilB = "pupil-bbbbbbbbbbbbbbbb";

inline nlohmann::json reportOf(const AlbumParameters& v, const SimulationResult& r) {
    // The album's values and the run's results share one flat object. update overwrites a key
    // already there, so no result may take the name of a value.
    nlohmann::json report = valuesJson(v);
    report.update({{"packsBought", r.packsBought},
                   {"totalCost", r.totalCost},
                   {"newCount", r.newCount},
                   {"repeatedCount", r.repeatedCount},
                   {"missingCount", r.missingCount},
                   {"albumComplete", r.albumComplete}});
    return report;
}

// A true canvas run of these values from the generator seeded with `seed`.
inline nlohmann::json canvasPost(const std::string& code, long long round, std::uint64_t seed,
                                 const AlbumParameters& values = defaultParameters,
                                 const std::string& pupil = pupilA,
                                 const std::string& nickname = "Ana") {
    // The state is taken before anything is drawn, so the replay below and a reader of the posted
    // text both start at the first draw.
    const Random::State state = Random(seed).state();
    const std::string hex = stateHex(state);
    return {{"code", code},
            {"pupil", pupil},
            {"nickname", nickname},
            {"round", round},
            {"kind", "canvas"},
            {"replayState", hex},
            {"report", reportOf(values, replayCanvasRun(values, state))}};
}

// The totals a block of laboratory runs of this seed reports: packs bought, and albums
// completed.
inline std::pair<std::uint64_t, std::uint64_t> blockTotals(const AlbumParameters& values,
                                                           std::uint64_t seed, std::uint64_t runs) {
    std::uint64_t packs = 0;
    std::uint64_t complete = 0;
    for (const SimulationResult& run : replayBlock(values, seed, runs)) {
        packs += static_cast<std::uint64_t>(run.packsBought);
        // A completed album counts 1 and an incomplete one 0: runs of 30, 45 and 50 packs with
        // only the last complete give {125, 1}.
        complete += static_cast<std::uint64_t>(run.albumComplete);
    }
    return {packs, complete};
}

// A true block of laboratory runs.
inline nlohmann::json blockPost(const std::string& code, long long round, std::uint64_t seed,
                                std::uint64_t runs,
                                const AlbumParameters& values = defaultParameters,
                                const std::string& pupil = pupilA,
                                const std::string& nickname = "Ana") {
    const auto [packs, complete] = blockTotals(values, seed, runs);
    // The seed goes as decimal text, the counts as numbers: a reader that holds numbers as doubles
    // keeps whole ones exact only up to 2^53, less than a 64-bit seed can need.
    return {{"code", code},   {"pupil", pupil},      {"nickname", nickname},
            {"round", round}, {"kind", "block"},     {"seed", std::to_string(seed)},
            {"runs", runs},   {"packsTotal", packs}, {"completeCount", complete}};
}

// A true canvas run of a dealt ticket's state ({"ticket", "replayState"}), as the page posts
// it; the tests' desk and the load benchmark both build their posts here.
inline nlohmann::json ticketCanvasPost(const std::string& code, const std::string& pupil,
                                       long long round, const nlohmann::json& ticket,
                                       const AlbumParameters& values = defaultParameters) {
    // The ticket is const, so [] adds no missing key: both keys must be there, replayState as text
    // that stateOfHex can read.
    const std::string hex = ticket["replayState"];
    const SimulationResult r = replayCanvasRun(values, *stateOfHex(hex));
    return {{"code", code},
            {"pupil", pupil},
            {"round", round},
            {"kind", "canvas"},
            {"ticket", ticket["ticket"]},
            {"replayState", hex},
            {"report", reportOf(values, r)}};
}

// A true block of laboratory runs of a dealt ticket's seed ({"ticket", "seed"}).
inline nlohmann::json ticketBlockPost(const std::string& code, const std::string& pupil,
                                      long long round, const nlohmann::json& ticket,
                                      std::uint64_t runs,
                                      const AlbumParameters& values = defaultParameters) {
    // The text is kept as dealt for the post and turned into a number just for the replay;
    // std::stoull throws if it does not start with one.
    const std::string seed = ticket["seed"];
    const auto [packs, complete] = blockTotals(values, std::stoull(seed), runs);
    return {{"code", code},
            {"pupil", pupil},
            {"round", round},
            {"kind", "block"},
            {"ticket", ticket["ticket"]},
            {"seed", seed},
            {"runs", runs},
            {"packsTotal", packs},
            {"completeCount", complete}};
}

}  // namespace fig::classroom::test
