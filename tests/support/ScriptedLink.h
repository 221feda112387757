#pragma once

#include "Errors.h"
#include "FakeClock.h"
#include "SerialLink.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

// An in-memory link fed with the bytes "the register" sends, under the reading rules every link
// shares. It records every write, every read result and every wait that ran out, so a test can
// check what went on the line. Bytes fed together arrive together, as one chunk.
class ScriptedLink : public dravlin::SerialLink {
public:
    explicit ScriptedLink(FakeClock* clock = nullptr) : clock_(clock) {}

    // Bytes that arrive now.
    void feed(const std::string& bytes) {
        for (char c : bytes) {
            input_.push_back(static_cast<unsigned char>(c));
        }
    }
    // The next wait for a byte runs out with nothing: without a wait hook, the read times out.
    void feedSilence() { input_.push_back(kSilence); }
    // The device goes away, as an unplugged adapter: from now on reads raise CommError 9 and
    // writes CommError 8, as on the real port, until the link is opened again.
    void loseDevice() { lost_ = true; }

    // Called after every write with the written text; may feed the answer.
    std::function<void(const std::string&, ScriptedLink&)> onWrite;

    bool open() override {
        lost_ = false;
        forgetUnread();
        return opened = true;
    }
    bool close() override {
        const bool was = opened;
        opened = false;
        return was;
    }
    bool write(const std::string& text) override {
        if (lost_) {
            throw dravlin::CommError{dravlin::kErrorWriting, "scripted device lost"};
        }
        writes.push_back(text);
        if (onWrite) {
            onWrite(text, *this);
        }
        return true;
    }
    bool deviceLost() const override { return lost_; }

    // Bytes fed that no read has taken yet, silences included.
    std::size_t pending() const { return input_.size() + unreadCount(); }

    bool opened = false;
    std::vector<std::string> writes;
    std::vector<std::string> reads;
    std::vector<int> timeouts; // the length of every wait that ran out

protected:
    // Everything fed up to the next silence; a silence, or nothing fed, is a wait that runs out.
    std::string readAvailable(int waitMs) override {
        if (lost_) {
            return {};
        }
        if (input_.empty() || input_.front() == kSilence) {
            if (!input_.empty()) {
                input_.pop_front();
            }
            timeouts.push_back(waitMs);
            if (clock_) {
                clock_->now += waitMs;
            }
            return {};
        }
        std::string got;
        while (!input_.empty() && input_.front() != kSilence) {
            got += static_cast<char>(input_.front());
            input_.pop_front();
        }
        return got;
    }
    void onRead(const std::string& got) override { reads.push_back(got); }
    std::string lossDetail() const override { return "scripted device lost"; }

private:
    static constexpr int kSilence = -1;

    FakeClock* clock_;
    std::deque<int> input_;
    bool lost_ = false;
};
