#pragma once

// The virtual register's paper roll as a test reads it back from its --roll file.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

inline std::vector<std::string> readLines(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Whether a printed line starts and ends as given (an amount at the right edge, say).
inline bool hasLine(const std::vector<std::string>& lines, const std::string& start,
                    const std::string& end) {
    for (const auto& line : lines) {
        if (line.size() >= start.size() + end.size() && line.starts_with(start) &&
            line.ends_with(end)) {
            return true;
        }
    }
    return false;
}
