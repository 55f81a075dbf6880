#include "platform/base/stop_signal.h"

#include <atomic>
#include <csignal>

namespace lk {

namespace {

std::atomic<int> received{0};

extern "C" void on_stop_signal(int sig) {
    if (received.exchange(sig) != 0) {
        // Asked twice: the run did not stop in time, end it now.
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }
}

}  // namespace

void install_stop_signals() {
    std::signal(SIGINT, on_stop_signal);
    std::signal(SIGTERM, on_stop_signal);
}

int stop_signal() { return received.load(); }

}  // namespace lk
