#include "platform/web/WebPacer.h"

namespace fig {

namespace {

// Further behind than this (a slow machine, a hidden tab) the pace starts afresh instead of
// rushing through the backlog.
constexpr double maxLagMs = 100;

}  // namespace

WebPacer::WebPacer(double pollPointsPerSecond, double frameMs)
    : pollPointsPerSecond_(pollPointsPerSecond), frameMs_(frameMs) {}

std::optional<double> WebPacer::atPollPoint(std::uint64_t pollPoint, double nowMs) {
    if (pollPointsPerSecond_ > 0) {
        const double dueMs = startMs_ + static_cast<double>(pollPoint - startPollPoint_) * 1000.0 /
                                            pollPointsPerSecond_;
        if (dueMs - nowMs >= frameMs_) {
            lastYieldMs_ = dueMs;
            return dueMs - nowMs;
        }
        if (nowMs - dueMs > maxLagMs) {
            startPollPoint_ = pollPoint;
            startMs_ = nowMs;
        }
    }
    if (nowMs - lastYieldMs_ >= frameMs_) {
        lastYieldMs_ = nowMs;
        return 0.0;
    }
    return std::nullopt;
}

void WebPacer::restart(std::uint64_t pollPoint, double nowMs) {
    startPollPoint_ = pollPoint;
    startMs_ = nowMs;
    lastYieldMs_ = nowMs;
}

}  // namespace fig
