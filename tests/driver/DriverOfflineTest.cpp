// Calls that cannot reach a register: before any connection, and connections that fail.
#include "Dravlin.h"
#include "Errors.h"
#include "PtyPair.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The texts of the library's own identifiers, as the header names them.
std::string expectedText(int id) {
    switch (id) {
    case DRAVLIN_ERROR_NONE:
        return "";
    case DRAVLIN_ERROR_NOT_CONNECTED:
        return "Not connected";
    case DRAVLIN_ERROR_NOT_SUPPORTED:
        return "Not supported";
    case DRAVLIN_ERROR_BAD_ARGUMENT:
        return "Invalid argument";
    case DRAVLIN_ERROR_TEXT_REFUSED:
        return "Text holds a byte the register cannot take";
    case DRAVLIN_ERROR_OUTCOME_UNKNOWN:
        return "Outcome unknown: check the printed receipt";
    default:
        // Past the library's own identifiers the sign picks the table: link errors are reported
        // negated, so -kErrorTimeout is turned back to kErrorTimeout for the lookup, and other
        // values are register statuses.
        return id < 0 ? dravlin::linkErrorText(-id) : dravlin::statusText(id);
    }
}

// Exactly as long as a logo row has to be, so the case that sends it can only fail for want of a
// connection and not for its length.
const std::string kLogoRow(DRAVLIN_LOGO_ROW_CHARS, 'F');

// The buffers are at namespace scope because the table's lambdas capture nothing and run long
// after the table is built. They also start zeroed, which matters to a test that expects empty
// lines.
char lines[7][DRAVLIN_ADVERT_LINE_SIZE];
unsigned char flags[7];
char answer[64];
int rates[DRAVLIN_VAT_RATES];

int readAdverts() {
    return DravlinAdvertRead(lines[0], lines[1], lines[2], lines[3], lines[4], lines[5], lines[6],
                             &flags[0], &flags[1], &flags[2], &flags[3], &flags[4], &flags[5],
                             &flags[6]);
}

// The expected result is kept per case because failure does not look the same everywhere:
// DravlinSubtotal and DravlinGetOpStatus give 0, where most entries give DRAVLIN_FAILED.
struct OfflineCase {
    const char* entry;
    std::function<int()> call;
    int result;
    int errorId;
};

// Not every row fails for want of a connection. DravlinSetCashier succeeds offline and refuses a
// bad text there too, while the unsupported entries say so whether or not a register is connected.
// In "Mi\x1Bra" the escape ends at 1B because 'r' is no hex digit, so the text holds one ESC byte
// between "Mi" and "ra".
const OfflineCase kBeforeConnecting[] = {
    {"DravlinGetOpStatus", [] { return int{DravlinGetOpStatus()}; }, 0,
     DRAVLIN_ERROR_NOT_CONNECTED},
    {"DravlinDisconnect", [] { return DravlinDisconnect(); }, DRAVLIN_FAILED,
     DRAVLIN_ERROR_NOT_CONNECTED},
    {"DravlinSendCommand", [] { return DravlinSendCommand("$c", answer, sizeof answer); },
     DRAVLIN_FAILED, DRAVLIN_ERROR_NOT_CONNECTED},
    {"DravlinSetCashier", [] { return DravlinSetCashier("Mira", "1"); }, DRAVLIN_DONE,
     DRAVLIN_ERROR_NONE},
    {"DravlinSetCashier", [] { return DravlinSetCashier("Mi\x1Bra", "1"); }, DRAVLIN_FAILED,
     DRAVLIN_ERROR_TEXT_REFUSED},
    {"DravlinSellPLU", [] { return DravlinSellPLU("Hleb", 5990, 1000, 1, 0); }, DRAVLIN_FAILED,
     DRAVLIN_ERROR_NOT_CONNECTED},
    {"DravlinStornoPLU", [] { return DravlinStornoPLU("Hleb", 5990, 1000); }, DRAVLIN_FAILED,
     DRAVLIN_ERROR_NOT_CONNECTED},
    {"DravlinSubtotal", [] { return DravlinSubtotal(); }, 0, DRAVLIN_ERROR_NOT_CONNECTED},
    {"DravlinPay", [] { return DravlinPay(10000, 0, 0); }, DRAVLIN_FAILED,
     DRAVLIN_ERROR_NOT_CONNECTED},
    {"DravlinDrawer", [] { return DravlinDrawer(); }, DRAVLIN_NOT_SUPPORTED,
     DRAVLIN_ERROR_NOT_SUPPORTED},
    {"DravlinTranReadOut", [] { return DravlinTranReadOut(); }, DRAVLIN_NOT_SUPPORTED,
     DRAVLIN_ERROR_NOT_SUPPORTED},
    {"DravlinTranRetrieve", [] { return DravlinTranRetrieve(); }, DRAVLIN_NOT_SUPPORTED,
     DRAVLIN_ERROR_NOT_SUPPORTED},
    {"DravlinAdvertRead", readAdverts, DRAVLIN_FAILED, DRAVLIN_ERROR_NOT_CONNECTED},
    {"DravlinAdvertSet",
     [] { return DravlinAdvertSet("a", "b", "c", "d", "e", "f", "g", 0, 0, 0, 0, 0, 0, 1); },
     DRAVLIN_FAILED, DRAVLIN_ERROR_NOT_CONNECTED},
    {"DravlinIsAdvertOn", [] { return DravlinIsAdvertOn(&flags[0]); }, DRAVLIN_FAILED,
     DRAVLIN_ERROR_NOT_CONNECTED},
    {"DravlinIsGraphOn", [] { return DravlinIsGraphOn(&flags[0]); }, DRAVLIN_FAILED,
     DRAVLIN_ERROR_NOT_CONNECTED},
    {"DravlinAdvertOn", [] { return DravlinAdvertOn(1); }, DRAVLIN_FAILED,
     DRAVLIN_ERROR_NOT_CONNECTED},
    {"DravlinGraphicsOn", [] { return DravlinGraphicsOn(1); }, DRAVLIN_FAILED,
     DRAVLIN_ERROR_NOT_CONNECTED},
    {"DravlinSetGraphics", [] { return DravlinSetGraphics(0, kLogoRow.c_str()); }, DRAVLIN_FAILED,
     DRAVLIN_ERROR_NOT_CONNECTED},
    {"DravlinGraphicsConfirm", [] { return DravlinGraphicsConfirm(13); }, DRAVLIN_FAILED,
     DRAVLIN_ERROR_NOT_CONNECTED},
    {"DravlinSendPLU", [] { return DravlinSendPLU("Kafa", 25000, 1, 0); }, DRAVLIN_FAILED,
     DRAVLIN_ERROR_NOT_CONNECTED},
    {"DravlinSavePLU", [] { return DravlinSavePLU("/nonexistent/articles.txt"); }, DRAVLIN_FAILED,
     DRAVLIN_ERROR_NOT_CONNECTED},
    {"DravlinErasePLU", [] { return DravlinErasePLU("Kafa"); }, DRAVLIN_FAILED,
     DRAVLIN_ERROR_NOT_CONNECTED},
    {"DravlinEraseAllPLU", [] { return DravlinEraseAllPLU(); }, DRAVLIN_FAILED,
     DRAVLIN_ERROR_NOT_CONNECTED},
    {"DravlinGetVAT", [] { return DravlinGetVAT(rates); }, DRAVLIN_FAILED,
     DRAVLIN_ERROR_NOT_CONNECTED},
    {"DravlinSetVAT", [] { return DravlinSetVAT(rates); }, DRAVLIN_FAILED,
     DRAVLIN_ERROR_NOT_CONNECTED},
    {"DravlinInfoPrint", [] { return DravlinInfoPrint("Dobar dan", 0); }, DRAVLIN_FAILED,
     DRAVLIN_ERROR_NOT_CONNECTED},
    {"DravlinInfoEnd", [] { return DravlinInfoEnd(); }, DRAVLIN_FAILED,
     DRAVLIN_ERROR_NOT_CONNECTED},
};

class DriverOfflineTest : public ::testing::Test {
protected:
    // The connection belongs to the library and not to a test object, so one left by an earlier
    // test would still be there. The result is ignored: with nothing connected the call just
    // fails, and leaves a last error that the tests must not count on.
    void SetUp() override { DravlinDisconnect(); }
    void TearDown() override {
        DravlinDisconnect();
        ::unsetenv("DRAVLIN_COM9");
    }
};

struct ConnectCase {
    const char* what;
    int port;
    int bitRate;
    // Where DRAVLIN_COM9 points: a missing device, or a pseudo-terminal nobody answers on.
    bool onPseudoTerminal;
    int errorId;
    // What follows the identifier's text: the device, then why; empty when nothing does.
    const char* cause;
};

// DEVICE stands for a path that is known only once the pseudo-terminal exists. The odd bit rate is
// tried on a pseudo-terminal so that opening succeeds and the settings are what fails; on a
// missing device the call would stop at opening.
const ConnectCase kFailedConnections[] = {
    {"a missing device", 9, 19200, false, -dravlin::kErrorOpeningPort,
     "DEVICE: uredjaj ne postoji (adapter nije prikljucen, ili je ime pogresno)"},
    {"port 0", 0, 19200, false, DRAVLIN_ERROR_BAD_ARGUMENT, ""},
    {"a bit rate no port has", 9, 12345, true, -dravlin::kErrorApplyingSettings,
     "DEVICE: no such line (12345 baud, 8 data bits)"},
    {"a register that does not answer", 9, 19200, true, -dravlin::kErrorTimeout,
     "no answer to the log-on"},
};

} // namespace

TEST_F(DriverOfflineTest, EveryEntryBeforeConnectingFailsCleanlyWithItsLastError) {
    for (const auto& c : kBeforeConnecting) {
        SCOPED_TRACE(c.entry);
        // Another failure first: the entry must replace it, not keep it.
        DravlinDrawer();
        // The entry has to run before the last error is read, since both getters report on the
        // latest call.
        EXPECT_EQ(c.call(), c.result);
        EXPECT_EQ(DravlinGetLastErrorID(), c.errorId);
        EXPECT_EQ(DravlinGetLastErrorMsg(), expectedText(c.errorId));
    }
}

TEST_F(DriverOfflineTest, TheVersionAndTheRegisterStatusNeedNoConnectionAndKeepTheLastError) {
    // Fails for want of a connection and so plants the last error that the final check must find
    // untouched by the calls in between.
    DravlinSubtotal();
    EXPECT_STREQ(DravlinDLLVersion(), DRAVLIN_VERSION_TEXT);
    EXPECT_EQ(std::string(DravlinDLLVersion()).substr(0, 2), DRAVLIN_FAMILY_MARK);
    EXPECT_EQ(DravlinGetStatus(), 0);
    EXPECT_EQ(DravlinGetLastErrorID(), DRAVLIN_ERROR_NOT_CONNECTED);
}

TEST_F(DriverOfflineTest, AFailedAdvertReadLeavesEmptyLinesAndClearFlags) {
    for (int i = 0; i < 7; ++i) {
        // The whole line is filled, with no terminator left, so an empty string afterwards can
        // only come from the failed call. The flags get 7, a value that is neither on nor off, for
        // the same reason.
        std::fill(std::begin(lines[i]), std::end(lines[i]), 'x');
        flags[i] = 7;
    }
    EXPECT_EQ(readAdverts(), DRAVLIN_FAILED);
    for (int i = 0; i < 7; ++i) {
        EXPECT_STREQ(lines[i], "") << i;
        EXPECT_EQ(flags[i], 0) << i;
    }
}

TEST_F(DriverOfflineTest, AConnectionThatFailsSaysWhyAndLeavesTheLibraryUnconnected) {
    for (const auto& c : kFailedConnections) {
        SCOPED_TRACE(c.what);
        // A fresh pair for each case, declared before the connection is tried so that its device
        // exists until the end of the turn. Cases with a missing device simply do not use it.
        PtyPair silentLine;
        ::setenv("DRAVLIN_COM9",
                 c.onPseudoTerminal ? silentLine.slavePath().c_str() : "/nonexistent/ttyDravlin",
                 1);
        const std::string device =
            c.onPseudoTerminal ? silentLine.slavePath() : "/nonexistent/ttyDravlin";
        EXPECT_EQ(DravlinConnect(c.port, c.bitRate), 0);
        EXPECT_EQ(DravlinGetLastErrorID(), c.errorId);
        // The text starts as the identifier's own and names the device and the cause.
        std::string cause = c.cause;
        // Only the word itself is replaced, 6 characters long: with /dev/pts/4 as the device,
        // "DEVICE: no such line" becomes "/dev/pts/4: no such line". Causes without the word stay
        // as they are.
        if (const auto at = cause.find("DEVICE"); at != std::string::npos) {
            cause.replace(at, 6, device);
        }
        // The separator appears only with a cause, so port 0 must give a bare "Invalid argument"
        // with no trailing colon.
        EXPECT_EQ(DravlinGetLastErrorMsg(),
                  expectedText(c.errorId) + (cause.empty() ? "" : ": " + cause));
        // Its result of 0 could also be an empty receipt; the identifier after it is what shows
        // that the failed attempt left no connection. It also replaces the connection's error, so
        // that one has to be checked first.
        EXPECT_EQ(DravlinSubtotal(), 0);
        EXPECT_EQ(DravlinGetLastErrorID(), DRAVLIN_ERROR_NOT_CONNECTED);
    }
}

// A port another program holds (it took the lock, as every program of ours does): the text says
// so, after the device's name.
TEST_F(DriverOfflineTest, APortAnotherProgramHoldsIsSaidToBeInUse) {
    PtyPair line;
    ::setenv("DRAVLIN_COM9", line.slavePath().c_str(), 1);
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
    const int holder = ::open(line.slavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(holder, 0);
    // A flock lock belongs to the open file description, so the library's own open of the same
    // device conflicts with it even inside one process. LOCK_NB makes a failure show at once
    // instead of blocking the test.
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(DravlinConnect(9, 19200), 0);
    // The identifier is the same as for a missing device; only the cause in the text tells the two
    // apart, hence the full comparison below.
    EXPECT_EQ(DravlinGetLastErrorID(), -dravlin::kErrorOpeningPort);
    EXPECT_EQ(std::string(DravlinGetLastErrorMsg()),
              expectedText(-dravlin::kErrorOpeningPort) + ": " + line.slavePath() +
                  ": port se vec koristi u drugom programu (zatvorite taj program, pa pokusajte "
                  "ponovo)");
    ::close(holder);
}
