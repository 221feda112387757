#pragma once

// The register's side of a pseudo-terminal, as a test that speaks to dravlin-sim directly sees it.
#include "SimProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace simtest {

// An emulator that exits unclean fails the test that ran it.
inline const bool kUncleanExitFails = [] {
    uncleanExitReport() = [](const std::string& text) { ADD_FAILURE() << text; };
    return true;
}();

class Terminal {
public:
    explicit Terminal(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY)) {}
    ~Terminal() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    bool isOpen() const { return fd_ >= 0; }
    void send(const std::string& bytes) const {
        ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    std::string receiveFrame() const {
        return readUntil(fd_, kReplyMs, [](const std::string& text) {
            return !text.empty() && text.back() == '\\';
        });
    }
    std::string receive(std::size_t count) const {
        return readUntil(fd_, kReplyMs,
                         [count](const std::string& text) { return text.size() >= count; });
    }
    int fd() const { return fd_; }

private:
    int fd_;
};

inline std::filesystem::path scratchFile(const std::string& name) {
    return std::filesystem::temp_directory_path() /
           ("dravlin-sim-test-" + std::to_string(getpid()) + "-" + name);
}

} // namespace simtest
