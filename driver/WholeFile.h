#pragma once

#include <string>

namespace dravlin::driver {

// Replaces the file at path with bytes only once they are all on disk: they go to a new file
// beside it, which then takes the old one's place. False when that failed; the file at path is
// then as it was, and nothing is left beside it.
bool replaceFileWhole(const std::string& path, const std::string& bytes);

} // namespace dravlin::driver
