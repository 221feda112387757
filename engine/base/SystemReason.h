#pragma once

#include <string>

namespace dravlin {

// The system's reason for a failed call, as the user reads it among the workbench's Serbian texts:
// the common ones a user meets (no device, not a folder, permission, in use, input/output) in the
// workbench's words, any other in the system's own.
std::string systemReason(int error);

// A device whose other end has gone (a pseudo-terminal closed, an adapter pulled out).
inline constexpr const char* kHungUpReason = "veza je prekinuta (uredjaj je iskljucen ili izvucen)";

} // namespace dravlin
