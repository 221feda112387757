#pragma once

#include <cstddef>
#include <string>
#include <vector>

// How many of the requests sent carry the code ("$c", "#z", ...).
inline std::size_t countOf(const std::vector<std::string>& requests, const std::string& code) {
    std::size_t count = 0;
    for (const std::string& request : requests) {
        count += request.rfind(code, 0) == 0 ? 1 : 0;
    }
    return count;
}
