// The entries the demo only looks up, in-process against dravlin-sim: each reaches the register
// and does what the header says.
#include "CallOutcome.h"
#include "Dravlin.h"
#include "FileBytes.h"
#include "SimTerminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sys/resource.h>

using namespace simtest;

namespace {

// Calls the library's entries against a simulated register running as its own process, and checks
// the result with the last error as well as an effect seen elsewhere: a value read back, a saved
// file or the paper roll. The fixture gives each of its tests a fresh simulator and connection, so
// no register state passes between them. Reading the roll stops the simulator, so it has to come
// after the last call that needs an answer. The reconnect test at the end works without the
// fixture, because it needs two simulators in turn.
constexpr int kEntriesOnSimPort = 4;

class DriverEntriesOnSimTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A roll left by an earlier run would mix its text into what the tests search for.
        std::filesystem::remove(roll_);
        sim_ = std::make_unique<SimProcess>(std::vector<std::string>{"--roll", roll_.string()});
        // A fatal failure in SetUp skips the test body, but TearDown still runs.
        ASSERT_FALSE(sim_->device().empty()) << sim_->output();
        ::setenv("DRAVLIN_COM4", sim_->device().c_str(), 1);
        // Port number 4 goes with the variable DRAVLIN_COM4, which must name the simulator's
        // device before this call. Success is a non-zero value here, so the result is not compared
        // with kDone.
        ASSERT_NE(DravlinConnect(kEntriesOnSimPort, 19200), 0) << DravlinGetLastErrorMsg();
    }
    void TearDown() override {
        // The connection is dropped while the simulator still runs, and the roll is deleted only
        // once its writer is gone. A test that has disconnected already gets an error here, which
        // is ignored.
        DravlinDisconnect();
        sim_.reset();
        ::unsetenv("DRAVLIN_COM4");
        std::filesystem::remove(roll_);
        std::filesystem::remove(articles_);
    }

    // The paper roll once the register has stopped, so that all of it is written.
    std::string rollText() {
        // Nothing answers the library after this, so tests ask for the status and the subtotal
        // first.
        sim_->stop();
        return fileBytes(roll_);
    }

    const std::filesystem::path roll_ = scratchFile("driver-entries-roll.txt");
    const std::filesystem::path articles_ = scratchFile("driver-articles.txt");
    std::unique_ptr<SimProcess> sim_;
};

// The result comes first and the last error second, the order in which outcome returns them.
const std::pair<int, int> kDone{DRAVLIN_DONE, DRAVLIN_ERROR_NONE};

// A refusal carries a positive status number as its last error, such as 94, while a file that
// cannot be written gives a negative one, -19.
std::pair<int, int> refusedWith(int status) {
    return {DRAVLIN_FAILED, status};
}

} // namespace

TEST_F(DriverEntriesOnSimTest, TaxRatesAreReadAndWritten) {
    // -1 is no expected rate, so a slot that the call leaves unwritten cannot pass for a rate of
    // 0.
    int rates[DRAVLIN_VAT_RATES] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    EXPECT_EQ(outcome(DravlinGetVAT(rates)), kDone);
    EXPECT_EQ(std::vector<int>(rates, rates + DRAVLIN_VAT_RATES),
              (std::vector<int>{2000, 1000, 0, 0, 0, 0, 0, 0, 0}));

    // The third and fourth rates differ from the starting ones (800 and 500 instead of 0), so
    // reading back the old table would fail.
    const int wanted[DRAVLIN_VAT_RATES] = {2000, 1000, 800, 500, 0, 0, 0, 0, 0};
    EXPECT_EQ(outcome(DravlinSetVAT(wanted)), kDone);
    EXPECT_EQ(outcome(DravlinGetVAT(rates)), kDone);
    EXPECT_EQ(std::vector<int>(rates, rates + DRAVLIN_VAT_RATES),
              std::vector<int>(wanted, wanted + DRAVLIN_VAT_RATES));

    // The other rates are zero-initialized, which leaves 10001 as the only value that can cause
    // the refusal.
    const int tooHigh[DRAVLIN_VAT_RATES] = {10001};
    EXPECT_EQ(outcome(DravlinSetVAT(tooHigh)), refusedWith(94));
}

TEST_F(DriverEntriesOnSimTest, ArticlesAreProgrammedSavedAndErased) {
    // The same article sent twice: the first call takes the name and the second is refused with
    // 113.
    EXPECT_EQ(outcome(DravlinSendPLU("Kafa", 25000, 1, 0)), kDone);
    EXPECT_EQ(outcome(DravlinSendPLU("Kafa", 25000, 1, 0)), refusedWith(113));

    EXPECT_EQ(outcome(DravlinSavePLU(articles_.c_str())), kDone);
    const std::string saved = fileBytes(articles_);
    // The twenty articles the register starts with, then ours.
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 21) << saved;
    // A new article goes to the end of the list, and lines end in CR LF, so counting line feeds
    // counts articles.
    EXPECT_TRUE(saved.ends_with("Kafa,25000,0,1,0\r\n")) << saved;

    // The second erase shows that the first one removed the name. Saving the emptied list still
    // counts as done and replaces the 21 lines with an empty file.
    EXPECT_EQ(outcome(DravlinErasePLU("Kafa")), kDone);
    EXPECT_EQ(outcome(DravlinErasePLU("Kafa")), refusedWith(20));
    EXPECT_EQ(outcome(DravlinEraseAllPLU()), kDone);
    EXPECT_EQ(outcome(DravlinSavePLU(articles_.c_str())), kDone);
    EXPECT_EQ(fileBytes(articles_), "");

    // The directory does not exist, so the file cannot be created.
    EXPECT_EQ(outcome(DravlinSavePLU("/nonexistent/articles.txt")), std::make_pair(0, -19));
}

// A save that cannot be written whole (here: a file size limit, which fails writes as a full disk
// does, even for root) keeps the list saved before and leaves nothing beside it.
TEST_F(DriverEntriesOnSimTest, ASaveThatFailsPartWayKeepsTheOldList) {
    // The old list names an article the register does not have, so it cannot be confused with a
    // new save. The temporary stream closes at the end of its statement, so the bytes are in the
    // file before the limit drops.
    const std::string old = "Staro,100,0,1,0\r\n";
    std::ofstream(articles_, std::ios::binary) << old;
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write fail with an error that the library can report.
    const auto ignoredSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Only the soft limit changes. The hard limit stays, so even an unprivileged process may raise
    // the soft one again afterwards.
    rlimit lowered = saved;
    lowered.rlim_cur = 64; // the twenty articles the register starts with need more
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);
    // The limit holds for the whole test process, its own log files included, so the outcome is
    // kept and checked only after the limit and the signal handler are restored.
    const auto result = outcome(DravlinSavePLU(articles_.c_str()));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, ignoredSignal);

    EXPECT_EQ(result, std::make_pair(0, -19));
    EXPECT_EQ(fileBytes(articles_), old);
    // Comparing the start of the name also catches a partial file with something after ".part".
    for (const auto& entry : std::filesystem::directory_iterator(articles_.parent_path())) {
        EXPECT_FALSE(
            entry.path().filename().string().starts_with(articles_.filename().string() + ".part"))
            << entry.path();
    }
    // The same call succeeds without the limit, so the limit caused the failure and the failed
    // save does not block the next one.
    EXPECT_EQ(outcome(DravlinSavePLU(articles_.c_str())), kDone);
    EXPECT_TRUE(fileBytes(articles_).starts_with("Hleb beli,")) << fileBytes(articles_);
}

TEST_F(DriverEntriesOnSimTest, AdvertLinesGoToTheRegisterAndComeBack) {
    // Seven texts are followed by their seven flags. Only the third flag is set, so flags stored
    // or returned one place off would show.
    EXPECT_EQ(outcome(DravlinAdvertSet("Hvala na poseti", "", "DOBRODOSLI", "", "", "",
                                       "www.dravlin.rs", 0, 0, 1, 0, 0, 0, 0)),
              kDone);
    char lines[7][DRAVLIN_ADVERT_LINE_SIZE];
    unsigned char flags[7];
    EXPECT_EQ(outcome(DravlinAdvertRead(lines[0], lines[1], lines[2], lines[3], lines[4], lines[5],
                                        lines[6], &flags[0], &flags[1], &flags[2], &flags[3],
                                        &flags[4], &flags[5], &flags[6])),
              kDone);
    EXPECT_STREQ(lines[0], "Hvala na poseti");
    EXPECT_STREQ(lines[2], "DOBRODOSLI");
    EXPECT_STREQ(lines[6], "www.dravlin.rs");
    EXPECT_EQ(std::vector<unsigned char>(flags, flags + 7),
              (std::vector<unsigned char>{0, 0, 1, 0, 0, 0, 0}));

    // The other lines are empty and the flags are 0, which leaves the 41 characters as the reason
    // for the refusal.
    const std::string tooLong(41, 'x');
    EXPECT_EQ(
        outcome(DravlinAdvertSet(tooLong.c_str(), "", "", "", "", "", "", 0, 0, 0, 0, 0, 0, 0)),
        refusedWith(4));
}

TEST_F(DriverEntriesOnSimTest, ThePrintSwitchesAreReadAsTheyWereSet) {
    // Both switches have setters and readers of the same signature, so one loop can drive them
    // through plain function pointers.
    const struct {
        const char* what;
        int (*set)(unsigned char);
        int (*read)(unsigned char*);
    } switches[] = {{"advertising", DravlinAdvertOn, DravlinIsAdvertOn},
                    {"logo", DravlinGraphicsOn, DravlinIsGraphOn}};
    for (const auto& s : switches) {
        SCOPED_TRACE(s.what);
        // 7 is neither switch state, so a read that stores nothing fails the next check.
        unsigned char on = 7;
        EXPECT_EQ(outcome(s.read(&on)), kDone);
        EXPECT_EQ(on, 0);
        // From the initial 0, each step changes the state, so a setter without effect is noticed
        // in both directions.
        for (const unsigned char wanted : {1, 0, 1}) {
            EXPECT_EQ(outcome(s.set(wanted)), kDone);
            EXPECT_EQ(outcome(s.read(&on)), kDone);
            EXPECT_EQ(on, wanted);
        }
    }
}

TEST_F(DriverEntriesOnSimTest, ALogoIsSentRowByRowAndConfirmed) {
    // Rows are numbered from 0 to 12, but the confirmation takes their count: 12 is refused with
    // 132 and 13 accepted. The refusal does not discard the rows already sent.
    const int rows = 13;
    for (int row = 0; row < rows; ++row) {
        const std::string text(DRAVLIN_LOGO_ROW_CHARS, row % 2 ? 'F' : '0');
        EXPECT_EQ(outcome(DravlinSetGraphics(row, text.c_str())), kDone) << row;
    }
    EXPECT_EQ(outcome(DravlinGraphicsConfirm(rows - 1)), refusedWith(132));
    EXPECT_EQ(outcome(DravlinGraphicsConfirm(rows)), kDone);
    // The row has the right length and G lies just past the hex digits, so the refusal is about
    // the digits alone.
    const std::string notHex(DRAVLIN_LOGO_ROW_CHARS, 'G');
    EXPECT_EQ(outcome(DravlinSetGraphics(0, notHex.c_str())), refusedWith(135));
}

TEST_F(DriverEntriesOnSimTest, AReceiptWithAVoidCarriesTheCashierAndNeedsEnoughMoney) {
    EXPECT_EQ(outcome(DravlinSetCashier("Mira", "7")), kDone);
    // Quantities are in thousandths: 2000 sells two at 5990, the void of 1000 takes one back, and
    // 11980 - 5990 leaves the subtotal of 5990.
    EXPECT_EQ(outcome(DravlinSellPLU("Hleb", 5990, 2000, 1, 0)), kDone);
    EXPECT_EQ(outcome(DravlinStornoPLU("Hleb", 5990, 1000)), kDone);
    // The subtotal is itself the result of the call, so kDone does not fit here.
    EXPECT_EQ(outcome(DravlinSubtotal()), std::make_pair(5990, DRAVLIN_ERROR_NONE));
    // 5000 does not cover 5990, so the receipt stays open and can still be paid. The 10000 closes
    // it, after which a subtotal has no receipt to read and gives 58.
    EXPECT_EQ(outcome(DravlinPay(5000, 0, 0)), refusedWith(59));
    EXPECT_EQ(DravlinGetStatus(), 59);
    EXPECT_EQ(DravlinGetOpStatus(), DRAVLIN_OPSTATUS_RECEIPT_OPEN);
    EXPECT_EQ(outcome(DravlinPay(10000, 0, 0)), kDone);
    EXPECT_EQ(DravlinGetStatus(), 0);
    EXPECT_EQ(DravlinGetOpStatus(), DRAVLIN_OPSTATUS_READY);
    EXPECT_EQ(outcome(DravlinSubtotal()), std::make_pair(0, 58));

    const std::string roll = rollText();
    EXPECT_NE(roll.find("Kasa: 7"), std::string::npos) << roll;
    EXPECT_NE(roll.find("Kasir: Mira"), std::string::npos) << roll;
}

// A product name that holds a whole payment frame (its checksum B8 included) after a frame end:
// sent as it was, the register took the first frame for broken and the second for a payment.
TEST_F(DriverEntriesOnSimTest, ANameCarryingAPaymentFrameIsRefusedAndTheReceiptStaysAsItWas) {
    EXPECT_EQ(outcome(DravlinSellPLU("Hleb", 4550, 1000, 1, 0)), kDone);
    // ESC and backslash end a frame and ESC P starts one, so the text after Kafa reads as a
    // separate payment of 100000.
    const std::string name = "Kafa\x1B\\\x1BP*e100000\t0\t0\tB8\x1B\\";
    EXPECT_EQ(outcome(DravlinSellPLU(name.c_str(), 4550, 1000, 1, 0)),
              std::make_pair(DRAVLIN_FAILED, DRAVLIN_ERROR_TEXT_REFUSED));
    EXPECT_STREQ(DravlinGetLastErrorMsg(), "Text holds a byte the register cannot take");
    EXPECT_EQ(DravlinGetOpStatus(), DRAVLIN_OPSTATUS_RECEIPT_OPEN);
    EXPECT_EQ(outcome(DravlinSubtotal()), std::make_pair(4550, DRAVLIN_ERROR_NONE));

    const std::string roll = rollText();
    EXPECT_NE(roll.find("Hleb"), std::string::npos) << roll;
    // These would show the refused name, the smuggled payment of 100000 as 1000.00, and the total
    // printed when a receipt is paid. Finding Hleb first proves that the roll was written.
    for (const char* printed : {"Kafa", "1000.00", "UKUPNO"}) {
        EXPECT_EQ(roll.find(printed), std::string::npos) << printed << "\n" << roll;
    }
}

// Every entry that carries a text refuses a control byte (a separator, ESC, what a printer reads
// as a command: CR, GS...), DEL and the backslash, and sends nothing. A C string cannot hold a NUL.
TEST_F(DriverEntriesOnSimTest, EveryTextEntryRefusesAControlOrFrameByte) {
    // The entries differ in signature, so each is wrapped to take just the text. The remaining
    // arguments are ordinary values, so that only the text can be refused.
    const struct {
        const char* entry;
        std::function<int(const std::string&)> call;
    } cases[] = {
        {"DravlinSetCashier cashier",
         [](const std::string& t) { return DravlinSetCashier(t.c_str(), "1"); }},
        {"DravlinSetCashier register",
         [](const std::string& t) { return DravlinSetCashier("Mira", t.c_str()); }},
        {"DravlinSellPLU",
         [](const std::string& t) { return DravlinSellPLU(t.c_str(), 4550, 1000, 1, 0); }},
        {"DravlinStornoPLU",
         [](const std::string& t) { return DravlinStornoPLU(t.c_str(), 4550, 1000); }},
        {"DravlinSendPLU",
         [](const std::string& t) { return DravlinSendPLU(t.c_str(), 25000, 1, 0); }},
        {"DravlinErasePLU", [](const std::string& t) { return DravlinErasePLU(t.c_str()); }},
        {"DravlinAdvertSet",
         [](const std::string& t) {
             return DravlinAdvertSet("a", "b", "c", "d", "e", "f", t.c_str(), 0, 0, 0, 0, 0, 0, 0);
         }},
        {"DravlinInfoPrint", [](const std::string& t) { return DravlinInfoPrint(t.c_str(), 0); }},
        {"DravlinSetGraphics",
         [](const std::string& t) {
             // A row is 90 hex digits: the byte takes the last one's place.
             const std::string row = std::string(DRAVLIN_LOGO_ROW_CHARS - 1, 'F') + t[2];
             return DravlinSetGraphics(0, row.c_str());
         }},
    };
    std::vector<char> refused = {'\x7F', '\\'};
    for (int byte = 0x01; byte <= 0x1F; ++byte) {
        refused.push_back(static_cast<char>(byte));
    }
    for (const auto& c : cases) {
        for (const char byte : refused) {
            // The byte must stay at index 2, because the DravlinSetGraphics case picks it out as
            // t[2].
            const std::string text = std::string("Ka") + byte + "fa";
            EXPECT_EQ(outcome(c.call(text)),
                      std::make_pair(DRAVLIN_FAILED, DRAVLIN_ERROR_TEXT_REFUSED))
                << c.entry << " " << testing::PrintToString(text);
        }
    }
    // No receipt was opened and nothing was printed by the refused calls. The status is read
    // first, while the simulator can still answer.
    EXPECT_EQ(DravlinGetOpStatus(), DRAVLIN_OPSTATUS_READY);
    EXPECT_EQ(rollText(), "");
}

TEST_F(DriverEntriesOnSimTest, InfoLinesArePrinted) {
    // The second argument takes two values, but only the texts are looked for on the roll.
    EXPECT_EQ(outcome(DravlinInfoPrint("Dobar dan", 0)), kDone);
    EXPECT_EQ(outcome(DravlinInfoPrint("Prijatno", 2)), kDone);
    EXPECT_EQ(outcome(DravlinInfoEnd()), kDone);
    const std::string roll = rollText();
    EXPECT_NE(roll.find("Dobar dan"), std::string::npos) << roll;
    EXPECT_NE(roll.find("Prijatno"), std::string::npos) << roll;
}

TEST_F(DriverEntriesOnSimTest, ARawCommandGetsTheRegistersAnswer) {
    char answer[512];
    // A raw command counts as done once an answer arrives, whatever it says: the answer #Z to the
    // second request gives kDone too. Callers have to read the answer itself.
    EXPECT_EQ(outcome(DravlinSendCommand("$c", answer, sizeof answer)), kDone);
    EXPECT_EQ(std::string(answer).substr(0, 2), "$C") << answer;
    EXPECT_EQ(outcome(DravlinSendCommand("$?", answer, sizeof answer)), kDone);
    EXPECT_EQ(std::string(answer).substr(0, 2), "#Z") << answer;
}

// A raw command is the caller's protocol, separators and all, but it stays one frame.
TEST_F(DriverEntriesOnSimTest, ARawCommandCannotCarryASecondFrame) {
    EXPECT_EQ(outcome(DravlinSellPLU("Hleb", 4550, 1000, 1, 0)), kDone);
    // The buffer starts non-empty so that the first refusal has something to clear.
    char answer[512] = "x";
    // One per byte of the raw rule (a C string cannot hold a NUL: it ends the request there).
    for (const char* request : {"*lKafa\x1B\\\x1BP*e100000\t0\t0\tB8\x1B\\", "*e100000\t\x1B",
                                "*e100000\t\x11", "*e100000\t\x13", "*u\\"}) {
        EXPECT_EQ(outcome(DravlinSendCommand(request, answer, sizeof answer)),
                  std::make_pair(DRAVLIN_FAILED, DRAVLIN_ERROR_TEXT_REFUSED))
            << request;
        EXPECT_STREQ(answer, "");
    }
    // The literal is split because a hex escape takes in all hex digits that follow: written
    // together, the 0 would become part of the escape.
    EXPECT_EQ(outcome(DravlinSendCommand("*lSok\n100\t1000\t1\x1F"
                                         "0\x1F",
                                         answer, sizeof answer)),
              kDone);
    EXPECT_STREQ(answer, "*l");
    // The raw line adds 100 to the 4550 sold before, and none of the refused requests paid or
    // closed the receipt.
    EXPECT_EQ(outcome(DravlinSubtotal()), std::make_pair(4650, DRAVLIN_ERROR_NONE));
}

TEST_F(DriverEntriesOnSimTest, ConnectingAgainReplacesTheConnection) {
    EXPECT_NE(DravlinConnect(kEntriesOnSimPort, 19200), 0) << DravlinGetLastErrorMsg();
    EXPECT_EQ(DravlinGetOpStatus(), DRAVLIN_OPSTATUS_READY);
    // One disconnect is enough after two connects: the second reports that nothing is connected,
    // so the first connection was not kept.
    EXPECT_EQ(outcome(DravlinDisconnect()), kDone);
    EXPECT_EQ(outcome(DravlinDisconnect()), std::make_pair(0, DRAVLIN_ERROR_NOT_CONNECTED));
}

// After the register hung up, the library's calls fail; a new connection to a register that is
// there again works, as a program that connects once more after the message does.
TEST(DriverReconnect, ANewConnectionToANewRegisterWorksAfterAHangUp) {
    int rates[DRAVLIN_VAT_RATES] = {};
    {
        // The simulator has a single reply to give and DravlinGetVAT receives it, so connecting
        // must not use one up.
        SimProcess gone({"--roll", "/dev/null", "--hangup-after", "1"});
        ASSERT_FALSE(gone.device().empty()) << gone.output();
        ::setenv("DRAVLIN_COM4", gone.device().c_str(), 1);
        ASSERT_NE(DravlinConnect(kEntriesOnSimPort, 19200), 0) << DravlinGetLastErrorMsg();
        EXPECT_EQ(outcome(DravlinGetVAT(rates)), kDone);
        gone.reap(); // it ends by itself after that one reply
        EXPECT_EQ(DravlinGetVAT(rates), DRAVLIN_FAILED);
        // The exact code is left open, as a hang-up may surface as more than one link error.
        EXPECT_NE(DravlinGetLastErrorID(), DRAVLIN_ERROR_NONE);
    }
    SimProcess fresh({"--roll", "/dev/null"});
    ASSERT_FALSE(fresh.device().empty()) << fresh.output();
    ::setenv("DRAVLIN_COM4", fresh.device().c_str(), 1);
    // There was no disconnect in between, so this call also has to replace the dead connection.
    ASSERT_NE(DravlinConnect(kEntriesOnSimPort, 19200), 0) << DravlinGetLastErrorMsg();
    EXPECT_EQ(DravlinGetOpStatus(), DRAVLIN_OPSTATUS_READY);
    // The array still holds the same rates from the first register, so without the reset a call
    // that wrote nothing would pass.
    std::fill(std::begin(rates), std::end(rates), -1);
    EXPECT_EQ(outcome(DravlinGetVAT(rates)), kDone);
    EXPECT_EQ(std::vector<int>(rates, rates + DRAVLIN_VAT_RATES),
              (std::vector<int>{2000, 1000, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(outcome(DravlinDisconnect()), kDone);
    ::unsetenv("DRAVLIN_COM4");
}
