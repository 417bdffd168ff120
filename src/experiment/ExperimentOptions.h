#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "experiment/output/OrderTable.h"
#include "experiment/runs/GroupRuns.h"
#include "experiment/runs/LoneRuns.h"
#include "experiment/strategies/GroupRules.h"
#include "experiment/strategies/OrderLast.h"
#include "platform/OptionTable.h"
#include "simulation/SharedRecords.h"

namespace fig {

inline constexpr std::uint64_t defaultExperimentRuns = 10000;
inline constexpr std::uint64_t maxExperimentRuns = 10'000'000;
inline constexpr unsigned maxExperimentThreads = 1024;
inline constexpr int defaultOrderPrice = 50;  // hundredths per ordered sticker

struct ExperimentOptions {
    AlbumParameters parameters = defaultParameters;
    std::uint64_t runs = defaultExperimentRuns;
    std::optional<std::uint64_t> seed;
    std::optional<unsigned> threads;  // all cores when not given
    std::optional<std::string> csvPath;
    std::optional<std::string> plotPath;
    int friends = 1;
    std::optional<SwapRule> swap;  // sharing when not given; with one friend the rules agree
    bool help = false;
    std::optional<std::uint64_t> orderLast;  // --order-last M
    bool orderBest = false;                  // --order-last best: the table, no runs
    std::optional<int> orderPrice;           // --order-price, hundredths
};

// The strategy of --order-last M at its price; none without it or with best.
std::optional<StickerOrder> stickerOrder(const ExperimentOptions& options);

// The runs the options ask for: their seed, the clock's when none is given, and their
// threads, `threads` when none is given.
LonePlan lonePlanOf(const ExperimentOptions& options, unsigned threads);
// A group's runs, for more than one friend: sharing unless --swap says otherwise.
GroupPlan groupPlanOf(const ExperimentOptions& options, unsigned threads);

// --order-last best: every choice's exact figures at the order's price.
OrderTable orderTableOf(const ExperimentOptions& options);

using ExperimentUsageError = CommandLineError;

// Throws ExperimentUsageError with a one-line message naming the option. The album values
// are checked as the form checks them: the limits first, then a pack larger than the album,
// then more glued stickers than the album holds, then the order's options against the album
// and one another. A new option is one line in
// declareExperimentOptions() (ExperimentOptions.cpp), its range included.
ExperimentOptions parseExperimentOptions(const std::vector<std::string>& arguments);
std::string experimentUsageText();

// The browser's laboratory runs the command's experiment within its own bounds on the number
// of runs, which keep a page's wait and its downloads reasonable.
inline constexpr std::uint64_t labFewestRuns = 10;
inline constexpr std::uint64_t labMostRuns = 1'000'000;

// The command's options and refusals (ExperimentUsageError), then the laboratory's bounds on
// --runs, refused in the command's words.
ExperimentOptions parseLabOptions(const std::vector<std::string>& arguments);

}  // namespace fig
