// Before any Qt header: the virtual register's headers.
#include "SimShell.h"

#include "TestRegistry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Rates are numbered from 1 to 9, as in the object names "rate1Edit" to "rate9Edit". findChild
// gives null for a name the screen does not have, and the callers use the result at once, so a
// renamed field crashes the test instead of failing it.
QLineEdit* rate(QDialog& screen, int number) {
    return screen.findChild<QLineEdit*>(QStringLiteral("rate%1Edit").arg(number));
}
QStringList shownRates(QDialog& screen) {
    QStringList texts;
    for (int i = 1; i <= 9; ++i) {
        texts.append(rate(screen, i)->text());
    }
    return texts;
}

// Opens "Poreske stope", runs the steps, and closes as they leave it (Esc by default).
void openRates(SimShell& shell, const std::function<void(QDialog&)>& steps) {
    // The hook holds the steps by reference, which is enough because it is cleared again before
    // this function returns. Left in place, it would run dead steps on the next screen that opens.
    shell.onScreen = [&steps](QDialog& screen) {
        steps(screen);
        return screen.result();
    };
    shell.choose(command::TaxRates);
    shell.onScreen = {};
}

} // namespace

// The tests reach the controls by object name and judge the screen by the requests that went out.
// Where requests are compared, the mark is taken before the screen opens, so anything sent by the
// opening itself would show up too.
class CTaxRateDlgTest : public QObject {
    Q_OBJECT
private slots:
    // The rates go in hundredths after a fresh read of the register's clock, and read back with
    // two decimals.
    void ratesGoInHundredthsWithTheRegistersClock() {
        SimShell shell;
        QStringList atStart;
        QStringList readBack;
        const std::size_t mark = shell.mark();
        openRates(shell, [&](QDialog& screen) {
            // Texts are copied out here and compared after the screen has closed: a QCOMPARE that
            // fails inside the lambda leaves only the lambda, and the test would run on.
            atStart = shownRates(screen);
            // Both decimal signs are tried: "8,5" must go out as 850 and "0.05" as 5. "abc" and
            // the empty text must both go as 0, and 100 as 10000.
            const char* texts[] = {"18", "8,5", "0.05", "0", "abc", "", "0", "0", "100"};
            for (int i = 1; i <= 9; ++i) {
                rate(screen, i)->setText(texts[i - 1]);
            }
            screen.findChild<QPushButton*>("writeButton")->click();
            // The fields are emptied first, so the texts compared at the end can only come from
            // the register's answer.
            for (int i = 1; i <= 9; ++i) {
                rate(screen, i)->clear();
            }
            screen.findChild<QPushButton*>("readButton")->click();
            readBack = shownRates(screen);
        });
        QCOMPARE(atStart, QStringList(9, "0.00"));
        const QStringList requests = shell.requestTextsSince(mark);
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests[0], QStringLiteral("$c"));
        QVERIFY(requests[1].startsWith("#v"));
        // The rates follow the 1F that closes the clock fields, and a tab ends each one, the ninth
        // too. The literal is split because the digits of 1800 would otherwise be read as part of
        // the hexadecimal escape.
        QVERIFY2(requests[1].endsWith("\x1F"
                                      "1800\t850\t5\t0\t0\t0\t0\t0\t10000\t"),
                 qPrintable(requests[1]));
        QCOMPARE(requests[2], QStringLiteral("$v"));
        QCOMPARE(readBack, QStringList({"18.00", "8.50", "0.05", "0.00", "0.00", "0.00", "0.00",
                                        "0.00", "100.00"}));
    }

    // The clock sent is the register's, field for field, as it answered just before.
    void theClockSentIsTheOneJustRead() {
        SimShell shell;
        // The search below starts at this point, so an earlier clock reply cannot be taken for the
        // one that belongs to this write.
        const std::size_t heardMark = shell.line->received().size();
        const std::size_t mark = shell.mark();
        openRates(shell,
                  [](QDialog& screen) { screen.findChild<QPushButton*>("writeButton")->click(); });
        const QStringList requests = shell.requestTextsSince(mark);
        const std::string& heard = shell.line->received();
        const std::size_t at = heard.find("$C", heardMark);
        QVERIFY(at != std::string::npos);
        const std::string clockReply = heard.substr(at, heard.find('\\', at) - at);
        const std::string date = clockReply.substr(2);
        // The cut keeps the last 1F and drops what stands behind it, so the fields compare as a
        // prefix of what follows "#v".
        const QString fields = QString::fromLatin1(date.substr(0, date.rfind('\x1F') + 1));
        QVERIFY2(requests[1].startsWith("#v" + fields), qPrintable(requests[1]));
    }

    void aFailedClockReadSendsNoRates() {
        SimShell shell;
        shell.line->faults().checksumEvery = 1;
        const std::size_t mark = shell.mark();
        openRates(shell,
                  [](QDialog& screen) { screen.findChild<QPushButton*>("writeButton")->click(); });
        // One "$c" alone means that the failed read was neither repeated nor followed by "#v".
        QCOMPARE(shell.requestTextsSince(mark), QStringList{"$c"});
        QCOMPARE(shell.prompts.prompts.size(), std::size_t{1});
        QVERIFY(shell.prompts.prompts[0].text.contains("kod 17"));
    }

    // OK keeps the texts for the next opening; Esc drops what was typed since.
    void okKeepsTheTextsEscDoesNot() {
        SimShell shell;
        openRates(shell, [](QDialog& screen) {
            rate(screen, 1)->setText("20");
            screen.findChild<QPushButton*>("okButton")->click();
        });
        openRates(shell, [](QDialog& screen) {
            QCOMPARE(rate(screen, 1)->text(), QStringLiteral("20"));
            rate(screen, 1)->setText("99");
            QTest::keyClick(&screen, Qt::Key_Escape);
        });
        // The third opening decides: 20 shows that Esc dropped the 99, while 99 would mean that
        // typing alone is kept.
        openRates(shell,
                  [](QDialog& screen) { QCOMPARE(rate(screen, 1)->text(), QStringLiteral("20")); });
    }
};

// The .moc file is included below the class because a Q_OBJECT class defined in a .cpp file needs
// its generated code compiled in the same place.
REGISTER_TEST(CTaxRateDlgTest);
#include "CTaxRateDlgTest.moc"
