#pragma once

#include <string>

namespace dravlin::cli {

// Writes bytes to path as they are, replacing a file already there only once the new content is
// whole on disk. Empty on success; otherwise the reason, with the path. On failure the file at
// path is as it was.
std::string saveWholeFile(const std::string& path, const std::string& bytes);

} // namespace dravlin::cli
