// The in-process link: the port's reading rules, framing, busy polling in virtual time, and the
// engine's session driving the register through it.
#include "SimulatedLink.h"
#include "EcrSession.h"
#include "Errors.h"
#include "FakeClock.h"
#include "RegisterReplies.h"
#include "SimTestSupport.h"

#include <algorithm>
#include <sstream>

using namespace simtest;
using dravlin::ClockRecord;
using dravlin::CommError;
using dravlin::EcrSession;
using dravlin::wrapFrame;
using dravlin::sim::SimulatedLink;

namespace {

using testkit::ENQ;

// A link with the simulated register behind it. Waiting moves the FakeClock instead of taking real
// time, so tests can check exactly how long a read waited.
class OnLink : public ::testing::Test {
protected:
    OnLink() {
        link.open();
        link.setReceiveHook([this](std::string text) { received.push_back(std::move(text)); });
    }
    static dravlin::sim::RegisterSettings settings() {
        dravlin::sim::RegisterSettings s;
        // A constant instead of the machine's time, so that what depends on it comes out the same
        // on every run.
        s.hostTime = [] { return kHostStart; };
        return s;
    }

    // Declared before link, which is built with a reference to it or its address and uses it for
    // waiting.
    FakeClock clock;
    SimulatedLink link{clock, settings()};
    std::vector<std::string> received;
};

TEST_F(OnLink, ReadsTheReplyFrameUpToTheBackslash) {
    link.write(wrapFrame("$y1\x1F"));
    EXPECT_EQ(link.readUntil("\\", 3000), wrapFrame("$Y0\x1F"));
    EXPECT_EQ(clock.now, 0); // the bytes were there: no waiting
    EXPECT_EQ(received, std::vector<std::string>{wrapFrame("$Y0\x1F")});
}

TEST_F(OnLink, AReadWithNothingComingEndsAfterItsTimeOutAndStillCallsTheHook) {
    EXPECT_EQ(link.readCount(1, 1000), "");
    // Each read uses up its whole time-out: 1000, then 3000 more, which makes 4000.
    EXPECT_EQ(clock.now, 1000);
    EXPECT_EQ(link.readUntil("\\", 3000), "");
    EXPECT_EQ(clock.now, 4000);
    EXPECT_EQ(received, (std::vector<std::string>{"", ""}));
}

TEST_F(OnLink, InstantTimeOutsSkipTheWaitForNothing) {
    link.setInstantTimeouts(true);
    EXPECT_EQ(link.readCount(1, 1000), "");
    EXPECT_EQ(clock.now, 0);
}

TEST_F(OnLink, ReadCountStopsAtTheCountAndLeavesTheRest) {
    link.write(ENQ + ENQ);
    EXPECT_EQ(link.readCount(1, 1000), "A");
    // One "A" is left, so this read gets it and then waits its full 1000 ms for four more bytes.
    // The first read was satisfied at once and cost no time.
    EXPECT_EQ(link.readCount(5, 1000), "A");
    EXPECT_EQ(clock.now, 1000);
}

TEST_F(OnLink, XonAndXoffAreDroppedAndDoNotCount) {
    link.faults().xonXoffEvery = 1;
    link.write(wrapFrame("$y1\x1F"));
    EXPECT_EQ(link.readUntil("\\", 3000), wrapFrame("$Y0\x1F"));
}

TEST_F(OnLink, ANulByteEndsTheReadLikeSilence) {
    // The register keeps header bytes as they come, a NUL too; reading them back stops there.
    link.write(wrapFrame(request("#h", {L(std::string("ab\0cd", 5)), L(""), L(""), L(""), L(""),
                                        U("0"), U("0"), U("0"), U("0"), U("0")})));
    ASSERT_EQ(link.readUntil("\\", 3000), wrapFrame("#h"));
    link.write(wrapFrame("$h"));
    // The NUL is used up by the read that it ends, so the next read begins at "cd", not at the NUL
    // again.
    EXPECT_EQ(link.readUntil("\\", 3000), "\x1BP$Hab");
    EXPECT_EQ(link.readUntil("\\", 3000).substr(0, 2), "cd");
}

TEST_F(OnLink, AReportAnswersEnqWithBusyBytesUntilItIsPrinted) {
    link.model().setReportBusyMs(7000);
    link.write(wrapFrame("#w"));
    // The report needs 7000 ms, so this read runs out at 3000 with nothing.
    EXPECT_EQ(link.readUntil("\\", 3000), "");
    EXPECT_EQ(clock.now, 3000);
    link.write(ENQ);
    // Cast because 0xC1 would be negative in a signed char and never equal the int.
    EXPECT_EQ(static_cast<unsigned char>(link.readCount(1, 1000)[0]), 0xC1);
    // A read that outlasts the busy period gets the frame the moment it is sent.
    EXPECT_EQ(link.readUntil("\\", 5000), wrapFrame("#w"));
    // The read began at 3000 and could have lasted until 8000, but it returns at 7000, when the
    // frame is sent.
    EXPECT_EQ(clock.now, 7000);
    link.write(ENQ);
    EXPECT_EQ(link.readCount(1, 1000), "A");
}

TEST_F(OnLink, WritingToAClosedOrHungUpLinkFails) {
    EXPECT_TRUE(link.close());
    // A second close reports that there was nothing to close. On a closed link a read just comes
    // back empty, while a write throws.
    EXPECT_FALSE(link.close());
    EXPECT_THROW(link.write(ENQ), CommError);
    EXPECT_EQ(link.readCount(1, 10), "");
    ASSERT_TRUE(link.open());
    link.faults().hangUpAfter = 1;
    link.write(wrapFrame("$c"));
    // The reply that reaches the limit can still be read; the hang-up shows at the next write.
    EXPECT_FALSE(link.readUntil("\\", 3000).empty());
    try {
        link.write(wrapFrame("$c"));
        FAIL() << "a hung-up line takes no more bytes";
    } catch (const CommError& error) {
        EXPECT_EQ(error.code, dravlin::kErrorWriting);
    }
}

class SessionOnSimulator : public OnLink {
protected:
    SessionOnSimulator() {
        session.setStatusHook([this](std::string text) { statuses.push_back(std::move(text)); });
    }
    EcrSession session{&link, clock};
    std::vector<std::string> statuses;
};

TEST_F(SessionOnSimulator, LogsOnAndReadsTheClock) {
    // 0x41 is "A", the register's ready byte.
    EXPECT_EQ(session.logOn(), 0x41);
    EXPECT_EQ(session.readClock(), (ClockRecord{10, 30, 0, 15, 3, 24}));
    EXPECT_EQ(dravlin::processLastStatus(), 0);
}

TEST_F(SessionOnSimulator, SellsAndPaysAReceipt) {
    session.setReceiptDefaults("1", "Pera");
    session.sellLine("Hleb", 4550, 2000, 2, 0);
    // The price is in hundredths and the quantity in thousandths: 4550 x 2000 / 1000 = 9100, shown
    // as 91.00 in the totals.
    EXPECT_EQ(session.subtotal(), 9100);
    // A payment below 9100 is refused with a status, not an exception, and the receipt stays open,
    // so the second attempt can pay it.
    EXPECT_FALSE(session.payReceipt(9000, 0, 0));
    EXPECT_EQ(dravlin::processLastStatus(), 59);
    EXPECT_TRUE(session.payReceipt(10000, 0, 0));
    std::array<std::string, 13> totals;
    session.readTotalizers(totals);
    EXPECT_EQ(totals[1], "91.00");
    EXPECT_EQ(totals[11], "91.00");
    EXPECT_EQ(statuses.back(), "Operacija je uspesna");
}

TEST_F(SessionOnSimulator, TheDailyReportIsWaitedForWithEnqPolling) {
    link.model().setReportBusyMs(12000);
    session.printDailyReport(session.readClock());
    EXPECT_EQ(dravlin::processLastStatus(), 0);
    EXPECT_GE(clock.now, 12000);
    EXPECT_EQ(link.model().fiscalMemory().records.size(), 1u);
    // Busy bytes answered the polls, and the reply frame came once the report was printed.
    const auto busy = std::count(received.begin(), received.end(), std::string(1, '\xC1'));
    EXPECT_GE(busy, 2);
    // At least as many ENQs as busy bytes, not equally many, since a poll may also be answered
    // with something else.
    EXPECT_GE(std::count(link.written().begin(), link.written().end(), '\x05'), busy);
}

TEST_F(SessionOnSimulator, AWrongChecksumReachesTheCallerAsCommError17) {
    link.faults().checksumEvery = 1;
    try {
        session.readClock();
        FAIL() << "expected CommError 17";
    } catch (const CommError& error) {
        // The session passes the checksum failure on as an exception, unlike a refusal by the
        // register, which ends up in the last status.
        EXPECT_EQ(error.code, 17);
    }
}

TEST_F(SessionOnSimulator, LoadsAndReadsBackFifteenThousandArticles) {
    for (int i = 2; i <= 15000; ++i) {
        dravlin::ArticleRecord article;
        article.name = "Artikal" + std::to_string(i);
        article.price = i * 100;
        article.taxRate = 3;
        article.unit = 2;
        session.writeArticle(article);
    }
    // Numbers 2 to 15000 make 14999 articles. They come back in the order written, so the last
    // costs 15000 x 100 = 1500000.
    ASSERT_EQ(link.model().articles().size(), 14999u);
    session.readAllArticles();
    const auto& articles = session.articles();
    ASSERT_EQ(articles.size(), 14999u);
    EXPECT_EQ(articles.front().name, "Artikal2");
    EXPECT_EQ(articles.back().name, "Artikal15000");
    EXPECT_EQ(articles.back().price, 1500000);
    EXPECT_EQ(articles[100].taxRate, 3);
    EXPECT_EQ(articles[100].unit, 2);
}

TEST_F(SessionOnSimulator, ReadsAMemoryAreaChunkByChunk) {
    link.model().preloadArticles(40); // 1920 bytes
    std::vector<int> progress;
    session.setProgressHook([&progress](int value) { progress.push_back(value); });
    std::int32_t size = 0;
    const auto bytes = session.readMemoryArea(1, size);
    // 40 articles in 1920 bytes are 48 bytes each.
    EXPECT_EQ(size, 1920);
    EXPECT_EQ(bytes, link.model().memoryArea(1));
    ASSERT_FALSE(progress.empty());
    // The progress hook gets -1 before any percentage and 100 at the end, so a receiver must not
    // take every value for a percentage.
    EXPECT_EQ(progress.front(), -1);
    EXPECT_EQ(progress.back(), 100);
}

TEST_F(SessionOnSimulator, RefusalsReachTheStatusHook) {
    // Hour 25 is out of range. The call returns normally, so a caller has to look at the last
    // status or the status hook to notice the refusal.
    session.writeClock(ClockRecord{25, 0, 0, 1, 1, 5});
    EXPECT_EQ(dravlin::processLastStatus(), 32);
    EXPECT_EQ(statuses.back(), "Pogresan datum i vreme");
    session.shiftClockHour(2);
    EXPECT_EQ(dravlin::processLastStatus(), 35);
}

} // namespace
