#pragma once

// A register the test plays on the master side of a pseudo-terminal, in a thread of its own: it
// answers ENQ with a state byte and each request frame with the reply its script gives, and
// records the request payloads. For answers dravlin-sim never gives (a line too long to print,
// a busy state on demand) or to see that nothing was sent.
#include "Frame.h"
#include "PtyPair.h"
#include "RegisterReplies.h"
#include "Text.h"

#include <atomic>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

class PtyRegister {
public:
    // The reply payload for a request payload; empty sends nothing.
    using Script = std::function<std::string(const std::string& request)>;

    explicit PtyRegister(Script script = {})
        : script_(std::move(script)), thread_([this] { serve(); }) {}
    ~PtyRegister() {
        stop_ = true;
        thread_.join();
        if (keeper_ >= 0) {
            ::close(keeper_);
        }
    }
    PtyRegister(const PtyRegister&) = delete;
    PtyRegister& operator=(const PtyRegister&) = delete;

    const std::string& device() const { return pty_.slavePath(); }
    void setStateByte(char byte) { stateByte_ = byte; }
    std::vector<std::string> requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    // How soon the thread notices it should stop.
    static constexpr int kTickMs = 20;

    void serve() {
        std::string pending;
        char buffer[512];
        try {
            while (!stop_) {
                pollfd p{pty_.master(), POLLIN, 0};
                if (poll(&p, 1, kTickMs) <= 0 || !(p.revents & POLLIN)) {
                    continue;
                }
                const ssize_t n = ::read(pty_.master(), buffer, sizeof buffer);
                if (n > 0) {
                    pending.append(buffer, static_cast<std::size_t>(n));
                    answer(pending);
                }
            }
        } catch (...) {
            // A broken line ends the register; the test sees its calls fail.
        }
    }

    void answer(std::string& pending) {
        while (!pending.empty()) {
            if (pending[0] == dravlin::ctl::ENQ) {
                pending.erase(0, 1);
                pty_.send(std::string(1, stateByte_));
                continue;
            }
            if (pending[0] != dravlin::ctl::ESC) {
                pending.erase(0, 1);
                continue;
            }
            const std::size_t end = pending.find("\x1B\\", 1);
            if (end == std::string::npos) {
                return;
            }
            const std::string request = dravlin::unwrapFrame(pending.substr(0, end + 2));
            pending.erase(0, end + 2);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(request);
            }
            if (const std::string reply = script_ ? script_(request) : testkit::accepted(request);
                !reply.empty()) {
                pty_.send(dravlin::wrapFrame(reply));
            }
        }
    }

    PtyPair pty_;
    // The slave held open, so the master never reads a hang-up between two connections.
    int keeper_ = ::open(pty_.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    std::atomic<bool> stop_{false};
    std::atomic<char> stateByte_{'A'};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    Script script_;
    std::thread thread_; // last, so that it starts with everything above in place
};
