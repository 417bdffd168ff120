#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "experiment/runs/GroupRuns.h"
#include "experiment/runs/LoneRuns.h"
#include "experiment/runs/RunHooks.h"

namespace fig {

// The runs of a plan on the calling thread, a stretch at a time, for a caller that keeps
// control between stretches (to show progress, hand on rows or give up). The tally, and so
// every figure, is the one the parallel runner gives for the same plan. Kind is
// LoneRunKind or GroupRunKind.
template <class Kind>
class RunSession {
  public:
    using Plan = typename Kind::Plan;
    using Record = typename Kind::Record;
    using Tally = typename Kind::Tally;

    explicit RunSession(const Plan& plan) : plan_(plan), tally_(kind().newTally()) {}

    // Plays up to `runs` further runs in run order, then hands their records to hooks.rows
    // and the runs finished so far to hooks.progress.
    void play(std::uint64_t runs, const RunHooks<Record>& hooks = {}) {
        const Kind kind = this->kind();
        const std::uint64_t end = tally_.runs() + std::min(runs, kind.runs() - tally_.runs());
        std::vector<Record> rows;
        for (std::uint64_t runNumber = tally_.runs(); runNumber < end; ++runNumber) {
            const Record record = kind.play(runNumber);
            tally_.add(record);
            if (hooks.rows) {
                rows.push_back(record);
            }
        }
        if (hooks.rows) {
            hooks.rows(rows);
        }
        if (hooks.progress) {
            hooks.progress(tally_.runs());
        }
    }

    [[nodiscard]] const Plan& plan() const { return plan_; }
    [[nodiscard]] const Tally& tally() const { return tally_; }
    [[nodiscard]] std::uint64_t finishedRuns() const { return tally_.runs(); }
    [[nodiscard]] bool finished() const { return tally_.runs() >= kind().runs(); }

  private:
    [[nodiscard]] Kind kind() const { return Kind{&plan_}; }

    Plan plan_;
    Tally tally_;
};

using LoneSession = RunSession<LoneRunKind>;
using GroupSession = RunSession<GroupRunKind>;

}  // namespace fig
