// Before any Qt header: the simulator's PaperRoll has a member named emit, Qt's keyword macro.
#include "SimShell.h"

#include "TestRegistry.h"

#include <QLineEdit>
#include <QTest>

#include <algorithm>

namespace {

// The thirteen texts the screen shows, rate A first, non-fiscal of the day last.
QStringList shownTotals(QDialog& screen) {
    QStringList texts;
    // The fields are found by object name, total1 to total13, and used without a null check, so
    // the screen must have all thirteen.
    for (int i = 1; i <= 13; ++i) {
        texts.append(screen.findChild<QLineEdit*>(QStringLiteral("total%1").arg(i))->text());
    }
    return texts;
}

// Opens "Citanje Totalajzera" and gives what it showed; the screen is closed with Esc.
QStringList readThroughTheMenu(ShellFixture& shell) {
    // Stays empty when no screen opens, which then fails a comparison with thirteen texts.
    QStringList texts;
    shell.onScreen = [&texts](QDialog& screen) {
        texts = shownTotals(screen);
        return int(QDialog::Rejected);
    };
    shell.choose(command::ReadTotalizers);
    // The handler refers to the local texts, so it must not outlive this call.
    shell.onScreen = {};
    return texts;
}

// Fills the list up with empty texts to the thirteen that shownTotals gives; a longer list comes
// back as it was.
QStringList withEmptyAfter(QStringList texts) {
    while (texts.size() < 13) {
        texts.append(QString());
    }
    return texts;
}

// The main window logged on to the fake register.
struct FakeShell : ShellFixture {
    // The logon happens while the shell is built, so replies a test sets afterwards are left for
    // the totals request.
    FakeShell() { choose(command::Connect); }
    // Counts the writes that equal a framed "$t" byte for byte; any other traffic, such as that of
    // the logon, stays out of the number.
    int totalsRequests() const {
        return int(std::count(fakeRegister.writes.begin(), fakeRegister.writes.end(),
                              QueuedRegister::frame("$t")));
    }
};

} // namespace

// Opens the totals screen from the main window's menu and compares its texts with the register's
// answer. The paid receipt runs on the virtual register, which does its own sums; the other tests
// queue prepared replies on the fake one, to get odd field texts and broken frames.
class CTotalDlgTest : public QObject {
    Q_OBJECT
private slots:
    // A non-fiscal register after one receipt: 12.50 at rate A and 91.00 at rate D.
    void showsTheRegistersCountersAfterAPaidReceipt() {
        SimShell shell;
        dravlin::EcrSession& session = *shell.window->session();
        session.sellLine("Hleb", 1250, 1000, 1, 0);
        // Prices count in hundredths and quantities in thousandths: 4550 * 2000 / 1000 = 9100,
        // shown as 91.00. Rate 3 lands in the third text, and the last two texts both show 12.50 +
        // 91.00 = 103.50.
        session.sellLine("Mleko", 4550, 2000, 3, 4);
        QVERIFY(session.payReceipt(20000, 0, 0));
        // Taken after the payment, so that the receipt's own requests stay out of the comparison
        // below.
        const std::size_t mark = shell.mark();

        QStringList shown;
        shell.onScreen = [&shown](QDialog& screen) {
            shown = shownTotals(screen);
            screen.findChild<QLineEdit*>("total1")->setText("1.00");
            return int(QDialog::Rejected);
        };
        shell.choose(command::ReadTotalizers);

        QCOMPARE(shown, QStringList({"12.50", "0.00", "91.00", "0.00", "0.00", "0.00", "0.00",
                                     "0.00", "0.00", "0.00", "0.00", "103.50", "103.50"}));
        QCOMPARE(shell.screensOpened, QStringList{"Totalajzeri"});
        // read once as it opened; the edit made in it went nowhere
        QCOMPARE(shell.requestsSince(mark), std::vector<std::string>{"$t"});
        QVERIFY(shell.prompts.prompts.empty());
    }

    void showsTheTextsExactlyAsReceived_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("shown");
        // Texts such as 000123 and 1e3 would change on a way through a number. The two tabs in a
        // row make an empty sixth field, which must keep its place.
        QTest::newRow("leading zeros, comma, blanks and signs kept")
            << QByteArray("$T000123\t12,50\t 7 \t-0.00\t1e3\t\t0\t0\t0\t1.00\t2.00\t3.00\t4.00\t")
            << QStringList{"000123", "12,50", " 7 ",  "-0.00", "1e3",  "",    "0",
                           "0",      "0",     "1.00", "2.00",  "3.00", "4.00"};
        QTest::newRow("twelve fields leave the last empty")
            << QByteArray("$T1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t")
            << withEmptyAfter({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"});
        // This reply does not begin with $T and still opens the screen: the 54 between the newline
        // and 0x1F becomes the first text, the other twelve stay empty.
        QTest::newRow("an error reply shows its status digits first")
            << QByteArray("#Z$\n54\x1F") << withEmptyAfter({"54"});
    }
    void showsTheTextsExactlyAsReceived() {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, shown);
        FakeShell shell;
        shell.fakeRegister.replies = {QueuedRegister::frame(reply.toStdString())};
        QCOMPARE(readThroughTheMenu(shell), shown);
        QCOMPARE(shell.totalsRequests(), 1);
        QVERIFY(shell.prompts.prompts.empty());
    }

    void linkFailureGoesToTheErrorPathAndNoScreenOpens_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("code");
        // These rows hold the finished wire bytes, so the test queues them without framing them
        // again.
        QTest::newRow("wrong checksum digits") << QByteArray("\x1BP$T00\x1B\\") << "[kod 17]";
        QTest::newRow("reply too short") << QByteArray("\x1B\\") << "[kod 1]";
        // Not zeros that would pass for the register's counters.
        QTest::newRow("a reply to another command")
            << QByteArray::fromStdString(QueuedRegister::frame("$X1\t2\t")) << "[kod 16]";
    }
    void linkFailureGoesToTheErrorPathAndNoScreenOpens() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, code);
        FakeShell shell;
        shell.fakeRegister.replies = {reply.toStdString()};
        shell.choose(command::ReadTotalizers);

        QVERIFY(shell.screensOpened.isEmpty());
        const auto& prompts = shell.prompts.prompts;
        // QCOMPARE leaves the function when it fails, so prompts[0] is not read from an empty
        // list.
        QCOMPARE(prompts.size(), std::size_t{1});
        QCOMPARE(prompts[0].kind, RecordingPrompts::Kind::Message);
        QCOMPARE(prompts[0].caption, QStringLiteral("Trelvanda"));
        QVERIFY2(prompts[0].text.startsWith("Greska u komunikaciji sa kasom: "),
                 qPrintable(prompts[0].text));
        QVERIFY2(prompts[0].text.contains(code), qPrintable(prompts[0].text));
    }
};

REGISTER_TEST(CTotalDlgTest);
#include "CTotalDlgTest.moc"
