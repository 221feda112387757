#include "EcrSession.h"
#include "Errors.h"
#include "ScriptedLink.h"

#include <gtest/gtest.h>

#include <vector>

using namespace dravlin;

namespace {

const std::string ENQ = "\x05";
const std::string ESC = "\x1B";

bool isFrame(const std::string& text) {
    return text.size() >= 6 && text[0] == '\x1B' && text[1] == 'P';
}

class SessionOnScript : public ::testing::Test {
protected:
    SessionOnScript() {
        link.open();
        link.setReceiveHook([this](std::string text) { monitor.push_back("<" + text); });
        session.setMonitorHook([this](std::string text) { monitor.push_back(">" + text); });
        session.setStatusHook([this](std::string text) { statuses.push_back(std::move(text)); });
    }

    // The register answers every request frame with this reply payload at once.
    void answerFramesWith(const std::string& payload) {
        link.onWrite = [payload](const std::string& written, ScriptedLink& l) {
            if (isFrame(written)) {
                l.feed(wrapFrame(payload));
            }
        };
    }

    std::size_t countWrites(const std::string& text) const {
        std::size_t n = 0;
        for (const auto& w : link.writes) {
            n += w == text;
        }
        return n;
    }

    FakeClock clock;
    ScriptedLink link{&clock};
    EcrSession session{&link, clock};
    std::vector<std::string> monitor;
    std::vector<std::string> statuses;
};

} // namespace

TEST_F(SessionOnScript, AcceptedReplyReportsSuccessAndReturnsTheData) {
    answerFramesWith("$C5\x1F");
    EXPECT_EQ(session.execute("$c", {}), "5\x1F");
    EXPECT_EQ(lastStatus(), 0);
    EXPECT_EQ(statuses, std::vector<std::string>{"Operacija je uspesna"});
    ASSERT_EQ(link.writes.size(), 1u);
    EXPECT_EQ(link.writes[0], "\x1B\x50\x24\x63\x42\x38\x1B\x5C");
}

TEST_F(SessionOnScript, MonitorSeesTheUnframedRequestThenWhatWasRead) {
    answerFramesWith("#c");
    session.execute("#c", {{"5", ParamKind::UnitTerminated}});
    // The drain's empty read comes first, the request, then the reply frame as it came.
    const std::vector<std::string> expected = {"<", ">#c5\x1F", "<" + wrapFrame("#c")};
    EXPECT_EQ(monitor, expected);
}

TEST_F(SessionOnScript, StaleInputIsDrainedBeforeTheRequest) {
    link.feed(wrapFrame("$CSTALE"));
    answerFramesWith("$C1\x1F");
    EXPECT_EQ(session.execute("$c", {}), "1\x1F");
}

TEST_F(SessionOnScript, ErrorReplyRecordsTheStatusAndReturnsItsDigits) {
    answerFramesWith("#Z#\n32\x1F");
    EXPECT_EQ(session.execute("#c", {}), "32");
    EXPECT_EQ(lastStatus(), 32);
    EXPECT_EQ(statuses, std::vector<std::string>{"Pogresan datum i vreme"});
}

TEST_F(SessionOnScript, StatusOutsideTheTableReportsQuestionMarks) {
    answerFramesWith("#Z#junk\n300\x1F"
                     "ignored");
    EXPECT_EQ(session.execute("#c", {}), "300");
    EXPECT_EQ(lastStatus(), 300);
    EXPECT_EQ(statuses, std::vector<std::string>{"???"});
}

TEST_F(SessionOnScript, BrokenEchoLogsExceptionAndGivesEmptyText) {
    const char* replies[] = {"$c12", "#Z#\n\x1F", "!C"};
    for (const char* reply : replies) {
        answerFramesWith("#Z#\n4\x1F");
        session.execute("#c", {});
        ASSERT_EQ(lastStatus(), 4);
        monitor.clear();
        answerFramesWith(reply);
        EXPECT_EQ(session.execute("$c", {}), "") << reply;
        EXPECT_EQ(monitor.back(), ">Exception") << reply;
        EXPECT_EQ(lastStatus(), 4) << "status must stay as it was";
    }
}

TEST_F(SessionOnScript, WrongChecksumIsCommError17AndKeepsTheStatus) {
    answerFramesWith("#Z#\n4\x1F");
    session.execute("#c", {});
    link.onWrite = [](const std::string& written, ScriptedLink& l) {
        if (isFrame(written)) {
            l.feed(ESC + "P$C00" + ESC + "\\");
        }
    };
    try {
        session.execute("$c", {});
        FAIL();
    } catch (const CommError& e) {
        EXPECT_EQ(e.code, 17);
    }
    EXPECT_EQ(lastStatus(), 4);
}

TEST_F(SessionOnScript, ShortReplyIsAStringError) {
    answerFramesWith("#");
    EXPECT_THROW(session.execute("#c", {}), ECRStringError);
}

TEST_F(SessionOnScript, BusyBytesBeforeAFrameInTheSameReadAreSkipped) {
    link.onWrite = [](const std::string& written, ScriptedLink& l) {
        if (isFrame(written)) {
            l.feed("\xC0\xC1" + wrapFrame("$C7\x1F"));
        }
    };
    EXPECT_EQ(session.execute("$c", {}), "7\x1F");
    EXPECT_EQ(countWrites(ENQ), 0u);
}

TEST_F(SessionOnScript, RegisterBusyForTenSecondsIsWaitedFor) {
    std::int64_t readyAt = 0;
    link.onWrite = [&](const std::string& written, ScriptedLink& l) {
        if (isFrame(written)) {
            readyAt = clock.now + 10000; // printing: silent until asked
        } else if (written == ENQ) {
            l.feed(clock.now < readyAt ? "\xC8" : ESC + wrapFrame("#z").substr(1));
        }
    };
    EXPECT_EQ(session.execute("#z", {}), "");
    EXPECT_EQ(lastStatus(), 0);
    EXPECT_GE(clock.now, readyAt);
    EXPECT_GT(countWrites(ENQ), 5u);
    // Each poll read waits 1000 ms, then 500 ms pass before the next look.
    for (int timeout : link.timeouts) {
        EXPECT_TRUE(timeout == 1 || timeout == 3000 || timeout == 1000) << timeout;
    }
}

TEST_F(SessionOnScript, ReadyByteOtherThanEscIsDroppedAndTheFrameReadAfresh) {
    link.onWrite = [](const std::string& written, ScriptedLink& l) {
        if (written == ENQ) {
            l.feed("A" + wrapFrame("#z"));
        }
    };
    EXPECT_EQ(session.execute("#z", {}), "");
    EXPECT_EQ(countWrites(ENQ), 1u);
    EXPECT_EQ(lastStatus(), 0);
}

TEST_F(SessionOnScript, SilentRegisterEndsTheWaitWithTimeoutError) {
    try {
        session.execute("#z", {});
        FAIL();
    } catch (const CommError& e) {
        EXPECT_EQ(e.code, 10);
    }
    EXPECT_GE(clock.now, EcrSession::kSilenceLimitMs);
    EXPECT_LT(clock.now, EcrSession::kSilenceLimitMs + 5000);
}

TEST_F(SessionOnScript, RegisterBusyForeverEndsTheWaitWithTimeoutError) {
    link.onWrite = [](const std::string& written, ScriptedLink& l) {
        if (written == ENQ) {
            l.feed("\xC0");
        }
    };
    try {
        session.execute("#z", {});
        FAIL();
    } catch (const CommError& e) {
        EXPECT_EQ(e.code, 10);
    }
    EXPECT_GE(clock.now, EcrSession::kBusyLimitMs);
    EXPECT_LT(clock.now, EcrSession::kBusyLimitMs + 5000);
}

TEST_F(SessionOnScript, LogOnValueFollowsTheAnswerByte) {
    const struct {
        std::string answer;
        std::int16_t value;
    } cases[] = {
        {"", 0}, {"A", 0x41}, {std::string(1, '\0'), 0}, {"\x80", -128}, {"\xC8", -56}, {"\x01", 1},
    };
    for (const auto& c : cases) {
        link.writes.clear();
        monitor.clear();
        link.onWrite = [&c](const std::string&, ScriptedLink& l) { l.feed(c.answer); };
        EXPECT_EQ(session.logOn(), c.value);
        EXPECT_EQ(link.writes, std::vector<std::string>{ENQ});
        // Only the link's read shows; the enquiry itself is not logged.
        ASSERT_EQ(monitor.size(), 1u);
        EXPECT_EQ(monitor[0][0], '<');
    }
}

TEST_F(SessionOnScript, SilentLogOnWaitsOneSecond) {
    EXPECT_EQ(session.logOn(), 0);
    EXPECT_EQ(link.timeouts, std::vector<int>{1000});
}

TEST_F(SessionOnScript, SendRawLogsTheWholeFrameAndDoesNotDecode) {
    answerFramesWith("$c-not-checked");
    EXPECT_EQ(session.sendRaw("$c"), "$c-not-checked");
    EXPECT_EQ(monitor.at(0), ">" + wrapFrame("$c"));
    EXPECT_TRUE(statuses.empty());
    EXPECT_EQ(link.timeouts, std::vector<int>{});
}

TEST_F(SessionOnScript, SendTimedUsesTheCallersTimeout) {
    EXPECT_EQ(session.sendTimed("$c", 250), "");
    EXPECT_EQ(monitor.at(0), ">$c");
    EXPECT_EQ(link.timeouts, std::vector<int>{250});
}

TEST_F(SessionOnScript, SendPlainDoesNotPollASilentRegister) {
    EXPECT_THROW(session.sendPlain("$c"), ECRStringError);
    EXPECT_EQ(countWrites(ENQ), 0u);
    answerFramesWith("$C1\x1F");
    EXPECT_EQ(session.sendPlain("$c"), "1\x1F");
    EXPECT_EQ(monitor, (std::vector<std::string>{"<", "<", "<", "<" + wrapFrame("$C1\x1F")}));
}

TEST_F(SessionOnScript, AckAndNakAreSingleBytes) {
    session.sendAck();
    session.sendNak();
    EXPECT_EQ(link.writes, (std::vector<std::string>{"\x06", "\x15"}));
    EXPECT_TRUE(monitor.empty());
}

TEST_F(SessionOnScript, ProgressGoesToTheHookWhenSet) {
    session.notifyProgress(5);
    std::vector<int> seen;
    session.setProgressHook([&seen](int v) { seen.push_back(v); });
    session.notifyProgress(-1);
    session.notifyProgress(100);
    EXPECT_EQ(seen, (std::vector<int>{-1, 100}));
}

TEST_F(SessionOnScript, ANewSessionResetsTheLastStatus) {
    answerFramesWith("#Z#\n59\x1F");
    session.execute("#c", {});
    ASSERT_EQ(lastStatus(), 59);
    EcrSession another(&link, clock);
    EXPECT_EQ(lastStatus(), 0);
}

TEST_F(SessionOnScript, DrainingStopsOnALineThatNeverGoesQuiet) {
    link.feed(std::string(EcrSession::kDrainLimitBytes + 10, 'x'));
    answerFramesWith("#c");
    // The request still goes out; the babble left in front of the reply spoils its checksum.
    EXPECT_THROW(session.execute("#c", {}), CommError);
    EXPECT_EQ(link.writes.size(), 1u);
}
