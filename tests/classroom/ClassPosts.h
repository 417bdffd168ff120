#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "classroom/api/AnswerJson.h"
#include "classroom/class/RunReplay.h"
#include "platform/HexText.h"

namespace fig::classroom::test {

inline constexpr const char* pupilA = "pupil-aaaaaaaaaaaaaaaa";
inline constexpr const char* pupilB = "pupil-bbbbbbbbbbbbbbbb";

inline nlohmann::json reportOf(const AlbumParameters& v, const SimulationResult& r) {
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

// A true block of laboratory runs.
inline nlohmann::json blockPost(const std::string& code, long long round, std::uint64_t seed,
                                std::uint64_t runs,
                                const AlbumParameters& values = defaultParameters,
                                const std::string& pupil = pupilA,
                                const std::string& nickname = "Ana") {
    std::uint64_t packs = 0;
    std::uint64_t complete = 0;
    for (const SimulationResult& run : replayBlock(values, seed, runs)) {
        packs += static_cast<std::uint64_t>(run.packsBought);
        complete += static_cast<std::uint64_t>(run.albumComplete);
    }
    return {{"code", code},   {"pupil", pupil},      {"nickname", nickname},
            {"round", round}, {"kind", "block"},     {"seed", std::to_string(seed)},
            {"runs", runs},   {"packsTotal", packs}, {"completeCount", complete}};
}

}  // namespace fig::classroom::test
