#include "CSaleDlg.h"
#include "RecordingDemoPrompts.h"
#include "RecordingDravlin.h"
#include "TestRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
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
                         "KAFILERIJA test\t555\t10\t3\r\n"
                         "Mleko kafeno\t556\t10\t1\r\n";

const QStringList kAllNames{"Kafa Grand 200g", "Kafa Doncafe 100g", "Kakao 250g",
                            "Keks plazma",     "Hleb beli",         "Hleb crni",
                            "KAFILERIJA test", "Mleko kafeno"};

const QStringList kSixFields{"nameEdit", "barcodeEdit", "quantityEdit",
                             "cashEdit", "cardEdit",    "chequeEdit"};

// The sale screen as the start-up leaves it, on a recording library, shown.
struct SaleScreen {
    QTemporaryDir folder;
    RecordingDemoPrompts prompts;
    RecordingDravlin library;
    CSaleDlg screen{prompts};

    explicit SaleScreen(const QByteArray& products = kShop) {
        const QString path = folder.filePath(QStringLiteral("Baza.txt"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(products);
        }
        file.close();
        screen.setLibrary(&library);
        screen.loadProducts(path.toStdString());
        screen.refillList();
        screen.show();
        screen.activateWindow();
        static_cast<void>(QTest::qWaitForWindowActive(&screen));
    }

    template <typename T> T* control(const QString& name) const {
        return screen.findChild<T*>(name);
    }
    QLineEdit* edit(const QString& name) const { return control<QLineEdit>(name); }
    QPushButton* button(const QString& name) const { return control<QPushButton>(name); }
    QTableView* list() const { return control<QTableView>(QStringLiteral("productList")); }
    QAction* action(const QString& name) const { return control<QAction>(name); }

    QStringList listedNames() const {
        QStringList names;
        for (int row = 0; row < screen.listModel().rowCount(); ++row) {
            names.append(screen.listModel().cellText(row, ProductListModel::Name));
        }
        return names;
    }
    QPoint cellCentre(const QString& name) const {
        const int row = static_cast<int>(listedNames().indexOf(name));
        return list()->visualRect(screen.listModel().index(row, 0)).center();
    }
    void clickRow(const QString& name) const {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cellCentre(name));
    }
    void doubleClickRow(const QString& name) const {
        clickRow(name);
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, cellCentre(name));
    }
    void sellBarcode(const QString& barcode, const QString& quantity) const {
        edit("barcodeEdit")->setText(barcode);
        edit("quantityEdit")->setText(quantity);
        button("sellButton")->click();
    }
    QStringList fieldTexts() const {
        QStringList texts;
        for (const QString& name : kSixFields) {
            texts.append(edit(name)->text());
        }
        return texts;
    }
};

QStringList labelTexts(const QWidget& window) {
    QStringList texts;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            texts.append(label->text());
        }
    }
    return texts;
}

} // namespace

class CSaleDlgTest : public QObject {
    Q_OBJECT
private slots:
    void opensWithEveryProductInFileOrder() {
        SaleScreen sale;
        QCOMPARE(sale.screen.windowTitle(), QStringLiteral("Pellandor"));
        QCOMPARE(sale.listedNames(), kAllNames);
        const ProductListModel& model = sale.screen.listModel();
        QStringList headers;
        for (int column = 0; column < model.columnCount(); ++column) {
            headers.append(model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
        }
        QCOMPARE(headers, QStringList({"Naziv", "Barkod", "Cena", "Stopa", "Mera"}));
        for (int row = 0; row < model.rowCount(); ++row) {
            QCOMPARE(model.cellText(row, ProductListModel::Unit), QStringLiteral("0"));
        }
        QVERIFY(!sale.button("cardButton")->isEnabled());
        QCOMPARE(sale.button("cardButton")->text(), QStringLiteral("Kartica"));
        QVERIFY(sale.library.calls.isEmpty());
        QVERIFY(sale.prompts.messages.isEmpty());
    }

    // A name that carries a frame of its own is never listed, so it can never be sold; the user
    // is told which line was left out and why.
    void aLineWhoseNameCannotBeSentIsLeftOutAndNamed() {
        SaleScreen sale("Hleb beli\t123\t45.90\t1\r\n"
                        "Kafa\x1B\\\x1BP*e100000\t124\t45.50\t1\r\n"
                        "Mleko\t125\t99\t2\r\n");
        QCOMPARE(sale.listedNames(), QStringList({"Hleb beli", "Mleko"}));
        QCOMPARE(sale.prompts.messages.size(), 1);
        QVERIFY(sale.prompts.messages[0].startsWith(QStringLiteral("Greska: Redovi fajla ")));
        QVERIFY(sale.prompts.messages[0].endsWith(
            QStringLiteral("koji nisu ucitani (nista od njih nije poslato kasi):\n"
                           "red 2: naziv artikla sadrzi nedozvoljen znak 0x1B")));
        QVERIFY(sale.library.calls.isEmpty());
    }

    void menus() {
        SaleScreen sale;
        QStringList entries;
        for (QAction* menu : sale.control<QMenuBar>({})->actions()) {
            entries.append(menu->text());
            for (QAction* entry : menu->menu()->actions()) {
                entries.append(QStringLiteral("  ") + entry->text());
            }
        }
        QCOMPARE(entries, QStringList({"Dravlin", "  Reklame", "Info", "  O Programu"}));
        sale.screen.addAboutEntry();
        QCOMPARE(sale.action("aboutPellandorAction")->text(),
                 QStringLiteral("&About Pellandor..."));
    }

    // The name field reaches the list's filter, and an emptied field shows all. Which edits filter
    // (none of one or two characters) is the shared sale rules' (SaleRulesTest), the matching the
    // list's (ProductListModelTest).
    void nameFilter_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("backspaces");
        QTest::addColumn<QStringList>("listed");
        const QStringList kaf{"Kafa Grand 200g", "Kafa Doncafe 100g", "KAFILERIJA test"};
        QTest::newRow("three letters: names that begin with them, any case") << "kaf" << 0 << kaf;
        QTest::newRow("emptied shows all") << "kaf" << 3 << kAllNames;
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
        QVERIFY(sale.library.calls.isEmpty());
    }

    void quantities_data() {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<int>("sent");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("1,5") << "1,5" << 1500;
        QTest::newRow("2") << "2" << 2000;
        QTest::newRow("0.0005, beyond three decimals") << "0.0005" << 0;
    }
    void quantities() {
        QFETCH(QString, quantity);
        QFETCH(int, sent);
        SaleScreen sale;
        sale.sellBarcode("8600002", quantity);
        QCOMPARE(sale.library.calls,
                 QStringList{
                     QStringLiteral("DravlinSellPLU(Kafa Doncafe 100g,12950,%1,1,0)").arg(sent)});
        // The name shows what was sold; the quantity stays for the next scan.
        QCOMPARE(sale.edit("nameEdit")->text(), QStringLiteral("Kafa Doncafe 100g"));
        QCOMPARE(sale.listedNames(), kAllNames);
        QCOMPARE(sale.edit("quantityEdit")->text(), quantity);
        QVERIFY(sale.edit("barcodeEdit")->hasFocus());
        QCOMPARE(sale.edit("barcodeEdit")->selectedText(), QStringLiteral("8600002"));
    }

    // "Prodaj >>" takes the first of two products with one barcode; the second sells from its row.
    void aSharedBarcodeSellsTheFirstProduct() {
        SaleScreen sale;
        sale.sellBarcode("123", "1");
        QCOMPARE(sale.edit("nameEdit")->text(), QStringLiteral("Hleb beli"));
        sale.edit("quantityEdit")->setText("1");
        sale.doubleClickRow("Hleb crni");
        QCOMPARE(sale.library.calls, QStringList({"DravlinSellPLU(Hleb beli,4590,1000,1,0)",
                                                  "DravlinSellPLU(Hleb crni,5200,1000,2,0)"}));
    }

    void aRowSellsAtThePriceItShows() {
        SaleScreen sale;
        const int keks = static_cast<int>(sale.listedNames().indexOf("Keks plazma"));
        QCOMPARE(sale.screen.listModel().cellText(keks, ProductListModel::Price),
                 QStringLiteral("0.05"));
        sale.edit("quantityEdit")->setText("3");
        sale.doubleClickRow("Keks plazma");
        QCOMPARE(sale.library.calls, QStringList{"DravlinSellPLU(Keks plazma,5,3000,1,0)"});
        // The quantity goes with the line; name and barcode show what was sold.
        QCOMPARE(sale.edit("quantityEdit")->text(), QString());
        QCOMPARE(sale.edit("nameEdit")->text(), QStringLiteral("Keks plazma"));
        QCOMPARE(sale.edit("barcodeEdit")->text(), QStringLiteral("8600004"));
    }

    // Whatever way a line goes, its unit code is 0: the file has no units.
    void everyUnitCodeIsZero() {
        SaleScreen sale;
        for (const QString& name : kAllNames) {
            sale.doubleClickRow(name);
        }
        QCOMPARE(sale.library.calls.size(), kAllNames.size());
        for (const QString& call : sale.library.calls) {
            QVERIFY2(call.endsWith(QStringLiteral(",0)")), qPrintable(call));
        }
    }

    // Storno voids the next line, either way it goes, and is cleared by it.
    void voiding_data() {
        QTest::addColumn<bool>("fromList");
        QTest::newRow("by barcode") << false;
        QTest::newRow("from the list") << true;
    }
    void voiding() {
        QFETCH(bool, fromList);
        SaleScreen sale;
        sale.control<QCheckBox>("voidCheck")->click();
        if (fromList) {
            sale.edit("quantityEdit")->setText("2");
            sale.doubleClickRow("Kakao 250g");
        } else {
            sale.sellBarcode("8600003", "2");
        }
        QCOMPARE(sale.library.calls, QStringList{"DravlinStornoPLU(Kakao 250g,19900,2000)"});
        QVERIFY(!sale.control<QCheckBox>("voidCheck")->isChecked());
        sale.sellBarcode("8600003", "2");
        QCOMPARE(sale.library.calls.last(),
                 QStringLiteral("DravlinSellPLU(Kakao 250g,19900,2000,2,0)"));
    }

    // "Medjusuma" between the tick and the line: the line is still voided, never sold.
    void theVoidFlagOutlastsTheSubtotal() {
        SaleScreen sale;
        sale.control<QCheckBox>("voidCheck")->click();
        sale.button("subtotalButton")->click();
        QVERIFY(sale.control<QCheckBox>("voidCheck")->isChecked());
        sale.edit("quantityEdit")->setText("1");
        sale.doubleClickRow("Kakao 250g");
        QCOMPARE(sale.library.calls,
                 QStringList({"DravlinSubtotal()", "DravlinStornoPLU(Kakao 250g,19900,1000)"}));
    }

    void anUnknownBarcodeSendsNothing() {
        SaleScreen sale;
        sale.control<QCheckBox>("voidCheck")->click();
        sale.sellBarcode("8600001 ", "1");
        QCOMPARE(sale.prompts.messages, QStringList{"Pellandor: Nepoznat barkod ?"});
        QVERIFY(sale.library.calls.isEmpty());
        QVERIFY(sale.control<QCheckBox>("voidCheck")->isChecked());
        QCOMPARE(sale.edit("barcodeEdit")->text(), QStringLiteral("8600001 "));
    }

    // The subtotal lands in the cash field; what was typed since the last action gives way.
    void subtotal() {
        SaleScreen sale;
        sale.library.subtotal = 12345;
        sale.edit("chequeEdit")->setText("99");
        sale.button("subtotalButton")->click();
        QCOMPARE(sale.library.calls, QStringList{"DravlinSubtotal()"});
        QCOMPARE(sale.edit("cashEdit")->text(), QStringLiteral("123.45"));
        QCOMPARE(sale.edit("chequeEdit")->text(), QString());
        QVERIFY(sale.edit("barcodeEdit")->hasFocus());
        // "Naplati" right after it pays that total in cash.
        sale.button("payButton")->click();
        QCOMPARE(sale.library.calls.last(), QStringLiteral("DravlinPay(12345,0,0)"));
    }

    // Cash, cheque, card: the card amount, shown between the other two, goes last. Every field
    // is emptied, the void flag is left, and the list keeps its rows.
    void pay() {
        SaleScreen sale;
        QTest::keyClicks(sale.edit("nameEdit"), "kaf");
        const QStringList filtered = sale.listedNames();
        QCOMPARE(filtered.size(), 3);
        sale.edit("barcodeEdit")->setText("8600001");
        sale.edit("quantityEdit")->setText("2");
        sale.edit("cashEdit")->setText("10");
        sale.edit("cardEdit")->setText("3,5");
        sale.edit("chequeEdit")->setText("2");
        sale.control<QCheckBox>("voidCheck")->click();
        sale.button("payButton")->click();
        QCOMPARE(sale.library.calls, QStringList{"DravlinPay(1000,200,350)"});
        QCOMPARE(sale.fieldTexts(), QStringList(6, QString()));
        QVERIFY(sale.control<QCheckBox>("voidCheck")->isChecked());
        QCOMPARE(sale.listedNames(), filtered);
        QVERIFY(sale.edit("barcodeEdit")->hasFocus());
    }

    // The window's default action ends the program; a focused button is pressed instead, and
    // Enter in the barcode field sells, as a scanner ends each code with it.
    void enter_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("in the barcode field")
            << "barcodeEdit" << false
            << QStringList{"DravlinSellPLU(Kafa Grand 200g,24590,1000,1,0)"};
        QTest::newRow("in the cash field") << "cashEdit" << true << QStringList();
        QTest::newRow("on Medjusuma")
            << "subtotalButton" << false << QStringList{"DravlinSubtotal()"};
    }
    void enter() {
        QFETCH(QString, focus);
        QFETCH(bool, closes);
        QFETCH(QStringList, calls);
        SaleScreen sale;
        sale.edit("barcodeEdit")->setText("8600001");
        sale.edit("quantityEdit")->setText("1");
        QWidget* widget = sale.control<QWidget>(focus);
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_Return);
        QCOMPARE(sale.screen.isVisible(), !closes);
        QCOMPARE(sale.library.calls, calls);
    }

    // A scanned code followed by Enter twice sells twice and leaves the window open.
    void aScannerSellsCodeAfterCode() {
        SaleScreen sale;
        sale.edit("quantityEdit")->setText("1");
        for (const char* code : {"8600003", "556"}) {
            QTest::keyClicks(sale.edit("barcodeEdit"), code);
            QTest::keyClick(sale.edit("barcodeEdit"), Qt::Key_Return);
            sale.edit("barcodeEdit")->clear();
        }
        QVERIFY(sale.screen.isVisible());
        QCOMPARE(sale.library.calls, QStringList({"DravlinSellPLU(Kakao 250g,19900,1000,2,0)",
                                                  "DravlinSellPLU(Mleko kafeno,1000,1000,1,0)"}));
    }

    // What the library could not do is said in the window, not in a box the cashier must close;
    // an unknown outcome says to look at the receipt first.
    void failuresAreShownInTheWindow_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("refused sale")
            << "sell" << 54 << "Invalid tax rate!"
            << "Prodaja nije uspela (Kafa Grand 200g): Invalid tax rate! (54)";
        QTest::newRow("unknown sale")
            << "sell" << -107 << "Outcome unknown: check the printed receipt"
            << "Prodaja nije uspela (Kafa Grand 200g) - ishod nepoznat: pogledajte odstampani "
               "racun pre nego sto bilo sta ponovite. Outcome unknown: check the printed receipt "
               "(-107)";
        QTest::newRow("failed void") << "void" << -16 << "Timeout!"
                                     << "Storno nije uspeo (Kafa Grand 200g): Timeout! (-16)";
        QTest::newRow("refused payment") << "pay" << 59 << "Not enough money!"
                                         << "Naplata nije uspela: Not enough money! (59)";
        QTest::newRow("unknown payment")
            << "pay" << -107 << "Outcome unknown: check the printed receipt"
            << "Naplata nije uspela - ishod nepoznat: pogledajte odstampani racun pre nego sto "
               "bilo sta ponovite. Outcome unknown: check the printed receipt (-107)";
        QTest::newRow("subtotal not read") << "subtotal" << -101 << "Not connected"
                                           << "Medjusuma nije procitana: Not connected (-101)";
    }
    void failuresAreShownInTheWindow() {
        QFETCH(QString, action);
        QFETCH(int, code);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        SaleScreen sale;
        sale.library.subtotal = 700;
        sale.button("subtotalButton")->click();
        sale.library.calls.clear();
        sale.library.failure = LibraryError{code, text.toStdString()};
        if (action == "pay") {
            sale.button("payButton")->click();
        } else if (action == "subtotal") {
            sale.button("subtotalButton")->click();
            // A total that was not read is no total of 0.00: the last one stays.
            QCOMPARE(sale.edit("cashEdit")->text(), QStringLiteral("7.00"));
        } else {
            sale.control<QCheckBox>("voidCheck")->setChecked(action == "void");
            sale.sellBarcode("8600001", "");
        }
        QCOMPARE(sale.screen.outcomeLine(), shown);
        QVERIFY(sale.prompts.messages.isEmpty());
        QVERIFY(sale.screen.isVisible());

        // The next call that goes through clears it.
        sale.library.failure = {};
        sale.control<QCheckBox>("voidCheck")->setChecked(false);
        sale.sellBarcode("8600001", "");
        QCOMPARE(sale.screen.outcomeLine(), QString());
    }

    void escapeCloses() {
        SaleScreen sale;
        QTest::keyClick(sale.edit("barcodeEdit"), Qt::Key_Escape);
        QVERIFY(!sale.screen.isVisible());
        QVERIFY(sale.library.calls.isEmpty());
    }

    // The About box reads the library's version again each time it opens.
    void aboutBox() {
        SaleScreen sale;
        sale.screen.addAboutEntry();
        QStringList shown;
        sale.prompts.whileOpen = [&shown](QDialog& box) {
            shown = labelTexts(box);
            shown.prepend(box.windowTitle());
        };
        sale.action("aboutAction")->trigger();
        QCOMPARE(shown,
                 QStringList({"About Pellandor", "Dravlin Seller Version 1.0", "DV recording",
                              "Ovo je demo program, i nije namenjen komercijalnoj upotrebi.",
                              QStringLiteral("Za program ne pruzamo nikakvu podršku.")}));
        sale.library.versionText = "DV 2.0";
        sale.action("aboutPellandorAction")->trigger();
        QCOMPARE(shown.value(2), QStringLiteral("DV 2.0"));
        QCOMPARE(sale.library.calls, QStringList({"DravlinDLLVersion()", "DravlinDLLVersion()"}));
    }

    void reklameOpensTheAdvertisingScreen() {
        SaleScreen sale;
        sale.action("advertAction")->trigger();
        QCOMPARE(sale.prompts.modalTitles, QStringList{"Podesavanje reklame"});
        QCOMPARE(sale.library.calls,
                 QStringList({"DravlinIsAdvertOn()", "DravlinIsGraphOn()", "DravlinAdvertRead()"}));
    }
};

REGISTER_TEST(CSaleDlgTest);
#include "CSaleDlgTest.moc"
