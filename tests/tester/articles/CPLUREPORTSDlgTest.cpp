// Before any Qt header: the virtual register's headers.
#include "SimShell.h"

#include "TestRegistry.h"
#include "articles/CPLUREPORTSDlg.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

// The report screen only collects its four choices: no register command takes them.
class CPLUREPORTSDlgTest : public QObject {
    Q_OBJECT
private slots:
    // Each row names the radio buttons to click, the rate index to pick and the four numbers the
    // screen must then hold. The first row clicks nothing and picks index 0, so it pins the
    // choices the screen opens with.
    void collectsTheChoicesAndSendsNothing_data() {
        QTest::addColumn<QStringList>("radios");
        QTest::addColumn<int>("rate");
        QTest::addColumn<QList<int>>("fields"); // length, mode, scope, rate
        QTest::newRow("as it opens") << QStringList{} << 0 << QList<int>{0, 0, 0, 0};
        QTest::newRow("long, clearing, all, SVI")
            << QStringList{"longRadio", "clearRadio", "allRadio"} << 9 << QList<int>{1, 1, 1, 9};
        // Only allRadio is clicked, so length and mode must keep their opening 0 while scope
        // becomes 1. Index 3 is "Dj" in the list checked below.
        QTest::newRow("short, reading, all, Dj")
            << QStringList{"allRadio"} << 3 << QList<int>{0, 0, 1, 3};
    }
    void collectsTheChoicesAndSendsNothing() {
        QFETCH(QStringList, radios);
        QFETCH(int, rate);
        QFETCH(QList<int>, fields);
        SimShell shell;
        QList<int> taken;
        QStringList rates;
        // The lambda stands in for the user. It copies the results into locals, which the checks
        // read after choose() has returned.
        shell.onScreen = [&](QDialog& screen) {
            auto& reports = static_cast<CPLUREPORTSDlg&>(screen);
            auto* combo = screen.findChild<QComboBox*>("rateCombo");
            for (int i = 0; i < combo->count(); ++i) {
                rates.append(combo->itemText(i));
            }
            for (const QString& radio : radios) {
                screen.findChild<QRadioButton*>(radio)->click();
            }
            combo->setCurrentIndex(rate);
            screen.findChild<QPushButton*>("printButton")->click();
            // Read after the print click, so the values are those the click left in the screen.
            taken = {reports.fields.length, reports.fields.mode, reports.fields.scope,
                     reports.fields.rate};
            return int(QDialog::Rejected);
        };
        const std::size_t mark = shell.mark();
        shell.choose(command::ArticleReports);

        QCOMPARE(shell.screensOpened, QStringList{"PLU Reports"});
        QCOMPARE(rates, QStringList({"A", "G", "D", "Dj", "E", "Z", "I", "J", "K", "SVI"}));
        QCOMPARE(taken, fields);
        // The mark is taken after the shell is set up, so requests from setting it up do not count
        // here.
        QVERIFY(shell.requestsSince(mark).empty());
    }
};

REGISTER_TEST(CPLUREPORTSDlgTest);
#include "CPLUREPORTSDlgTest.moc"
