#pragma once

// Child processes for the tests and the benchmarks: dravlin-sim on its own pseudo-terminal as a
// user would start it, and any program run to its end within a bound. No test framework here, so
// the GoogleTest and QTest executables and the benchmarks share it.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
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

// A program started with its standard output (and, if asked, its standard error) in one pipe.
// It is stopped by its own process id, never by name; the destructor ends it if it still runs.
class ChildProcess {
public:
    enum class Errors { Inherited, WithOutput };

    // @throws std::runtime_error when the program cannot be started
    explicit ChildProcess(std::vector<std::string> args, Errors errors = Errors::Inherited) {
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
        if (errors == Errors::WithOutput) {
            posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
        }
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, out[1]);
        const int failed = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        output_ = out[0];
        if (failed != 0) {
            pid_ = -1;
            ::close(output_);
            output_ = -1;
            throw std::runtime_error("cannot start " + args[0]);
        }
    }
    ~ChildProcess() {
        stop();
        if (output_ >= 0) {
            ::close(output_);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    int output() const { return output_; }
    bool running() const { return pid_ > 0; }

    // SIGTERM, then the wait status; SIGKILL only if it does not end within the bound.
    int stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
        }
        return reap();
    }
    // Waits for the program to end by itself within limitMs, killing it if it does not; the wait
    // status.
    int reap(int limitMs = kStartMs) {
        if (pid_ <= 0) {
            return status_;
        }
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (std::chrono::steady_clock::now() < deadline) {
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
    int output_ = -1;
    int status_ = 0;
};

// True when a wait status says the program ended by itself with code 0: a sanitizer's report or
// a crash on the way out is not clean.
inline bool exitedCleanly(int status) {
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Where a SimProcess reports an emulator that did not end as expected; each test framework puts its
// own failure here (SimTerminal.h, SimulatorProcess.h), so such an exit fails the test that ran it.
inline std::function<void(const std::string&)>& uncleanExitReport() {
    static std::function<void(const std::string&)> report = [](const std::string& text) {
        std::fprintf(stderr, "%s\n", text.c_str());
    };
    return report;
}

// dravlin-sim as a child process, with the device it named in its DRAVLIN_COM1= line (empty when
// it named none within the bound). However it ends (stopped by the test, by itself or by the
// destructor), an exit other than the expected one, code 0 unless said otherwise, is reported: a
// sanitizer's report or a crash on the way out fails the test.
class SimProcess {
public:
    explicit SimProcess(std::vector<std::string> args) : child_(withProgram(std::move(args))) {
        output_ = readUntil(child_.output(), kStartMs, [](const std::string& text) {
            const auto at = text.find(kDeviceMark);
            return at != std::string::npos && text.find('\n', at) != std::string::npos;
        });
        const auto at = output_.find(kDeviceMark);
        if (at != std::string::npos) {
            const auto start = at + std::string(kDeviceMark).size();
            device_ = output_.substr(start, output_.find('\n', at) - start);
            consumed_ = output_.find('\n', at) + 1;
        }
    }

    const std::string& device() const { return device_; }
    // Everything it printed so far.
    const std::string& output() const { return output_; }
    // Why it has no device, for a failure message.
    std::string startText() const { return "dravlin-sim named no device; output: " + output_; }

    // Reads more of the standard output until it holds text (bounded); the whole output so far.
    const std::string& readOutputUntil(const std::string& text) {
        output_ += readUntil(child_.output(), kReplyMs, [this, &text](const std::string& got) {
            return (output_ + got).find(text) != std::string::npos;
        });
        return output_;
    }
    // The next whole line of output, after the last one taken, that holds text (the emulator
    // prints its logo file and its replay verdict this way); empty when none comes in time.
    std::string lineWith(const std::string& text) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMs);
        for (;;) {
            for (auto end = output_.find('\n', consumed_); end != std::string::npos;
                 end = output_.find('\n', consumed_)) {
                std::string line = output_.substr(consumed_, end - consumed_);
                consumed_ = end + 1;
                if (line.find(text) != std::string::npos) {
                    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
                        line.pop_back();
                    }
                    return line;
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0) {
                return {};
            }
            const std::string more =
                readUntil(child_.output(), static_cast<int>(left), [](const std::string& got) {
                    return got.find('\n') != std::string::npos;
                });
            if (more.empty()) {
                return {};
            }
            output_ += more;
        }
    }

    ~SimProcess() { stop(); }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // For a run that must fail, e.g. on a bad command line.
    void expectExitCode(int code) { expectedCode_ = code; }

    // SIGTERM and the wait status.
    int stop() { return checked(child_.stop()); }
    // Waits (bounded) for it to end by itself, as it does after a hang-up; the wait status.
    int reap() { return checked(child_.reap()); }
    bool running() const { return child_.running(); }

private:
    int checked(int status) {
        if (!reported_ && !(WIFEXITED(status) && WEXITSTATUS(status) == expectedCode_)) {
            reported_ = true;
            const std::string how = WIFSIGNALED(status)
                                        ? "on signal " + std::to_string(WTERMSIG(status))
                                        : "with code " + std::to_string(WEXITSTATUS(status));
            uncleanExitReport()("dravlin-sim ended " + how + ", expected code " +
                                std::to_string(expectedCode_) + "; its output:\n" + output_);
        }
        return status;
    }

    static constexpr const char* kDeviceMark = "DRAVLIN_COM1=";

    static std::vector<std::string> withProgram(std::vector<std::string> args) {
        args.insert(args.begin(), DRAVLIN_SIM_PATH);
        return args;
    }

    ChildProcess child_;
    std::string output_;
    std::string device_;
    std::size_t consumed_ = 0;
    int expectedCode_ = 0;
    bool reported_ = false;
};

} // namespace simtest
