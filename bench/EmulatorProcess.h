/*
 * Starts the emulator with its standard output on a pipe, reads until a complete line names the
 * device, and keeps that path for device(). The constructor does all the waiting, so a constructed
 * object has its path. The destructor ends and reaps the child, so the object must outlive its
 * users.
 */
#pragma once

// dravlin-sim as a child process on its own pseudo-terminal, for the benchmarks that drive the
// engine through a real serial port.
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

class EmulatorProcess {
public:
    // @throws std::runtime_error when it does not start and name its device within 10 s
    explicit EmulatorProcess(std::vector<std::string> args) {
        args.insert(args.begin(), DRAVLIN_SIM_PATH);
        std::vector<char*> argv;
        for (auto& arg : args) {
            argv.push_back(arg.data());
        }
        // posix_spawn needs the null at the end; the pointers lead into args, which must stay
        // unchanged until then.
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
        // With the parent's write end closed, read returns 0 once the child exits.
        output_ = out[0];
        if (failed != 0) {
            pid_ = -1;
            throw std::runtime_error("cannot start " + args[0]);
        }
        const std::string mark = "DRAVLIN_COM1=";
        std::string text;
        char buffer[256];
        // Output can arrive in pieces, so the newline after the mark shows the path is whole.
        while (text.find(mark) == std::string::npos ||
               text.find('\n', text.find(mark)) == std::string::npos) {
            pollfd p{output_, POLLIN, 0};
            const ssize_t n = poll(&p, 1, 10000) > 0 ? ::read(output_, buffer, sizeof buffer) : 0;
            if (n <= 0) {
                // The destructor does not run when the constructor throws.
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                ::close(output_);
                throw std::runtime_error("dravlin-sim did not start: " + text);
            }
            text.append(buffer, static_cast<std::size_t>(n));
        }
        // For "DRAVLIN_COM1=/dev/pts/4\n", at is 13 and the newline 23, giving 10 characters.
        const auto at = text.find(mark) + mark.size();
        device_ = text.substr(at, text.find('\n', at) - at);
    }
    ~EmulatorProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        ::close(output_);
    }
    // A copy would signal the same child and close the same descriptor twice.
    EmulatorProcess(const EmulatorProcess&) = delete;
    EmulatorProcess& operator=(const EmulatorProcess&) = delete;

    const std::string& device() const { return device_; }

private:
    pid_t pid_ = -1;
    int output_ = -1;
    std::string device_;
};
