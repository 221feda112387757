// Before any Qt header: the virtual register's headers.
#include "SimShell.h"

#include "TestRegistry.h"
#include "devices/CDispTestDlg.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// The screen built as the menu entry builds it, over the main window logged on to the virtual
// register.
struct DisplayScreen : SimShell {
    // A member of the derived struct is destroyed before anything SimShell holds, so the screen
    // goes before the window it was built over.
    std::unique_ptr<CDispTestDlg> screen;

    DisplayScreen()
        : screen(std::make_unique<CDispTestDlg>(window->screenContext(), window.get())) {
        screen->show();
    }

    // Sets both fields on every call, so nothing typed by an earlier call is sent again.
    void send(const QString& line1, const QString& line2) const {
        screen->findChild<QLineEdit*>("line1Edit")->setText(line1);
        screen->findChild<QLineEdit*>("line2Edit")->setText(line2);
        screen->findChild<QPushButton*>("sendButton")->click();
    }
    // Latin-1 maps each byte to the character of the same number, so the display's raw bytes can
    // be compared one by one whatever code page they are in.
    QStringList displayed() const {
        return {QString::fromLatin1(model().display()[0]),
                QString::fromLatin1(model().display()[1])};
    }
};

} // namespace

// The tests compare both ends: the requests that went over the line since a mark, and what the
// virtual register shows afterwards.
class CDispTestDlgTest : public QObject {
    Q_OBJECT
private slots:
    // The register's display shows something first, so that clearing it is seen.
    void posaljiSendsTheLines_data() {
        QTest::addColumn<QString>("line1");
        QTest::addColumn<QString>("line2");
        QTest::addColumn<QStringList>("sent"); // the bytes as Latin-1 characters
        QTest::addColumn<QStringList>("shown");
        // Two empty fields give one request, #q2, instead of an empty text for each line.
        QTest::newRow("both empty clear the display")
            << ""
            << "" << QStringList{"#q2\x1F"} << QStringList{"", ""};
        // As soon as one field has text both lines are sent, the empty one too. Otherwise the
        // earlier text would stay on that line of the display.
        QTest::newRow("only line 2, line 1 goes empty") << ""
                                                        << "Dobar dan"
                                                        << QStringList{"#q0\x1F\n", "#q1\x1F"
                                                                                    "Dobar dan\n"}
                                                        << QStringList{"", "Dobar dan"};
        QTest::newRow("only line 1, line 2 goes empty")
            << "Zdravo"
            << "" << QStringList{"#q0\x1FZdravo\n", "#q1\x1F\n"} << QStringList{"Zdravo", ""};
        QTest::newRow("both, blanks kept")
            << " Kafa "
            << "  " << QStringList{"#q0\x1F Kafa \n", "#q1\x1F  \n"} << QStringList{" Kafa ", "  "};
        // The literals are split because a hex escape takes in every hex digit that follows:
        // "\x8Ae" would be read as one oversized character, not as 0x8A and the letter e.
        const QString line1 = QString::fromLatin1("\x8A"
                                                  "e\xE6"
                                                  "er");
        const QString line2 = QString::fromLatin1("\xD0"
                                                  "ak \xC8"
                                                  "a\xE8"
                                                  "ak \x8E"
                                                  "\x9E");
        // The fields hold Unicode and the line carries one byte for each letter: "Šećer" goes out
        // as 8A 65 E6 65 72. The display must hold the same five bytes.
        QTest::newRow("Windows-1250 letters as single bytes")
            << QStringLiteral("Šećer") << QStringLiteral("Đak Čačak Žž")
            << QStringList{"#q0\x1F" + line1 + "\n", "#q1\x1F" + line2 + "\n"}
            << QStringList{line1, line2};
    }
    void posaljiSendsTheLines() {
        QFETCH(QString, line1);
        QFETCH(QString, line2);
        QFETCH(QStringList, sent);
        QFETCH(QStringList, shown);
        DisplayScreen shell;
        shell.send("Stari", "Tekst");
        // Taken after the first send, so that "Stari" and "Tekst" are not among the requests
        // compared.
        const std::size_t mark = shell.mark();
        shell.send(line1, line2);
        QCOMPARE(shell.requestTextsSince(mark), sent);
        QCOMPARE(shell.displayed(), shown);
        QVERIFY(shell.prompts.prompts.empty());
    }

    // The general error path reports it over the screen, and line 2 is not sent after line 1
    // failed.
    void aFailedFirstLineStopsTheSecond() {
        DisplayScreen shell;
        shell.line->faults().checksumEvery = static_cast<int>(shell.line->line().repliesSent()) + 1;
        const std::size_t mark = shell.mark();
        shell.send("Jedan", "Dva");
        QCOMPARE(shell.requestTextsSince(mark), QStringList{"#q0\x1FJedan\n"});
        QCOMPARE(shell.prompts.prompts.size(), std::size_t{1});
        QVERIFY(shell.prompts.prompts[0].text.contains("kod 17"));
        // The prompt must belong to this screen, not to the main window behind it.
        QVERIFY(shell.prompts.prompts[0].owner == shell.screen.get());
    }
};

REGISTER_TEST(CDispTestDlgTest);
#include "CDispTestDlgTest.moc"
