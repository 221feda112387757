#pragma once

#include <string>

namespace dravlin::cli {

// Writes bytes to path as they are, replacing a file already there only once the new content is
// whole on disk. Empty on success; otherwise the reason, with the path. On failure the file at
// path is as it was.
std::string saveWholeFile(const std::string& path, const std::string& bytes);

// Whether saveWholeFile could write path now, tried with a file of its own beside it that is
// removed at once: a long read from the register must not end in a target it cannot write.
// Empty when it can; otherwise the reason, with the path.
std::string checkWholeFileTarget(const std::string& path);

} // namespace dravlin::cli
