/*
 * Checks the text formatting behind the monitor and the store that holds its lines, with no window
 * involved. The formatter tests are table driven: a row supplies input and the exact output, so
 * padding and the trailing dash count too. The store tests add small blocks and check order,
 * joined text and how many lines fall off.
 */
#include "MonitorFormat.h"
#include "PaneLog.h"
#include "TestRegistry.h"

#include <QTest>

// The pure parts of the monitor: the two lines of a block and the bounded pane model.
class MonitorFormatTest : public QObject {
    Q_OBJECT
private slots:
    // Both lines give a byte three characters, so a character stands above its hex digits: 0x41
    // becomes " A " over "41-". The rows for 1F, 20, 7F and 80 pin the range shown as itself to 20
    // through 7F; bytes outside it become a dot.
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
        // Built by count, because a literal would end at its first zero byte and give an empty
        // array.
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

    void paneLineKeepsControlCharactersOnOneLine_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QStringLiteral("$C25") << QStringLiteral("$C25");
        // The literal is split after \x1F, or the following 2 would be read as another hex digit.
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

    void paneKeepsTheNewestLinesOnTop() {
        PaneLog log(5);
        QCOMPARE(log.addOnTop({"1a", "1b"}), std::size_t{0});
        QCOMPARE(log.addOnTop({"2a", "2b"}), std::size_t{0});
        QCOMPARE(log.text(), QStringLiteral("2a\r\n2b\r\n1a\r\n1b"));
        // Four lines are held, so two more make six against a limit of five: "1b", the oldest
        // block's lower line, goes and the call returns 1.
        QCOMPARE(log.addOnTop({"3a", "3b"}), std::size_t{1});
        QCOMPARE(log.size(), std::size_t{5});
        QCOMPARE(log.text(), QStringLiteral("3a\r\n3b\r\n2a\r\n2b\r\n1a"));
    }

    void emptyLinesCount() {
        PaneLog log(10);
        log.addOnTop({QString(), QString()});
        QCOMPARE(log.size(), std::size_t{2});
        // One separator joins two empty lines.
        QCOMPARE(log.text(), QStringLiteral("\r\n"));
    }
};

REGISTER_TEST(MonitorFormatTest);
#include "MonitorFormatTest.moc"
