#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>

namespace fig {

// The "how far" line on the terminal's error stream, shown only once the runs have taken
// longer than a second, rewritten in place and wiped at the end.
class ExperimentProgress {
  public:
    ExperimentProgress(std::ostream& err, std::uint64_t runs, bool enabled);
    ExperimentProgress(const ExperimentProgress&) = delete;
    ExperimentProgress& operator=(const ExperimentProgress&) = delete;
    ~ExperimentProgress() { wipe(); }

    void update(std::uint64_t finishedRuns);
    void wipe();

  private:
    std::ostream& err_;
    std::uint64_t runs_;
    bool enabled_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace fig
