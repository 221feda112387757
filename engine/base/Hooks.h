#pragma once

#include <functional>
#include <string>

namespace dravlin {

// Observers of a session; texts are copies, called synchronously from inside the operation.
using MonitorHook = std::function<void(std::string)>;
using StatusHook = std::function<void(std::string)>;
using ProgressHook = std::function<void(int)>;

} // namespace dravlin
