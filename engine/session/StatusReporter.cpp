#include "StatusReporter.h"

#include "Errors.h"

#include <atomic>

namespace dravlin {

namespace {
// One per process by design: the register's verdict as the library's callers read it outlives
// the session that heard it. Sessions decide from their own status, never from this.
std::atomic<std::int32_t> gProcessLastStatus{0};
} // namespace

std::int32_t processLastStatus() {
    return gProcessLastStatus.load();
}

void resetProcessLastStatus() {
    gProcessLastStatus.store(0);
}

void StatusReporter::report(std::int32_t code) {
    last_ = code;
    gProcessLastStatus.store(code);
    if (hook_) {
        hook_(statusText(code));
    }
}

} // namespace dravlin
