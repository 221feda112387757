/*
 * Drives the connection monitor dialog through Qt Test and checks its two panes, its command field
 * and its buttons. Input reaches the dialog three ways: through the shell's monitorText hook,
 * through a session talking to a fake register, or straight through addCommBlock and addDebugLine.
 * Results are then read twice, once from the text the monitor keeps (commText, debugText) and once
 * from the rows its view shows, because the two differ where control characters are concerned.
 * LoggedOn serves tests that need a connected shell, and OwnMonitor those that need a small line
 * limit. Replies for the fake register have to be queued after log-on and before the action that
 * uses them.
 */
#include "MainMenu.h"
#include "ShellFixture.h"
#include "TestRegistry.h"
#include "monitor/CConnectionMonitorDlg.h"
#include "monitor/MonitorFormat.h"
#include "screens/ShellHooks.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace {

// Looks a pane up by its object name. findChild gives null when no child has that name and type,
// and the callers use the result unchecked, so renaming a pane in the dialog crashes these tests
// instead of failing a comparison.
QAbstractItemView* pane(const CConnectionMonitorDlg& monitor, const char* name) {
    return monitor.findChild<QAbstractItemView*>(name);
}

// What a pane shows, one entry a line on screen, top to bottom.
QStringList shownLines(const CConnectionMonitorDlg& monitor, const char* name) {
    // Reads the model behind the view, so rows scrolled out of sight are included; lineAt is the
    // helper that asks what really stands at a position.
    const QAbstractItemModel* model = pane(monitor, name)->model();
    QStringList lines;
    for (int row = 0; row < model->rowCount(); ++row) {
        lines.append(model->index(row, 0).data().toString());
    }
    return lines;
}

// The line shown at a height of the pane's viewport.
QString lineAt(const CConnectionMonitorDlg& monitor, const char* name, int y) {
    // A height with no row under it gives an invalid index, whose data turns into an empty string,
    // not an error.
    return pane(monitor, name)->indexAt(QPoint(1, y)).data().toString();
}

// Splits only at CR LF, so a line holding a lone LF, such as "#c1\x1F2\n", stays one entry. An
// empty text gives a list of one empty string, not an empty list.
QStringList modelLines(const QString& paneText) {
    return paneText.split(QStringLiteral("\r\n"));
}

// Latin-1 maps each byte to one character, so nothing is lost or merged for bytes above 7F.
// Expectations built here use the formatter itself; the literal rows of blocksStandNewestFirst are
// what pin the format down.
QString textLine(const std::string& bytes) {
    return QString::fromLatin1(formatTextLine(bytes));
}
QString hexLine(const std::string& bytes) {
    return QString::fromLatin1(formatHexLine(bytes));
}

// A monitor of its own, shown, with a bound on its panes that tests can reach.
struct OwnMonitor {
    // Has to stay above monitor: members are built in order of declaration, and the monitor's
    // constructor is handed prompts.
    RecordingPrompts prompts;
    CConnectionMonitorDlg monitor;
    explicit OwnMonitor(std::size_t lineLimit = CConnectionMonitorDlg::kPaneLineLimit)
        : monitor(ScreenContext({}, prompts), lineLimit) {
        monitor.show();
        // Lets the pending show and layout events run, so that tests can measure rows and click on
        // them straight away.
        QCoreApplication::processEvents();
    }
    // Adds one block for each number from "from" up to but not including "to", with the number as
    // its text. A block takes two lines, so addFrames(0, 40) makes 80 lines.
    void addFrames(int from, int to) {
        for (int i = from; i < to; ++i) {
            monitor.addCommBlock(std::to_string(i));
        }
    }
};

// A logged-on shell with the monitor shown.
struct LoggedOn : ShellFixture {
    CConnectionMonitorDlg& monitor;
    LoggedOn() : monitor(window->monitor()) {
        window->show();
        // Connecting leaves one line in the debug pane and one write on the fake register; later
        // tests count on both numbers.
        choose(command::Connect);
    }
    QLineEdit* commandEdit() const { return monitor.findChild<QLineEdit*>("commandEdit"); }
    QPushButton* button(const char* name) const { return monitor.findChild<QPushButton*>(name); }
};

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the test of the same name. QFETCH finds a column by its variable's name and type, so the two
// must be changed together.
class MonitorTest : public QObject {
    Q_OBJECT
private slots:
    void blocksStandNewestFirst_data() {
        QTest::addColumn<QList<QByteArray>>("texts");
        QTest::addColumn<QStringList>("lines");
        // Each byte takes three characters in both lines, so a character stands above its own hex
        // pair: "A" is " A " over "41-". ESC is shown as a dot.
        QTest::newRow("A B ESC") << QList<QByteArray>{"AB\x1B"}
                                 << QStringList{" A  B  . ", "41-42-1B-"};
        // C8 becomes a dot, while 7F goes through as it is.
        QTest::newRow("C8 and 7F")
            << QList<QByteArray>{"\xC8\x7F"} << QStringList{" .  \x7F ", "C8-7F-"};
        // An empty text still makes a block of two empty lines; dropping it would upset the
        // pairing of text and hex rows.
        QTest::newRow("an empty text") << QList<QByteArray>{""} << QStringList{"", ""};
        // Blocks are in reverse order of arrival, but inside a block the text line stays above the
        // hex line.
        QTest::newRow("three, newest first")
            << QList<QByteArray>{"1", "", "3"} << QStringList{" 3 ", "33-", "", "", " 1 ", "31-"};
    }
    void blocksStandNewestFirst() {
        QFETCH(QList<QByteArray>, texts);
        QFETCH(QStringList, lines);
        ShellFixture shell;
        for (const QByteArray& text : texts) {
            shell.window->screenContext().hooks().monitorText(text.toStdString());
        }
        const CConnectionMonitorDlg& monitor = shell.window->monitor();
        QCOMPARE(monitor.commText(), lines.join("\r\n"));
        QCOMPARE(shownLines(monitor, "commPane"), lines);
    }

    void statusLinesStandNewestFirst() {
        LoggedOn shell;
        // Replies are used in the order queued: the first execute gets "#c12" and reports success,
        // the second gets the "#Z" reply with 4 and reports the parameter error, which therefore
        // ends up on top.
        shell.fakeRegister.replies = {QueuedRegister::frame("#c12"),
                                      QueuedRegister::frame("#Z#\n4\x1F")};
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
        // The literal is in two pieces because a hex escape takes in every hex digit after it:
        // written together, "\x1F2" would be read as one character.
        shell.fakeRegister.replies = {QueuedRegister::frame("#c1\x1F"
                                                            "2\n")};
        QTest::mouseClick(shell.button("sendButton"), Qt::LeftButton);

        QCOMPARE(shell.fakeRegister.writes.back(), QueuedRegister::frame("#c"));
        QCOMPARE(modelLines(shell.monitor.debugText()).first(), QStringLiteral("#c1\x1F"
                                                                               "2\n"));
        const QStringList shown = shownLines(shell.monitor, "debugPane");
        // The answer and the line from log-on. A third row would mean that the LF inside the
        // answer had split it.
        QCOMPARE(shown.size(), 2);
        // Only the pane spells control characters out as <1F> and <0A>; debugText, compared above,
        // keeps the raw characters.
        QCOMPARE(shown.first(), QStringLiteral("#c1<1F>2<0A>"));
        QCOMPARE(shell.commandEdit()->text(), QStringLiteral("#c"));
        // the frame received over the frame sent
        const QStringList comm = modelLines(shell.monitor.commText());
        const std::string received = QueuedRegister::frame("#c1\x1F"
                                                           "2\n");
        const std::string sent = QueuedRegister::frame("#c");
        // Only the newest four lines are compared, since the blocks from log-on lie below them.
        QCOMPARE(comm.mid(0, 4), (QStringList{textLine(received), hexLine(received), textLine(sent),
                                              hexLine(sent)}));
        QVERIFY(shell.prompts.prompts.empty());
    }

    void sendFailureGoesToTheErrorPath() {
        LoggedOn shell;
        QTest::keyClicks(shell.commandEdit(), "#c");
        shell.fakeRegister.replies = {"\x1BP#c00\x1B\\"}; // checksum digits wrong
        // Taken after log-on, so the comparison below shows that a failed send adds no line of its
        // own.
        const QString debugBefore = shell.monitor.debugText();

        QTest::mouseClick(shell.button("sendButton"), Qt::LeftButton);

        QCOMPARE(shell.prompts.prompts.size(), std::size_t{1});
        QVERIFY(shell.prompts.prompts[0].text.contains("kod 17"));
        // over the monitor, whose action failed, not over the main window
        QVERIFY(shell.prompts.prompts[0].owner == &shell.monitor);
        QCOMPARE(shell.monitor.debugText(), debugBefore);
        // The command stays in the field after a failure, so the user can send it again without
        // retyping.
        QCOMPARE(shell.commandEdit()->text(), QStringLiteral("#c"));
    }

    // The raw rule, as the engine owns it: what would end or restart the frame, end the
    // register's read or vanish on the way never reaches the line; the separators do.
    void sendRefusesWhatWouldBreakTheFrame_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("refused"); // empty: sent
        QTest::newRow("ESC") << QStringLiteral("#c\x1BP*x") << QStringLiteral("0x1B");
        QTest::newRow("backslash") << QStringLiteral("#c\\") << QStringLiteral("0x5C");
        QTest::newRow("NUL") << QString(QStringLiteral("#c") + QChar(0)) << QStringLiteral("0x00");
        QTest::newRow("XON") << QStringLiteral("\x11#c") << QStringLiteral("0x11");
        // Split for the same reason as above: "c" is a hex digit and would be swallowed by the
        // \x13 escape.
        QTest::newRow("XOFF") << QStringLiteral("#\x13"
                                                "c")
                              << QStringLiteral("0x13");
        QTest::newRow("US LF TAB pass") << QStringLiteral("#c1\x1F\n\t") << QString();
    }
    void sendRefusesWhatWouldBreakTheFrame() {
        QFETCH(QString, command);
        QFETCH(QString, refused);
        LoggedOn shell;
        // Log-on has already written to the register, so a refusal is judged by the count not
        // growing, not by its being zero.
        const std::size_t writesBefore = shell.fakeRegister.writes.size();
        shell.commandEdit()->setText(command);
        // Queued for the refused rows as well, where it stays unused because nothing is written.
        shell.fakeRegister.replies = {QueuedRegister::frame("#c")};

        QTest::mouseClick(shell.button("sendButton"), Qt::LeftButton);

        if (refused.isEmpty()) {
            QVERIFY(shell.prompts.prompts.empty());
            // The separators must reach the register unchanged, so the frame is compared with one
            // built from the command exactly as typed.
            QCOMPARE(shell.fakeRegister.writes.back(),
                     QueuedRegister::frame(command.toStdString()));
            return;
        }
        QCOMPARE(shell.fakeRegister.writes.size(), writesBefore);
        QCOMPARE(shell.prompts.prompts.size(), std::size_t{1});
        // The message names the offending character by its code, for instance 0x1B for ESC, and
        // tells the user that the register received nothing.
        QCOMPARE(shell.prompts.prompts[0].text,
                 QStringLiteral("Tekst nije poslat kasi: komanda sadrzi nedozvoljen znak %1."
                                "\nAkcija je prekinuta; kasi nije nista poslato.")
                     .arg(refused));
        QCOMPARE(shell.commandEdit()->text(), command);
    }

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
            // click() triggers the button without moving the focus the way a real mouse click can.
            monitor.findChild<QPushButton*>(name)->click();
        }
        QCOMPARE(edit->text(), command);
        // The dialog's stored field has to follow text put in by a button just as it follows
        // typing, or the two would disagree.
        QCOMPARE(monitor.fields.command, command);
        QCOMPARE(edit->cursorPosition(), command.size());
        // focusWidget is the child that holds the focus within the dialog, so this does not depend
        // on the window being active on the desktop.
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
        shell.window->screenContext().hooks().monitorText("AB");
        QTest::keyClicks(shell.commandEdit(), "#c");
        const QString debug = shell.monitor.debugText();
        const QString comm = shell.monitor.commText();

        if (key == 0) {
            shell.monitor.close();
        } else if (key == Qt::Key_Return) {
            // Return goes to the command field itself, where a user would expect it to send; the
            // other keys go to the dialog.
            QTest::keyClick(shell.commandEdit(), Qt::Key(key));
        } else {
            QTest::keyClick(&shell.monitor, Qt::Key(key));
        }
        QVERIFY(!shell.monitor.isVisible());
        QVERIFY(shell.window->isVisible());

        shell.choose(command::ShowMonitor);
        QVERIFY(shell.monitor.isVisible());
        QCOMPARE(shell.monitor.debugText(), debug);
        QCOMPARE(shell.monitor.commText(), comm);
        QCOMPARE(shownLines(shell.monitor, "commPane"), modelLines(comm));
        QCOMPARE(shell.commandEdit()->text(), QStringLiteral("#c"));
        // The single write is the one from log-on.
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
        shell.window->screenContext().hooks().monitorText("AB");
        monitor.findChild<QLineEdit*>("commandEdit")->setText("#c");
        const QString debug = monitor.debugText();
        const QString comm = monitor.commText();
        auto* clear = monitor.findChild<QPushButton*>("clearButton");
        // The button is enabled only once logged on, so the first row clicks a disabled button and
        // the second one that reacts to clicks; the texts must survive both.
        QCOMPARE(clear->isEnabled(), loggedOn);

        QTest::mouseClick(clear, Qt::LeftButton);

        QCOMPARE(monitor.debugText(), debug);
        QCOMPARE(monitor.commText(), comm);
        QCOMPARE(monitor.findChild<QLineEdit*>("commandEdit")->text(), QStringLiteral("#c"));
        QVERIFY(shell.prompts.prompts.empty());
    }

    // Past the limit the oldest lines go, from the log and the pane alike; an odd limit leaves
    // half a block at the bottom.
    void commPaneKeepsTheNewestLines_data() {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("frames"); // "0", "1", ... in turn
        QTest::addColumn<QStringList>("lines");
        // The limit counts lines, not blocks: two frames make four lines, which fit within six.
        QTest::newRow("under the limit")
            << 6 << 2 << QStringList{textLine("1"), hexLine("1"), textLine("0"), hexLine("0")};
        QTest::newRow("the oldest block goes")
            << 4 << 3 << QStringList{textLine("2"), hexLine("2"), textLine("1"), hexLine("1")};
        // Three frames make six lines. The one over the limit is the hex line of "0", which leaves
        // its text line alone at the bottom.
        QTest::newRow("an odd limit cuts the oldest block")
            << 5 << 3
            << QStringList{textLine("2"), hexLine("2"), textLine("1"), hexLine("1"), textLine("0")};
        QTest::newRow("many times over")
            << 4 << 25 << QStringList{textLine("24"), hexLine("24"), textLine("23"), hexLine("23")};
    }
    void commPaneKeepsTheNewestLines() {
        QFETCH(int, limit);
        QFETCH(int, frames);
        QFETCH(QStringList, lines);
        OwnMonitor own(static_cast<std::size_t>(limit));
        own.addFrames(0, frames);

        QCOMPARE(modelLines(own.monitor.commText()), lines);
        QCOMPARE(shownLines(own.monitor, "commPane"), lines);
        // Asks the view as well as the model, so a pane that kept the right rows but stood
        // scrolled away from the top would fail.
        QCOMPARE(lineAt(own.monitor, "commPane", 1), lines.first());
    }

    // A debug line takes one row, so a limit of 3 keeps the last three of four lines and "a" goes.
    void debugPaneKeepsTheNewestLines() {
        OwnMonitor own(3);
        for (const char* line : {"a", "b", "c\x1F", "d"}) {
            own.monitor.addDebugLine(QString::fromLatin1(line));
        }
        QCOMPARE(modelLines(own.monitor.debugText()), (QStringList{"d", "c\x1F", "b"}));
        QCOMPARE(shownLines(own.monitor, "debugPane"), (QStringList{"d", "c<1F>", "b"}));
    }

    // The bound the tester ships with: once full, a pane drops a hundredth of it at a time.
    void panesKeepTheNewestLinesUpToTheLimit() {
        ShellFixture shell;
        CConnectionMonitorDlg& monitor = shell.window->monitor();
        const auto limit = qsizetype(CConnectionMonitorDlg::kPaneLineLimit);
        // Enough blocks to pass the limit: with a limit of 1000 this gives 502 blocks, or 1004
        // lines.
        const int blocks = static_cast<int>(limit / 2) + 2;
        for (int i = 0; i < blocks; ++i) {
            monitor.addCommBlock(std::to_string(i));
        }
        // Runs up to and including limit, which adds exactly one line more than the pane may hold.
        for (qsizetype i = 0; i <= limit; ++i) {
            monitor.addDebugLine(QString::number(i));
        }

        const QStringList comm = modelLines(monitor.commText());
        // Dropping a hundredth at a time lets the count fall short of the limit by that much: for
        // a limit of 1000, anything from 990 to 1000 lines is right.
        QVERIFY2(comm.size() <= limit && comm.size() >= limit - limit / 100,
                 qPrintable(QString::number(comm.size())));
        QCOMPARE(comm.first(), textLine(std::to_string(blocks - 1)));
        const qsizetype lastRow = comm.size() - 1;
        // Row r belongs to block blocks - 1 - r / 2, with text on even rows and hex on odd ones.
        // With 10 blocks and 5 lines kept, the last row is 4, so it is the text line of block 7.
        const std::string oldest = std::to_string(blocks - 1 - lastRow / 2);
        QCOMPARE(comm.last(), lastRow % 2 == 0 ? textLine(oldest) : hexLine(oldest));
        QCOMPARE(shownLines(monitor, "commPane"), comm);

        const QStringList debug = modelLines(monitor.debugText());
        QVERIFY2(debug.size() <= limit && debug.size() >= limit - limit / 100,
                 qPrintable(QString::number(debug.size())));
        QCOMPARE(debug.first(), QString::number(limit));
        // The lines are consecutive numbers counting down from limit. With a limit of 100 and 99
        // lines kept, the oldest is 2.
        QCOMPARE(debug.last(), QString::number(limit - debug.size() + 1));
        QCOMPARE(shownLines(monitor, "debugPane"), debug);
    }

    // Clicks on the lines "fourth", "third", "second<1F>", "first" (top to bottom); "+" marks
    // a click with Ctrl held, ">" one with Shift, "all" is Ctrl+A.
    void copyTakesTheSelectedLinesTopToBottom_data() {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("copied");
        QTest::newRow("one line") << QStringList{"1"} << "third";
        QTest::newRow("a run with Shift") << QStringList{"0", ">2"} << "fourth\nthird\nsecond<1F>";
        QTest::newRow("a run upwards") << QStringList{"3", ">1"} << "third\nsecond<1F>\nfirst";
        // The copied order follows the rows, not the order of the clicks.
        QTest::newRow("picked with Ctrl, bottom first")
            << QStringList{"3", "+0"} << "fourth\nfirst";
        // Shift selects rows 0 to 2, then a Ctrl click on row 1 takes "third" out again.
        QTest::newRow("one taken out again")
            << QStringList{"0", ">2", "+1"} << "fourth\nsecond<1F>";
        QTest::newRow("all") << QStringList{"all"} << "fourth\nthird\nsecond<1F>\nfirst";
        // Ctrl+C with nothing selected must not empty the clipboard.
        QTest::newRow("nothing selected keeps the clipboard") << QStringList{} << "before";
    }
    void copyTakesTheSelectedLinesTopToBottom() {
        QFETCH(QStringList, clicks);
        QFETCH(QString, copied);
        OwnMonitor own;
        for (const char* line : {"first", "second\x1F", "third", "fourth"}) {
            own.monitor.addDebugLine(QString::fromLatin1(line));
        }
        QAbstractItemView* view = pane(own.monitor, "debugPane");
        QGuiApplication::clipboard()->setText("before");

        for (const QString& click : clicks) {
            if (click == "all") {
                QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
                continue;
            }
            const Qt::KeyboardModifiers held = click.startsWith('+')   ? Qt::ControlModifier
                                               : click.startsWith('>') ? Qt::ShiftModifier
                                                                       : Qt::NoModifier;
            // The last character is the row, so a click can name rows 0 to 9 only.
            const int row = click.right(1).toInt();
            const QRect line = view->visualRect(view->model()->index(row, 0));
            // visualRect is in viewport coordinates, so the click has to go to the viewport, not
            // to the view around it.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, held, line.center());
        }
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);

        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    }

    // New blocks come on top: a pane at the top shows them; one scrolled away keeps its lines in
    // sight; one at the bottom of a full pane stays at the bottom. The rows in sight are right at
    // once; the scroll bar catches up within a tenth of a second.
    void paneStaysWhereTheUserScrolled_data() {
        QTest::addColumn<int>("scrolledTo"); // -1: the bottom
        QTest::addColumn<QString>("topLineAfter");
        QTest::newRow("at the top, the newest shows") << 0 << textLine("42");
        // Row 10 is five blocks down from "39", which is the text line of "34". It must stay on
        // top although six rows were added above it.
        QTest::newRow("scrolled away, the lines stay") << 10 << textLine("34");
        QTest::newRow("at the bottom, it stays there") << -1 << QString();
    }
    void paneStaysWhereTheUserScrolled() {
        QFETCH(int, scrolledTo);
        QFETCH(QString, topLineAfter);
        // The limit equals what the first 40 blocks fill, so each later block pushes out the
        // oldest one.
        OwnMonitor own(80); // 40 blocks, more than a pane shows
        own.addFrames(0, 40);
        QAbstractItemView* view = pane(own.monitor, "commPane");
        QScrollBar* bar = view->verticalScrollBar();
        // The range of the scroll bar is set only after events have run, and row 10 cannot be
        // scrolled to before the maximum has passed 10.
        QTRY_VERIFY2(bar->maximum() > 10, qPrintable(QString::number(bar->maximum())));
        const int maximum = bar->maximum();
        bar->setValue(scrolledTo < 0 ? maximum : scrolledTo);
        // A second line halfway down shows that the whole visible area stayed put, not just its
        // top row.
        const int middle = view->viewport()->height() / 2;
        const QString middleBefore = lineAt(own.monitor, "commPane", middle);

        own.addFrames(40, 43);

        // The first pass runs before any event is processed and so checks the rows as they stand
        // at once. The QTRY_COMPARE that ends it runs the event loop until the bar has caught up,
        // and the second pass checks that this moved nothing.
        for (int pass = 0; pass < 2; ++pass) { // before the scroll bar caught up, and after
            if (scrolledTo < 0) {
                const QModelIndex oldest = view->model()->index(view->model()->rowCount() - 1, 0);
                // Three new blocks pushed out "0", "1" and "2", so the last row is now the hex
                // line of "3".
                QCOMPARE(oldest.data().toString(), hexLine("3"));
                QVERIFY(view->viewport()->rect().contains(view->visualRect(oldest)));
            } else {
                QCOMPARE(lineAt(own.monitor, "commPane", 1), topLineAfter);
                if (scrolledTo > 0) {
                    QCOMPARE(lineAt(own.monitor, "commPane", middle), middleBefore);
                }
            }
            // The bar counts in rows. At the bottom it keeps its maximum because a full pane stays
            // at 80 lines; scrolled to 10 it moves to 16, past the six new rows; at the top it
            // stays at 0.
            const int expected = scrolledTo < 0 ? maximum : scrolledTo == 0 ? 0 : scrolledTo + 6;
            QTRY_COMPARE(bar->value(), expected);
        }
    }

    // Lines wider than the pane can be scrolled to, for as long as one of them is kept.
    void widestKeptLineSetsTheScrollWidth() {
        // Four lines hold two blocks, so a block goes when the second one after it arrives.
        OwnMonitor own(4);
        QAbstractItemView* view = pane(own.monitor, "commPane");
        QScrollBar* bar = view->horizontalScrollBar();
        own.monitor.addCommBlock("short");
        QTRY_COMPARE(bar->maximum(), 0);

        // At three characters a byte, this makes lines of 900 characters, far wider than the pane.
        own.monitor.addCommBlock(std::string(300, 'x'));
        QTRY_VERIFY(bar->maximum() > 0);
        const QRect line = view->visualRect(view->model()->index(0, 0));
        // The range is exactly the part of the row that does not fit, so scrolling fully right
        // brings the line's end to the edge of the pane.
        QCOMPARE(line.width(), bar->maximum() + view->viewport()->width());

        own.monitor.addCommBlock("a");
        own.monitor.addCommBlock("b"); // the long block went
        // With "a" and "b" left, the width has to shrink again; a width that only ever grew would
        // fail here.
        QTRY_COMPARE(bar->maximum(), 0);
    }

    // While hidden a pane only counts its lines; shown again, it shows them all at once.
    void hiddenPaneCatchesUpWhenShown() {
        OwnMonitor own(80);
        own.monitor.hide();
        own.addFrames(0, 40);
        QAbstractItemView* view = pane(own.monitor, "commPane");

        own.monitor.show();

        // Whole rows only, as the integer division drops a partly visible one: a 200 pixel
        // viewport with 14 pixel rows shows 14.
        const int rowsShown =
            view->viewport()->height() / view->visualRect(view->model()->index(0, 0)).height();
        // Compared without waiting, unlike the scroll bar checks above: show() itself must bring
        // the pane up to date, before any events are processed.
        QCOMPARE(view->verticalScrollBar()->maximum(), 80 - rowsShown);
        QCOMPARE(lineAt(own.monitor, "commPane", 1), textLine("39"));
    }

    void panesUseAFixedWidthFont() {
        ShellFixture shell;
        // QFontInfo describes the font the system really picked, so a requested family that is
        // absent and replaced by a proportional one fails here.
        const QFontInfo font(pane(shell.window->monitor(), "commPane")->font());
        QVERIFY2(font.fixedPitch(), qPrintable(font.family()));
        QCOMPARE(font.pointSize(), 8);
    }
};

// Because the class is defined in a .cpp file, the moc file included after it supplies the code
// that Q_OBJECT declares; without that include the test does not link.
REGISTER_TEST(MonitorTest);
#include "MonitorTest.moc"
