#include "ExchangeAssembler.h"
#include "EcrSession.h"
#include "Errors.h"
#include "FakeClock.h"
#include "Frame.h"
#include "ScriptedLink.h"
#include "TappedLink.h"
#include "Text.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>

using namespace dravlin;

namespace {

constexpr char kBusy = static_cast<char>(0xC1);
constexpr char kReady = 0x41;

// The real session on a scripted register, its line tapped into an assembler; rows as last told.
class AssemblerOnSession : public ::testing::Test {
protected:
    AssemblerOnSession() {
        auto scripted = std::make_unique<ScriptedLink>(&clock);
        register_ = scripted.get();
        link = std::make_unique<TappedLink>(std::move(scripted), clock);
        link->setTap([this](LineEvent event) { assembler.take(event); });
        link->open();
        session = std::make_unique<EcrSession>(link.get(), clock);
    }

    std::vector<ExchangeRecord> table() const {
        std::vector<ExchangeRecord> rows;
        for (const auto& [sequence, row] : rows_) {
            rows.push_back(row);
        }
        return rows;
    }

    // Answers each request frame with the reply to it, built by answer.
    void answerFrames(std::function<std::string(const std::string&)> answer) {
        register_->onWrite = [answer](const std::string& text, ScriptedLink& line) {
            if (text.size() > 2 && text[0] == ctl::ESC) {
                line.feed(answer(unwrapFrame(text)));
            }
        };
    }

    FakeClock clock;
    ScriptedLink* register_ = nullptr;
    std::unique_ptr<TappedLink> link;
    std::map<std::uint64_t, ExchangeRecord> rows_;
    int added = 0;
    ExchangeAssembler assembler{[this](const ExchangeRecord& row, bool isNew) {
        added += isNew ? 1 : 0;
        rows_[row.sequence] = row;
    }};
    std::unique_ptr<EcrSession> session;
};

TEST_F(AssemblerOnSession, ABusyPeriodOfThirtySevenPollsIsOneRow) {
    int polls = 0;
    register_->onWrite = [&polls](const std::string& text, ScriptedLink& line) {
        if (text == std::string(1, ctl::ENQ) && ++polls < 37) {
            line.feed(std::string(1, kBusy));
        } else if (text == std::string(1, ctl::ENQ)) {
            line.feed(wrapFrame("#w"));
        }
    };
    session->printInterimReport();

    const auto rows = table();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(added, 2);
    EXPECT_EQ(rows[0].kind, ExchangeKind::Command);
    EXPECT_EQ(rows[0].request, "#w");
    EXPECT_EQ(rows[0].outcome, ExchangeOutcome::Done);
    EXPECT_EQ(rows[1].kind, ExchangeKind::Busy);
    EXPECT_EQ(rows[1].count, 37);
    EXPECT_TRUE(rows[1].sawBusy);
    EXPECT_EQ(rows[1].outcome, ExchangeOutcome::Seen);
    // The first poll goes out after the reply's first wait of 3 s; the last answer is the reply.
    EXPECT_EQ(rows[1].startMs, rows[0].startMs + 3000);
    // Each poll waits twice 500 ms before the next; the period ends with the answer to the last.
    EXPECT_EQ(rows[1].durationMs, 36000);
    EXPECT_EQ(ExchangeAssembler::busyText(rows[1]), "busy 36.0 s, 37 polls");
}

// The register that ends its report between two polls sends the reply and then answers the poll
// that overtook it: "ready" after the frame. That answer is the busy row's last state, not a row
// of stray bytes.
TEST_F(AssemblerOnSession, TheLastPollsLateReadyFoldsIntoTheBusyRow) {
    int polls = 0;
    register_->onWrite = [&polls](const std::string& text, ScriptedLink& line) {
        if (text == std::string(1, ctl::ENQ) && ++polls < 3) {
            line.feed(std::string(1, kBusy));
        } else if (text == std::string(1, ctl::ENQ)) {
            line.feed(wrapFrame("#w") + kReady);
        } else if (text.size() > 2 && polls > 0) {
            line.feed(wrapFrame("$C26\x1f"));
        }
    };
    session->printInterimReport();
    session->readClock(); // drains the late answer before its request

    const auto rows = table();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].outcome, ExchangeOutcome::Done);
    EXPECT_EQ(rows[1].kind, ExchangeKind::Busy);
    EXPECT_EQ(rows[1].count, 3);
    EXPECT_EQ(rows[1].reply, std::string(1, kReady));
    EXPECT_TRUE(rows[1].sawBusy);
    EXPECT_EQ(rows[2].kind, ExchangeKind::Command);
    EXPECT_EQ(rows[2].request, "$c");
}

// Only the one answer right after the reply belongs to the busy row; the same in one run with the
// frame or in a run of its own. Anything more, or after something else crossed, is stray.
TEST(ExchangeAssemblerTest, OnlyOneStateByteRightAfterTheReplyFolds) {
    struct Case {
        const char* name;
        std::vector<LineEvent> after; // what follows the busy period's last poll
        std::size_t rows;             // rows in all
        std::string busyState;        // the busy row's last state byte
    };
    const std::string ready(1, kReady);
    const std::string busy(1, kBusy);
    const std::string enq(1, ctl::ENQ);
    const Case cases[] = {
        {"in the reply's run", {{300, LineDirection::Received, wrapFrame("#w") + ready}}, 2, ready},
        {"in a run of its own",
         {{300, LineDirection::Received, wrapFrame("#w")}, {320, LineDirection::Received, ready}},
         2,
         ready},
        {"two bytes", {{300, LineDirection::Received, wrapFrame("#w") + ready + ready}}, 3, busy},
        {"after a poll of the next wait",
         {{300, LineDirection::Received, wrapFrame("#w")},
          {310, LineDirection::Sent, enq},
          {320, LineDirection::Received, ready}},
         3,
         busy},
        {"a second late byte",
         {{300, LineDirection::Received, wrapFrame("#w") + ready},
          {320, LineDirection::Received, ready}},
         3,
         ready},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ExchangeRecord> rows;
        ExchangeAssembler assembler([&rows](const ExchangeRecord& row, bool added) {
            if (added) {
                rows.push_back(row);
            } else {
                rows[row.sequence - 1] = row;
            }
        });
        assembler.take({0, LineDirection::Sent, wrapFrame("#w")});
        assembler.take({100, LineDirection::Sent, enq});
        assembler.take({110, LineDirection::Received, busy});
        assembler.take({200, LineDirection::Sent, enq});
        for (const LineEvent& event : c.after) {
            assembler.take(event);
        }
        ASSERT_EQ(rows.size(), c.rows);
        EXPECT_EQ(rows[0].outcome, ExchangeOutcome::Done);
        EXPECT_EQ(rows[1].kind, ExchangeKind::Busy);
        EXPECT_EQ(rows[1].reply, c.busyState);
        if (c.rows > 2) {
            EXPECT_NE(rows[2].kind, ExchangeKind::Busy);
        }
    }
}

TEST_F(AssemblerOnSession, OutcomesFollowTheReply) {
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> answer;
        ExchangeOutcome outcome;
        int status;
        int errorCode;
    };
    const Case cases[] = {
        {"accepted", [](const std::string&) { return wrapFrame("*l"); }, ExchangeOutcome::Done, 0,
         0},
        {"refused", [](const std::string&) { return wrapFrame("#Zl\n34\x1f"); },
         ExchangeOutcome::Refused, 34, 0},
        {"bad checksum",
         [](const std::string&) {
             std::string frame = wrapFrame("*l");
             frame[frame.size() - 3] ^= 1;
             return frame;
         },
         ExchangeOutcome::LinkError, -1, kErrorChecksum},
        {"echo of another command", [](const std::string&) { return wrapFrame("*s"); },
         ExchangeOutcome::LinkError, -1, kErrorSync},
        {"junk before the frame", [](const std::string&) { return "xyz" + wrapFrame("*l"); },
         ExchangeOutcome::Done, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rows_.clear();
        answerFrames(c.answer);
        try {
            session->sellLine("Hleb", 4550, 2000, 3, 1);
        } catch (const CommError&) {
        }
        const auto rows = table();
        // The first sale opens the receipt before it.
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.back().request, "*lHleb\n4550\t2000\t3\x1f"
                                       "1\x1f");
        EXPECT_EQ(rows.back().outcome, c.outcome);
        EXPECT_EQ(rows.back().status, c.status);
        EXPECT_EQ(rows.back().errorCode, c.errorCode);
    }
}

// A backslash inside a header line ends the reply frame there, for the engine and the view alike:
// both report the checksum error, neither a header read that went well.
TEST_F(AssemblerOnSession, ABackslashInsideAReplyEndsItForTheEngineAndTheViewAlike) {
    answerFrames([](const std::string&) {
        return wrapFrame("$HDRAV\\LIN\n\n\n\n\n0\x1f"
                         "0\x1f"
                         "0\x1f"
                         "0\x1f"
                         "0\x1f");
    });
    std::array<std::string, 5> lines;
    std::array<bool, 5> doubleSize{};
    try {
        session->readHeader(lines, doubleSize);
        ADD_FAILURE() << "the header read passed";
    } catch (const CommError& e) {
        EXPECT_EQ(e.code, kErrorChecksum);
    }

    const auto rows = table();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].request, "$h");
    EXPECT_EQ(rows[0].outcome, ExchangeOutcome::LinkError);
    EXPECT_EQ(rows[0].errorCode, kErrorChecksum);
}

// The same reply arriving in one run (a transcript, a line that delivers more at once): the frame
// still ends at the first backslash, and the rest is a run of stray bytes.
TEST(ExchangeAssemblerTest, AReplyRunIsCutAtItsFirstBackslash) {
    std::vector<ExchangeRecord> rows;
    ExchangeAssembler assembler([&rows](const ExchangeRecord& row, bool added) {
        if (added) {
            rows.push_back(row);
        } else {
            rows[row.sequence - 1] = row;
        }
    });
    assembler.take({0, LineDirection::Sent, wrapFrame("$h")});
    assembler.take({40, LineDirection::Received, wrapFrame("$HDRAV\\LIN\n")});

    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].outcome, ExchangeOutcome::LinkError);
    EXPECT_EQ(rows[0].errorCode, kErrorChecksum);
    EXPECT_EQ(rows[1].kind, ExchangeKind::Bytes);
    EXPECT_TRUE(rows[1].received);
    EXPECT_EQ(rows[1].request, "LIN\n8F\x1b\\");
}

TEST_F(AssemblerOnSession, ALostRequestEndsAsTheLinkErrorTheEngineGaveUpWith) {
    register_->onWrite = [](const std::string& text, ScriptedLink& line) {
        if (text == std::string(1, ctl::ENQ)) {
            line.feed(std::string(1, kReady));
        }
    };
    EXPECT_THROW(session->printInterimReport(), CommError);
    assembler.noteLinkError(kErrorTimeout, clock.now);

    const auto rows = table();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].outcome, ExchangeOutcome::LinkError);
    EXPECT_EQ(rows[0].errorCode, kErrorTimeout);
    EXPECT_EQ(rows[1].kind, ExchangeKind::Busy);
    EXPECT_EQ(rows[1].count, EcrSession::kLostRequestAnswers);
    EXPECT_FALSE(rows[1].sawBusy);
    EXPECT_EQ(ExchangeAssembler::busyText(rows[1]).rfind("waiting ", 0), 0u);
}

// A device that goes away while the line is idle fails the next command before any byte of it
// crosses: the loss is still a row, after the last good exchange.
TEST(ExchangeAssemblerTest, ALinkLostWithNothingOpenIsARowOfItsOwn) {
    std::vector<ExchangeRecord> rows;
    ExchangeAssembler assembler([&rows](const ExchangeRecord& row, bool added) {
        if (added) {
            rows.push_back(row);
        } else {
            rows[row.sequence - 1] = row;
        }
    });
    assembler.take({0, LineDirection::Sent, wrapFrame("$c")});
    assembler.take({30, LineDirection::Received, wrapFrame("$C26\x1F")});
    assembler.noteLinkError(kErrorWriting, 5000);
    // No session at all is no failure of the line.
    assembler.noteLinkError(kErrorNotConnected, 6000);

    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].outcome, ExchangeOutcome::Done);
    EXPECT_EQ(rows[1].kind, ExchangeKind::Loss);
    EXPECT_EQ(rows[1].outcome, ExchangeOutcome::LinkError);
    EXPECT_EQ(rows[1].errorCode, kErrorWriting);
    EXPECT_EQ(rows[1].startMs, 5000);
}

TEST_F(AssemblerOnSession, ARequestWithNoReplyIsClosedByTheNextOne) {
    int frames = 0;
    register_->onWrite = [&frames](const std::string& text, ScriptedLink& line) {
        if (text.size() > 2 && ++frames == 2) {
            line.feed(wrapFrame("*x"));
        }
    };
    EXPECT_THROW(session->printInterimReport(), CommError);
    session->cancelReceipt();

    const auto rows = table();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].outcome, ExchangeOutcome::LinkError);
    EXPECT_EQ(rows[0].errorCode, kErrorTimeout);
    EXPECT_EQ(rows[1].kind, ExchangeKind::Busy);
    EXPECT_EQ(rows[2].request, "*x");
    EXPECT_EQ(rows[2].outcome, ExchangeOutcome::Done);
}

TEST_F(AssemblerOnSession, PollsRawSendsAndStrayBytesEachMakeOneRow) {
    register_->onWrite = [](const std::string& text, ScriptedLink& line) {
        if (text == std::string(1, ctl::ENQ)) {
            line.feed(std::string(1, kReady));
        } else if (text.size() > 2 && text[0] == ctl::ESC) {
            line.feed(wrapFrame("$C26\x1f"));
        }
    };
    for (int i = 0; i < 3; ++i) {
        session->logOn();
    }
    assembler.markRaw();
    session->sendRaw("$c");
    for (int value = 0; value < 256; ++value) {
        link->write(std::string(1, static_cast<char>(value == ctl::ENQ ? 0 : value)));
    }
    register_->feed("noise");
    session->readClock();

    const auto rows = table();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].kind, ExchangeKind::Poll);
    EXPECT_EQ(rows[0].count, 3);
    EXPECT_EQ(rows[0].reply, std::string(1, kReady));
    EXPECT_EQ(rows[1].kind, ExchangeKind::Raw);
    EXPECT_EQ(rows[1].outcome, ExchangeOutcome::Done);
    EXPECT_EQ(rows[2].kind, ExchangeKind::Bytes);
    EXPECT_EQ(rows[2].count, 256);
    EXPECT_FALSE(rows[2].received);
    // The drain before the next request takes the noise, one byte at a time: still one row.
    EXPECT_EQ(rows[3].kind, ExchangeKind::Bytes);
    EXPECT_TRUE(rows[3].received);
    EXPECT_EQ(rows[3].request, "noise");
    EXPECT_EQ(rows[4].kind, ExchangeKind::Command);
    EXPECT_EQ(rows[4].outcome, ExchangeOutcome::Done);
}

} // namespace
