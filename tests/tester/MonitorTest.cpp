/*
 * Drives the connection monitor through the real shell window, with a fake register supplying the
 * replies. Text reaches the monitor by the global hook, by session commands, by its own buttons or
 * by direct calls, and lands in one of two newest-first panes. Most checks compare the model text
 * with what the pane widget shows, since the two could drift apart. A fixture is built afresh for
 * each test row, so no lines carry over from one to the next.
 */
#include "CConnectionMonitorDlg.h"
#include "MainMenu.h"
#include "MonitorFormat.h"
#include "ShellFixture.h"
#include "ShellHooks.h"
#include "TestRegistry.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>

namespace {

// What a pane shows, one entry a line on screen.
QStringList shownLines(const CConnectionMonitorDlg& monitor, const char* pane) {
    // Reads the text blocks of the widget's document, so a line break left inside a model line
    // would show up as an extra entry. An empty pane still gives one empty entry, as a Qt document
    // holds at least one block. The name must be that of an existing plain text child.
    QStringList lines;
    const QTextDocument* document = monitor.findChild<QPlainTextEdit*>(pane)->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        lines.append(block.text());
    }
    return lines;
}

QStringList modelLines(const QString& paneText) {
    // Splits only at the CR LF pair, so a lone line feed inside an answer stays within its entry.
    return paneText.split(QStringLiteral("\r\n"));
}

QString textLine(const std::string& bytes) {
    // Latin-1 maps each byte to one character of the same value, which keeps the three-column
    // layout intact.
    return QString::fromLatin1(formatTextLine(bytes));
}
QString hexLine(const std::string& bytes) {
    return QString::fromLatin1(formatHexLine(bytes));
}

// A logged-on shell with the monitor shown.
struct LoggedOn : ShellFixture {
    // The base fixture is constructed before this member, so the window already exists when the
    // reference is bound.
    CConnectionMonitorDlg& monitor;
    LoggedOn() : monitor(window->monitor()) {
        window->show();
        choose(command::Connect);
    }
    QLineEdit* commandEdit() const { return monitor.findChild<QLineEdit*>("commandEdit"); }
    QPushButton* button(const char* name) const { return monitor.findChild<QPushButton*>(name); }
};

} // namespace

class MonitorTest : public QObject {
    Q_OBJECT
private slots:
    // A text always adds two lines, even when it is empty. Thus "1", "" and "3" give six lines,
    // with the pair for "3" on top and the pair for "1" at the bottom; within a pair the
    // characters stay above the hex.
    void blocksStandNewestFirst_data() {
        QTest::addColumn<QList<QByteArray>>("texts");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("A B ESC") << QList<QByteArray>{"AB\x1B"}
                                 << QStringList{" A  B  . ", "41-42-1B-"};
        QTest::newRow("C8 and 7F")
            << QList<QByteArray>{"\xC8\x7F"} << QStringList{" .  \x7F ", "C8-7F-"};
        QTest::newRow("an empty text") << QList<QByteArray>{""} << QStringList{"", ""};
        QTest::newRow("three, newest first")
            << QList<QByteArray>{"1", "", "3"} << QStringList{" 3 ", "33-", "", "", " 1 ", "31-"};
    }
    void blocksStandNewestFirst() {
        QFETCH(QList<QByteArray>, texts);
        QFETCH(QStringList, lines);
        ShellFixture shell;
        for (const QByteArray& text : texts) {
            // Goes through the hook with no log-on beforehand, so the communication pane must fill
            // without a connection.
            onMonitorText(text.toStdString());
        }
        const CConnectionMonitorDlg& monitor = shell.window->monitor();
        QCOMPARE(monitor.commText(), lines.join("\r\n"));
        QCOMPARE(shownLines(monitor, "commPane"), lines);
    }

    void statusLinesStandNewestFirst() {
        LoggedOn shell;
        // Set after the fixture has logged on, so these replies serve the two commands below in
        // turn. The first yields "Operacija je uspesna", the second "Pogresan parametar", which
        // ends up on top as the newer line.
        shell.fakeRegister.replies = {FakeRegister::frame("#c12"),
                                      FakeRegister::frame("#Z#\n4\x1F")};
        shell.window->session()->execute("#c", {});
        shell.window->session()->execute("#c", {});

        const QStringList expected{"Pogresan parametar", "Operacija je uspesna",
                                   "*** Prijavljivanje - OK ***"};
        QCOMPARE(modelLines(shell.monitor.debugText()), expected);
        QCOMPARE(shownLines(shell.monitor, "debugPane"), expected);
    }

    // The answer is shown as it came, one line even when it holds terminators.
    void sendShowsTheAnswerAndKeepsTheCommand() {
        LoggedOn shell;
        QTest::keyClicks(shell.commandEdit(), "#c");
        shell.fakeRegister.replies = {FakeRegister::frame("#c1\x1F"
                                                          "2\n")};
        QTest::mouseClick(shell.button("sendButton"), Qt::LeftButton);

        QCOMPARE(shell.fakeRegister.writes.back(), FakeRegister::frame("#c"));
        // The model keeps the raw control characters; only the pane shows them as <1F> and <0A>.
        QCOMPARE(modelLines(shell.monitor.debugText()).first(), QStringLiteral("#c1\x1F"
                                                                               "2\n"));
        const QStringList shown = shownLines(shell.monitor, "debugPane");
        // One line from log-on and one for the answer; an unescaped line feed would have made it
        // three.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.first(), QStringLiteral("#c1<1F>2<0A>"));
        QCOMPARE(shell.commandEdit()->text(), QStringLiteral("#c"));
        // the frame received over the frame sent
        const QStringList comm = modelLines(shell.monitor.commText());
        const std::string received = FakeRegister::frame("#c1\x1F"
                                                         "2\n");
        const std::string sent = FakeRegister::frame("#c");
        // Only the top four lines are compared, as blocks from log-on may lie beneath them.
        QCOMPARE(comm.mid(0, 4), (QStringList{textLine(received), hexLine(received), textLine(sent),
                                              hexLine(sent)}));
        QVERIFY(shell.prompts.prompts.empty());
    }

    void sendFailureGoesToTheErrorPath() {
        LoggedOn shell;
        QTest::keyClicks(shell.commandEdit(), "#c");
        shell.fakeRegister.replies = {"\x1BP#c00\x1B\\"}; // checksum digits wrong
        // Taken after log-on, so the later comparison shows that the failed send added no status
        // line.
        const QString debugBefore = shell.monitor.debugText();

        QTest::mouseClick(shell.button("sendButton"), Qt::LeftButton);

        QCOMPARE(shell.prompts.prompts.size(), std::size_t{1});
        QVERIFY(shell.prompts.prompts[0].text.contains("kod 17"));
        // over the monitor, whose action failed, not over the main window
        QVERIFY(shell.prompts.prompts[0].owner == &shell.monitor);
        QCOMPARE(shell.monitor.debugText(), debugBefore);
        QCOMPARE(shell.commandEdit()->text(), QStringLiteral("#c"));
    }

    // In the second row four typed characters and three buttons give seven, so the caret must
    // stand at 7. Pressing the same button twice shows that the second character lands after the
    // first instead of replacing it.
    void appendButtonsAddTheirCharacterAndLeaveTheCaretAfterIt_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("command");
        QTest::newRow("^ twice") << "" << QStringList{"usButton", "usButton"}
                                 << QStringLiteral("\x1F\x1F");
        QTest::newRow("each after typed text")
            << "#c12" << QStringList{"usButton", "lfButton", "tabButton"}
            << QStringLiteral("#c12\x1F\n\t");
    }
    void appendButtonsAddTheirCharacterAndLeaveTheCaretAfterIt() {
        QFETCH(QString, typed);
        QFETCH(QStringList, buttons);
        QFETCH(QString, command);
        ShellFixture shell;
        CConnectionMonitorDlg& monitor = shell.window->monitor();
        monitor.show();
        auto* edit = monitor.findChild<QLineEdit*>("commandEdit");
        QTest::keyClicks(edit, typed);
        for (const QString& name : buttons) {
            // A disabled button ignores click(), so this also shows that the append buttons work
            // before log-on.
            monitor.findChild<QPushButton*>(name)->click();
        }
        QCOMPARE(edit->text(), command);
        // The dialog's field must follow the edit when a button, not the keyboard, changes the
        // text.
        QCOMPARE(monitor.fields.command, command);
        QCOMPARE(edit->cursorPosition(), command.size());
        // Asks the dialog for its own focus child, which does not depend on the window being
        // active on the desktop.
        QVERIFY(monitor.focusWidget() == edit);
    }

    void hidingKeepsTheTexts_data() {
        QTest::addColumn<int>("key"); // 0: the close box
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Return in the command field") << int(Qt::Key_Return);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
        QTest::newRow("close box") << 0;
    }
    void hidingKeepsTheTexts() {
        QFETCH(int, key);
        LoggedOn shell;
        onMonitorText("AB");
        QTest::keyClicks(shell.commandEdit(), "#c");
        const QString debug = shell.monitor.debugText();
        const QString comm = shell.monitor.commText();

        if (key == 0) {
            shell.monitor.close();
        } else if (key == Qt::Key_Return) {
            // Return goes to the command field itself, where it could otherwise set off a send;
            // the write count at the end rules that out.
            QTest::keyClick(shell.commandEdit(), Qt::Key(key));
        } else {
            QTest::keyClick(&shell.monitor, Qt::Key(key));
        }
        QVERIFY(!shell.monitor.isVisible());
        // Only the monitor hides; the main window has to stay.
        QVERIFY(shell.window->isVisible());

        shell.choose(command::ShowMonitor);
        QVERIFY(shell.monitor.isVisible());
        QCOMPARE(shell.monitor.debugText(), debug);
        QCOMPARE(shell.monitor.commText(), comm);
        QCOMPARE(shownLines(shell.monitor, "commPane"), modelLines(comm));
        QCOMPARE(shell.commandEdit()->text(), QStringLiteral("#c"));
        // The single write is the one made during log-on.
        QCOMPARE(shell.fakeRegister.writes.size(), std::size_t{1}); // Return sent nothing
    }

    void clearBufferChangesNothing_data() {
        QTest::addColumn<bool>("loggedOn");
        QTest::newRow("before log-on, greyed") << false;
        QTest::newRow("after log-on") << true;
    }
    void clearBufferChangesNothing() {
        QFETCH(bool, loggedOn);
        ShellFixture shell;
        if (loggedOn) {
            shell.choose(command::Connect);
        }
        CConnectionMonitorDlg& monitor = shell.window->monitor();
        onMonitorText("AB");
        monitor.findChild<QLineEdit*>("commandEdit")->setText("#c");
        const QString debug = monitor.debugText();
        const QString comm = monitor.commText();
        auto* clear = monitor.findChild<QPushButton*>("clearButton");
        // The button follows the connection state, and a disabled one ignores the click below.
        // Only the logged-on row therefore tests what pressing it does.
        QCOMPARE(clear->isEnabled(), loggedOn);

        QTest::mouseClick(clear, Qt::LeftButton);

        QCOMPARE(monitor.debugText(), debug);
        QCOMPARE(monitor.commText(), comm);
        QCOMPARE(monitor.findChild<QLineEdit*>("commandEdit")->text(), QStringLiteral("#c"));
        QVERIFY(shell.prompts.prompts.empty());
    }

    // Past the limit the oldest lines go, from the model and the pane alike.
    void panesKeepTheNewestLinesUpToTheLimit() {
        ShellFixture shell;
        CConnectionMonitorDlg& monitor = shell.window->monitor();
        const std::size_t limit = CConnectionMonitorDlg::kPaneLineLimit;
        // Two blocks more than fit, at two lines each. With a limit of 10 this makes 7 blocks and
        // 14 lines, so 4 lines go, which are blocks 0 and 1. The sum needs an even limit; an odd
        // one would cut a block in half.
        const int blocks = static_cast<int>(limit / 2) + 2;
        for (int i = 0; i < blocks; ++i) {
            monitor.addCommBlock(std::to_string(i));
        }
        for (std::size_t i = 0; i <= limit; ++i) {
            monitor.addDebugLine(QString::number(i));
        }

        const QStringList comm = modelLines(monitor.commText());
        QCOMPARE(comm.size(), qsizetype(limit));
        QCOMPARE(comm.first(), textLine(std::to_string(blocks - 1)));
        QCOMPARE(comm.last(), hexLine("2")); // blocks 0 and 1 went
        QCOMPARE(shownLines(monitor, "commPane"), comm);

        const QStringList debug = modelLines(monitor.debugText());
        QCOMPARE(debug.size(), qsizetype(limit));
        QCOMPARE(debug.first(), QString::number(limit));
        QCOMPARE(debug.last(), QStringLiteral("1"));
        QCOMPARE(shownLines(monitor, "debugPane"), debug);
    }

    void panesUseAFixedWidthFont() {
        ShellFixture shell;
        const auto* pane = shell.window->monitor().findChild<QPlainTextEdit*>("commPane");
        // QFontInfo describes the font actually chosen on this machine, while the pane's QFont
        // only holds the request. The hex digits line up under their characters only if the real
        // font has a fixed pitch.
        const QFontInfo font(pane->font());
        QVERIFY2(font.fixedPitch(), qPrintable(font.family()));
        QCOMPARE(font.pointSize(), 8);
    }
};

REGISTER_TEST(MonitorTest);
#include "MonitorTest.moc"
