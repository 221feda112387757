/*
 * Checks which texts readWholeNumber turns into a 32-bit int and which it refuses by returning no
 * value. Qt Test pairs the two slots by the _data suffix and runs the test body once per row, so a
 * new case needs only a new row.
 */
#include "screens/WholeNumberField.h"
#include "TestRegistry.h"

#include <QTest>

class WholeNumberFieldTest : public QObject {
    Q_OBJECT
private slots:
    void readsOnlyA32BitWholeNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("value");
        QTest::newRow("zero") << "0" << true << 0;
        QTest::newRow("42") << "42" << true << 42;
        QTest::newRow("blanks around") << " 7 " << true << 7;
        QTest::newRow("plus sign") << "+3" << true << 3;
        QTest::newRow("minus sign") << "-1" << true << -1;
        QTest::newRow("largest") << "2147483647" << true << 2147483647;
        // The literal 2147483648 does not fit a 32-bit int, so negating it would give a wider
        // type; -2147483647 - 1 reaches the smallest value within int.
        QTest::newRow("smallest") << "-2147483648" << true << int(-2147483647 - 1);
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("blank") << " " << false << 0;
        QTest::newRow("lone plus") << "+" << false << 0;
        QTest::newRow("lone minus") << "-" << false << 0;
        QTest::newRow("trailing letter") << "3x" << false << 0;
        QTest::newRow("decimal point") << "1.5" << false << 0;
        QTest::newRow("blank inside") << "1 2" << false << 0;
        QTest::newRow("one above the largest") << "2147483648" << false << 0;
        QTest::newRow("one below the smallest") << "-2147483649" << false << 0;
        QTest::newRow("far beyond 64 bits") << "99999999999999999999" << false << 0;
        QTest::newRow("Arabic-Indic digit") << QStringLiteral(u"\u0663") << false << 0;
    }
    void readsOnlyA32BitWholeNumber() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(int, value);
        const auto number = readWholeNumber(text);
        QCOMPARE(number.has_value(), accepted);
        // The 0 in refused rows is only a filler: there is no number to dereference, so it is not
        // compared.
        if (accepted) {
            QCOMPARE(*number, value);
        }
    }
};

REGISTER_TEST(WholeNumberFieldTest);
#include "WholeNumberFieldTest.moc"
