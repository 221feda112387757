// The reading rules of every kind of link, from one table: the serial port on a pseudo-terminal,
// the in-process emulator's link, the tests' scripted link, and a tapped link over a scripted one.
// A byte stream that arrives the same way must read the same way on each.
#include "ComPort.h"
#include "Errors.h"
#include "FakeClock.h"
#include "LineEnd.h"
#include "PtyPair.h"
#include "ScriptedLink.h"
#include "SimulatedLink.h"
#include "TappedLink.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

using dravlin::CommError;
using dravlin::SerialLink;

namespace {

// One link with a far end the test plays.
class Rig {
public:
    virtual ~Rig() = default;
    virtual SerialLink& link() = 0;
    // The far end sends the bytes; they have all arrived at the link when this returns.
    virtual void arrive(const std::string& bytes) = 0;
    // The device goes away, as an unplugged adapter.
    virtual void loseDevice() = 0;
    // What a tap saw received, for a link that has one.
    virtual const std::vector<std::string>* tapped() const { return nullptr; }
};

constexpr int kLinkRulesPort = 9;

class PortRig final : public Rig {
public:
    PortRig() {
        pty_.exportAs(kLinkRulesPort);
        port_.open();
    }
    SerialLink& link() override { return port_; }
    // Waits (bounded) until every byte is in the device's input queue.
    void arrive(const std::string& bytes) override { ASSERT_TRUE(pty_.sendQueued(bytes)); }
    void loseDevice() override { pty_.hangUp(); }

private:
    PtyPair pty_;
    dravlin::ComPort port_{dravlin::PortSettings(
        kLinkRulesPort, 19200, dravlin::port::kEightDataBits, dravlin::port::kNoParity,
        dravlin::port::kOneStopBit, dravlin::port::kNoHandshake, dravlin::port::kDtrOff)};
};

// A line end that sends what the test gives it, at once.
class FedLine final : public dravlin::sim::LineEnd {
public:
    void receive(const std::string&, std::int64_t) override {}
    std::string takeDue(std::int64_t) override { return std::exchange(due, {}); }
    std::optional<std::int64_t> nextDueMs() const override { return std::nullopt; }
    bool hungUp() const override { return gone; }

    std::string due;
    bool gone = false;
};

class SimulatedRig final : public Rig {
public:
    SimulatedRig() { link_.open(); }
    SerialLink& link() override { return link_; }
    void arrive(const std::string& bytes) override { line_.due += bytes; }
    void loseDevice() override { line_.gone = true; }

private:
    FakeClock clock_;
    FedLine line_;
    dravlin::sim::SimulatedLink link_{line_, clock_};
};

class ScriptedRig final : public Rig {
public:
    ScriptedRig() { link_.open(); }
    SerialLink& link() override { return link_; }
    void arrive(const std::string& bytes) override { link_.feed(bytes); }
    void loseDevice() override { link_.loseDevice(); }

private:
    FakeClock clock_;
    ScriptedLink link_{&clock_};
};

class TappedRig final : public Rig {
public:
    TappedRig() {
        auto inner = std::make_unique<ScriptedLink>(&clock_);
        inner_ = inner.get();
        link_ = std::make_unique<dravlin::TappedLink>(std::move(inner), clock_);
        link_->setTap([this](dravlin::LineEvent event) {
            if (event.direction == dravlin::LineDirection::Received) {
                tapped_.push_back(event.bytes);
            }
        });
        link_->open();
    }
    SerialLink& link() override { return *link_; }
    void arrive(const std::string& bytes) override { inner_->feed(bytes); }
    void loseDevice() override { inner_->loseDevice(); }
    const std::vector<std::string>* tapped() const override { return &tapped_; }

private:
    FakeClock clock_;
    ScriptedLink* inner_ = nullptr;
    std::unique_ptr<dravlin::TappedLink> link_;
    std::vector<std::string> tapped_;
};

struct LinkKind {
    const char* name;
    std::function<std::unique_ptr<Rig>()> make;
};

class EveryLink : public ::testing::TestWithParam<LinkKind> {
protected:
    void SetUp() override {
        rig = GetParam().make();
        rig->link().setReceiveHook([this](std::string text) {
            if (!text.empty()) {
                shown.push_back(text);
            }
            hooked.push_back(std::move(text));
        });
    }
    // A tap sees every byte the receive hook saw, those of failed reads included.
    void TearDown() override {
        if (const std::vector<std::string>* tapped = rig->tapped()) {
            EXPECT_EQ(*tapped, shown);
        }
    }
    SerialLink& link() { return rig->link(); }

    std::unique_ptr<Rig> rig;
    std::vector<std::string> hooked;
    std::vector<std::string> shown; // every text the hook saw that was not empty
};

} // namespace

// Bytes that came in one chunk are handed out byte by byte: a read stops at its terminator, drops
// XON/XOFF, ends at NUL or at the read limit, and leaves the rest for the next read.
TEST_P(EveryLink, AChunkIsReadByThePerByteRules) {
    const std::string limitRun(SerialLink::kReadLimitBytes + 5, 'x');
    const struct {
        const char* name;
        std::string chunk;
        std::vector<std::string> reads; // readUntil "\" each, then one quiet read
    } cases[] = {
        {"terminator mid-chunk", "\x1BPab\\\x1BPcd\\ef", {"\x1BPab\\", "\x1BPcd\\", "ef"}},
        {"flow control in the chunk",
         "\x11"
         "a\x13"
         "b\\\x11"
         "c\x13",
         {"ab\\", "c"}},
        {"only flow control", "\x11\x13\x11", {}},
        {"NUL in the chunk", std::string("ab\0cd\\", 6), {"ab", "cd\\"}},
        {"NUL first", std::string("\0\\", 2), {"", "\\"}},
        {"past the read limit",
         limitRun,
         {limitRun.substr(0, SerialLink::kReadLimitBytes), std::string(5, 'x')}},
    };
    for (const auto& c : cases) {
        hooked.clear();
        rig->arrive(c.chunk);
        for (const std::string& expected : c.reads) {
            EXPECT_EQ(link().readUntil("\\", 200), expected) << c.name;
        }
        EXPECT_EQ(link().readUntil("\\", 20), "") << c.name << ": nothing is left over";
        EXPECT_EQ(hooked.size(), c.reads.size() + 1) << c.name;
    }
}

TEST_P(EveryLink, ReadCountTakesFromTheChunkAndKeepsTheRest) {
    rig->arrive("abc\x13"
                "def");
    EXPECT_EQ(link().readCount(2, 200), "ab");
    EXPECT_EQ(link().readCount(2, 200), "cd");
    EXPECT_EQ(link().readCount(5, 20), "ef");
    EXPECT_EQ(link().readCount(0, 20), "");
    EXPECT_EQ(hooked, (std::vector<std::string>{"ab", "cd", "ef", ""}));
}

TEST_P(EveryLink, ALateByteEndsTheReadAndTheHookSeesTheEmptyRead) {
    EXPECT_EQ(link().readCount(1, 20), "");
    EXPECT_EQ(link().readUntil("\\", 20), "");
    EXPECT_EQ(hooked, (std::vector<std::string>{"", ""}));
    EXPECT_FALSE(link().deviceLost()) << "a quiet line is no lost device";
}

TEST_P(EveryLink, ANegativeTimeOutIsRefused) {
    try {
        link().readCount(1, -1);
        ADD_FAILURE() << "read with a negative time-out";
    } catch (const CommError& e) {
        EXPECT_EQ(e.code, dravlin::kErrorApplyingTimeout);
    }
}

// While a byte is late the wait hook runs between short waits, and the read still takes the byte
// that comes afterwards, or gives up at its own time-out.
TEST_P(EveryLink, TheWaitHookRunsWhileAByteIsLate) {
    int calls = 0;
    link().setWaitHook([&] {
        if (++calls == 3) {
            rig->arrive("ab\\");
        }
    });
    EXPECT_EQ(link().readUntil("\\", 2000), "ab\\");
    // At least: on a busy machine the bytes may take more than one short wait to arrive.
    EXPECT_GE(calls, 3);

    calls = 10; // no more bytes come
    EXPECT_EQ(link().readCount(1, 100), "");
    EXPECT_GT(calls, 10);
    link().setWaitHook({});
}

// Bytes taken in before the device went away are handed out and shown; the read that needs more
// shows what it got and raises 9 with the reason, at once, and so does every read after it.
TEST_P(EveryLink, ALostDeviceShowsWhatCameThenRaisesNine) {
    rig->arrive("ab");
    EXPECT_EQ(link().readCount(1, 200), "a");
    rig->loseDevice();
    for (const std::string expected : {"b", ""}) {
        try {
            link().readUntil("\\", 60000);
            ADD_FAILURE() << "the loss went unnoticed";
        } catch (const CommError& e) {
            EXPECT_EQ(e.code, dravlin::kErrorReadingPort);
            EXPECT_FALSE(e.detail.empty());
        }
        EXPECT_EQ(hooked.back(), expected);
    }
    EXPECT_EQ(hooked.size(), 3u);
    EXPECT_TRUE(link().deviceLost());
    try {
        link().write("x");
        ADD_FAILURE() << "a write to a lost device went through";
    } catch (const CommError& e) {
        EXPECT_EQ(e.code, dravlin::kErrorWriting);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, EveryLink,
    ::testing::Values(LinkKind{"ComPortOnPty", [] { return std::make_unique<PortRig>(); }},
                      LinkKind{"SimulatedLink", [] { return std::make_unique<SimulatedRig>(); }},
                      LinkKind{"ScriptedLink", [] { return std::make_unique<ScriptedRig>(); }},
                      LinkKind{"TappedLink", [] { return std::make_unique<TappedRig>(); }}),
    [](const ::testing::TestParamInfo<LinkKind>& info) { return std::string(info.param.name); });
