#pragma once

// dravlin-sim started as a child process on its own pseudo-terminal, for tests that use it as a
// user would.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace simtest {

// Generous bounds: they only matter when something is broken.
constexpr int kStartMs = 10000;
constexpr int kReplyMs = 5000;

// Reads from fd until stop says the text is complete, the fd ends, or timeoutMs passes quietly.
template <typename Stop> inline std::string readUntil(int fd, int timeoutMs, Stop stop) {
    std::string got;
    char buffer[512];
    while (!stop(got)) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) {
            break;
        }
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

// The simulator as a child process; ended with SIGTERM when the test is done.
class SimProcess {
public:
    explicit SimProcess(std::vector<std::string> args) {
        args.insert(args.begin(), DRAVLIN_SIM_PATH);
        std::vector<char*> argv;
        for (auto& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) {
            throw std::runtime_error("pipe");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, out[1]);
        const int failed = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        stdout_ = out[0];
        if (failed != 0) {
            pid_ = -1;
            throw std::runtime_error("cannot start " + args[0]);
        }
        output_ = readUntil(stdout_, kStartMs, [](const std::string& text) {
            const auto at = text.find("DRAVLIN_COM1=");
            return at != std::string::npos && text.find('\n', at) != std::string::npos;
        });
        const auto at = output_.find("DRAVLIN_COM1=");
        if (at != std::string::npos) {
            const auto start = at + std::string("DRAVLIN_COM1=").size();
            device_ = output_.substr(start, output_.find('\n', at) - start);
        }
    }
    ~SimProcess() {
        stop();
        ::close(stdout_);
    }

    const std::string& device() const { return device_; }
    const std::string& output() const { return output_; }
    // Reads more of the standard output until it holds text (bounded); the whole output so far.
    const std::string& readOutputUntil(const std::string& text) {
        output_ += readUntil(stdout_, kReplyMs, [this, &text](const std::string& got) {
            return (output_ + got).find(text) != std::string::npos;
        });
        return output_;
    }

    // SIGTERM, then the exit status; SIGKILL only if it does not end within the bound.
    int stop() {
        if (pid_ < 0) {
            return status_;
        }
        kill(pid_, SIGTERM);
        return reap();
    }
    // Waits for the child to end by itself (bounded), killing it if it does not.
    int reap() {
        int status = 0;
        for (int waited = 0; waited < kStartMs; waited += 10) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return status_ = status;
            }
            usleep(10 * 1000);
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return status_ = status;
    }

private:
    pid_t pid_ = -1;
    int stdout_ = -1;
    int status_ = 0;
    std::string output_;
    std::string device_;
};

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
