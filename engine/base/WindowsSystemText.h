#pragma once

// For the engine's Windows files only.
#include <windows.h>

#include <string>

namespace dravlin {

// The system's own words for an error code, without the line end it puts after them.
inline std::string systemText(DWORD error) {
    char text[256] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, text, sizeof text, nullptr);
    std::string result(text, length);
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r')) {
        result.pop_back();
    }
    return result.empty() ? "system error " + std::to_string(error) : result;
}

} // namespace dravlin
