/*
 * Checks how the monitor writes out bytes and control characters, and how its bounded log drops
 * old lines, with no window or connection. Qt Test runs the slot ending in _data first, and the
 * slot of the same name then runs once for each row of that table. The log tests build a fresh
 * PaneLog per row, so no state passes between rows. Their expected shown lines are made with
 * paneLine, which has a table of its own; when both fail, look at paneLine first.
 */
#include "monitor/MonitorFormat.h"
#include "TestRegistry.h"
#include "monitor/PaneLog.h"

#include <QTest>

// The pure parts of the monitor: the two lines of a block and the bounded log of a pane.
class MonitorFormatTest : public QObject {
    Q_OBJECT
private slots:
    // Each byte takes three characters in both lines, a blank on either side of the character
    // above and two digits with a dash below, so the columns stay aligned. The rows fix the range
    // that is shown as it is: 20 to 7F, with a dot for bytes outside it.
    void formatsEachByteInThreeColumns_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("textLine");
        QTest::addColumn<QByteArray>("hexLine");
        QTest::newRow("A B ESC") << QByteArray("AB\x1B") << QByteArray(" A  B  . ")
                                 << QByteArray("41-42-1B-");
        QTest::newRow("C8 is not shown")
            << QByteArray("\xC8") << QByteArray(" . ") << QByteArray("C8-");
        QTest::newRow("7F shows itself")
            << QByteArray("\x7F") << QByteArray(" \x7F ") << QByteArray("7F-");
        QTest::newRow("blank and 1F, the edge below")
            << QByteArray(" \x1F") << QByteArray("    . ") << QByteArray("20-1F-");
        QTest::newRow("80, the edge above")
            << QByteArray("\x80") << QByteArray(" . ") << QByteArray("80-");
        // The count and character form is needed here: a "\0" literal would be taken as an empty C
        // string and test nothing.
        QTest::newRow("NUL") << QByteArray(1, '\0') << QByteArray(" . ") << QByteArray("00-");
        QTest::newRow("a frame") << QByteArray("\x1BP#c9C\x1B\\")
                                 << QByteArray(" .  P  #  c  9  C  .  \\ ")
                                 << QByteArray("1B-50-23-63-39-43-1B-5C-");
        QTest::newRow("empty") << QByteArray() << QByteArray() << QByteArray();
    }
    void formatsEachByteInThreeColumns() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, textLine);
        QFETCH(QByteArray, hexLine);
        QCOMPARE(formatTextLine(bytes.toStdString()), textLine.toStdString());
        QCOMPARE(formatHexLine(bytes.toStdString()), hexLine.toStdString());
    }

    // Characters below the blank become their two-digit code in angle brackets, so one entry
    // cannot break into several lines. The blank itself and letters above ASCII stay as they are.
    void paneLineKeepsControlCharactersOnOneLine_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QStringLiteral("$C25") << QStringLiteral("$C25");
        QTest::newRow("terminators") << QStringLiteral("$C1\x1F"
                                                       "2\n")
                                     << QStringLiteral("$C1<1F>2<0A>");
        QTest::newRow("NUL and blank")
            << QString(QChar(0)) + QStringLiteral(" ") << QStringLiteral("<00> ");
        QTest::newRow("letters above ASCII stay")
            << QStringLiteral("\u010Ca\u0161") << QStringLiteral("\u010Ca\u0161");
        QTest::newRow("empty") << QString() << QString();
    }
    void paneLineKeepsControlCharactersOnOneLine() {
        QFETCH(QString, line);
        QFETCH(QString, shown);
        QCOMPARE(paneLine(line), shown);
    }

    // Steps: "t:" a text, "f:" a frame of the bytes that follow, "d:" the oldest lines dropped.
    void paneLogKeepsTheNewestLinesOnTop_data() {
        // The limit counts lines, not entries: a text takes one line and a frame takes two.
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("widest");
        QTest::newRow("texts, newest first")
            << 5 << QStringList{"t:a", "t:bc"} << QStringList{"bc", "a"} << 2;
        QTest::newRow("a frame, characters over hexadecimal")
            << 5 << QStringList{"f:AB"} << QStringList{" A  B ", "41-42-"} << 6;
        QTest::newRow("frames and texts") << 5 << QStringList{"f:1", "t:ok", "f:2"}
                                          << QStringList{" 2 ", "32-", "ok", " 1 ", "31-"} << 3;
        QTest::newRow("past the limit the oldest go")
            << 3 << QStringList{"t:1", "t:2", "t:3", "t:4"} << QStringList{"4", "3", "2"} << 1;
        // Two frames make four lines, one too many. The hexadecimal line of the first frame is the
        // oldest and goes alone, leaving " 1 " without its partner.
        QTest::newRow("an odd limit cuts the oldest frame")
            << 3 << QStringList{"f:1", "f:2"} << QStringList{" 2 ", "32-", " 1 "} << 3;
        // The widest line, 11 characters, is the one that goes, so the width must fall back to 1
        // and not stay at the largest ever seen.
        QTest::newRow("the widest goes with its line")
            << 2 << QStringList{"t:a long line", "t:a", "t:b"} << QStringList{"b", "a"} << 1;
        QTest::newRow("a narrower line after the widest")
            << 3 << QStringList{"t:a", "t:long", "t:bb"} << QStringList{"bb", "long", "a"} << 4;
        // "abc" goes first, then "abcde". The width must then be 2, from "ab", which lies between
        // two narrower lines.
        QTest::newRow("the next widest after the widest goes")
            << 3 << QStringList{"t:abc", "t:abcde", "t:a", "t:ab", "t:x"}
            << QStringList{"x", "ab", "a"} << 2;
        // The line is kept as two characters, but the width counts its shown form "a<1F>", which
        // has five.
        QTest::newRow("control characters count as shown")
            << 5 << QStringList{"t:a\x1F"} << QStringList{"a\x1F"} << 5;
        QTest::newRow("dropped on request")
            << 5 << QStringList{"t:a", "t:bbb", "t:c", "d:2"} << QStringList{"c"} << 1;
        // Asking for more than there is empties the log, and the width returns to 0.
        QTest::newRow("all dropped") << 5 << QStringList{"t:a", "d:9"} << QStringList{} << 0;
        QTest::newRow("equal neighbours")
            << 5 << QStringList{"t:ok", "t:ok", "t:no"} << QStringList{"no", "ok", "ok"} << 2;
        QTest::newRow("letters above ASCII")
            << 5 << QStringList{"t:\u010Ca\u0161"} << QStringList{"\u010Ca\u0161"} << 3;
        // With at least two lines a single frame fits whole, even when the limit given is 0.
        QTest::newRow("a limit under two is two")
            << 0 << QStringList{"f:1"} << QStringList{" 1 ", "31-"} << 3;
        // An empty frame still adds its two lines, so two empty texts and one empty frame make
        // four.
        QTest::newRow("empty lines count")
            << 10 << QStringList{"t:", "t:", "f:"} << QStringList{"", "", "", ""} << 0;
    }
    void paneLogKeepsTheNewestLinesOnTop() {
        QFETCH(int, limit);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, lines);
        QFETCH(int, widest);
        PaneLog log(static_cast<std::size_t>(limit));
        for (const QString& step : steps) {
            const QString rest = step.mid(2);
            if (step.startsWith("t:")) {
                log.addText(rest);
            } else if (step.startsWith("f:")) {
                // toLatin1 turns each character of the step into one byte, so a frame step can
                // hold characters up to FF.
                log.addFrame(rest.toLatin1().toStdString());
            } else {
                log.dropOldest(rest.toUInt());
            }
        }
        QStringList kept;
        QStringList shown;
        // Row 0 is the newest line. Both forms are collected because line gives the text as it was
        // added and shownLine gives it as the pane displays it.
        for (std::size_t row = 0; row < log.size(); ++row) {
            kept.append(log.line(row));
            shown.append(log.shownLine(row));
        }
        QCOMPARE(kept, lines);
        // The expected lines are rewritten in place, which is why the kept form had to be compared
        // before this loop.
        for (QString& line : lines) {
            line = paneLine(line);
        }
        QCOMPARE(shown, lines);
        // The joined text uses the kept lines, not the shown ones, newest first, with no line
        // break after the last.
        QCOMPARE(log.text(), kept.join("\r\n"));
        QCOMPARE(log.widestShownLine(), std::size_t(widest));
    }

    // The excess is how many old lines must go before the new ones are added. It is 0 while they
    // fit; otherwise it is the overflow plus a hundredth of the limit, but no more than the log
    // holds.
    void paneLogSaysHowManyMustGo_data() {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("kept");
        QTest::addColumn<int>("adding");
        QTest::addColumn<int>("excess");
        QTest::newRow("room") << 5 << 3 << 2 << 0;
        QTest::newRow("one over") << 5 << 4 << 2 << 1;
        QTest::newRow("full") << 4 << 4 << 2 << 2;
        // Ten lines against a limit of 4 are six too many, but only one line is there to drop.
        QTest::newRow("more than kept") << 4 << 1 << 9 << 1;
        QTest::newRow("a hundredth more from 100 lines") << 100 << 100 << 1 << 2;
        // 999 and 2 are one over the limit of 1000, and a hundredth of 1000 adds ten, which makes
        // 11. Below a limit of 100 the hundredth comes to nothing, as in the rows above.
        QTest::newRow("a hundredth more, with room for one") << 1000 << 999 << 2 << 11;
        // Filling the log exactly to its limit drops nothing: the extra hundredth applies only
        // once the limit is passed.
        QTest::newRow("room, with a large limit") << 1000 << 998 << 2 << 0;
    }
    void paneLogSaysHowManyMustGo() {
        QFETCH(int, limit);
        QFETCH(int, kept);
        QFETCH(int, adding);
        QFETCH(int, excess);
        PaneLog log(static_cast<std::size_t>(limit));
        // Each text is one line and no row starts above its limit, so the log holds exactly the
        // number of lines the row names.
        for (int i = 0; i < kept; ++i) {
            log.addText(QString::number(i));
        }
        QCOMPARE(log.excessFor(static_cast<std::size_t>(adding)), std::size_t(excess));
    }
};

REGISTER_TEST(MonitorFormatTest);
#include "MonitorFormatTest.moc"
