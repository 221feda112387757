/*
 * Checks the conversion of QString to and from the one-byte code pages Windows-1250 and
 * Windows-1251. Data rows pin single bytes to their characters, and a string of all 256 byte
 * values, decoded and encoded again, covers the bytes no row names. The encoders are called in two
 * ways: with the text alone they put "?" for a character the page lacks, and with a field name as
 * well they throw a TextFieldError. For a text that fits the page, both ways must give the same
 * bytes.
 */
#include "Cp1250.h"
#include "Cp1251.h"
#include "TestRegistry.h"
#include "TextField.h"

#include <QTest>

#include <set>

class Cp1250Test : public QObject {
    Q_OBJECT
private slots:
    void mapsByteAndCharacterBothWays_data() {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("character");
        QTest::newRow("NUL") << 0x00 << 0x0000;
        QTest::newRow("A") << 0x41 << 0x0041;
        QTest::newRow("DEL") << 0x7F << 0x007F;
        QTest::newRow("euro") << 0x80 << 0x20AC;
        QTest::newRow("S caron") << 0x8A << 0x0160;
        QTest::newRow("Z caron") << 0x8E << 0x017D;
        QTest::newRow("s caron") << 0x9A << 0x0161;
        QTest::newRow("z caron") << 0x9E << 0x017E;
        // This byte keeps its number as a character while 0x8A or 0xC8 do not, so the upper half
        // cannot be converted by one fixed offset.
        QTest::newRow("plus-minus (status 35)") << 0xB1 << 0x00B1;
        QTest::newRow("C acute") << 0xC6 << 0x0106;
        QTest::newRow("C caron") << 0xC8 << 0x010C;
        QTest::newRow("D stroke") << 0xD0 << 0x0110;
        QTest::newRow("c acute") << 0xE6 << 0x0107;
        QTest::newRow("c caron") << 0xE8 << 0x010D;
        QTest::newRow("d stroke") << 0xF0 << 0x0111;
        QTest::newRow("dot above") << 0xFF << 0x02D9;
        // Windows-1250 assigns these five bytes no character. Each is expected to become the
        // character of the same number, so 0x81 gives U+0081 and turns back into 0x81 instead of
        // being lost.
        QTest::newRow("unassigned 81") << 0x81 << 0x0081;
        QTest::newRow("unassigned 83") << 0x83 << 0x0083;
        QTest::newRow("unassigned 88") << 0x88 << 0x0088;
        QTest::newRow("unassigned 90") << 0x90 << 0x0090;
        QTest::newRow("unassigned 98") << 0x98 << 0x0098;
    }
    void mapsByteAndCharacterBothWays() {
        QFETCH(int, byte);
        QFETCH(int, character);
        // The count and character constructor makes a string of one byte even for 0x00, where a C
        // string would be empty.
        const std::string bytes(1, static_cast<char>(byte));
        const QString text(QChar(static_cast<char16_t>(character)));
        QCOMPARE(decodeCp1250(bytes), text);
        QCOMPARE(encodeCp1250(text), bytes);
    }

    void everyByteSurvivesTheRoundTrip() {
        std::string all;
        // The counter is an int because an unsigned char would wrap from 0xFF to 0 and the loop
        // would never end.
        for (int b = 0; b <= 0xFF; ++b) {
            all.push_back(static_cast<char>(b));
        }
        const QString text = decodeCp1250(all);
        QCOMPARE(text.size(), 256);
        // Two bytes decoded to the same character would leave fewer than 256 in the set, and one
        // of them could not be encoded back.
        const std::set<char16_t> distinct(text.utf16(), text.utf16() + text.size());
        QCOMPARE(distinct.size(), std::size_t{256});
        QCOMPARE(encodeCp1250(text), all);
    }

    void charactersOutsideTheCodePageBecomeQuestionMarks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("Cyrillic") << QStringLiteral("a\u0416b") << QByteArray("a?b");
        QTest::newRow("outside the BMP, one character")
            << QStringLiteral("x\U0001F600y") << QByteArray("x?y");
        // The escape \x8A ends at the "i", which is no hex digit: the literal is the three bytes
        // 0x8A, "i" and 0xE6.
        QTest::newRow("Serbian Latin kept")
            << QStringLiteral("\u0160i\u0107") << QByteArray("\x8Ai\xE6");
    }
    void charactersOutsideTheCodePageBecomeQuestionMarks() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(encodeCp1250(text), bytes.toStdString());
    }

    // A text for the register never becomes "?": the field and the first character the page
    // lacks are named; every other text gives the same bytes as above.
    void aTextForTheRegisterNamesTheCharacterThePageLacks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cyrillicPage");
        QTest::addColumn<int>("character"); // 0: none lacking
        QTest::newRow("Cyrillic in Windows-1250") << QStringLiteral("a\u0416b") << false << 0x0416;
        // The error must carry the full code point 0x1F600, not 0xD83D, the first half of its
        // surrogate pair.
        QTest::newRow("outside the BMP, whole")
            << QStringLiteral("x\U0001F600y") << false << 0x1F600;
        // Windows-1250 lacks both characters; the one that stands earlier in the text is reported.
        QTest::newRow("the first of two") << QStringLiteral("\u03B1\u0416") << false << 0x03B1;
        QTest::newRow("Serbian Latin kept") << QStringLiteral("\u0160i\u0107") << false << 0;
        QTest::newRow("Latin C caron in Windows-1251")
            << QStringLiteral("\u010C") << true << 0x010C;
        QTest::newRow("Cyrillic in Windows-1251") << QStringLiteral("\u0416ito") << true << 0;
    }
    void aTextForTheRegisterNamesTheCharacterThePageLacks() {
        QFETCH(QString, text);
        QFETCH(bool, cyrillicPage);
        QFETCH(int, character);
        try {
            const std::string bytes =
                cyrillicPage ? encodeCp1251(text, "kasir") : encodeCp1250(text, "kasir");
            // Getting here means nothing was thrown, so a row that expects a lacking character
            // fails.
            QCOMPARE(character, 0);
            QCOMPARE(bytes, cyrillicPage ? encodeCp1251(text) : encodeCp1250(text));
        } catch (const dravlin::TextFieldError& error) {
            // A row with 0 fails here if the encoder throws, since the character reported is then
            // compared with 0.
            QCOMPARE(static_cast<int>(error.character), character);
            QCOMPARE(error.field, std::string("kasir"));
            QCOMPARE(std::string(error.codePage),
                     std::string(cyrillicPage ? "Windows-1251" : "Windows-1250"));
        }
    }

    // The fiscal header's other display: the same bytes as Cyrillic, every byte back as it was.
    void cyrillicReadsTheSameBytes_data() {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("character");
        QTest::newRow("A") << 0x41 << 0x41;
        QTest::newRow("80 Dje") << 0x80 << 0x0402;
        QTest::newRow("8A Lje") << 0x8A << 0x0409;
        QTest::newRow("98 unassigned") << 0x98 << 0x98;
        QTest::newRow("A3 Je") << 0xA3 << 0x0408;
        QTest::newRow("C0 A") << 0xC0 << 0x0410;
        // The same byte is C caron, U+010C, in the Windows-1250 rows above.
        QTest::newRow("C8 I") << 0xC8 << 0x0418;
        QTest::newRow("FF ya") << 0xFF << 0x044F;
    }
    void cyrillicReadsTheSameBytes() {
        QFETCH(int, byte);
        QFETCH(int, character);
        const std::string bytes(1, static_cast<char>(byte));
        QCOMPARE(decodeCp1251(bytes), QString(QChar(char16_t(character))));
        QCOMPARE(encodeCp1251(QString(QChar(char16_t(character)))), bytes);
        // Independent of the row's data: all 256 bytes must come back, the unassigned 0x98
        // included.
        std::string all;
        for (int value = 0; value < 256; ++value) {
            all.push_back(static_cast<char>(value));
        }
        QCOMPARE(encodeCp1251(decodeCp1251(all)), all);
        // Without a field name the Windows-1251 encoder replaces what it lacks and does not throw.
        QCOMPARE(encodeCp1251(QStringLiteral("\u010C")), std::string("?"));
    }
};

REGISTER_TEST(Cp1250Test);
#include "Cp1250Test.moc"
