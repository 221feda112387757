#include "StopRequest.h"

#include <csignal>

namespace dravlin::cli {

namespace {

volatile std::sig_atomic_t stopAsked = 0;

void onInterrupt(int) {
    if (stopAsked) {
        std::signal(SIGINT, SIG_DFL);
        std::raise(SIGINT);
        return;
    }
    stopAsked = 1;
}

} // namespace

void installStopHandler() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // Restarted calls: the engine's reads and writes finish their exchange, and the stop is
    // looked at between two commands.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
}

bool stopRequested() {
    return stopAsked != 0;
}

} // namespace dravlin::cli
