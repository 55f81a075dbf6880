#include "platform/base/stop_signal.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace lk {

namespace {

std::atomic<int> received{0};
// A self-pipe: a loop blocked in a wait that no signal interrupts (a window's
// event wait) has a thread read this and wake it.
int wake_pipe[2] = {-1, -1};

extern "C" void on_stop_signal(int sig) {
    if (wake_pipe[1] >= 0) {
        const int saved = errno;
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake_pipe[1], &byte, 1);
        errno = saved;
    }
    if (received.exchange(sig) != 0) {
        // Asked twice: the run did not stop in time, end it now.
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }
}

}  // namespace

void install_stop_signals() {
    if (wake_pipe[0] < 0 && ::pipe2(wake_pipe, O_CLOEXEC) != 0) wake_pipe[0] = wake_pipe[1] = -1;
    if (wake_pipe[1] >= 0) ::fcntl(wake_pipe[1], F_SETFL, O_NONBLOCK);
    std::signal(SIGINT, on_stop_signal);
    std::signal(SIGTERM, on_stop_signal);
}

int stop_signal() { return received.load(); }

bool wait_for_stop_signal() {
    if (wake_pipe[0] < 0) return false;
    char byte = 0;
    ssize_t n = 0;
    while ((n = ::read(wake_pipe[0], &byte, 1)) < 0 && errno == EINTR) {}
    return n == 1;
}

}  // namespace lk
