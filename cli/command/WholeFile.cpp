/*
 * Saves a file whole through replaceFileWhole and tests beforehand whether a target can be
 * written, both reporting a problem as text and success as an empty string.
 */
#include "WholeFile.h"

#include "WholeFileSave.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dravlin::cli {

std::string saveWholeFile(const std::string& path, const std::string& bytes) {
    const std::string failure = replaceFileWhole(path, bytes);
    if (failure.empty()) {
        return {};
    }
    return path + ": " + failure + "; the file on disk was not changed";
}

std::string checkWholeFileTarget(const std::string& path) {
    struct stat info {};
    // A failed stat is no error here, since the target may not exist yet.
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        return path + ": " + std::strerror(EISDIR);
    }
    // The same kind of name the save uses, so the probe meets the same folder and permissions.
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".probe%ld", static_cast<long>(getpid()));
    const std::string probe = path + suffix;
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // With process 4711 the probe for list.csv is list.csv.probe4711. A file already under that
    // name passes the test and is neither opened nor removed.
    if (fd < 0 && errno != EEXIST) {
        return path + ": " + std::strerror(errno);
    }
    if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.c_str());
    }
    return {};
}

} // namespace dravlin::cli
