// Before any Qt header: the virtual register's headers.
#include "SimShell.h"

#include "ScreenControls.h"
#include "TestRegistry.h"
#include "fiscal/CFiscalHeaderDlg.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Opens "Fisk. Header" and runs the steps inside.
void openHeader(SimShell& shell, const std::function<void(CFiscalHeaderDlg&)>& steps) {
    // The handler must be in place before the menu command, which opens the screen and runs it. It
    // is cleared afterwards because it refers to steps, which ends with this call. The cast is
    // unchecked, so the command must open this dialog and no other.
    shell.onScreen = [&steps](QDialog& screen) {
        steps(static_cast<CFiscalHeaderDlg&>(screen));
        return int(QDialog::Rejected);
    };
    shell.choose(command::FiscalHeader);
    shell.onScreen = {};
}

} // namespace

class CFiscalHeaderDlgTest : public QObject {
    Q_OBJECT
private slots:
    void readShowsTheRegistersHeader() {
        SimShell shell;
        QStringList lines;
        QList<bool> flags;
        // What the screen shows is copied out and compared after it has closed, since a failed
        // QCOMPARE inside the lambda would leave only the lambda.
        openHeader(shell, [&](CFiscalHeaderDlg& screen) {
            click(screen, "readButton");
            // Lines and boxes are numbered from 1 on the screen.
            for (int i = 1; i <= 5; ++i) {
                lines.append(line(screen, i)->text());
                flags.append(doubleBox(screen, i)->isChecked());
            }
        });
        QCOMPARE(lines, QStringList({"DRAVLIN", "Virtuelna kasa", "", "", ""}));
        QCOMPARE(flags, QList<bool>({true, false, false, false, false}));
    }

    void writeSendsTheLinesAndTheTickedBoxes() {
        SimShell shell;
        const std::size_t mark = shell.mark();
        openHeader(shell, [](CFiscalHeaderDlg& screen) {
            const char* texts[] = {"Prodavnica", "", "Glavna 1", "Beograd", "PIB 100200300"};
            for (int i = 1; i <= 5; ++i) {
                line(screen, i)->setText(texts[i - 1]);
            }
            // Boxes 2 and 5 are chosen so that the flags, 0 1 0 0 1, differ from the same flags
            // read backwards.
            doubleBox(screen, 2)->setChecked(true);
            doubleBox(screen, 5)->setChecked(true);
            click(screen, "writeButton");
        });
        // Five lines each end with a newline, then five flags each end with \x1F. The empty second
        // line still sends its newline, so the later lines keep their places. The literals are
        // split so that a digit is not read as part of the escape before it.
        QCOMPARE(shell.requestTextsSince(mark),
                 QStringList{"#hProdavnica\n\nGlavna 1\nBeograd\nPIB 100200300\n"
                             "0\x1F"
                             "1\x1F"
                             "0\x1F"
                             "0\x1F"
                             "1\x1F"});
    }

    // The switch shows the same bytes as Cyrillic, then as Central European, alternately; what is
    // written is the bytes, whatever the display.
    void theFontSwitchChangesTheDisplayNotTheBytes() {
        SimShell shell;
        const std::size_t mark = shell.mark();
        QStringList shown;
        QList<CFiscalHeaderDlg::Display> displays;
        openHeader(shell, [&](CFiscalHeaderDlg& screen) {
            // Byte C8 is U+010C in Windows-1250 and U+0418 in Windows-1251, so one byte tells the
            // two displays apart. The literal is split because the A after it is also a hex digit.
            screen.fields.lines = {"\xC8"
                                   "ACAK",
                                   "", "", "", ""};
            // The fields were set directly, so the line edits have to be filled from them before
            // anything is read or pressed.
            screen.showFields();
            // Text and display are noted before each press and once after the last, so three
            // presses give four entries.
            for (int press = 0; press < 3; ++press) {
                shown.append(line(screen, 1)->text());
                displays.append(screen.display());
                click(screen, "fontButton");
            }
            shown.append(line(screen, 1)->text());
            displays.append(screen.display());
            click(screen, "writeButton"); // in the Cyrillic display
            // Typed in Cyrillic, a letter goes as its Windows-1251 byte.
            line(screen, 2)->setText(QStringLiteral("\u0416"));
            click(screen, "writeButton");
        });
        QCOMPARE(shown, QStringList({"\u010C"
                                     "ACAK",
                                     "\u0418"
                                     "ACAK",
                                     "\u010C"
                                     "ACAK",
                                     "\u0418"
                                     "ACAK"}));
        using D = CFiscalHeaderDlg::Display;
        // The own font is only the starting point: from there the switch goes to Cyrillic and then
        // alternates between the other two, without coming back to it.
        QCOMPARE(displays, QList<D>({D::Own, D::Cyrillic, D::CentralEuropean, D::Cyrillic}));
        const auto requests = shell.requestsSince(mark);
        QCOMPARE(requests.size(), std::size_t{2});
        // rfind with position 0 can match only at the start, so this tests a prefix. Shown as
        // U+0418, the first letter still goes out as C8.
        QVERIFY(requests[0].rfind("#h\xC8"
                                  "ACAK\n\n",
                                  0) == 0);
        // U+0416 is byte C6 in Windows-1251. The first line keeps its C8 although the second was
        // typed in the meantime.
        QVERIFY(requests[1].rfind("#h\xC8"
                                  "ACAK\n\xC6\n",
                                  0) == 0);
    }

    // Lines and boxes stay from one opening to the next; the display starts in the own font.
    void reopeningShowsTheSameLinesInTheOwnFont() {
        SimShell shell;
        openHeader(shell, [](CFiscalHeaderDlg& screen) {
            // Nothing is written to the register and the screen closes with Rejected, so the lines
            // must be kept by the window itself.
            line(screen, 3)->setText("Treci red");
            doubleBox(screen, 3)->setChecked(true);
            click(screen, "fontButton");
        });
        openHeader(shell, [](CFiscalHeaderDlg& screen) {
            QCOMPARE(screen.display(), CFiscalHeaderDlg::Display::Own);
            QCOMPARE(line(screen, 3)->text(), QStringLiteral("Treci red"));
            QVERIFY(doubleBox(screen, 3)->isChecked());
            // The font is compared as well as the mode, because the line edits were switched to
            // another one before the first closing.
            QCOMPARE(line(screen, 3)->font(), screen.font());
        });
    }
};

REGISTER_TEST(CFiscalHeaderDlgTest);
#include "CFiscalHeaderDlgTest.moc"
