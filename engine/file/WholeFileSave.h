#pragma once

#include <string>

namespace dravlin {

// Replaces the file at path with bytes only once they are all on disk: they go to a new file
// beside it, which then takes the old one's place. Empty on success; otherwise what failed, in the
// system's words. On failure the file at path is as it was, and nothing is left beside it.
std::string replaceFileWhole(const std::string& path, const std::string& bytes);

} // namespace dravlin
