#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace dravlin::driver {

// Copies text into a caller's buffer of size bytes (at least 1), cut to fit and always
// NUL-terminated. True when the whole text fitted.
inline bool copyText(std::string_view text, char* buffer, std::size_t size) {
    const std::size_t count = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return count == text.size();
}

} // namespace dravlin::driver
