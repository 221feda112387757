#include "WholeFileSave.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace dravlin {

namespace {

// 0, or the errno of the write that failed.
int writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            return errno;
        }
        if (written == 0) {
            return EIO;
        }
        done += static_cast<std::size_t>(written);
    }
    return 0;
}

} // namespace

std::string replaceFileWhole(const std::string& path, const std::string& bytes) {
    // In the same folder, so that the rename cannot cross file systems; named after the process,
    // so that two programs saving the same list do not write into one temporary file.
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".part%ld", static_cast<long>(getpid()));
    const std::string temp = path + suffix;
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) {
        // Left by a save of ours that was killed part-way.
        ::unlink(temp.c_str());
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
    if (fd < 0) {
        return std::strerror(errno);
    }
    int failure = writeAll(fd, bytes);
    // fsync before the rename: otherwise a power cut can leave the new name on an empty file (and
    // a full disk may show only here).
    if (failure == 0 && ::fsync(fd) != 0) {
        failure = errno;
    }
    if (::close(fd) != 0 && failure == 0) {
        failure = errno;
    }
    if (failure == 0 && std::rename(temp.c_str(), path.c_str()) != 0) {
        failure = errno;
    }
    if (failure != 0) {
        ::unlink(temp.c_str());
        return std::strerror(failure);
    }
    return {};
}

} // namespace dravlin
