/*
 * Keeps a one-line progress report on a stream: update() overwrites the line once the quiet second
 * has passed, and wipe() blanks it if one was written, which shown_ remembers between the two.
 */
#include "experiment/ExperimentProgress.h"

#include <ostream>
#include <string>

#include "platform/Messages.h"

namespace fig {

namespace {

constexpr auto quietTime = std::chrono::seconds(1);
constexpr std::size_t lineWidth = 60;

}  // namespace

ExperimentProgress::ExperimentProgress(std::ostream& err, std::uint64_t runs, bool enabled)
    : err_(err), runs_(runs), enabled_(enabled) {}

void ExperimentProgress::update(std::uint64_t finishedRuns) {
    if (!enabled_ || std::chrono::steady_clock::now() - start_ < quietTime) {
        return;
    }
    // Whole percent, rounded down: 3 of 7 runs gives 300 / 7 = 42. No planned runs counts as 100,
    // which avoids dividing by zero.
    const std::uint64_t percent = runs_ == 0 ? 100 : finishedRuns * 100 / runs_;
    err_ << "\rfigurinhas: "
         << translatePlural(
                "%1$s of %2$s run (%3$s%%)", "%1$s of %2$s runs (%3$s%%)", runs_,
                {std::to_string(finishedRuns), std::to_string(runs_), std::to_string(percent)})
         << std::flush;
    shown_ = true;
}

void ExperimentProgress::wipe() {
    if (shown_) {
        err_ << "\r" << std::string(lineWidth, ' ') << "\r" << std::flush;
        shown_ = false;
    }
}

}  // namespace fig
