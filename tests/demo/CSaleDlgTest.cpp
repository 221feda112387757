/*
 * Drives the sale window through its own widgets and compares what comes out on the other side:
 * the calls a recording library notes as text and the messages recording prompts collect. Each
 * test builds its own SaleScreen, so no typed field, tick or noted call passes from one test to
 * the next. A test fills fields or ticks the void box, then clicks, double-clicks or presses a
 * key, and last compares the noted calls, the messages or the window's outcome line. The noted
 * calls carry whole numbers, so the tests also pin how typed text is turned into amounts and
 * quantities.
 */
#include "CSaleDlg.h"
#include "RecordingDemoPrompts.h"
#include "RecordingDravlin.h"
#include "SaleScreenDriver.h"
#include "TestRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

namespace {

// The sale screen as the start-up leaves it, on a recording library, shown.
struct SaleScreen : SaleScreenDriver {
    QTemporaryDir folder;
    RecordingDemoPrompts prompts;
    RecordingDravlin library;
    // Declared last and so destroyed first: the window is built on the prompts and is given the
    // address of the library, and both must still exist while it goes away.
    CSaleDlg screen{prompts};

    SaleScreen() {
        screen.setLibrary(&library);
        screen.loadProducts(writeProductFile(folder, kSaleShop));
        screen.refillList();
        screen.show();
        screen.activateWindow();
        // Keyboard focus needs an active window, and the tests of focus and of Enter depend on it.
        // The result is dropped on purpose of the cast: a window that never becomes active does
        // not fail here but in the test that checks focus.
        static_cast<void>(QTest::qWaitForWindowActive(&screen));
    }

    QAction* action(const QString& name) { return control<QAction>(name); }

protected:
    // The driver reaches the window under test through this hook, so its helpers for fields,
    // buttons and rows work on this fixture's own screen.
    QWidget& saleScreen() override { return screen; }
};

// Collects the texts of the labels at any depth in the window. Labels without text, such as one
// that shows only a picture, are left out, because the About test compares the whole list, its
// order included.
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

// QTest runs the private slots as tests. A slot whose name ends in _data is not a test: it fills
// the table for the slot of the same name, which then runs once for each row with a fresh screen.
class CSaleDlgTest : public QObject {
    Q_OBJECT
private slots:
    void opensWithEveryProductInFileOrder() {
        SaleScreen sale;
        QCOMPARE(sale.screen.windowTitle(), QStringLiteral("Pellandor"));
        QCOMPARE(sale.listedNames(), kSaleShopNames);
        QVERIFY(!sale.button("cardButton")->isEnabled());
        QCOMPARE(sale.button("cardButton")->text(), QStringLiteral("Kartica"));
        QVERIFY(sale.library.calls.isEmpty());
        QVERIFY(sale.prompts.messages.isEmpty());
    }

    void menus() {
        SaleScreen sale;
        // The two menu levels are flattened into one list. The two leading spaces mark an entry
        // under the menu before it, so a single comparison checks texts, order and nesting.
        QStringList entries;
        for (QAction* menu : sale.control<QMenuBar>(QString())->actions()) {
            entries.append(menu->text());
            for (QAction* entry : menu->menu()->actions()) {
                entries.append(QStringLiteral("  ") + entry->text());
            }
        }
        QCOMPARE(entries, QStringList({"Dravlin", "  Reklame", "Info", "  O Programu"}));
        // The list above was taken before this call, so it does not hold the added entry.
        sale.screen.addAboutEntry();
        QCOMPARE(sale.action("aboutPellandorAction")->text(),
                 QStringLiteral("&About Pellandor..."));
    }

    // What the screen's controls send through the library; what goes when is the sale core's
    // (SaleScreenCoreTest).
    void theControlsSellThroughTheLibrary_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("voided");
        QTest::addColumn<QStringList>("calls");
        // The quantity 2 typed in the test arrives as 2000, in thousandths. A void sends the same
        // name, price and quantity but not the last two numbers of a sale.
        QTest::newRow("sale by barcode")
            << "barcode" << false << QStringList{"DravlinSellPLU(Kakao 250g,19900,2000,2,0)"};
        QTest::newRow("void by barcode")
            << "barcode" << true << QStringList{"DravlinStornoPLU(Kakao 250g,19900,2000)"};
        QTest::newRow("sale from the list")
            << "list" << false << QStringList{"DravlinSellPLU(Kakao 250g,19900,2000,2,0)"};
        QTest::newRow("void from the list")
            << "list" << true << QStringList{"DravlinStornoPLU(Kakao 250g,19900,2000)"};
        // Amounts go out in hundredths and in the order cash, cheque, card: 10 becomes 1000, 2
        // becomes 200 and 3,5, with a decimal comma, becomes 350. The three differ, so a swapped
        // pair would show.
        QTest::newRow("payment: cash, cheque, card")
            << "pay" << false << QStringList{"DravlinPay(1000,200,350)"};
    }
    void theControlsSellThroughTheLibrary() {
        QFETCH(QString, way);
        QFETCH(bool, voided);
        QFETCH(QStringList, calls);
        SaleScreen sale;
        sale.voidCheck()->setChecked(voided);
        // The same fields are filled for every row, whatever its action. A sale must therefore
        // ignore the money fields, and a payment must ignore the quantity.
        sale.edit("quantityEdit")->setText("2");
        sale.edit("cashEdit")->setText("10");
        sale.edit("cardEdit")->setText("3,5");
        sale.edit("chequeEdit")->setText("2");
        // The name and the barcode belong to the same product, which is why the barcode rows and
        // the list rows expect identical calls.
        sale.act(way, "Kakao 250g", "8600003");
        QCOMPARE(sale.library.calls, calls);
        QVERIFY(sale.prompts.messages.isEmpty());
    }

    // Until the library is bound every action that needs it says so and sends nothing.
    void withoutALibraryNothingIsSent() {
        SaleScreen sale;
        // Takes back the library the fixture has set. The recorder itself lives on, so its empty
        // call list at the end proves that nothing reached it.
        sale.screen.setLibrary(nullptr);
        sale.sellBarcode("8600003", "2");
        sale.doubleClickRow("Kakao 250g");
        sale.button("subtotalButton")->click();
        sale.button("payButton")->click();
        // Four actions, four equal messages: one missing or one too many fails the comparison.
        QCOMPARE(sale.prompts.messages,
                 QStringList(4, "Pellandor: Biblioteka Dravlin nije ucitana!"));
        QVERIFY(sale.library.calls.isEmpty());
    }

    // "Prodaj >>" with an unknown barcode says so under the program's name.
    void anUnknownBarcodeSendsNothing() {
        SaleScreen sale;
        // The trailing space matters. 8600001 without it is a product of this shop, so the test
        // also pins that the code is matched exactly and not trimmed first.
        sale.sellBarcode("8600001 ", "1");
        QCOMPARE(sale.prompts.messages, QStringList{"Pellandor: Nepoznat barkod ?"});
        QVERIFY(sale.library.calls.isEmpty());
    }

    // "Medjusuma" between the tick and the line: the line is still voided, never sold.
    void theVoidFlagOutlastsTheSubtotal() {
        SaleScreen sale;
        // click() is used here because it sends the button's clicked signal as a cashier's tick
        // does, while setChecked() would send only toggled.
        sale.voidCheck()->click();
        sale.button("subtotalButton")->click();
        QVERIFY(sale.voidCheck()->isChecked());
        sale.edit("quantityEdit")->setText("1");
        sale.doubleClickRow("Kakao 250g");
        QCOMPARE(sale.library.calls,
                 QStringList({"DravlinSubtotal()", "DravlinStornoPLU(Kakao 250g,19900,1000)"}));
    }

    // The subtotal lands in the cash field; what was typed since the last action gives way.
    void subtotal() {
        SaleScreen sale;
        sale.library.subtotal = 12345;
        // This amount must be gone after the subtotal. Left in the field, it would go out with the
        // payment below as 9900 in the cheque place.
        sale.edit("chequeEdit")->setText("99");
        sale.button("subtotalButton")->click();
        QCOMPARE(sale.library.calls, QStringList{"DravlinSubtotal()"});
        // The library's whole number is in hundredths: 12345 is shown as 123.45, and the payment
        // below turns it back into 12345.
        QCOMPARE(sale.edit("cashEdit")->text(), QStringLiteral("123.45"));
        QCOMPARE(sale.edit("chequeEdit")->text(), QString());
        QVERIFY(sale.edit("barcodeEdit")->hasFocus());
        // "Naplati" right after it pays that total in cash.
        sale.button("payButton")->click();
        // The empty cheque and card fields count as 0.
        QCOMPARE(sale.library.calls.last(), QStringLiteral("DravlinPay(12345,0,0)"));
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
        // The barcode field is filled here too, yet Enter sells nothing: the default action closes
        // the window and no call is sent.
        QTest::newRow("in the cash field") << "cashEdit" << true << QStringList();
        QTest::newRow("on Medjusuma")
            << "subtotalButton" << false << QStringList{"DravlinSubtotal()"};
    }
    void enter() {
        QFETCH(QString, focus);
        QFETCH(bool, closes);
        QFETCH(QStringList, calls);
        SaleScreen sale;
        // Barcode and quantity are ready for a sale in every row, so the rows that expect no sale
        // prove that the place of the focus decides, not an empty field.
        sale.edit("barcodeEdit")->setText("8600001");
        sale.edit("quantityEdit")->setText("1");
        QWidget* widget = sale.control<QWidget>(focus);
        // The focus must be set before the key is sent, since what Enter does depends on which
        // control holds it.
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_Return);
        QCOMPARE(sale.screen.isVisible(), !closes);
        QCOMPARE(sale.library.calls, calls);
    }

    // A scanned code followed by Enter twice sells twice and leaves the window open.
    void aScannerSellsCodeAfterCode() {
        SaleScreen sale;
        // Typed once for both codes; both lines go out with 1000.
        sale.edit("quantityEdit")->setText("1");
        for (const char* code : {"8600003", "556"}) {
            QTest::keyClicks(sale.edit("barcodeEdit"), code);
            QTest::keyClick(sale.edit("barcodeEdit"), Qt::Key_Return);
            // Typed keys go in at the cursor, so text left in the field could join the next code
            // to the last one.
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
        // The line is built from what failed, the product in brackets, the library's text and its
        // code in brackets.
        QTest::newRow("refused sale")
            << "sell" << 54 << "Invalid tax rate!"
            << "Prodaja nije uspela (Kafa Grand 200g): Invalid tax rate! (54)";
        // Only the rows with -107 get the warning to look at the receipt. The other negative
        // codes, -16 and -101, are worded as plain failures, so the sign alone does not decide.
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
        // A subtotal that goes through first puts 7.00 in the cash field. The failing subtotal
        // needs it as the earlier value that must stay.
        sale.library.subtotal = 700;
        sale.button("subtotalButton")->click();
        sale.library.calls.clear();
        // Set only after the good subtotal, so that the failure meets the action under test and
        // not the preparation.
        sale.library.failure = LibraryError{code, text.toStdString()};
        if (action == "pay") {
            sale.button("payButton")->click();
        } else if (action == "subtotal") {
            sale.button("subtotalButton")->click();
            // A total that was not read is no total of 0.00: the last one stays.
            QCOMPARE(sale.edit("cashEdit")->text(), QStringLiteral("7.00"));
        } else {
            // The rows "sell" and "void" share this branch and differ only in the tick. The
            // quantity is left empty, and the library is still asked, as its failure text comes
            // back.
            sale.voidCheck()->setChecked(action == "void");
            sale.sellBarcode("8600001", "");
        }
        QCOMPARE(sale.screen.outcomeLine(), shown);
        QVERIFY(sale.prompts.messages.isEmpty());
        QVERIFY(sale.screen.isVisible());

        // The next call that goes through clears it.
        sale.library.failure = {};
        // The "void" row has set the tick, so it is taken off to make the last call a plain sale
        // in every row.
        sale.voidCheck()->setChecked(false);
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
        // Runs while the box is open and replaces the whole list each time, so after the second
        // opening no text of the first is left. It captures the list by reference, so the list
        // must outlive the openings.
        sale.prompts.whileOpen = [&shown](QDialog& box) {
            shown = labelTexts(box);
            // With the title in front, the program line is at index 1 and the library's version at
            // index 2, which is what the second check reads.
            shown.prepend(box.windowTitle());
        };
        sale.action("aboutAction")->trigger();
        QCOMPARE(shown,
                 QStringList({"About Pellandor", "Dravlin Seller Version 1.0", "DV recording",
                              "Ovo je demo program, i nije namenjen komercijalnoj upotrebi.",
                              QStringLiteral("Za program ne pruzamo nikakvu podršku.")}));
        // Changed between the two openings: a version text kept from the first would still show
        // the old one.
        sale.library.versionText = "DV 2.0";
        sale.action("aboutPellandorAction")->trigger();
        QCOMPARE(shown.value(2), QStringLiteral("DV 2.0"));
        QCOMPARE(sale.library.calls, QStringList({"DravlinDLLVersion()", "DravlinDLLVersion()"}));
    }

    void reklameOpensTheAdvertisingScreen() {
        SaleScreen sale;
        sale.action("advertAction")->trigger();
        QCOMPARE(sale.prompts.modalTitles, QStringList{"Podesavanje reklame"});
        // Opening the screen asks for both switches and then reads the lines; it writes nothing.
        QCOMPARE(sale.library.calls,
                 QStringList({"DravlinIsAdvertOn()", "DravlinIsGraphOn()", "DravlinAdvertRead()"}));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so moc's output has to be included below the
// class, or the link would lack its meta-object.
REGISTER_TEST(CSaleDlgTest);
#include "CSaleDlgTest.moc"
