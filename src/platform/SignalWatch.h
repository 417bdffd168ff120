#pragma once

#include <atomic>
#include <thread>

namespace fig {

// While it lives, Ctrl+C (SIGINT) and SIGTERM no longer end the process: a thread of its
// own takes them, and caught() tells which came first, so that long work can stop, keep what
// it has and say so. The signals are blocked for the thread that makes it and for every
// thread it starts afterwards. The thread sleeps until a signal comes or the watch ends, so
// ending it costs no wait. Should the system refuse the thread or its descriptors, the
// signals keep their usual effect.
class SignalWatch {
  public:
    SignalWatch();
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // The signal's number, 0 while none came.
    [[nodiscard]] int caught() const { return caught_.load(); }

  private:
    void watch();
    void closeDescriptors();

    std::atomic<int> caught_{0};
    int signals_ = -1;  // a signalfd for the watched signals
    int stop_ = -1;     // an eventfd: written once when the watch ends
    std::thread watcher_;
};

// "SIGINT", "SIGTERM": the signal as a line names it.
const char* signalName(int signal);

}  // namespace fig
