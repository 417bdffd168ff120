/*
 * Blocks SIGINT and SIGTERM in the constructing thread and starts a watcher thread that collects
 * them with sigtimedwait, leaving the first one's number in an atomic. Destruction ends the
 * watcher before it unblocks the signals.
 */
#include "platform/SignalWatch.h"

#include <pthread.h>
#include <signal.h>

#include <ctime>
#include <system_error>

namespace fig {

namespace {

sigset_t watchedSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

SignalWatch::SignalWatch() {
    const sigset_t set = watchedSignals();
    // This comes before the thread starts because a new thread inherits the mask, and sigtimedwait
    // needs its signals blocked.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    try {
        watcher_ = std::thread([this] {
            const sigset_t watched = watchedSignals();
            // Looks up now and then, so that the watch can end when the work does.
            const timespec interval{0, 50'000'000};
            while (!done_.load()) {
                const int signal = sigtimedwait(&watched, nullptr, &interval);
                if (signal > 0) {
                    int none = 0;
                    // Only a 0 is replaced: after SIGINT and then SIGTERM, the value stays SIGINT.
                    caught_.compare_exchange_strong(none, signal);
                }
            }
        });
        watching_ = true;
    } catch (const std::system_error&) {
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    }
}

SignalWatch::~SignalWatch() {
    if (!watching_) {
        return;
    }
    done_.store(true);
    // The watcher sees done_ after at most about one 50 ms interval.
    watcher_.join();
    const sigset_t set = watchedSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

const char* signalName(int signal) {
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "signal";
}

}  // namespace fig
