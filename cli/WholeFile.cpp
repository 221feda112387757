#include "WholeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace dravlin::cli {

std::string saveWholeFile(const std::string& path, const std::string& bytes) {
    // Beside the target, so the rename stays on one file system and replaces it in one step.
    const std::string temporary = path + ".dravlin-new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return path + ": " + std::strerror(errno);
    }
    std::size_t done = 0;
    int failure = 0;
    while (done < bytes.size() && failure == 0) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written > 0) {
            done += static_cast<std::size_t>(written);
        } else if (written < 0 && errno != EINTR) {
            failure = errno;
        }
    }
    // A full disk may show only when the data reaches it.
    if (failure == 0 && ::fsync(fd) != 0) {
        failure = errno;
    }
    if (::close(fd) != 0 && failure == 0) {
        failure = errno;
    }
    if (failure == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) {
        failure = errno;
    }
    if (failure != 0) {
        ::unlink(temporary.c_str());
        return path + ": " + std::strerror(failure) + "; the file on disk was not changed";
    }
    return {};
}

} // namespace dravlin::cli
