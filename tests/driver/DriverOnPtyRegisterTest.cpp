// The entries against a register the test plays on a pseudo-terminal: answers dravlin-sim never
// gives, refusals on demand, and requests that must never leave the library.
#include "Dravlin.h"
#include "Errors.h"
#include "PtyRegister.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <string>

using namespace testkit;

namespace {

// Has to match the number in DRAVLIN_COM3, the variable that SetUp points at the pseudo-terminal.
constexpr int kOnPtyRegisterPort = 3;

class DriverOnPtyRegisterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("DRAVLIN_COM3", register_.device().c_str(), 1);
        // A fatal failure in SetUp keeps the test body from running, so the tests may take the
        // connection for granted.
        ASSERT_NE(DravlinConnect(kOnPtyRegisterPort, 19200), 0) << DravlinGetLastErrorMsg();
    }
    void TearDown() override {
        // Runs before the fixture's members are destroyed, so the library lets go of the device
        // while the register still exists.
        DravlinDisconnect();
        ::unsetenv("DRAVLIN_COM3");
    }

    // What the register answers to a command code, or to one whole request, from now on; others
    // are accepted bare.
    void answer(const std::string& code, const std::string& reply) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Replaces an earlier answer for the same key and stays in force until it is replaced or
        // the map is cleared.
        replies_[code] = reply;
    }
    std::vector<std::string> requestCodes() const {
        std::vector<std::string> codes;
        for (const auto& request : register_.requests()) {
            codes.push_back(request.substr(0, 2));
        }
        return codes;
    }

    // The order of these members matters: the register's handler uses the ones above it, so they
    // must be built before it and destroyed after it. The mutex guards the replies and the
    // amounts, which the handler reads while requests come in and the test changes between calls.
    std::mutex mutex_;
    std::map<std::string, std::string> replies_;
    // The grand totals "$t" shows (hundredths, non-fiscal); a payment moves them by `booked_`.
    std::int64_t turnover_ = 123456;
    // In hundredths, added at each payment request; at 0 a payment leaves the totals as they were.
    std::int64_t booked_ = 0;
    PtyRegister register_{[this](const std::string& request) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Booked before the reply is chosen, so a payment counts on the totals even when its reply
        // is spoilt. That is the very situation the settling cases need.
        if (request.starts_with("*e")) {
            turnover_ += booked_;
        }
        // A whole request wins over its two-character code, which lets a test answer one "$o" read
        // differently from the next. The built-in totals come after both, so a test can still
        // override "$t".
        auto found = replies_.find(request);
        if (found == replies_.end()) {
            found = replies_.find(request.substr(0, 2));
        }
        if (found == replies_.end() && request == "$t") {
            return totals(turnover_);
        }
        return found != replies_.end() ? found->second : accepted(request);
    }};

    static std::string money(std::int64_t hundredths) {
        // Adding 100 and dropping the leading 1 keeps the zero in front of small cents: 1205 gives
        // 105, then "05", and so "12.05". This holds for amounts that are not negative.
        const std::string cents = std::to_string(100 + hundredths % 100).substr(1);
        return std::to_string(hundredths / 100) + "." + cents;
    }
    static std::string totals(std::int64_t turnover) {
        std::string reply = "$T";
        // Thirteen fields, each ended by TAB, with the turnover in the twelfth (index 11). The
        // starting 123456 shows there as "1234.56", and as "1244.56" after a booked payment of
        // 1000.
        for (int field = 0; field < 13; ++field) {
            reply += (field == 11 ? money(turnover) : "0.00") + TAB;
        }
        return reply;
    }
};

char advertLines[7][DRAVLIN_ADVERT_LINE_SIZE];
unsigned char advertFlags[7];
char answerText[64];
// The row cases derive their wrong lengths from this one: starting one character in gives a digit
// too few, appending "F" gives one too many.
const std::string kFullLogoRow(DRAVLIN_LOGO_ROW_CHARS, 'F');

struct ArgumentCase {
    const char* what;
    std::function<int()> call;
};

// Each row spoils one argument and keeps the others plausible, so a refusal points at that
// argument. The 91-digit row is a temporary string, which lives until the call that uses its
// pointer has returned.
const ArgumentCase kBadArguments[] = {
    {"sale without a name", [] { return DravlinSellPLU(nullptr, 100, 1000, 1, 0); }},
    {"void without a name", [] { return DravlinStornoPLU(nullptr, 100, 1000); }},
    {"cashier missing", [] { return DravlinSetCashier(nullptr, "1"); }},
    {"register number missing", [] { return DravlinSetCashier("Mira", nullptr); }},
    {"advert line 4 missing",
     [] {
         return DravlinAdvertRead(advertLines[0], advertLines[1], advertLines[2], nullptr,
                                  advertLines[4], advertLines[5], advertLines[6], &advertFlags[0],
                                  &advertFlags[1], &advertFlags[2], &advertFlags[3],
                                  &advertFlags[4], &advertFlags[5], &advertFlags[6]);
     }},
    {"advert flag 7 missing",
     [] {
         return DravlinAdvertRead(advertLines[0], advertLines[1], advertLines[2], advertLines[3],
                                  advertLines[4], advertLines[5], advertLines[6], &advertFlags[0],
                                  &advertFlags[1], &advertFlags[2], &advertFlags[3],
                                  &advertFlags[4], &advertFlags[5], nullptr);
     }},
    {"advert line 7 to send missing",
     [] { return DravlinAdvertSet("a", "b", "c", "d", "e", "f", nullptr, 0, 0, 0, 0, 0, 0, 0); }},
    {"advert switch without a byte", [] { return DravlinIsAdvertOn(nullptr); }},
    {"logo switch without a byte", [] { return DravlinIsGraphOn(nullptr); }},
    {"logo row without text", [] { return DravlinSetGraphics(0, nullptr); }},
    {"logo row -1", [] { return DravlinSetGraphics(-1, kFullLogoRow.c_str()); }},
    {"logo row 156", [] { return DravlinSetGraphics(156, kFullLogoRow.c_str()); }},
    {"logo row of 89 digits", [] { return DravlinSetGraphics(0, kFullLogoRow.c_str() + 1); }},
    {"logo row of 91 digits", [] { return DravlinSetGraphics(0, (kFullLogoRow + "F").c_str()); }},
    {"article without a name", [] { return DravlinSendPLU(nullptr, 100, 1, 0); }},
    {"article list without a path", [] { return DravlinSavePLU(nullptr); }},
    {"erase without a name", [] { return DravlinErasePLU(nullptr); }},
    {"tax rates read into nothing", [] { return DravlinGetVAT(nullptr); }},
    {"tax rates from nothing", [] { return DravlinSetVAT(nullptr); }},
    {"info line without text", [] { return DravlinInfoPrint(nullptr, 0); }},
    {"raw command missing",
     [] { return DravlinSendCommand(nullptr, answerText, sizeof answerText); }},
    {"raw answer buffer missing", [] { return DravlinSendCommand("$c", nullptr, 64); }},
    {"raw answer buffer of 0 bytes", [] { return DravlinSendCommand("$c", answerText, 0); }},
};

// The code is the command whose reply is refused, which need not be the one the entry is named
// for: DravlinSetVAT is refused at "$c", the clock read that comes before its "#v".
struct RefusalCase {
    const char* entry;
    std::string code;
    int status;
    std::function<int()> call;
    int failed;
};

// These arguments have to get past the library's own checks, since the outcome expected is the
// register's status. So the rate 10 in the sale is left for the register to refuse with 54.
const RefusalCase kRefusals[] = {
    {"DravlinSellPLU", "*l", 54, [] { return DravlinSellPLU("Hleb", 5990, 1000, 10, 0); },
     DRAVLIN_FAILED},
    {"DravlinSubtotal", "*u", 58, [] { return DravlinSubtotal(); }, 0},
    {"DravlinPay", "*e", 59, [] { return DravlinPay(100, 0, 0); }, DRAVLIN_FAILED},
    {"DravlinAdvertOn", "#y", 4, [] { return DravlinAdvertOn(1); }, DRAVLIN_FAILED},
    {"DravlinIsGraphOn", "$y", 4, [] { return DravlinIsGraphOn(&advertFlags[0]); }, DRAVLIN_FAILED},
    {"DravlinGraphicsConfirm", "#g", 132, [] { return DravlinGraphicsConfirm(12); },
     DRAVLIN_FAILED},
    {"DravlinErasePLU", "#d", 20, [] { return DravlinErasePLU("Kafa"); }, DRAVLIN_FAILED},
    {"DravlinInfoPrint", "#l", 4, [] { return DravlinInfoPrint("Dobar dan", 7); }, DRAVLIN_FAILED},
    {"DravlinSetVAT", "$c", 32,
     [] {
         // The rates not listed are zero.
         const int rates[DRAVLIN_VAT_RATES] = {2000, 1000};
         return DravlinSetVAT(rates);
     },
     DRAVLIN_FAILED},
};

} // namespace

TEST_F(DriverOnPtyRegisterTest, BadArgumentsAreRefusedBeforeAnythingIsSent) {
    for (const auto& c : kBadArguments) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), DRAVLIN_FAILED);
        EXPECT_EQ(DravlinGetLastErrorID(), DRAVLIN_ERROR_BAD_ARGUMENT);
        EXPECT_STREQ(DravlinGetLastErrorMsg(), "Invalid argument");
    }
    // The connection made in SetUp does not show up in this list, so it must be entirely empty.
    EXPECT_EQ(register_.requests(), std::vector<std::string>{});
}

TEST_F(DriverOnPtyRegisterTest, AdvertLinesLongerThanTheBufferAreCutTo49Characters) {
    // The lengths close in on the limit: 49 is the longest text that fits with its terminator, 50
    // the first that loses a character.
    const std::size_t lengths[7] = {0, 1, 40, 49, 50, 60, 200};
    const unsigned char doubleSize[7] = {1, 0, 1, 0, 0, 1, 0};
    std::string texts[7];
    std::string reply = "$I";
    for (int i = 0; i < 7; ++i) {
        // Each line has a letter of its own, so a text that landed in the wrong buffer would show.
        texts[i] = std::string(lengths[i], static_cast<char>('a' + i));
        reply += texts[i] + LF;
    }
    for (unsigned char flag : doubleSize) {
        reply += (flag ? "1" : "0") + US;
    }
    answer("$i", reply);

    // Each buffer has room to spare after its 50 bytes, to see that nothing is written there.
    char buffers[7][DRAVLIN_ADVERT_LINE_SIZE + 14];
    unsigned char read[7];
    for (auto& buffer : buffers) {
        std::fill(std::begin(buffer), std::end(buffer), '#');
    }
    // Neither 0 nor 1, so a flag that was never written cannot pass for one that was read.
    std::fill(std::begin(read), std::end(read), 7);
    ASSERT_EQ(DravlinAdvertRead(buffers[0], buffers[1], buffers[2], buffers[3], buffers[4],
                                buffers[5], buffers[6], &read[0], &read[1], &read[2], &read[3],
                                &read[4], &read[5], &read[6]),
              DRAVLIN_DONE)
        << DravlinGetLastErrorMsg();
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE("line " + std::to_string(i + 1) + " of " + std::to_string(lengths[i]));
        // Texts up to 49 characters come back whole; the one of 200 comes back as 49 times 'g'.
        EXPECT_EQ(std::string(buffers[i]), texts[i].substr(0, DRAVLIN_ADVERT_LINE_SIZE - 1));
        EXPECT_EQ(std::count(buffers[i] + DRAVLIN_ADVERT_LINE_SIZE, std::end(buffers[i]), '#'), 14);
        EXPECT_EQ(read[i], doubleSize[i]);
    }
    EXPECT_EQ(requestCodes(), std::vector<std::string>{"$i"});
}

TEST_F(DriverOnPtyRegisterTest, ARefusalFailsTheEntryWithTheRegistersStatusAndText) {
    for (const auto& c : kRefusals) {
        SCOPED_TRACE(c.entry);
        // Refusals set by earlier rows stay in force, but no two rows share a code.
        answer(c.code, refused(c.code, c.status));
        EXPECT_EQ(c.call(), c.failed);
        EXPECT_EQ(DravlinGetLastErrorID(), c.status);
        EXPECT_STREQ(DravlinGetLastErrorMsg(), dravlin::statusText(c.status));
        EXPECT_EQ(DravlinGetStatus(), c.status);
        // The next command that goes through clears it.
        EXPECT_EQ(DravlinInfoEnd(), DRAVLIN_DONE);
        EXPECT_EQ(DravlinGetLastErrorID(), DRAVLIN_ERROR_NONE);
        EXPECT_STREQ(DravlinGetLastErrorMsg(), "");
    }
    // A refused clock read leaves the tax rates unwritten.
    const auto codes = requestCodes();
    // DravlinSetVAT is the entry here that would send "#v", so a count of 0 means it stopped at
    // the refused clock.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "#v"), 0);
}

// Hleb is deleted while the list is read: the register refuses the read after it. The entry fails
// with the register's status, not as a walk out of step, and the list saved before stays.
TEST_F(DriverOnPtyRegisterTest, ARefusalInTheArticleWalkFailsTheSaveWithItsStatus) {
    const std::string fields = "\t1" + US + "0" + US + "0\t0\t";
    // The answers are keyed by whole request because the reads share the code "$o". The third
    // carries the name that the first returned, Hleb, and is the one refused.
    answer("$o" + LF + "4" + US, accepted("$o", "Hleb" + LF + "4550" + fields));
    answer("$o" + LF + "2" + US, accepted("$o", "Sok" + LF + "1250" + fields));
    answer("$oHleb" + LF + "4" + US, refused("$o", 20));
    char folder[] = "/tmp/dravlin-driver-list-XXXXXX";
    // mkdtemp writes the final name over the X's, so the template must be a writable array.
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::filesystem::path path = std::filesystem::path(folder) / "lista.txt";
    // The temporary stream is closed at the end of this statement, so the old list is on disk
    // before the save begins.
    std::ofstream(path, std::ios::binary) << "Staro,100,0,1,0\r\n";

    EXPECT_EQ(DravlinSavePLU(path.c_str()), DRAVLIN_FAILED);
    EXPECT_EQ(DravlinGetLastErrorID(), 20);
    std::ifstream saved(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "Staro,100,0,1,0\r\n");
    // The exact sequence also shows that the walk ends at the refusal: nothing is asked after it.
    EXPECT_EQ(register_.requests(),
              (std::vector<std::string>{"$o" + LF + "4" + US, "$o" + LF + "2" + US,
                                        "$oHleb" + LF + "4" + US}));
    std::filesystem::remove_all(folder);
}

TEST_F(DriverOnPtyRegisterTest, TaxRatesAreDatedWithTheRegistersClock) {
    answer("$c", "$C25" + US + "3" + US + "14" + US + "9" + US + "30" + US);
    // The last rate is 1 and not 0, so a list cut short or shifted would show in the request.
    const int rates[DRAVLIN_VAT_RATES] = {2000, 1000, 800, 0, 0, 0, 0, 0, 1};
    ASSERT_EQ(DravlinSetVAT(rates), DRAVLIN_DONE) << DravlinGetLastErrorMsg();
    const auto requests = register_.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], "$c");
    // The five clock fields are passed on in the order they were read, followed by the nine rates,
    // each ended by TAB.
    EXPECT_EQ(requests[1], "#v25" + US + "3" + US + "14" + US + "9" + US + "30" + US + "2000" +
                               TAB + "1000" + TAB + "800" + TAB + "0" + TAB + "0" + TAB + "0" +
                               TAB + "0" + TAB + "0" + TAB + "1" + TAB);
}

TEST_F(DriverOnPtyRegisterTest, TheStatusByteSetsBit6Or7OnlyWhenTheRegisterIsReady) {
    const struct {
        const char* what;
        char stateByte;
        bool receiptOpen;
        unsigned char status;
        int errorId;
    } cases[] = {
        {"ready", 'A', false, DRAVLIN_OPSTATUS_READY, DRAVLIN_ERROR_NONE},
        {"ready during a receipt", 'A', true, DRAVLIN_OPSTATUS_RECEIPT_OPEN, DRAVLIN_ERROR_NONE},
        {"busy printing", static_cast<char>(0xC1), false, DRAVLIN_OPSTATUS_BUSY,
         DRAVLIN_ERROR_NONE},
        {"no answer", '\0', false, 0, -dravlin::kErrorTimeout},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Back to ready before connecting again, as the previous case may have left the register
        // busy or silent.
        register_.setStateByte('A');
        // Refusing the subtotal with 58 is how this register says that no receipt is open, so each
        // session starts without one.
        answer("*u", refused("*u", 58));
        ASSERT_NE(DravlinConnect(kOnPtyRegisterPort, 19200), 0) << DravlinGetLastErrorMsg();
        if (c.receiptOpen) {
            ASSERT_EQ(DravlinSellPLU("Hleb", 5990, 1000, 1, 0), DRAVLIN_DONE);
            // Asked whether the receipt is still open: it is.
            answer("*u", "*u5990");
        }
        register_.setStateByte(c.stateByte);
        // A status of 0 alone does not say why; the timeout in the last error goes with it.
        EXPECT_EQ(DravlinGetOpStatus(), c.status);
        EXPECT_EQ(DravlinGetLastErrorID(), c.errorId);
    }
}

TEST_F(DriverOnPtyRegisterTest, ARawCommandCopiesTheAnswerAsFarAsTheBufferHoldsIt) {
    const std::string reply = "$C25" + US + "3" + US;
    answer("$c", reply);
    // The sizes lie on both sides of the edge: reply.size() + 1 has room for the answer and its
    // terminator, reply.size() is one short, and 1 holds the terminator alone.
    const struct {
        int size;
        int result;
        int errorId;
    } cases[] = {
        {64, DRAVLIN_DONE, DRAVLIN_ERROR_NONE},
        {static_cast<int>(reply.size()) + 1, DRAVLIN_DONE, DRAVLIN_ERROR_NONE},
        {static_cast<int>(reply.size()), DRAVLIN_FAILED, DRAVLIN_ERROR_ANSWER_TOO_LONG},
        {1, DRAVLIN_FAILED, DRAVLIN_ERROR_ANSWER_TOO_LONG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        char buffer[64];
        std::fill(std::begin(buffer), std::end(buffer), '#');
        EXPECT_EQ(DravlinSendCommand("$c", buffer, c.size), c.result);
        EXPECT_EQ(DravlinGetLastErrorID(), c.errorId);
        // Even a failed call leaves a terminated text: the first size - 1 characters, which is an
        // empty string for size 1.
        EXPECT_EQ(std::string(buffer), reply.substr(0, static_cast<std::size_t>(c.size) - 1));
        // Nothing may be written past the size given, though the buffer is larger: for size 1 the
        // other 63 bytes must still be '#'.
        EXPECT_EQ(std::count(buffer + c.size, std::end(buffer), '#'), 64 - c.size);
    }
    // The command goes out in all four cases; that the answer is too long can only be known once
    // it has come.
    EXPECT_EQ(register_.requests(), std::vector<std::string>(4, "$c"));
}

// A receipt command whose reply is spoilt (an echo of another command), and what the register
// then says to the subtotal reads that ask what became of it. The receipt holds one line of
// 10.00 before; the sale would bring it to 15.00, the void to 0.00, the payment would close it
// and move the turnover ("$t") by 10.00. Two reads must agree.
struct SettlingCase {
    const char* what;
    // The command whose reply is spoilt; the subtotal reply below is then given to each "*u" that
    // follows.
    const char* code;
    std::string subtotalReply;
    std::function<int()> call;
    // The entry's result and the last error identifier, compared together.
    std::pair<int, int> outcome;
    long asks;
    // The payment is booked on the register's totals.
    bool books = false;
};

const std::pair<int, int> kUnknown{DRAVLIN_FAILED, DRAVLIN_ERROR_OUTCOME_UNKNOWN};
const std::pair<int, int> kSettledDone{DRAVLIN_DONE, DRAVLIN_ERROR_NONE};
// Settled as not done keeps the link error of the spoilt reply, so a caller can tell it from an
// unknown outcome.
const std::pair<int, int> kSettledNotDone{DRAVLIN_FAILED, -dravlin::kErrorSync};

// A quantity of 1000 is one whole unit, so this line adds 500 and takes the receipt from 1000 to
// 1500.
int sellMleko() {
    return DravlinSellPLU("Mleko", 500, 1000, 1, 0);
}
int voidHleb() {
    return DravlinStornoPLU("Hleb", 1000, 1000);
}
int payAll() {
    return DravlinPay(1000, 0, 0);
}

const SettlingCase kSettling[] = {
    // A register that stays noisy while asked: five reads, then unknown, never done.
    {"noisy sale", "*l", "*x", sellMleko, kUnknown, 5},
    {"noisy void", "*s", "*x", voidHleb, kUnknown, 5},
    {"noisy payment", "*e", "*x", payAll, kUnknown, 5},
    {"sale moved the total", "*l", "*u1500", sellMleko, kSettledDone, 2},
    {"sale left the total", "*l", "*u1000", sellMleko, kSettledNotDone, 2},
    // Moved, but not by this line: nobody knows what happened.
    {"sale moved it otherwise", "*l", "*u1700", sellMleko, kUnknown, 2},
    {"void moved the total", "*s", "*u0", voidHleb, kSettledDone, 2},
    {"payment closed the receipt", "*e", refused("*u", 58), payAll, kSettledDone, 2, true},
    // Closed, but nothing booked: the receipt went otherwise (cancelled behind the library).
    {"payment closed nothing", "*e", refused("*u", 58), payAll, kSettledNotDone, 2},
    {"payment left it open", "*e", "*u1000", payAll, kSettledNotDone, 2},
};

TEST_F(DriverOnPtyRegisterTest, ASpoiltReceiptReplyIsSettledByAskingTheRegister) {
    for (const auto& c : kSettling) {
        SCOPED_TRACE(c.what);
        {
            // The lock is confined to this block because answer() takes the same mutex, which is
            // not recursive: holding it any longer would deadlock.
            std::lock_guard<std::mutex> lock(mutex_);
            // Without this the previous row's spoilt reply could still be in force for the sale
            // that opens the new receipt.
            replies_.clear();
            booked_ = c.books ? 1000 : 0;
        }
        // A new session, whose receipt is opened here and so followed from the start; its first
        // payment reads the turnover ("$t") before it.
        answer("*u", refused("*u", 58));
        ASSERT_NE(DravlinConnect(kOnPtyRegisterPort, 19200), 0) << DravlinGetLastErrorMsg();
        ASSERT_EQ(DravlinSellPLU("Hleb", 1000, 1000, 1, 0), DRAVLIN_DONE);
        // Counted after the opening sale, so that only the requests of the call under test are
        // examined.
        const std::size_t before = register_.requests().size();
        answer(c.code, "*x");
        answer("*u", c.subtotalReply);
        // Called in a statement of its own: inside make_pair the order of evaluation is
        // unspecified, and the last error might be read before the call.
        const int result = c.call();
        EXPECT_EQ(std::make_pair(result, DravlinGetLastErrorID()), c.outcome);
        if (c.outcome == kUnknown) {
            EXPECT_STREQ(DravlinGetLastErrorMsg(), "Outcome unknown: check the printed receipt");
        }
        const auto codes = requestCodes();
        const auto asked = std::count(codes.begin() + static_cast<long>(before), codes.end(), "*u");
        EXPECT_EQ(asked, c.asks);
        const auto totalsRead =
            std::count(codes.begin() + static_cast<long>(before), codes.end(), "$t");
        // Besides the "*u" and "$t" reads exactly one request is left, the command itself, so a
        // spoilt reply must never make the library send it again. Five subtotal reads and no
        // totals read, for example, make 6 requests.
        EXPECT_EQ(codes.size() - before, static_cast<std::size_t>(asked + totalsRead) + 1);
    }
}
