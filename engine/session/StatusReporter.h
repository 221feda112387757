#pragma once

#include "Hooks.h"

#include <cstdint>

namespace dravlin {

// Records a register status as the process's last status and tells the status hook its message.
class StatusReporter {
public:
    void setStatusHook(StatusHook hook) { hook_ = std::move(hook); }
    void report(std::int32_t code) const;

private:
    StatusHook hook_;
};

// Only a new session resets it.
void resetLastStatus();

} // namespace dravlin
