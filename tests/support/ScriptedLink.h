#pragma once

#include "Errors.h"
#include "FakeClock.h"
#include "SerialLink.h"
#include "Text.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

// An in-memory link fed with the bytes "the register" sends. It applies the same byte rules as the
// real port (XON/XOFF dropped, NUL or a missing byte ends a read) and records every write, every
// read result and every read time-out, so a test can check what went on the line.
class ScriptedLink final : public dravlin::SerialLink {
public:
    explicit ScriptedLink(FakeClock* clock = nullptr) : clock_(clock) {}

    // Bytes that arrive now.
    void feed(const std::string& bytes) {
        for (char c : bytes) {
            input_.push_back(static_cast<unsigned char>(c));
        }
    }
    // The next byte the reader asks for does not come: the read times out.
    void feedSilence() { input_.push_back(kSilence); }
    // The device goes away, as an unplugged adapter: from now on reads raise CommError 9 and
    // writes CommError 8, as on the real port, until the link is opened again.
    void loseDevice() { lost_ = true; }

    // Called after every write with the written text; may feed the answer.
    std::function<void(const std::string&, ScriptedLink&)> onWrite;

    bool open() override {
        lost_ = false;
        return opened = true;
    }
    bool close() override {
        const bool was = opened;
        opened = false;
        return was;
    }
    bool write(const std::string& text) override {
        if (lost_) {
            throw dravlin::CommError{dravlin::kErrorWriting};
        }
        writes.push_back(text);
        if (onWrite) {
            onWrite(text, *this);
        }
        return true;
    }
    std::string readUntil(const std::string& terminator, int timeoutMs) override {
        return finish(gatherUntil(terminator.empty() ? '\0' : terminator[0],
                                  [this, timeoutMs] { return readOne(timeoutMs); }));
    }
    std::string readCount(int count, int timeoutMs) override {
        return finish(gatherCount(count, [this, timeoutMs] { return readOne(timeoutMs); }));
    }
    bool setReadTimeout(int) override { return true; }
    bool deviceLost() const override { return lost_; }

    std::size_t pending() const { return input_.size(); }

    bool opened = false;
    std::vector<std::string> writes;
    std::vector<std::string> reads;
    std::vector<int> timeouts; // the time-out of every read that ran out

private:
    static constexpr int kSilence = -1;

    std::string readOne(int timeoutMs) {
        for (;;) {
            if (input_.empty() || input_.front() == kSilence) {
                if (!input_.empty()) {
                    input_.pop_front();
                }
                timeouts.push_back(timeoutMs);
                if (clock_) {
                    clock_->now += timeoutMs;
                }
                return {};
            }
            const char c = static_cast<char>(input_.front());
            input_.pop_front();
            if (c == dravlin::ctl::XON || c == dravlin::ctl::XOFF) {
                continue;
            }
            if (c == '\0') {
                return {};
            }
            return std::string(1, c);
        }
    }
    std::string finish(const std::string& got) {
        if (lost_) {
            throw dravlin::CommError{dravlin::kErrorReadingPort};
        }
        reads.push_back(got);
        notifyReceived(got);
        return got;
    }

    FakeClock* clock_;
    std::deque<int> input_;
    bool lost_ = false;
};
