/*
 * Checks what the fiscalization screen sends, against a register that plays back queued replies
 * and records the frames written to it. The shell logs on when it is built; a test then queues its
 * replies, opens the screen through the menu and compares the frames that follow the log-on.
 * Replies have to be queued before the menu command, because the whole exchange takes place while
 * the screen is open. The handler in onScreen plays the user, and it is also called for screens
 * opened from within another one.
 */
#include "MainMenu.h"
#include "ShellFixture.h"
#include "TestRegistry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// A logged-on shell whose register answers the clock read with 2004-11-23 09:05.
struct FiscalShell : ShellFixture {
    // The log-on writes the first frame, the one that sentAfterLogOn() leaves out.
    FiscalShell() { choose(command::Connect); }

    // Opens "Fiskalizacija", types the entries and presses one button.
    void press(const QString& ibfm, const QString& pib, const char* button) {
        // The lambda refers to the arguments of press(), which is sound only while choose() runs;
        // hence it is cleared right after.
        onScreen = [&](QDialog& screen) {
            screen.findChild<QLineEdit*>("ibfmEdit")->setText(ibfm);
            screen.findChild<QLineEdit*>("pibEdit")->setText(pib);
            screen.findChild<QPushButton*>(button)->click();
            return int(QDialog::Rejected);
        };
        choose(command::Fiscalization);
        onScreen = {};
    }
    std::vector<std::string> sentAfterLogOn() const {
        // Skips exactly one frame, so it relies on the log-on having written one.
        return {fakeRegister.writes.begin() + 1, fakeRegister.writes.end()};
    }
};

// Year, month, day, hour and minute, each ended by \x1F and without leading zeros; the year counts
// from 2000, so 4 is 2004.
const std::string kClock = QueuedRegister::frame("$C4\x1F"
                                                 "11\x1F"
                                                 "23\x1F"
                                                 "9\x1F"
                                                 "5\x1F");

} // namespace

class CFiskalizacijaDlgTest : public QObject {
    Q_OBJECT
private slots:
    // The register's own clock goes back unchanged, then the PIB as typed, even an empty one.
    void fiscalizeSendsTheRegistersClockAndThePib_data() {
        QTest::addColumn<QString>("pib");
        QTest::newRow("empty PIB") << "";
        QTest::newRow("PIB") << "100200300";
        QTest::newRow("blanks kept") << " 1 ";
    }
    void fiscalizeSendsTheRegistersClockAndThePib() {
        QFETCH(QString, pib);
        FiscalShell shell;
        // Replies are used in order: the clock first, then the answer to the fiscalization itself.
        shell.fakeRegister.replies = {kClock, QueuedRegister::frame("#k")};
        shell.press("", pib, "fiscalizeButton");
        // The five clock fields come back as received, then the PIB and a newline. With an empty
        // PIB the newline directly follows the last \x1F.
        QCOMPARE(shell.sentAfterLogOn(),
                 (std::vector<std::string>{QueuedRegister::frame("$c"),
                                           QueuedRegister::frame("#k4\x1F"
                                                                 "11\x1F"
                                                                 "23\x1F"
                                                                 "9\x1F"
                                                                 "5\x1F" +
                                                                 pib.toStdString() + "\n")}));
        QVERIFY(shell.prompts.prompts.empty());
    }

    void theIbfmGoesAsTyped() {
        FiscalShell shell;
        // One reply is enough, because writing the IBFM does not read the clock first.
        shell.fakeRegister.replies = {QueuedRegister::frame("#u")};
        shell.press("AB12345678", "", "writeIbfmButton");
        QCOMPARE(shell.sentAfterLogOn(),
                 std::vector<std::string>{QueuedRegister::frame("#uAB12345678\n")});
    }

    // No fiscalization without the register's clock.
    void aFailedClockReadSendsNoFiscalization() {
        FiscalShell shell;
        // A clock reply that is refused with code 17. No second reply is queued, as no second
        // request may follow.
        shell.fakeRegister.replies = {"\x1BP$C00\x1B\\"};
        shell.press("", "100200300", "fiscalizeButton");
        QCOMPARE(shell.sentAfterLogOn(), std::vector<std::string>{QueuedRegister::frame("$c")});
        QCOMPARE(shell.prompts.prompts.size(), std::size_t{1});
        QVERIFY(shell.prompts.prompts[0].text.contains("kod 17"));
    }

    // Header and tax rates are the main window's own screens, the same object every time.
    void opensTheHeaderAndTaxRateScreens() {
        FiscalShell shell;
        QList<QDialog*> opened;
        // The two buttons below open further screens, which come through this same handler; for
        // those it only notes the address and returns.
        shell.onScreen = [&](QDialog& screen) {
            opened.append(&screen);
            if (screen.windowTitle() == "Fiskalizacija") {
                // A failing QCOMPARE does a plain return, which a handler returning int cannot
                // contain, so the checks sit in a lambda of their own that returns nothing.
                [&] {
                    QCOMPARE(screen.findChild<QLineEdit*>("ibfmEdit")->text(), QString());
                    QCOMPARE(screen.findChild<QLineEdit*>("pibEdit")->text(), QString());
                }();
                // Typed so that the second opening can show the entry empty again, even though the
                // screen was closed with OK.
                screen.findChild<QLineEdit*>("pibEdit")->setText("1");
                screen.findChild<QPushButton*>("headerButton")->click();
                screen.findChild<QPushButton*>("taxRatesButton")->click();
                screen.findChild<QPushButton*>("okButton")->click();
            }
            return screen.result();
        };
        shell.choose(command::Fiscalization);
        shell.choose(command::Fiscalization);
        QCOMPARE(shell.screensOpened,
                 QStringList({"Fiskalizacija", "Fiskalno zaglavlje", "Poreske stope",
                              "Fiskalizacija", "Fiskalno zaglavlje", "Poreske stope"}));
        // Each round adds three entries, so 1 and 4 are the header screen and 2 and 5 the tax
        // rates. Equal addresses mean the same object was shown again.
        QVERIFY(opened[1] == opened[4] && opened[2] == opened[5]);
        QVERIFY(shell.sentAfterLogOn().empty());
    }
};

REGISTER_TEST(CFiskalizacijaDlgTest);
#include "CFiskalizacijaDlgTest.moc"
