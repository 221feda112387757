/*
 * Passes the bytes to replaceFileWhole and puts the path before any failure text; an empty result
 * means success.
 */
#include "WholeFile.h"

#include "WholeFileSave.h"

namespace dravlin::cli {

std::string saveWholeFile(const std::string& path, const std::string& bytes) {
    const std::string failure = replaceFileWhole(path, bytes);
    if (failure.empty()) {
        return {};
    }
    return path + ": " + failure + "; the file on disk was not changed";
}

} // namespace dravlin::cli
