// Before any Qt header: the simulator's PaperRoll has a member named emit, Qt's keyword macro.
#include "SimShell.h"

#include "ScreenControls.h"
#include "TestRegistry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

// The main window on the virtual register; a menu entry's screen runs the given steps while it
// is open.
struct StartShell : SimShell {
    void open(int commandId, const std::function<void(QDialog&)>& steps) {
        onScreen = [&steps](QDialog& screen) {
            screen.show();
            steps(screen);
            return screen.result();
        };
        choose(commandId);
        onScreen = {};
    }

    // "Pocetak Transakcije" with the cashier and register number typed and OK.
    void start(const QString& cashier, const QString& registerNumber) {
        open(command::StartTransaction, [&](QDialog& screen) {
            edit(screen, "cashierEdit")->setText(cashier);
            edit(screen, "registerEdit")->setText(registerNumber);
            screen.findChild<QPushButton*>("okButton")->click();
        });
    }
};

} // namespace

class CTranStartDlgTest : public QObject {
    Q_OBJECT
private slots:
    void okOpensAReceiptWithTheTypedValues_data() {
        QTest::addColumn<QString>("cashier");
        QTest::addColumn<QString>("registerNumber");
        QTest::addColumn<QString>("request"); // bytes as Latin-1 characters
        QTest::newRow("Pera at register 1") << "Pera"
                                            << "1"
                                            << "*t1\nPera\n";
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "*t\n\n";
        QTest::newRow("Windows-1250 letters as single bytes")
            << QStringLiteral(u"\u0110or\u0111e") << "2"
            << QString::fromLatin1("*t2\n\xD0or\xF0"
                                   "e\n");
    }
    void okOpensAReceiptWithTheTypedValues() {
        QFETCH(QString, cashier);
        QFETCH(QString, registerNumber);
        QFETCH(QString, request);
        StartShell shell;
        const std::size_t mark = shell.mark();
        shell.start(cashier, registerNumber);
        QCOMPARE(shell.screensOpened, QStringList{"Podesavanje Kase"});
        QCOMPARE(shell.requestTextsSince(mark), QStringList{request});
        QVERIFY(shell.model().openReceipt() != nullptr);
        QVERIFY(shell.prompts.prompts.empty());
    }

    // Nothing is sent and the defaults stay as they were: a sale opens its receipt with the empty
    // ones.
    void escAndCloseBoxSendNothing_data() {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Esc") << false;
        QTest::newRow("close box") << true;
    }
    void escAndCloseBoxSendNothing() {
        QFETCH(bool, closeBox);
        StartShell shell;
        const std::size_t mark = shell.mark();
        shell.open(command::StartTransaction, [&](QDialog& screen) {
            edit(screen, "cashierEdit")->setText("Pera");
            edit(screen, "registerEdit")->setText("1");
            if (closeBox) {
                screen.close();
            } else {
                QTest::keyClick(&screen, Qt::Key_Escape);
            }
        });
        QVERIFY(shell.requestTextsSince(mark).isEmpty());

        shell.window->session()->sellLine("Hleb", 1250, 1000, 1, 0);
        QCOMPARE(shell.requestTextsSince(mark).value(0), QStringLiteral("*t\n\n"));
    }

    // The second OK sends nothing but its values are the defaults from then on: the sale from the
    // "Prodaja" screen after the receipt was paid opens the next one with them.
    void whileAReceiptIsOpenOkOnlyStoresTheDefaults() {
        StartShell shell;
        std::size_t mark = shell.mark();
        shell.start("Pera", "1");
        QCOMPARE(shell.requestTextsSince(mark), QStringList{"*t1\nPera\n"});

        mark = shell.mark();
        shell.start("Mika", "2");
        QVERIFY(shell.requestTextsSince(mark).isEmpty());

        dravlin::EcrSession& session = *shell.window->session();
        session.sellLine("Hleb", 1250, 1000, 1, 0);
        QVERIFY(session.payReceipt(10000, 0, 0));
        mark = shell.mark();
        shell.open(command::Sale, [](QDialog& screen) {
            edit(screen, "nameEdit")->setText("Hleb");
            edit(screen, "priceEdit")->setText("12,5");
            edit(screen, "taxRateEdit")->setText("1");
            edit(screen, "quantityEdit")->setText("1");
            screen.findChild<QPushButton*>("sellButton")->click();
        });
        QCOMPARE(shell.requestTextsSince(mark),
                 QStringList({"*t2\nMika\n", "*lHleb\n1250\t1000\t1\x1F"
                                             "0\x1F"}));
        QCOMPARE(shell.model().openReceipt()->cashier(), std::string("Mika"));
        QVERIFY(shell.prompts.prompts.empty());
    }
};

REGISTER_TEST(CTranStartDlgTest);
#include "CTranStartDlgTest.moc"
