#pragma once

// dravlin as a user runs it, to its end: its standard output and standard error apart, and its
// exit status. The emulator comes from SimProcess.h.
#include "SimProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace clitest {

// An emulator that exits unclean fails the test that ran it.
inline const bool kUncleanExitFails = [] {
    simtest::uncleanExitReport() = [](const std::string& text) { ADD_FAILURE() << text; };
    return true;
}();

struct CliRun {
    int exitCode = -1; // -1 when it did not end by itself
    std::string out;
    std::string err;
};

enum class Errors { Pipe, Terminal };

// Runs dravlin with args. interruptAfterMs: SIGINT that long after the start, as Ctrl+C would.
// Errors::Terminal puts its standard error on a pseudo-terminal, as a person at a shell sees it.
inline CliRun runCli(std::vector<std::string> args, int interruptAfterMs = -1,
                     Errors errors = Errors::Pipe) {
    args.insert(args.begin(), DRAVLIN_CLI_PATH);
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    int out[2];
    int err[2];
    if (pipe(out) != 0) {
        throw std::runtime_error("pipe");
    }
    if (errors == Errors::Pipe) {
        if (pipe(err) != 0) {
            throw std::runtime_error("pipe");
        }
    } else {
        err[0] = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (err[0] < 0 || grantpt(err[0]) != 0 || unlockpt(err[0]) != 0) {
            throw std::runtime_error("no pseudo-terminal");
        }
        err[1] = ::open(ptsname(err[0]), O_RDWR | O_NOCTTY);
        termios raw{};
        tcgetattr(err[1], &raw);
        cfmakeraw(&raw);
        tcsetattr(err[1], TCSANOW, &raw);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    for (const int fd : {out[0], out[1], err[0], err[1]}) {
        posix_spawn_file_actions_addclose(&actions, fd);
    }
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (failed != 0) {
        ::close(out[0]);
        ::close(err[0]);
        throw std::runtime_error("cannot start dravlin");
    }
    CliRun run;
    const auto started = std::chrono::steady_clock::now();
    // Bounded: only a broken program reaches it.
    const auto deadline = started + std::chrono::minutes(3);
    bool interrupted = interruptAfterMs < 0;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    while (open > 0 && std::chrono::steady_clock::now() < deadline) {
        if (!interrupted && std::chrono::steady_clock::now() - started >=
                                std::chrono::milliseconds(interruptAfterMs)) {
            kill(pid, SIGINT);
            interrupted = true;
        }
        if (poll(fds, 2, 20) <= 0) {
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP)) != 0) {
                char buffer[4096];
                // A pseudo-terminal whose other side has closed reads EIO: its end.
                const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
                if (n <= 0) {
                    ::close(fds[i].fd);
                    fds[i].fd = -1;
                    --open;
                } else {
                    (i == 0 ? run.out : run.err).append(buffer, static_cast<std::size_t>(n));
                }
            }
        }
    }
    for (const pollfd& fd : fds) {
        if (fd.fd >= 0) {
            ::close(fd.fd);
        }
    }
    int status = 0;
    if (open > 0) {
        kill(pid, SIGKILL);
    }
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    }
    return run;
}

// dravlin-sim with its roll kept out of the test's output.
inline std::vector<std::string> simArgs(std::vector<std::string> more = {}) {
    std::vector<std::string> args{"--roll", "/dev/null"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

inline std::filesystem::path scratch(const std::string& name) {
    return std::filesystem::temp_directory_path() /
           ("dravlin-cli-test-" + std::to_string(getpid()) + "-" + name);
}

inline std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace clitest
