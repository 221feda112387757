// The register's end of the line: finding frames, answering ENQ, busy periods and line faults.
#include "RegisterLine.h"
#include "Errors.h"
#include "FaultPlan.h"
#include "FrameReader.h"
#include "RegisterReplies.h"
#include "SimTestSupport.h"

#include <algorithm>

using namespace simtest;
using dravlin::wrapFrame;
using dravlin::sim::FrameReader;
using dravlin::sim::RegisterInput;
using dravlin::sim::RegisterLine;

namespace {

using testkit::ENQ;
// Held as plain chars, so that + appends exactly one state byte to an expected string and
// std::string(1, kBusy) builds a one-byte answer.
const char kBusy = RegisterLine::kBusyByte;
const char kReady = RegisterLine::kReadyByte;

// Describes events as text: "E" for ENQ, the frame's payload in brackets for a frame.
std::string describe(const std::vector<RegisterInput>& events) {
    std::string text;
    // Events are joined in the order they were found, so comparing the text checks their order and
    // number along with their kind.
    for (const auto& event : events) {
        text += event.kind == RegisterInput::Kind::Enquiry ? "E" : "[" + event.frame + "]";
    }
    return text;
}

// A frame runs from ESC P to the first backslash, and whatever lies between is payload, even ENQ
// or another ESC P. Outside a frame ENQ counts and other bytes are skipped. An event's frame keeps
// its ESC P and its ending, as the bracketed texts show.
TEST(FrameReaderTest, FindsEnquiriesAndFramesInTheByteStream) {
    struct Case {
        std::string bytes;
        std::string events;
    };
    const Case cases[] = {
        {ENQ, "E"},
        {"\x1BP$cB8\x1B\\", "[\x1BP$cB8\x1B\\]"},
        {ENQ + "\x1BPab\x1B\\" + ENQ, "E[\x1BPab\x1B\\]E"},
        {"\x06\x15xyz", ""},                                    // ACK, NAK, noise
        {"\x1BPab\x05\x1B\\", "[\x1BPab\x05\x1B\\]"},           // ENQ inside a frame is data
        {"\x1BPold\x1BPnew\x1B\\", "[\x1BPold\x1BPnew\x1B\\]"}, // ESC P inside starts nothing
        {"\x1BPa\\b\x1B\\", "[\x1BPa\\]"},                      // the first backslash ends it
        {"\x1BX\x05", "E"},                                     // ESC without P starts nothing
    };
    for (const auto& c : cases) {
        // A new reader for each row, since a reader remembers an unfinished frame and one row
        // could otherwise leak into the next.
        FrameReader reader;
        EXPECT_EQ(describe(reader.feed(c.bytes)), c.events) << c.bytes;
    }
}

TEST(FrameReaderTest, FramesMaySpanSeveralReads) {
    FrameReader reader;
    std::string events;
    // Eight reads of one byte: the first seven must add nothing and the last one gives the whole
    // frame. A partial or repeated frame would show up in the joined text.
    for (char c : std::string("\x1BP$cB8\x1B\\")) {
        events += describe(reader.feed(std::string(1, c)));
    }
    EXPECT_EQ(events, "[\x1BP$cB8\x1B\\]");
}

class Line : public ModelTest {
protected:
    // Works on the fixture's model. Tests that need faults build a second RegisterLine over the
    // same model, so receipts and totals are shared while the reply count is each line's own.
    RegisterLine line{model};
};

TEST_F(Line, AnswersFramesAndEnquiriesAtOnce) {
    // The request and the ENQ come in one write, and the state byte must follow the reply, not
    // overtake it.
    line.receive(wrapFrame("$c") + ENQ, 0);
    // The literal is broken after each \x1F because a hex escape swallows all hex digits that
    // follow: "\x1F3" would be one escape, not a separator and a 3.
    EXPECT_EQ(line.takeDue(0), wrapFrame("$C24\x1F"
                                         "3\x1F"
                                         "15\x1F"
                                         "10\x1F"
                                         "30\x1F") +
                                   kReady);
    // Taking the bytes removes them. The count below is 1, so a state byte is not counted as a
    // reply.
    EXPECT_EQ(line.takeDue(0), "");
    EXPECT_EQ(line.repliesSent(), 1u);
}

TEST_F(Line, ARequestWithAWrongChecksumGetsStatusTwo) {
    line.receive("\x1BP$c00\x1B\\", 0);
    // A refusal names the first character of the refused request, $ here and * for a sale, and
    // then the status number.
    EXPECT_EQ(line.takeDue(0), wrapFrame("#Z$\n2\x1F"));
}

// A payment frame carried inside a sale line's name is refused with the line, whether the outer
// frame's checksum fits or not, and the receipt stays as it was.
TEST_F(Line, ARequestHoldingAFrameStartIsRefusedAsAWhole) {
    send("*t", {L("1"), L("Pera")});
    send("*l", {L("Hleb"), T("4550"), T("1000"), U("1"), U("0")});
    const std::string payment = "*e100000\t0\t0\t";
    // The inner frame is complete, with a checksum that fits. A reader that started over at the
    // second ESC P would therefore carry out the payment.
    const std::string inner = "\x1BP" + payment + dravlin::checksum(payment) + "\x1B\\";
    // In the first frame the only checksum digits are the inner ones, which cover the payment
    // alone, so the outer frame does not check out. wrapFrame makes the second one fit. Both must
    // get status 4, not 2, so the frame start inside weighs more than the checksum.
    for (const std::string& frame : {"\x1BP*lKafa" + inner, wrapFrame("*lKafa\x1BP" + payment +
                                                                      "\n4550\t1000\t1\x1F"
                                                                      "0\x1F")}) {
        line.receive(frame, 0);
        EXPECT_EQ(line.takeDue(0), wrapFrame("#Z*\n4\x1F")) << testing::PrintToString(frame);
    }
    // One piece at 4550 is still the subtotal: neither the Kafa line nor the payment touched the
    // open receipt.
    EXPECT_EQ(send("*u"), "*u4550");
}

TEST_F(Line, AReportKeepsTheRegisterBusyThenTheReplyFollowsByItself) {
    model.setReportBusyMs(10000);
    // The report starts at 1000 and lasts 10000 ms, so its reply is due at 11000. The ENQ in the
    // same write already finds the register busy.
    line.receive(wrapFrame(request("#w")) + ENQ, 1000);
    EXPECT_EQ(line.takeDue(1000), std::string(1, kBusy));
    EXPECT_EQ(line.nextDueMs(), 11000);
    // One millisecond before the end the answer is still busy. At 11000 the reply comes without
    // another ENQ.
    line.receive(ENQ, 10999);
    EXPECT_EQ(line.takeDue(10999), std::string(1, kBusy));
    EXPECT_EQ(line.takeDue(11000), wrapFrame("#w"));
    EXPECT_EQ(line.nextDueMs(), std::nullopt);
    line.receive(ENQ, 11000);
    EXPECT_EQ(line.takeDue(11000), std::string(1, kReady));
}

TEST_F(Line, RequestsSentWhileBusyAreAnsweredAfterwardsInOrder) {
    model.setReportBusyMs(5000);
    line.receive(wrapFrame(request("#w")), 0);
    line.receive(wrapFrame("$y1\x1F") + wrapFrame(request("#w")) + wrapFrame("$y2\x1F"), 100);
    // The $y1 request needs no printing, yet it waits too: a reply never overtakes that of an
    // earlier request.
    EXPECT_EQ(line.takeDue(4999), "");
    // The first report ends at 5000; the second one starts then and ends at 10000.
    EXPECT_EQ(line.takeDue(5000), wrapFrame("#w") + wrapFrame("$Y0\x1F"));
    EXPECT_EQ(line.nextDueMs(), 10000);
    EXPECT_EQ(line.takeDue(20000), wrapFrame("#w") + wrapFrame("$Y0\x1F"));
}

// With N = 2 the first reply is whole and the second is hit. Each row sets one fault and leaves
// the others at their defaults, and its check gets the second reply without the state byte after
// it.
TEST_F(Line, FaultsHitEveryNthReplyFrame) {
    const std::string good = wrapFrame("$V2000\t1000\t0\t0\t0\t0\t0\t0\t0\t");
    struct Case {
        const char* what;
        dravlin::sim::FaultPlan faults;
        std::function<void(const std::string& sent)> check;
    };
    const Case cases[] = {
        {"checksum",
         {.checksumEvery = 2},
         [](const std::string& sent) {
             EXPECT_THROW(dravlin::unwrapFrame(sent), dravlin::CommError);
         }},
        {"drop",
         {.dropEvery = 2},
         [&good](const std::string& sent) {
             // The lost byte comes from inside the frame. The ESC and backslash at the end stay,
             // so a read up to the backslash still ends and the damage has to be found in the
             // contents.
             EXPECT_EQ(sent.size(), good.size() - 1);
             EXPECT_EQ(sent.substr(sent.size() - 2), "\x1B\\");
         }},
        {"noise",
         {.noiseEvery = 2},
         [&good](const std::string& sent) { EXPECT_EQ(sent, "\xFF" + good); }},
        {"bad echo",
         {.badEchoEvery = 2},
         [](const std::string& sent) {
             const std::string payload = dravlin::unwrapFrame(sent); // checksum digits fit
             EXPECT_EQ(payload.substr(0, 2), "$W");
             // The right answer to $v starts with $V. As the checksum fits, only the comparison
             // with the request can reject this reply.
             EXPECT_EQ(dravlin::classifyReply("$v", payload), dravlin::ReplyKind::Broken);
         }},
        {"xon/xoff",
         {.xonXoffEvery = 2},
         [&good](const std::string& sent) {
             std::string filtered;
             for (char c : sent) {
                 if (c != '\x11' && c != '\x13') {
                     filtered += c;
                 }
             }
             EXPECT_EQ(filtered, good);
             // The size shows that two flow control bytes were really put in; the filtered
             // comparison alone would also pass with none.
             EXPECT_EQ(sent.size(), good.size() + 2);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new line for each row starts the reply count at zero, which the "every second"
        // reckoning depends on.
        RegisterLine faulty(model, c.faults);
        faulty.receive(wrapFrame("$v"), 0);
        EXPECT_EQ(faulty.takeDue(0), good); // reply 1 is clean
        faulty.receive(wrapFrame("$v") + ENQ, 0);
        const std::string sent = faulty.takeDue(0);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back(), kReady); // state bytes are never faulted
        c.check(sent.substr(0, sent.size() - 1));
    }
}

TEST_F(Line, ALateTailComesAheadOfTheNextReply) {
    RegisterLine faulty(model, {.lateTailEvery = 2});
    const std::string first = wrapFrame("$Y0\x1F");
    const std::string second = wrapFrame("$Y0\x1F");
    faulty.receive(wrapFrame("$y1\x1F"), 0);
    EXPECT_EQ(faulty.takeDue(0), first);
    faulty.receive(wrapFrame("$y2\x1F") + ENQ, 0);
    // The first half goes out, then the ready byte, so the register looks finished while half a
    // frame is still owed.
    EXPECT_EQ(faulty.takeDue(0), second.substr(0, second.size() / 2) + kReady);
    faulty.receive(wrapFrame("$y1\x1F"), 1000);
    // The held half comes out only with the next reply and in front of it, so a tester that does
    // not clear its input reads the old tail first.
    EXPECT_EQ(faulty.takeDue(1000), second.substr(second.size() / 2) + first);
}

TEST_F(Line, EndlessBytesComeInsteadOfTheReplyUntilTheTesterSpeaks) {
    RegisterLine faulty(model, {.endlessEvery = 2});
    faulty.receive(wrapFrame("$y1\x1F"), 0);
    EXPECT_EQ(faulty.takeDue(0), wrapFrame("$Y0\x1F"));
    faulty.receive(wrapFrame("$y1\x1F"), 0);
    std::string babble;
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(faulty.babbling());
        // The due time stays at 0 however much is taken, so there is always more to fetch.
        EXPECT_EQ(faulty.nextDueMs(), 0);
        babble += faulty.takeDue(i);
    }
    EXPECT_EQ(babble.size(), 100 * RegisterLine::kBabbleChunk);
    // None of the bytes that end a read, start a frame or get dropped as flow control may occur,
    // nor a busy byte. Otherwise the babble could pass for a reply or a state.
    for (const char c : {'\\', '\x1B', '\0', '\x11', '\x13'}) {
        EXPECT_EQ(babble.find(c), std::string::npos) << int(c);
    }
    EXPECT_FALSE(std::any_of(babble.begin(), babble.end(), dravlin::isBusyByte));
    // Any request would do as well as ENQ here only if the line treats it alike; this test shows
    // it for ENQ, which stops the babble and is answered as usual.
    faulty.receive(ENQ, 200);
    EXPECT_FALSE(faulty.babbling());
    EXPECT_EQ(faulty.takeDue(200), std::string(1, kReady));
    faulty.receive(wrapFrame("$y1\x1F"), 300);
    EXPECT_EQ(faulty.takeDue(300), wrapFrame("$Y0\x1F"));
}

TEST_F(Line, ALostRequestIsNeitherDoneNorAnsweredAndTheRegisterSaysReady) {
    RegisterLine faulty(model, {.loseRequestEvery = 2});
    faulty.receive(wrapFrame("$y1\x1F"), 0);
    EXPECT_EQ(faulty.takeDue(0), wrapFrame("$Y0\x1F"));
    faulty.receive(wrapFrame(request("*t", {L("1"), L("Pera")})) + ENQ + ENQ, 0);
    // Both polls get ready, not busy, and no reply follows even much later. A tester learns of the
    // loss only from the missing reply.
    EXPECT_EQ(faulty.takeDue(100000), std::string(2, kReady));
    EXPECT_EQ(model.openReceipt(), nullptr);
    faulty.receive(wrapFrame("$y1\x1F"), 100000);
    EXPECT_EQ(faulty.takeDue(100000), wrapFrame("$Y0\x1F"));
    EXPECT_EQ(faulty.repliesSent(), 2u);
}

// The power goes after the sale's reply and comes back at once: the reply went out whole, the
// receipt is cancelled as a register does when it starts again, and the request that came with
// the reply's departure is lost with the register's input.
TEST_F(Line, APowerCycleCancelsTheOpenReceiptAndKeepsTheTotals) {
    RegisterLine faulty(model, {.powerCycleEvery = 2});
    std::vector<std::string> roll;
    model.roll().setSink([&roll](const std::string& line) { roll.push_back(line); });
    faulty.receive(wrapFrame(request("*t", {L("1"), L("Pera")})), 0);
    // The sale's reply is the second one and sets off the power cycle; the *u behind it in the
    // same write is never answered.
    faulty.receive(wrapFrame(request("*l", {L("Hleb"), T("4550"), T("1000"), U("1"), U("0")})) +
                       wrapFrame("*u"),
                   0);
    EXPECT_EQ(faulty.takeDue(0), wrapFrame("*t") + wrapFrame("*l"));
    EXPECT_EQ(model.openReceipt(), nullptr);
    EXPECT_EQ(model.restarts(), 1u);
    EXPECT_TRUE(std::any_of(roll.begin(), roll.end(), [](const std::string& line) {
        return line.starts_with("PONISTEN RACUN");
    }));
    faulty.receive(wrapFrame("*u") + ENQ, 0);
    // Status 58 here answers a subtotal with no receipt open, which confirms the cancelling from
    // the tester's side.
    EXPECT_EQ(faulty.takeDue(0), wrapFrame("#Z*\n58\x1F") + kReady);
    EXPECT_EQ(model.totalizers().nonFiscalTotal, 0);
}

TEST_F(Line, ASilentRegisterHearsNothing) {
    RegisterLine silent(model, {.silent = true});
    // Unlike a lost request, which still leaves ENQ answered with ready, silence covers the ENQ
    // too.
    silent.receive(wrapFrame(request("*t", {L("1"), L("Pera")})) + ENQ, 0);
    EXPECT_EQ(silent.takeDue(100000), "");
    EXPECT_EQ(model.openReceipt(), nullptr);
}

TEST_F(Line, HangsUpAfterTheSetNumberOfReplies) {
    RegisterLine line2(model, {.hangUpAfter = 2});
    line2.receive(wrapFrame("$c") + wrapFrame("$v"), 0);
    // The replies up to the limit are still handed out; after that neither a request nor an ENQ
    // gets an answer and the count stays at 2.
    EXPECT_FALSE(line2.takeDue(0).empty());
    EXPECT_TRUE(line2.hungUp());
    line2.receive(wrapFrame("$c") + ENQ, 0);
    EXPECT_EQ(line2.takeDue(0), "");
    EXPECT_EQ(line2.repliesSent(), 2u);
}

} // namespace
