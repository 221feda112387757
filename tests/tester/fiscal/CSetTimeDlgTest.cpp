// Before any Qt header: the virtual register's headers.
#include "SimShell.h"

#include "TestRegistry.h"
#include "fiscal/CSetTimeDlg.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

namespace {

// What the two pickers show at each opening of "Vreme"; the screen is closed with Esc.
struct ClockShell : ShellFixture {
    // One entry is added per opening, before inside runs, so the lists hold what the screen opened
    // with and not what a test then entered.
    QList<QDate> dates;
    QList<QTime> times;
    // Optional: left empty, the screen is only looked at and closed.
    std::function<void(QDialog&)> inside;

    ClockShell() {
        // The log-on comes first, while no handler is set. The handler then captures this, so a
        // ClockShell must stay where it was built.
        choose(command::Connect);
        onScreen = [this](QDialog& screen) {
            dates.append(screen.findChild<QDateEdit*>("dateEdit")->date());
            times.append(screen.findChild<QTimeEdit*>("timeEdit")->time());
            if (inside) {
                inside(screen);
            }
            // Closing with Rejected drops what was entered in the pickers, as Esc does.
            return int(QDialog::Rejected);
        };
    }
    std::vector<std::string> sentSince(std::size_t from) const {
        // from is a number of writes noted earlier, so it cannot be past the end; the cast gives
        // the iterator the signed offset it takes.
        return {fakeRegister.writes.begin() + static_cast<std::ptrdiff_t>(from),
                fakeRegister.writes.end()};
    }
};

std::string clockReply(const char* fields) {
    // The fields are given with their separators; this adds the code of the clock reply and the
    // frame around it.
    return QueuedRegister::frame(std::string("$C") + fields);
}

} // namespace

class CSetTimeDlgTest : public QObject {
    Q_OBJECT
private slots:
    void theRegistersClockFillsBothPickers() {
        ClockShell shell;
        // Year from 2000, month, day, hour and minute: 5, 7, 3, 14, 5 is 3 July 2005, 14:05. Day
        // and month differ, so swapping them would show.
        shell.fakeRegister.replies = {clockReply("5\x1F"
                                                 "7\x1F"
                                                 "3\x1F"
                                                 "14\x1F"
                                                 "5\x1F")};
        shell.choose(command::Clock);
        QCOMPARE(shell.screensOpened, QStringList{"Podesite Vreme"});
        QCOMPARE(shell.dates, QList<QDate>{QDate(2005, 7, 3)});
        QCOMPARE(shell.times, QList<QTime>{QTime(14, 5)});
        QVERIFY(shell.prompts.prompts.empty());
    }

    // A read that fails, or answers with no real date and time, is told; the screen opens with
    // what it showed last (1 January 1970 before any good read).
    void aClockThatCannotBeShownKeepsTheLastOne_data() {
        // message is only a part of the expected text, enough to tell which value was refused.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("link error") << QByteArray("\x1BP$C00\x1B\\") << "Greska u komunikaciji";
        // The reply goes through c_str(), which stops at a zero byte, so the rows must not contain
        // one.
        QTest::newRow("month 13") << QByteArray(clockReply("5\x1F"
                                                           "13\x1F"
                                                           "3\x1F"
                                                           "14\x1F"
                                                           "5\x1F")
                                                    .c_str())
                                  << "mesec 13";
        QTest::newRow("day 0") << QByteArray(clockReply("5\x1F"
                                                        "7\x1F"
                                                        "0\x1F"
                                                        "14\x1F"
                                                        "5\x1F")
                                                 .c_str())
                               << "dan 0";
        QTest::newRow("hour 25") << QByteArray(clockReply("5\x1F"
                                                          "7\x1F"
                                                          "3\x1F"
                                                          "25\x1F"
                                                          "5\x1F")
                                                   .c_str())
                                 << "25 sati";
        // Month 2 and day 30 are each within their own range; only the two together make no date,
        // so checking the fields one by one would let this through.
        QTest::newRow("30 February") << QByteArray(clockReply("8\x1F"
                                                              "2\x1F"
                                                              "30\x1F"
                                                              "1\x1F"
                                                              "5\x1F")
                                                       .c_str())
                                     << "mesec 2, dan 30";
        // 99999999999 is above the largest 32-bit signed value, 2147483647. Cut to 32 bits it
        // would become 1215752191, a different year, instead of being refused.
        QTest::newRow("year far beyond 32 bits") << QByteArray(clockReply("99999999999\x1F"
                                                                          "1\x1F"
                                                                          "1\x1F"
                                                                          "1\x1F"
                                                                          "1\x1F")
                                                                   .c_str())
                                                 << "godina";
    }
    void aClockThatCannotBeShownKeepsTheLastOne() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        ClockShell shell;
        // Bad, good, bad: the first opening shows the starting values, the second the register's,
        // and the third must keep those of the second.
        shell.fakeRegister.replies = {reply.toStdString(),
                                      clockReply("5\x1F"
                                                 "7\x1F"
                                                 "3\x1F"
                                                 "14\x1F"
                                                 "5\x1F"),
                                      reply.toStdString()};
        shell.choose(command::Clock);
        shell.choose(command::Clock);
        shell.choose(command::Clock);

        QCOMPARE(shell.screensOpened.size(), 3);
        QCOMPARE(shell.dates,
                 QList<QDate>({QDate(1970, 1, 1), QDate(2005, 7, 3), QDate(2005, 7, 3)}));
        QCOMPARE(shell.times, QList<QTime>({QTime(0, 0), QTime(14, 5), QTime(14, 5)}));
        const auto& prompts = shell.prompts.prompts;
        // Two warnings for three openings: the good read in the middle says nothing.
        QCOMPARE(prompts.size(), std::size_t{2});
        for (const auto& prompt : prompts) {
            // A warning from the clock screen's own handling, unlike the plain message of the
            // general error path in the next test.
            QCOMPARE(prompt.kind, RecordingPrompts::Kind::Warning);
            QCOMPARE(prompt.caption, QStringLiteral("Trelvanda"));
            QVERIFY2(prompt.text.contains(message), qPrintable(prompt.text));
        }
    }

    // A reply too short to read is not the clock screen's to handle: the general error path, and
    // no screen.
    void aShortReplyTakesTheGeneralPath() {
        ClockShell shell;
        // Just the pair that ends a frame, with no code or fields before it.
        shell.fakeRegister.replies = {"\x1B\\"};
        shell.choose(command::Clock);
        // Unlike the replies above, this one must keep the screen from opening at all.
        QVERIFY(shell.screensOpened.isEmpty());
        QCOMPARE(shell.prompts.prompts.size(), std::size_t{1});
        QCOMPARE(shell.prompts.prompts[0].kind, RecordingPrompts::Kind::Message);
        QVERIFY(shell.prompts.prompts[0].text.contains("kod 1]"));
    }

    // The date picker gives the date, the time picker the time; the buttons send one command each.
    void theButtonsSendOneCommandEach_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("sent");
        // The pickers are set to 5 March 2010, 14:07:59. Year, month, day, hour and minute are
        // sent; the seconds are dropped, not rounded up to 14:08.
        QTest::newRow("Upisi >>") << "writeButton"
                                  << QByteArray("#c10\x1F"
                                                "3\x1F"
                                                "5\x1F"
                                                "14\x1F"
                                                "7\x1F");
        // Both hour buttons use the same command, and its argument gives the direction: 1 forward,
        // 0 back. The picker values are not part of it.
        QTest::newRow("+1 sat") << "forwardButton" << QByteArray("#t1\x1F");
        QTest::newRow("-1 sat") << "backButton" << QByteArray("#t0\x1F");
    }
    void theButtonsSendOneCommandEach() {
        QFETCH(QString, button);
        QFETCH(QByteArray, sent);
        ClockShell shell;
        // The first reply answers the clock read on opening. The second is the two-character code
        // of the command, "#c" or "#t", framed as the register's answer.
        shell.fakeRegister.replies = {clockReply("5\x1F"
                                                 "7\x1F"
                                                 "3\x1F"
                                                 "14\x1F"
                                                 "5\x1F"),
                                      QueuedRegister::frame(sent.left(2).toStdString())};
        // Taken after the log-on but before the screen opens, so the clock read made on opening is
        // the first frame compared.
        const std::size_t afterLogOn = shell.fakeRegister.writes.size();
        shell.inside = [&](QDialog& screen) {
            screen.findChild<QDateEdit*>("dateEdit")->setDate(QDate(2010, 3, 5));
            screen.findChild<QTimeEdit*>("timeEdit")->setTime(QTime(14, 7, 59));
            screen.findChild<QPushButton*>(qPrintable(button))->click();
        };
        shell.choose(command::Clock);
        QCOMPARE(shell.sentSince(afterLogOn),
                 (std::vector<std::string>{QueuedRegister::frame("$c"),
                                           QueuedRegister::frame(sent.toStdString())}));
    }

    // OK keeps the pickers for the next opening when the read then fails; Esc does not.
    void okKeepsThePickers() {
        ClockShell shell;
        // Both reads fail, so the date at the second opening can come only from what OK kept.
        shell.fakeRegister.replies = {"\x1BP$C00\x1B\\", "\x1BP$C00\x1B\\"};
        // Replaces the handler that ClockShell installed. This one presses OK and returns the
        // screen's own result, where the other would reject.
        shell.onScreen = [&shell](QDialog& screen) {
            shell.dates.append(screen.findChild<QDateEdit*>("dateEdit")->date());
            screen.findChild<QDateEdit*>("dateEdit")->setDate(QDate(2011, 2, 3));
            screen.findChild<QPushButton*>("okButton")->click();
            return screen.result();
        };
        shell.choose(command::Clock);
        shell.choose(command::Clock);
        QCOMPARE(shell.dates, QList<QDate>({QDate(1970, 1, 1), QDate(2011, 2, 3)}));
    }

    // One hour on from 23:30 is the next day: what the register's clock shows after "+1 sat".
    void anHourOnCrossesMidnight() {
        SimShell shell;
        const QDate today = QDate::currentDate();
        dravlin::ClockRecord late;
        // The record counts years from 2000, as the register's replies do.
        late.year = today.year() - 2000;
        late.month = today.month();
        late.day = today.day();
        // An hour on from 23:30 is 00:30 of the next day. Half past lies far from both ends of the
        // hour, so the hours can be compared exactly.
        late.hour = 23;
        late.minute = 30;
        // Set through the session and not through the screen, so the first opening already reads
        // the late time from the register.
        shell.window->session()->writeClock(late);
        QList<QDate> dates;
        QList<int> hours;
        shell.onScreen = [&](QDialog& screen) {
            dates.append(screen.findChild<QDateEdit*>("dateEdit")->date());
            hours.append(screen.findChild<QTimeEdit*>("timeEdit")->time().hour());
            // Pressed at the first opening only; the second just reads the clock again to see what
            // the register made of it.
            if (dates.size() == 1) {
                screen.findChild<QPushButton*>("forwardButton")->click();
            }
            return int(QDialog::Rejected);
        };
        shell.choose(command::Clock);
        shell.choose(command::Clock);
        // addDays carries over the end of a month or year, so the expected date holds on whatever
        // day the test runs.
        QCOMPARE(dates, QList<QDate>({today, today.addDays(1)}));
        QCOMPARE(hours, QList<int>({23, 0}));
    }
};

REGISTER_TEST(CSetTimeDlgTest);
#include "CSetTimeDlgTest.moc"
