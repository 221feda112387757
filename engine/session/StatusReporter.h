#pragma once

#include "Hooks.h"

#include <cstdint>

namespace dravlin {

// Records a register status as its session's last status, and as the process's, and tells the
// status hook its message.
class StatusReporter {
public:
    void setStatusHook(StatusHook hook) { hook_ = std::move(hook); }
    void report(std::int32_t code);
    // The status of the last reply this session decoded.
    std::int32_t last() const { return last_; }

private:
    StatusHook hook_;
    std::int32_t last_ = 0;
};

// The status of the last reply any session of the process decoded: what DravlinGetStatus and a
// status line show. A session's own verdicts come from its lastStatus(), which no other
// register's exchange can change.
std::int32_t processLastStatus();
// Only a new session resets it.
void resetProcessLastStatus();

} // namespace dravlin
