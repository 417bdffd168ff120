#pragma once

#include <cstdint>
#include <optional>

namespace fig {

// When the web page must hand control back to the browser. The program's flow blocks, so
// it yields at poll points: once per frame, so that the page is shown and keys come in, and
// for as long as it runs ahead of its pace (0 poll points per second: no pace).
class WebPacer {
  public:
    WebPacer(double pollPointsPerSecond, double frameMs);

    // Milliseconds to sleep now (0: only yield), or nothing while the program may run on.
    std::optional<double> atPollPoint(std::uint64_t pollPoint, double nowMs);
    // Pace from here on: time spent waiting for a key is not made up by running unpaced.
    void restart(std::uint64_t pollPoint, double nowMs);

  private:
    double pollPointsPerSecond_;
    double frameMs_;
    std::uint64_t startPollPoint_ = 0;
    double startMs_ = 0;
    double lastYieldMs_ = 0;
};

}  // namespace fig
