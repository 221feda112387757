#include "EcrSession.h"
#include "Errors.h"
#include "RegisterReplies.h"
#include "ScriptedLink.h"
#include "TextField.h"

#include <gtest/gtest.h>

#include <functional>
#include <string_view>
#include <vector>

using namespace dravlin;
using namespace testkit;

namespace {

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
    EXPECT_EQ(processLastStatus(), 0);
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
    EXPECT_EQ(processLastStatus(), 32);
    EXPECT_EQ(statuses, std::vector<std::string>{"Pogresan datum i vreme"});
}

TEST_F(SessionOnScript, StatusOutsideTheTableReportsQuestionMarks) {
    answerFramesWith("#Z#junk\n300\x1F"
                     "ignored");
    EXPECT_EQ(session.execute("#c", {}), "300");
    EXPECT_EQ(processLastStatus(), 300);
    EXPECT_EQ(statuses, std::vector<std::string>{"???"});
}

TEST_F(SessionOnScript, BrokenEchoLogsExceptionAndGivesEmptyText) {
    const char* replies[] = {"$c12", "#Z#\n\x1F", "!C"};
    for (const char* reply : replies) {
        answerFramesWith("#Z#\n4\x1F");
        session.execute("#c", {});
        ASSERT_EQ(processLastStatus(), 4);
        monitor.clear();
        answerFramesWith(reply);
        EXPECT_EQ(session.execute("$c", {}), "") << reply;
        EXPECT_EQ(monitor.back(), ">Exception") << reply;
        EXPECT_EQ(processLastStatus(), 4) << "status must stay as it was";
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
    EXPECT_EQ(processLastStatus(), 4);
}

// One byte is too short for the echo rules whatever it is; only a second byte can break them.
TEST_F(SessionOnScript, ShortReplyIsAStringError) {
    for (const char* reply : {"#", "!", "x"}) {
        answerFramesWith(reply);
        EXPECT_THROW(session.execute("#c", {}), ECRStringError) << reply;
    }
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
    EXPECT_EQ(processLastStatus(), 0);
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
    EXPECT_EQ(processLastStatus(), 0);
}

TEST_F(SessionOnScript, SilentRegisterEndsTheWaitWithTimeoutError) {
    try {
        session.execute("#z", {});
        FAIL();
    } catch (const CommError& e) {
        EXPECT_EQ(e.code, 10);
    }
    // 30 s of silence.
    EXPECT_GE(clock.now, 30000);
    EXPECT_LT(clock.now, 35000);
}

// A register that keeps saying "ready" and sends no reply has lost the request: the wait ends in
// seconds, and the request is never sent again by itself.
TEST_F(SessionOnScript, ReadyAnswersWithoutAReplyEndTheWaitWithTimeoutError) {
    const struct {
        const char* what;
        int busyAnswers; // before the register says "ready"
    } cases[] = {
        {"ready at once", 0},
        {"busy, then ready", 25},
    };
    for (const auto& c : cases) {
        link.writes.clear();
        int busyLeft = c.busyAnswers;
        link.onWrite = [&busyLeft](const std::string& written, ScriptedLink& l) {
            if (written == ENQ) {
                l.feed(busyLeft-- > 0 ? "\xC1" : "A");
            }
        };
        const std::int64_t startedMs = clock.now;
        try {
            session.execute("*e", {{"100", ParamKind::TabTerminated}});
            ADD_FAILURE() << c.what << ": no error";
        } catch (const CommError& e) {
            EXPECT_EQ(e.code, kErrorTimeout) << c.what;
        }
        std::size_t frames = 0;
        for (const auto& w : link.writes) {
            frames += isFrame(w);
        }
        EXPECT_EQ(frames, 1u) << c.what;
        EXPECT_EQ(countWrites(ENQ),
                  static_cast<std::size_t>(c.busyAnswers + 3)) // three "ready" answers
            << c.what;
        // After the drain: per "ready" round 1000 ms of poll pauses and two 3000 ms reads; the
        // first round starts after a read, the last ends without its second read.
        // Each busy answer costs two 500 ms pauses; the drain takes 1 ms.
        const std::int64_t busyMs = std::int64_t{c.busyAnswers} * 1000;
        EXPECT_EQ(clock.now - startedMs, 1 + busyMs + 21000) << c.what;
    }
}

TEST_F(SessionOnScript, AReplyAfterFewerReadyAnswersIsTaken) {
    int answers = 0;
    link.onWrite = [&answers](const std::string& written, ScriptedLink& l) {
        if (written == ENQ) {
            l.feed(++answers < 3 ? "A" : "A" + wrapFrame("*e"));
        }
    };
    EXPECT_EQ(session.execute("*e", {}), "");
    EXPECT_EQ(processLastStatus(), 0);
    EXPECT_EQ(answers, 3);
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
    // 20 minutes of busy answers.
    EXPECT_GE(clock.now, 20 * 60 * 1000);
    EXPECT_LT(clock.now, 20 * 60 * 1000 + 5000);
}

TEST_F(SessionOnScript, LogOnValueFollowsTheAnswerByte) {
    const struct {
        std::string leftOver; // waiting on the line before the enquiry
        std::string answer;
        std::int16_t value;
    } cases[] = {
        {"", "", 0},
        {"", "A", 0x41},
        {"", std::string(1, '\0'), 0},
        {"", "\x80", -128},
        {"", "\xC8", -56},
        {"", "\x01", 1},
        // A frame's start is no state byte.
        {"", "\x1B", 0},
        // A frame's tail left by a restarted port server is drained, never taken for the answer.
        {"\x1B\\", "A", 0x41},
        {"#", "", 0},
        {"\\", "", 0},
    };
    for (const auto& c : cases) {
        link.writes.clear();
        monitor.clear();
        link.feed(c.leftOver);
        link.onWrite = [&c](const std::string&, ScriptedLink& l) { l.feed(c.answer); };
        EXPECT_EQ(session.logOn(), c.value) << c.leftOver << c.answer;
        EXPECT_EQ(link.writes, std::vector<std::string>{ENQ});
        // Only the link's reads show (the drain's, then the answer's); the enquiry itself is not
        // logged.
        ASSERT_FALSE(monitor.empty());
        EXPECT_EQ(monitor.back()[0], '<');
    }
}

TEST_F(SessionOnScript, SilentLogOnWaitsOneSecond) {
    EXPECT_EQ(session.logOn(), 0);
    // The drain's short read, then the answer's second.
    EXPECT_EQ(link.timeouts, (std::vector<int>{1, 1000}));
}

TEST_F(SessionOnScript, SendRawLogsTheWholeFrameAndDoesNotDecode) {
    answerFramesWith("$c-not-checked");
    EXPECT_EQ(session.sendRaw("$c"), "$c-not-checked");
    // The drain's empty read, then the frame sent.
    EXPECT_EQ(monitor.at(1), ">" + wrapFrame("$c"));
    EXPECT_TRUE(statuses.empty());
    EXPECT_EQ(link.timeouts, std::vector<int>{1});
}

// A typed request is data: what would end its frame early, end the register's read or vanish on
// the way is refused before anything reaches the line, by every primitive that sends a payload
// as given (and a code handed to execute, as dravlin play hands a recorded request).
TEST_F(SessionOnScript, EveryRawSendRefusesWhatWouldForgeOrBreakItsFrame) {
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> paths = {
        {"sendRaw", [&](const std::string& p) { session.sendRaw(p); }},
        {"sendPlain", [&](const std::string& p) { session.sendPlain(p); }},
        {"sendTimed", [&](const std::string& p) { session.sendTimed(p, 10); }},
        {"execute", [&](const std::string& p) { session.execute(p, {}); }},
    };
    const char refused[] = {'\x1B', '\\', '\0', '\x11', '\x13'};
    for (const auto& [name, send] : paths) {
        for (const char byte : refused) {
            const std::string payload = std::string("$c") + byte + "#k";
            try {
                send(payload);
                ADD_FAILURE() << name << " sent " << testing::PrintToString(payload);
            } catch (const TextFieldError& error) {
                EXPECT_EQ(error.field, "komanda");
                EXPECT_EQ(error.byte, static_cast<unsigned char>(byte)) << name;
            }
        }
    }
    EXPECT_TRUE(link.writes.empty());
    // Every other byte, the separators and the control bytes a field may hold among them, is the
    // caller's to send.
    std::string every = "$y";
    for (int byte = 0x01; byte <= 0xFF; ++byte) {
        if (std::string_view(refused, sizeof refused).find(static_cast<char>(byte)) ==
            std::string_view::npos) {
            every += static_cast<char>(byte);
        }
    }
    answerFramesWith("$C1");
    EXPECT_EQ(session.sendRaw(every), "$C1");
    EXPECT_EQ(link.writes.back(), wrapFrame(every));
}

// What came late (the register's answer to an ENQ in the line test's pattern, a reply after its
// time) is drained and shown, so the raw send gets its own reply and not the one before.
TEST_F(SessionOnScript, SendRawDrainsWhatCameBefore) {
    const std::string stale = "A" + wrapFrame("#cOLD");
    link.feed(stale);
    answerFramesWith("#cNEW");
    EXPECT_EQ(session.sendRaw("#c"), "#cNEW");
    std::string drained;
    for (const std::string& text : monitor) {
        if (text.starts_with(">")) {
            break;
        }
        drained += text.substr(1);
    }
    EXPECT_EQ(drained, stale);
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
    ASSERT_EQ(processLastStatus(), 59);
    EcrSession another(&link, clock);
    EXPECT_EQ(processLastStatus(), 0);
}

TEST_F(SessionOnScript, DrainingStopsOnALineThatNeverGoesQuiet) {
    link.feed(std::string(64 * 1024 + 10, 'x')); // past the drain's 64 KiB
    answerFramesWith("#c");
    // The request still goes out, and the babble left in front of the reply is left behind.
    EXPECT_EQ(session.execute("#c", {}), "");
    EXPECT_EQ(processLastStatus(), 0);
    EXPECT_EQ(link.writes.size(), 1u);
    EXPECT_EQ(monitor.back(), "<xxxxxxxxxx" + wrapFrame("#c"));
}

// The reply starts at its ESC P: noise, a late frame tail, or a frame given up on are left behind,
// in the same read as the reply or in one of their own, and still shown in the monitor.
TEST_F(SessionOnScript, TheReplyStartsAtItsFrameStart) {
    const struct {
        const char* what;
        std::string before; // arrives after the drain, just ahead of the reply
    } cases[] = {
        {"noise", "x?"},
        {"busy bytes and noise", "\xC1"
                                 "q\xC0"},
        {"the tail of an earlier frame", "$C1\x1F"
                                         "7F" +
                                             ESC + "\\"},
        {"a frame given up on", ESC + "P$C1"},
        {"a tail then a lone ESC", "C9" + ESC + "\\" + ESC},
    };
    for (const auto& c : cases) {
        monitor.clear();
        link.onWrite = [&c](const std::string& written, ScriptedLink& l) {
            if (isFrame(written)) {
                l.feed(c.before + wrapFrame("$C7\x1F"));
            }
        };
        EXPECT_EQ(session.execute("$c", {}), "7\x1F") << c.what;
        std::string received;
        for (const std::string& text : monitor) {
            received += text.starts_with("<") ? text.substr(1) : "";
        }
        EXPECT_EQ(received, c.before + wrapFrame("$C7\x1F")) << c.what;
    }
    EXPECT_EQ(countWrites(ENQ), 0u);
}

// What was left behind ahead of a frame start is the reply itself when nothing follows it: a reply
// that lost its start fails the frame checks, without ENQ polling.
TEST_F(SessionOnScript, APieceThatNothingFollowsIsTheReplyAndFailsAsSuch) {
    const std::string good = wrapFrame("$C7\x1F");
    const struct {
        const char* what;
        std::string reply;
        int code; // 0: ECRStringError
    } cases[] = {
        {"the trailer only", ESC + "\\", 0},
        {"a frame without its ESC", good.substr(1), kErrorChecksum},
        {"a frame without its ESC P", good.substr(2), kErrorChecksum},
    };
    for (const auto& c : cases) {
        link.onWrite = [&c](const std::string& written, ScriptedLink& l) {
            if (isFrame(written)) {
                l.feed(c.reply);
            }
        };
        link.writes.clear();
        try {
            session.execute("$c", {});
            ADD_FAILURE() << c.what << ": no error";
        } catch (const CommError& e) {
            EXPECT_EQ(e.code, c.code) << c.what;
        } catch (const ECRStringError&) {
            EXPECT_EQ(c.code, 0) << c.what;
        }
        EXPECT_EQ(countWrites(ENQ), 0u) << c.what;
    }
}

// A stream that never holds a frame end ends the read at the link's limit, at once and without
// taking the rest of it in.
TEST_F(SessionOnScript, BytesWithoutAFrameEndEndTheReadWithTheSyncError) {
    const struct {
        const char* what;
        std::function<std::string(EcrSession&)> send;
    } cases[] = {
        {"execute", [](EcrSession& s) { return s.execute("$c", {}); }},
        {"sendRaw", [](EcrSession& s) { return s.sendRaw("$c"); }},
        {"sendPlain", [](EcrSession& s) { return s.sendPlain("$c"); }},
        {"sendTimed", [](EcrSession& s) { return s.sendTimed("$c", 100); }},
    };
    const std::string endless(16 * SerialLink::kReadLimitBytes, 'x');
    for (const auto& c : cases) {
        link.onWrite = [&endless](const std::string& written, ScriptedLink& l) {
            if (isFrame(written)) {
                l.feed(ESC + "P" + endless);
            }
        };
        link.reads.clear();
        const std::int64_t startedMs = clock.now;
        try {
            c.send(session);
            ADD_FAILURE() << c.what << " returned";
        } catch (const CommError& e) {
            EXPECT_EQ(e.code, kErrorSync) << c.what;
        }
        EXPECT_EQ(link.reads.back().size(), SerialLink::kReadLimitBytes) << c.what;
        EXPECT_EQ(link.pending(), endless.size() + 2 - SerialLink::kReadLimitBytes) << c.what;
        EXPECT_LE(clock.now - startedMs, 1) << c.what; // the drain's 1 ms only
        while (link.pending() > 0) {
            link.readCount(static_cast<int>(link.pending()), 1);
        }
    }
}
