/*
 * Turns SIGINT and SIGTERM from interruptions into a number that can be read at leisure. The
 * constructor blocks both and starts a thread that polls a signal descriptor and a stop
 * descriptor, storing what it reads in an atomic. The destructor wakes that thread through the
 * stop descriptor and undoes the setup.
 */
#include "platform/SignalWatch.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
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
    // Blocked before the thread starts, since a new thread inherits the mask; an unblocked signal
    // would act as usual instead of waiting for the signalfd.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    signals_ = signalfd(-1, &set, SFD_CLOEXEC);
    stop_ = eventfd(0, EFD_CLOEXEC);
    if (signals_ >= 0 && stop_ >= 0) {
        try {
            watcher_ = std::thread([this] { watch(); });
            return;
        } catch (const std::system_error&) {
            // no thread: the signals keep their usual effect, below
        }
    }
    closeDescriptors();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

SignalWatch::~SignalWatch() {
    // Without a thread, the constructor has already undone its setup.
    if (!watcher_.joinable()) {
        return;
    }
    const std::uint64_t one = 1;
    // The count is never read back, so the stop stays readable even when written before the thread
    // reaches poll.
    while (write(stop_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    // Joined before closing, as the thread still uses both descriptors.
    watcher_.join();
    closeDescriptors();
    const sigset_t set = watchedSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

// Sleeps on both descriptors: a signal is noted and the watch goes on; the stop ends it.
void SignalWatch::watch() {
    std::array<pollfd, 2> waits{pollfd{signals_, POLLIN, 0}, pollfd{stop_, POLLIN, 0}};
    for (;;) {
        if (poll(waits.data(), waits.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if ((waits[0].revents & POLLIN) != 0) {
            signalfd_siginfo info{};
            if (read(signals_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
                int none = 0;
                // Replaces only 0: SIGINT (2) followed by SIGTERM (15) leaves 2.
                caught_.compare_exchange_strong(none, static_cast<int>(info.ssi_signo));
            }
        }
        if ((waits[1].revents & POLLIN) != 0) {
            return;
        }
    }
}

void SignalWatch::closeDescriptors() {
    for (int* descriptor : {&signals_, &stop_}) {
        if (*descriptor >= 0) {
            close(*descriptor);
            *descriptor = -1;
        }
    }
}

const char* signalName(int signal) {
    // Any other number, 0 included, gives the plain word.
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "signal";
}

}  // namespace fig
