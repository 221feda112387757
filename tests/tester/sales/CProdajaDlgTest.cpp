// Before any Qt header: the virtual register's headers.
#include "SimShell.h"

#include "TestRegistry.h"
#include "monitor/CConnectionMonitorDlg.h"
#include "sales/CProdajaDlg.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A small shop: two products sharing a barcode, a price of 5 hundredths, names that begin with
// "kaf" in different cases and one that holds it further on.
const QByteArray kShop = "Kafa Grand 200g\t8600001\t245.90\t1\r\n"
                         "Kafa Doncafe 100g\t8600002\t129,5\t1\r\n"
                         "Kakao 250g\t8600003\t199\t2\r\n"
                         "Keks plazma\t8600004\t0.05\t1\r\n"
                         "Hleb beli\t123\t45.90\t1\r\n"
                         "Hleb crni\t123\t52\t2\r\n"
                         "KAFILERIJA test\t555\t10\t1\r\n"
                         "Mleko kafeno\t556\t10\t1\r\n";

// The sale screen of a logged-on shell, opened on the shop's product file and shown.
struct SaleScreen : SimShell {
    QTemporaryDir folder;
    std::unique_ptr<CProdajaDlg> screen;

    explicit SaleScreen(const QByteArray& products = kShop) {
        const QString path = folder.filePath(QStringLiteral("Baza.txt"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(products);
        }
        file.close();
        screen = std::make_unique<CProdajaDlg>(window->screenContext(), window.get(),
                                               path.toStdString());
        screen->open();
        screen->show();
        screen->activateWindow();
        static_cast<void>(QTest::qWaitForWindowActive(screen.get()));
    }

    template <typename T> T* control(const char* name) const { return screen->findChild<T*>(name); }
    QLineEdit* edit(const char* name) const { return control<QLineEdit>(name); }
    QTableView* list() const { return control<QTableView>("productList"); }
    QPushButton* sellButton() const { return control<QPushButton>("sellButton"); }

    QStringList listedNames() const {
        QStringList names;
        for (int row = 0; row < screen->listModel().rowCount(); ++row) {
            names.append(screen->listModel().cellText(row, ProductListModel::Name));
        }
        return names;
    }
    int rowOf(const QString& name) const { return static_cast<int>(listedNames().indexOf(name)); }
    QPoint cellCentre(int row) const {
        return list()->visualRect(screen->listModel().index(row, 0)).center();
    }
    void clickRow(const QString& name) const {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cellCentre(rowOf(name)));
    }
    void doubleClickRow(const QString& name) const {
        clickRow(name);
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, cellCentre(rowOf(name)));
    }
    void sellBarcode(const QString& barcode, const QString& quantity) const {
        edit("barcodeEdit")->setText(barcode);
        edit("quantityEdit")->setText(quantity);
        sellButton()->click();
    }
};

const QStringList kAllNames{"Kafa Grand 200g", "Kafa Doncafe 100g", "Kakao 250g",
                            "Keks plazma",     "Hleb beli",         "Hleb crni",
                            "KAFILERIJA test", "Mleko kafeno"};

} // namespace

class CProdajaDlgTest : public QObject {
    Q_OBJECT
private slots:
    void opensWithEveryProductInFileOrder() {
        SaleScreen sale;
        QCOMPARE(sale.screen->windowTitle(), QStringLiteral("Prodaja iz baze"));
        QCOMPARE(sale.listedNames(), kAllNames);
        const ProductListModel& model = sale.screen->listModel();
        QStringList headers;
        for (int column = 0; column < model.columnCount(); ++column) {
            headers.append(model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
        }
        QCOMPARE(headers, QStringList({"Naziv", "Barkod", "Cena", "Stopa", "Mera"}));
        // Cena with two decimals, Mera the unit code the file never sets
        const int keks = sale.rowOf("Keks plazma");
        QCOMPARE(model.cellText(keks, ProductListModel::Price), QStringLiteral("0.05"));
        QCOMPARE(model.cellText(sale.rowOf("Kafa Doncafe 100g"), ProductListModel::Price),
                 QStringLiteral("129.50"));
        for (int row = 0; row < model.rowCount(); ++row) {
            QCOMPARE(model.cellText(row, ProductListModel::Unit), QStringLiteral("0"));
        }
        QCOMPARE(sale.sellButton()->text(), QStringLiteral("Prodaj >>"));
        QVERIFY(sale.prompts.prompts.empty());
    }

    // The list follows only the user's edits of the name that leave three or more characters.
    // A name that carries a frame of its own is never listed, so it can never be sold; the user
    // is told which line was left out and why.
    void aLineWhoseNameCannotBeSentIsLeftOutAndNamed() {
        SaleScreen sale("Hleb beli\t123\t45.90\t1\r\n"
                        "Kafa\x1B\\\x1BP*e100000\t124\t45.50\t1\r\n"
                        "Mleko\t125\t99\t2\r\n");
        QCOMPARE(sale.listedNames(), QStringList({"Hleb beli", "Mleko"}));
        QCOMPARE(sale.prompts.prompts.size(), std::size_t{1});
        QVERIFY(sale.prompts.prompts[0].text.endsWith(
            QStringLiteral("koji nisu ucitani (nista od njih nije poslato kasi):\n"
                           "red 2: naziv artikla sadrzi nedozvoljen znak 0x1B")));
        QCOMPARE(sale.prompts.prompts[0].caption, QStringLiteral("Greska"));

        const std::size_t mark = sale.mark();
        sale.sellBarcode("124", "1");
        sale.sellBarcode("125", "1");
        QCOMPARE(sale.requestsSince(mark),
                 (std::vector<std::string>{"*t\n\n", "*lMleko\n9900\t1000\t2\x1F"
                                                     "0\x1F"}));
    }

    // The name field reaches the list's filter, and an emptied field keeps it. When an edit
    // filters is the shared sale rules' (SaleRulesTest), the matching the list's
    // (ProductListModelTest).
    void nameFilter_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("backspaces");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("kaf: names that begin with it, any case")
            << "kaf" << 0 << QStringList{"Kafa Grand 200g", "Kafa Doncafe 100g", "KAFILERIJA test"};
        QTest::newRow("emptied again keeps the last filter")
            << "kaf" << 3 << QStringList{"Kafa Grand 200g", "Kafa Doncafe 100g", "KAFILERIJA test"};
    }
    void nameFilter() {
        QFETCH(QString, typed);
        QFETCH(int, backspaces);
        QFETCH(QStringList, listed);
        SaleScreen sale;
        QTest::keyClicks(sale.edit("nameEdit"), typed);
        for (int i = 0; i < backspaces; ++i) {
            QTest::keyClick(sale.edit("nameEdit"), Qt::Key_Backspace);
        }
        QCOMPARE(sale.listedNames(), listed);
    }

    void clickingARowFillsTheFieldsWithoutFiltering() {
        SaleScreen sale;
        sale.clickRow("Kafa Grand 200g");
        QCOMPARE(sale.edit("nameEdit")->text(), QStringLiteral("Kafa Grand 200g"));
        QCOMPARE(sale.edit("barcodeEdit")->text(), QStringLiteral("8600001"));
        QCOMPARE(sale.listedNames(), kAllNames);
        QVERIFY(sale.edit("quantityEdit")->hasFocus());
        QVERIFY(sale.requestsSince(0).empty());
    }

    void quantityTexts_data() {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("2") << "2" << QByteArray("2000");
        QTest::newRow("1,5") << "1,5" << QByteArray("1500");
        QTest::newRow("0.0005, beyond three decimals") << "0.0005" << QByteArray("0");
        QTest::newRow("empty") << "" << QByteArray("0");
    }
    void quantityTexts() {
        QFETCH(QString, quantity);
        QFETCH(QByteArray, sent);
        SaleScreen sale;
        const std::size_t mark = sale.mark();
        sale.sellBarcode("8600001", quantity);
        const auto requests = sale.requestsSince(mark);
        QVERIFY(!requests.empty());
        QCOMPARE(requests.back(), "*lKafa Grand 200g\n24590\t" + sent.toStdString() +
                                      "\t1\x1F"
                                      "0\x1F");
        // The quantity stays for the next line; the barcode is selected for the next scan.
        QCOMPARE(sale.edit("quantityEdit")->text(), quantity);
        QVERIFY(sale.edit("barcodeEdit")->hasFocus());
        QCOMPARE(sale.edit("barcodeEdit")->selectedText(), QStringLiteral("8600001"));
    }

    void aRowSellsAtThePriceItShows() {
        SaleScreen sale;
        sale.edit("quantityEdit")->setText("1");
        const std::size_t mark = sale.mark();
        sale.doubleClickRow("Keks plazma");
        QCOMPARE(sale.requestsSince(mark), (std::vector<std::string>{"*t\n\n", "*lKeks plazma\n5\t"
                                                                               "1000\t1\x1F"
                                                                               "0\x1F"}));
        QCOMPARE(sale.edit("quantityEdit")->text(), QString());
        QCOMPARE(sale.edit("nameEdit")->text(), QStringLiteral("Keks plazma"));
        QCOMPARE(sale.edit("barcodeEdit")->text(), QStringLiteral("8600004"));
    }

    // "Prodaj >>" finds the first of two products with one barcode; the second sells from its row.
    void aSharedBarcodeSellsTheFirstProduct() {
        SaleScreen sale;
        const std::size_t mark = sale.mark();
        sale.sellBarcode("123", "1");
        QCOMPARE(sale.edit("nameEdit")->text(), QStringLiteral("Hleb beli"));
        sale.edit("quantityEdit")->setText("1");
        sale.doubleClickRow("Hleb crni");
        const auto requests = sale.requestsSince(mark);
        QCOMPARE(requests.size(), std::size_t{3});
        QCOMPARE(requests[1], std::string("*lHleb beli\n4590\t1000\t1\x1F"
                                          "0\x1F"));
        QCOMPARE(requests[2], std::string("*lHleb crni\n5200\t1000\t2\x1F"
                                          "0\x1F"));
    }

    // Sale, void, subtotal and payment as the register receives them, and the receipt it closes.
    void aReceiptReachesTheRegister() {
        SaleScreen sale;
        const std::size_t mark = sale.mark();
        sale.sellBarcode("8600001", "2");
        sale.control<QCheckBox>("voidCheck")->click();
        QCOMPARE(sale.sellButton()->text(), QStringLiteral("Storniraj !!"));
        sale.sellBarcode("8600001", "1");
        QCOMPARE(sale.sellButton()->text(), QStringLiteral("Prodaj >>"));
        QVERIFY(!sale.control<QCheckBox>("voidCheck")->isChecked());
        sale.control<QPushButton>("subtotalButton")->click();
        QVERIFY(sale.edit("barcodeEdit")->hasFocus());
        sale.edit("cashEdit")->setText("300");
        sale.control<QPushButton>("payButton")->click();

        QCOMPARE(sale.requestsSince(mark),
                 (std::vector<std::string>{"*t\n\n",
                                           "*lKafa Grand 200g\n24590\t2000\t1\x1F"
                                           "0\x1F",
                                           "*sKafa Grand 200g\n24590\t1000\t", "*u",
                                           "*e30000\t0\t0\t"}));
        QVERIFY(sale.model().openReceipt() == nullptr);
        QVERIFY(!sale.window->session()->receiptOpen());
        QVERIFY(sale.window->monitor().debugText().startsWith("Operacija je uspesna"));
        QVERIFY(sale.prompts.prompts.empty());
    }

    void payingClearsNameBarcodeAndQuantityOnly() {
        SaleScreen sale;
        QTest::keyClicks(sale.edit("nameEdit"), "hle");
        sale.sellBarcode("123", "2");
        sale.edit("cashEdit")->setText("100");
        sale.edit("cardEdit")->setText("0");
        sale.edit("chequeEdit")->setText("0,00");
        sale.control<QPushButton>("payButton")->click();

        QCOMPARE(sale.edit("nameEdit")->text(), QString());
        QCOMPARE(sale.edit("barcodeEdit")->text(), QString());
        QCOMPARE(sale.edit("quantityEdit")->text(), QString());
        QCOMPARE(sale.edit("cashEdit")->text(), QStringLiteral("100"));
        QCOMPARE(sale.edit("cardEdit")->text(), QStringLiteral("0"));
        QCOMPARE(sale.edit("chequeEdit")->text(), QStringLiteral("0,00"));
        QCOMPARE(sale.listedNames(), QStringList({"Hleb beli", "Hleb crni"}));
        QVERIFY(sale.edit("barcodeEdit")->hasFocus());
    }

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
        QTRY_COMPARE(barcode->selectedText(), QStringLiteral("8600002"));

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
    void theMenuEntryReadsTheFileBesideTheWorkingFolder() {
        QFETCH(bool, withFile);
        SimShell shell;
        QTemporaryDir folder;
        if (withFile) {
            QDir(folder.path()).mkdir(QStringLiteral("Baza"));
            QFile file(folder.filePath(QStringLiteral("Baza/Baza.txt")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(kShop);
        }
        const QString before = QDir::currentPath();
        QDir::setCurrent(folder.path());
        int rows = -1;
        shell.onScreen = [&rows](QDialog& screen) {
            rows = static_cast<CProdajaDlg&>(screen).listModel().rowCount();
            return int(QDialog::Rejected);
        };
        shell.choose(command::SaleFromDatabase);
        shell.choose(command::SaleFromDatabase);
        QDir::setCurrent(before);

        QCOMPARE(shell.screensOpened, QStringList({"Prodaja iz baze", "Prodaja iz baze"}));
        QCOMPARE(rows, withFile ? 8 : 0);
        const auto& prompts = shell.prompts.prompts;
        QCOMPARE(prompts.size(), std::size_t{withFile ? 0u : 2u});
        for (const auto& prompt : prompts) {
            QCOMPARE(prompt.text, QStringLiteral("Problem pri otvaranju fajla: ./Baza/Baza.txt"));
            QCOMPARE(prompt.caption, QStringLiteral("Greska"));
        }
    }

    // With no products the screen still takes payments.
    void withoutAFileItStillPays() {
        SimShell shell;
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
