// Before any Qt header: the virtual register's headers.
#include "SimShell.h"

#include "SaleScreenDriver.h"
#include "TestRegistry.h"
#include "monitor/CConnectionMonitorDlg.h"
#include "sales/CProdajaDlg.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The sale screen of a logged-on shell, opened on the shop's product file and shown.
struct SaleScreen : SimShell, SaleScreenDriver {
    // Members are destroyed in reverse order and before the base classes, so the screen goes
    // first, while its product file's folder and the shell's window still exist.
    QTemporaryDir folder;
    std::unique_ptr<CProdajaDlg> screen;

    // The SimShell base is complete by the time this body runs, so window can already supply the
    // context. The result of the wait is dropped: a window that never becomes active shows up only
    // in tests that check focus.
    SaleScreen() {
        screen = std::make_unique<CProdajaDlg>(window->screenContext(), window.get(),
                                               writeProductFile(folder, kSaleShop));
        screen->open();
        screen->show();
        screen->activateWindow();
        static_cast<void>(QTest::qWaitForWindowActive(screen.get()));
    }

    QPushButton* sellButton() { return button("sellButton"); }

protected:
    // Dereferences screen, so the driver's helpers can be used only once the constructor has
    // created it.
    QWidget& saleScreen() override { return *screen; }
};

} // namespace

// Each test builds its own shell on the stack, so prompts, requests and the receipt don't carry
// over from one test to the next.
class CProdajaDlgTest : public QObject {
    Q_OBJECT
private slots:
    void opensWithEveryProductInFileOrder() {
        SaleScreen sale;
        QCOMPARE(sale.screen->windowTitle(), QStringLiteral("Prodaja iz baze"));
        QCOMPARE(sale.listedNames(), kSaleShopNames);
        QCOMPARE(sale.sellButton()->text(), QStringLiteral("Prodaj >>"));
        QVERIFY(sale.prompts.prompts.empty());
    }

    // Sale, void, a row's sale, subtotal and payment as the register receives them, and the
    // receipt it closes.
    void aReceiptReachesTheRegister() {
        SaleScreen sale;
        // Taken once the shell and the screen are up, so the list compared below starts with the
        // first sale.
        const std::size_t mark = sale.mark();
        sale.sellBarcode("8600001", "2");
        // The void flag covers a single sale: the button caption changes with the tick, and after
        // the voided line both must be back to normal.
        sale.control<QCheckBox>("voidCheck")->click();
        QCOMPARE(sale.sellButton()->text(), QStringLiteral("Storniraj !!"));
        sale.sellBarcode("8600001", "1");
        QCOMPARE(sale.sellButton()->text(), QStringLiteral("Prodaj >>"));
        QVERIFY(!sale.control<QCheckBox>("voidCheck")->isChecked());
        sale.edit("quantityEdit")->setText("1");
        sale.doubleClickRow("Keks plazma");
        sale.control<QPushButton>("subtotalButton")->click();
        QVERIFY(sale.edit("barcodeEdit")->hasFocus());
        sale.edit("cashEdit")->setText("300");
        sale.control<QPushButton>("payButton")->click();

        // Quantities go out in thousandths and money in hundredths: "2" becomes 2000 and "300"
        // becomes 30000. The lines come to 49180 - 24590 + 5 = 24595, so the cash covers the
        // receipt. The literals are split after \x1F because a hex escape takes in every hex digit
        // that follows, and the "0" would become part of it.
        QCOMPARE(sale.requestsSince(mark),
                 (std::vector<std::string>{"*t\n\n",
                                           "*lKafa Grand 200g\n24590\t2000\t1\x1F"
                                           "0\x1F",
                                           "*sKafa Grand 200g\n24590\t1000\t",
                                           "*lKeks plazma\n5\t1000\t1\x1F"
                                           "0\x1F",
                                           "*u", "*e30000\t0\t0\t"}));
        // The receipt has to be closed on both sides, in the register's model and in the tester's
        // session.
        QVERIFY(sale.model().openReceipt() == nullptr);
        QVERIFY(!sale.window->session()->receiptOpen());
        QVERIFY(sale.window->monitor().debugText().startsWith("Operacija je uspesna"));
        QVERIFY(sale.prompts.prompts.empty());
    }

    // A successful sale clears the void flag, but a failed lookup must leave it set, so that the
    // cashier can correct the barcode and still void.
    void anUnknownBarcodeSendsNothingAndKeepsTheVoidFlag() {
        SaleScreen sale;
        sale.control<QCheckBox>("voidCheck")->click();
        const std::size_t mark = sale.mark();
        sale.sellBarcode("999", "1");
        QCOMPARE(sale.prompts.prompts.size(), std::size_t{1});
        QCOMPARE(sale.prompts.prompts[0].text, QStringLiteral("Nepoznat barkod ?"));
        QCOMPARE(sale.prompts.prompts[0].caption, QStringLiteral("Trelvanda"));
        QVERIFY(sale.prompts.prompts[0].owner == sale.screen.get());
        QCOMPARE(sale.sellButton()->text(), QStringLiteral("Storniraj !!"));
        QVERIFY(sale.control<QCheckBox>("voidCheck")->isChecked());
        QVERIFY(sale.requestsSince(mark).empty());
    }

    // Only the last request is compared, since the first sale of a receipt also sends a *t ahead
    // of its line. The dialog must stay open, although Enter in a dialog often means accepting it.
    void enterInAFieldSells() {
        SaleScreen sale;
        sale.edit("quantityEdit")->setText("1");
        sale.edit("barcodeEdit")->setText("8600003");
        const std::size_t mark = sale.mark();
        QTest::keyClick(sale.edit("barcodeEdit"), Qt::Key_Return);
        QCOMPARE(sale.requestsSince(mark).back(), std::string("*lKakao 250g\n19900\t1000\t2\x1F"
                                                              "0\x1F"));
        QVERIFY(sale.screen->isVisible());
    }

    void theBarcodeFieldLooksUpOnLeavingAndSelectsOnEntering() {
        SaleScreen sale;
        QLineEdit* barcode = sale.edit("barcodeEdit");
        barcode->setFocus();
        QTest::keyClicks(barcode, "8600002");
        sale.edit("quantityEdit")->setFocus();
        QCOMPARE(sale.edit("nameEdit")->text(), QStringLiteral("Kafa Doncafe 100g"));

        barcode->setFocus();
        // Retries while events are processed, so the selection may also be made after the focus
        // change itself.
        QTRY_COMPARE(barcode->selectedText(), QStringLiteral("8600002"));

        // Typing replaces the selected text, so the field holds 404 and not 8600002404. Leaving it
        // with an unknown code keeps the earlier name and raises no prompt, unlike an attempt to
        // sell that code.
        QTest::keyClicks(barcode, "404");
        sale.edit("quantityEdit")->setFocus();
        QCOMPARE(sale.edit("nameEdit")->text(), QStringLiteral("Kafa Doncafe 100g"));
        QVERIFY(sale.prompts.prompts.empty());
    }

    // A failing exchange ends on the general error path, over this screen, and the next works.
    void aLinkFailureIsReportedAndTheScreenGoesOn() {
        SaleScreen sale;
        sale.line->faults().checksumEvery = 1;
        sale.control<QPushButton>("subtotalButton")->click();
        QCOMPARE(sale.prompts.prompts.size(), std::size_t{1});
        QVERIFY(sale.prompts.prompts[0].text.contains("kod 17"));
        QVERIFY(sale.prompts.prompts[0].owner == sale.screen.get());
        QVERIFY(sale.screen->isVisible());

        // The fault is switched off without reconnecting, so the sale has to succeed on the same
        // session. The prompt count staying at one shows that it raised no second error.
        sale.line->faults().checksumEvery = 0;
        sale.sellBarcode("8600001", "1");
        QCOMPARE(sale.prompts.prompts.size(), std::size_t{1});
        QVERIFY(sale.model().openReceipt() != nullptr);
    }

    // Through the menu the file is ./Baza/Baza.txt of the working folder, read at each opening.
    void theMenuEntryReadsTheFileBesideTheWorkingFolder_data() {
        QTest::addColumn<bool>("withFile");
        QTest::newRow("file present") << true;
        QTest::newRow("no file") << false;
    }
    // Runs once for each row of the _data slot above; QFETCH finds the value by the column name,
    // so the two must match.
    void theMenuEntryReadsTheFileBesideTheWorkingFolder() {
        QFETCH(bool, withFile);
        SimShell shell;
        QTemporaryDir folder;
        if (withFile) {
            QDir(folder.path()).mkdir(QStringLiteral("Baza"));
            // The QFile is destroyed at the end of this block, which flushes and closes it before
            // the screen reads the file.
            QFile file(folder.filePath(QStringLiteral("Baza/Baza.txt")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(kSaleShop);
        }
        // The working folder belongs to the whole process. It is put back before the comparisons,
        // because a failing QCOMPARE returns at once and would leave later tests in a folder that
        // has been deleted.
        const QString before = QDir::currentPath();
        QDir::setCurrent(folder.path());
        // No model has -1 rows, so this value surviving would mean that the handler below never
        // ran.
        int rows = -1;
        shell.onScreen = [&rows](QDialog& screen) {
            rows = static_cast<CProdajaDlg&>(screen).listModel().rowCount();
            return int(QDialog::Rejected);
        };
        // Opened twice to show that each opening reads the file anew: without the file there must
        // be two prompts, not one.
        shell.choose(command::SaleFromDatabase);
        shell.choose(command::SaleFromDatabase);
        QDir::setCurrent(before);

        QCOMPARE(shell.screensOpened, QStringList({"Prodaja iz baze", "Prodaja iz baze"}));
        QCOMPARE(rows, withFile ? 8 : 0);
        const auto& prompts = shell.prompts.prompts;
        // The literals are unsigned because braces reject the narrowing from a signed int chosen
        // at run time.
        QCOMPARE(prompts.size(), std::size_t{withFile ? 0u : 2u});
        for (const auto& prompt : prompts) {
            QCOMPARE(prompt.text, QStringLiteral("Problem pri otvaranju fajla: ./Baza/Baza.txt"));
            QCOMPARE(prompt.caption, QStringLiteral("Greska"));
        }
    }

    // With no products the screen still takes payments.
    void withoutAFileItStillPays() {
        SimShell shell;
        // Sold directly through the session, since a screen without products can't open a receipt
        // itself. The line costs 4550, and the "50" typed below is 5000, enough to close it.
        shell.window->session()->sellLine("Hleb", 4550, 1000, 1, 0);
        CProdajaDlg screen(shell.window->screenContext(), shell.window.get(),
                           "/nonexistent/Baza/Baza.txt");
        screen.open();
        QCOMPARE(shell.prompts.prompts.size(), std::size_t{1});
        QCOMPARE(shell.prompts.prompts[0].text,
                 QStringLiteral("Problem pri otvaranju fajla: /nonexistent/Baza/Baza.txt"));
        screen.findChild<QLineEdit*>("cashEdit")->setText("50");
        screen.findChild<QPushButton*>("payButton")->click();
        QVERIFY(shell.model().openReceipt() == nullptr);
    }
};

REGISTER_TEST(CProdajaDlgTest);
#include "CProdajaDlgTest.moc"
