// Before any Qt header: the virtual register's headers.
#include "SimShell.h"

#include "ScreenControls.h"
#include "TestRegistry.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Opens "Reklamni tekst", runs the steps inside and closes as they leave it.
void openAdvert(SimShell& shell, const std::function<void(QDialog&)>& steps) {
    // The screen closes with the result the steps gave it: a step that clicks OK or presses Esc
    // decides it. The hook refers to the caller's steps, so it must not outlive this call and is
    // cleared after choose returns.
    shell.onScreen = [&steps](QDialog& screen) {
        steps(screen);
        return screen.result();
    };
    shell.choose(command::AdvertText);
    shell.onScreen = {};
}

// Writes the flags as the request carries them, with 1F after each one and not just between them:
// {1, 0} gives "1", 1F, "0", 1F.
QString flagsOf(const QList<int>& flags) {
    QString text;
    for (const int flag : flags) {
        text += QString::number(flag) + QChar(0x1F);
    }
    return text;
}

} // namespace

// Opening the screen sends "$y2" to read the switch, so that request comes first in the lists
// compared here, before anything a click sends.
class CAdvertDlgTest : public QObject {
    Q_OBJECT
private slots:
    void sendWritesTheLinesAndTheTickedBoxes_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<int>>("ticked"); // line numbers
        QTest::addColumn<QList<int>>("flags");
        QTest::newRow("all empty")
            << QStringList(7, "") << QList<int>{} << QList<int>{0, 0, 0, 0, 0, 0, 0};
        // The boxes are named by line number from 1, the flags go by position: ticking 1 and 7
        // sets the first and the last of the seven flags.
        QTest::newRow("first and last double")
            << QStringList({"Akcija", "", "", "", "", "", "Hvala"}) << QList<int>{1, 7}
            << QList<int>{1, 0, 0, 0, 0, 0, 1};
    }
    void sendWritesTheLinesAndTheTickedBoxes() {
        QFETCH(QStringList, lines);
        QFETCH(QList<int>, ticked);
        QFETCH(QList<int>, flags);
        SimShell shell;
        const std::size_t mark = shell.mark();
        openAdvert(shell, [&](QDialog& screen) {
            // Controls count from 1 and the list from 0, hence the i - 1.
            for (int i = 1; i <= 7; ++i) {
                line(screen, i)->setText(lines[i - 1]);
            }
            for (const int number : ticked) {
                doubleBox(screen, number)->setChecked(true);
            }
            click(screen, "sendButton");
        });
        // A line break ends each of the seven lines, the last included, before the flags begin.
        // With all lines empty the request still holds seven breaks: six from join and the one
        // added.
        QCOMPARE(shell.requestTextsSince(mark),
                 QStringList({"$y2\x1F", "#i" + lines.join('\n') + '\n' + flagsOf(flags)}));
    }

    // Unticking "On" sends option 2 with 0, and nothing else.
    void theSwitchSendsOptionTwo() {
        SimShell shell;
        // The switch is turned on before the mark, so this write is not among the requests
        // compared, and the click below then unticks the box.
        shell.window->session()->setAdvertEnabled(true);
        const std::size_t mark = shell.mark();
        openAdvert(shell, [](QDialog& screen) {
            auto* on = screen.findChild<QCheckBox*>("advertOnCheck");
            QVERIFY(on->isChecked());
            // The click alone must send the option. The steps never press OK, so a version that
            // waited for it would fail here.
            on->click();
        });
        QCOMPARE(shell.requestTextsSince(mark), QStringList({"$y2\x1F", "#y2\x1F"
                                                                        "0\x1F"}));
        QVERIFY(!shell.model().setup().advertEnabled);
    }

    void readShowsTheRegistersLines() {
        SimShell shell;
        // The second line holds the single byte 8A, which the screen must show as U+0160. The
        // literal is split after it because the "a" that follows is a hexadecimal digit and would
        // join the escape.
        const std::array<std::string, 7> lines{"Akcija",
                                               "\x8A"
                                               "ampon -20%",
                                               "",
                                               "",
                                               "",
                                               "",
                                               "Hvala"};
        shell.window->session()->writeAdvertLines(lines,
                                                  {false, true, false, false, false, false, false});
        QStringList shown;
        QList<bool> doubles;
        openAdvert(shell, [&](QDialog& screen) {
            click(screen, "readButton");
            for (int i = 1; i <= 7; ++i) {
                shown.append(line(screen, i)->text());
                doubles.append(doubleBox(screen, i)->isChecked());
            }
        });
        QCOMPARE(shown, QStringList({"Akcija", "\u0160ampon -20%", "", "", "", "", "Hvala"}));
        QCOMPARE(doubles, QList<bool>({false, true, false, false, false, false, false}));
    }

    // OK keeps the lines for the next opening; Esc drops what was typed since.
    void okKeepsTheLinesEscDoesNot() {
        // One shell serves all three openings, as the kept lines have to outlive the screen that
        // took them.
        SimShell shell;
        openAdvert(shell, [](QDialog& screen) {
            line(screen, 1)->setText("Prvi");
            click(screen, "okButton");
        });
        openAdvert(shell, [](QDialog& screen) {
            QCOMPARE(line(screen, 1)->text(), QStringLiteral("Prvi"));
            line(screen, 1)->setText("Drugi");
            QTest::keyClick(&screen, Qt::Key_Escape);
        });
        // "Prvi" here proves that "Drugi", typed before Esc, was not kept.
        openAdvert(shell, [](QDialog& screen) {
            QCOMPARE(line(screen, 1)->text(), QStringLiteral("Prvi"));
        });
    }
};

REGISTER_TEST(CAdvertDlgTest);
#include "CAdvertDlgTest.moc"
