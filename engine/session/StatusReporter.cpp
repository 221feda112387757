#include "StatusReporter.h"

#include "EcrProtocol.h"
#include "Errors.h"

namespace dravlin {

namespace {
// One per process by design: the register's verdict outlives the session that heard it.
std::int32_t gLastStatus = 0;
} // namespace

std::int32_t lastStatus() {
    return gLastStatus;
}

void resetLastStatus() {
    gLastStatus = 0;
}

void StatusReporter::report(std::int32_t code) const {
    gLastStatus = code;
    if (hook_) {
        hook_(statusText(code));
    }
}

} // namespace dravlin
