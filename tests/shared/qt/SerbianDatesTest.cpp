/*
 * Puts two fixed dates through a QDateEdit prepared by showSerbianDates and compares the widget's
 * whole text, so the month name, the day without a leading zero and the closing full stop are
 * checked together; Qt pairs the _data slot with its test by name.
 */
#include "SerbianDates.h"
#include "TestRegistry.h"

#include <QDateEdit>
#include <QTest>

// The date pickers of both programs read as Serbian Latin, whatever the machine's locale.
class SerbianDatesTest : public QObject {
    Q_OBJECT
private slots:
    void monthNamesAreSerbianLatin_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("shown");
        QTest::newRow("December") << QDate(2026, 12, 16) << "16. decembar 2026.";
        QTest::newRow("March, one digit") << QDate(2010, 3, 5) << "5. mart 2010.";
    }
    void monthNamesAreSerbianLatin() {
        QFETCH(QDate, date);
        QFETCH(QString, shown);
        QDateEdit edit;
        showSerbianDates(edit);
        edit.setDate(date);
        QCOMPARE(edit.text(), shown);
    }
};

REGISTER_TEST(SerbianDatesTest);
#include "SerbianDatesTest.moc"
