#include "SaleScreenCore.h"
#include "MessagePrompts.h"
#include "SaleScreenDriver.h"
#include "SaleSender.h"
#include "TestRegistry.h"

#include <QGridLayout>
#include <QTest>

namespace {

// Hands every line and payment to the register at once, noted as "sell(Kafa,24590,1500,1,0)".
class RecordingSender final : public SaleSender {
public:
    QStringList sent;
    bool ready = true; // false: nothing to send through

    bool canSend() override { return ready; }
    void sendLine(const dravlin::SaleLine& line) override {
        sent.append(QStringLiteral("%1(%2,%3,%4,%5,%6)")
                        .arg(line.isVoid ? "void" : "sell", QString::fromLatin1(line.name))
                        .arg(line.price)
                        .arg(line.quantity)
                        .arg(line.rate)
                        .arg(line.unitCode));
    }
    void pay(std::int32_t cash, std::int32_t cheque, std::int32_t card) override {
        sent.append(QStringLiteral("pay(%1,%2,%3)").arg(cash).arg(cheque).arg(card));
    }
    void refuseName(const dravlin::TextFieldError& error) override {
        sent.append(QStringLiteral("refused(%1)").arg(QString::fromStdString(error.message())));
    }
};

// Remembers every message as "caption: text".
class RecordingMessages final : public MessagePrompts {
public:
    using MessagePrompts::MessagePrompts;
    using MessagePrompts::showMessage;
    void showMessage(const QString& text, const QString& caption) override {
        messages.append(caption + QStringLiteral(": ") + text);
    }
    QStringList messages;
};

// How each program's screen uses the core.
SaleHabits habitsOf(const QString& screen) {
    if (screen == QStringLiteral("Pellandor")) {
        return {dravlin::EmptyName::ShowsAll, dravlin::PaymentClears::ProductAndAmounts, false};
    }
    return {dravlin::EmptyName::KeepsList, dravlin::PaymentClears::ProductFields, true};
}

// The screen column, with one row per program for a case both screens share.
void addForBothScreens(const char* name) {
    QTest::addColumn<QString>("screen");
    for (const char* screen : {"Pellandor", "Trelvanda"}) {
        QTest::addRow("%s: %s", screen, name) << QString::fromLatin1(screen);
    }
}

template <typename T> T* add(QWidget& window, QGridLayout& grid, const char* name, int row) {
    auto* control = new T(&window);
    control->setObjectName(QString::fromLatin1(name));
    grid.addWidget(control, row, 1);
    return control;
}

SaleControls controlsOn(QWidget& window) {
    auto* grid = new QGridLayout(&window);
    auto* list = new QTableView(&window);
    list->setObjectName(QStringLiteral("productList"));
    list->setMinimumSize(520, 380);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->addWidget(list, 0, 0, 10, 1);
    SaleControls controls{add<QLineEdit>(window, *grid, "nameEdit", 0),
                          add<QLineEdit>(window, *grid, "barcodeEdit", 1),
                          add<QLineEdit>(window, *grid, "quantityEdit", 2),
                          add<QLineEdit>(window, *grid, "cashEdit", 3),
                          add<QLineEdit>(window, *grid, "cardEdit", 4),
                          add<QLineEdit>(window, *grid, "chequeEdit", 5),
                          add<QCheckBox>(window, *grid, "voidCheck", 6),
                          list,
                          add<QPushButton>(window, *grid, "sellButton", 7),
                          add<QPushButton>(window, *grid, "payButton", 8)};
    controls.sell->setText(QStringLiteral("Prodaj >>"));
    return controls;
}

// The core on a window of its controls, connected directly, with the product file read and
// listed as a screen opens; shown.
struct CoreScreen : SaleScreenDriver {
    QTemporaryDir folder;
    RecordingMessages prompts;
    RecordingSender sender;
    QWidget window;
    SaleScreenCore core;

    // withFile false: the folder holds no product file.
    explicit CoreScreen(const QString& screen, const QByteArray& products = kSaleShop,
                        bool withFile = true)
        : prompts(screen), core(controlsOn(window), habitsOf(screen), prompts, sender) {
        core.connectActions([this](auto* control, auto signal, auto action) {
            QObject::connect(control, signal, &window, std::move(action));
        });
        core.loadProducts(withFile ? writeProductFile(folder, products)
                                   : folder.filePath(QStringLiteral("Baza.txt")).toStdString());
        core.refill();
        window.show();
        window.activateWindow();
        static_cast<void>(QTest::qWaitForWindowActive(&window));
    }

    // As a screen's own action does when the tick changes.
    void tickVoid() {
        voidCheck()->click();
        core.takeOver();
        core.showFields();
    }

protected:
    QWidget& saleScreen() override { return window; }
};

} // namespace

// What both sale screens do with the product list and their fields, through the core they share;
// each row names the screen whose ways it follows. Each screen's own test shows its controls
// reach the core and what its sender does with a line.
class SaleScreenCoreTest : public QObject {
    Q_OBJECT
private slots:
    void listsEveryProductInFileOrder_data() { addForBothScreens("the sample shop"); }
    void listsEveryProductInFileOrder() {
        QFETCH(QString, screen);
        CoreScreen sale(screen);
        QCOMPARE(sale.listedNames(), kSaleShopNames);
        const ProductListModel& model = sale.core.listModel();
        QStringList headers;
        for (int column = 0; column < model.columnCount(); ++column) {
            headers.append(model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
        }
        QCOMPARE(headers, QStringList({"Naziv", "Barkod", "Cena", "Stopa", "Mera"}));
        // Cena with two decimals, Mera the unit code the file never sets.
        QCOMPARE(model.cellText(sale.rowOf("Keks plazma"), ProductListModel::Price),
                 QStringLiteral("0.05"));
        QCOMPARE(model.cellText(sale.rowOf("Kafa Doncafe 100g"), ProductListModel::Price),
                 QStringLiteral("129.50"));
        for (int row = 0; row < model.rowCount(); ++row) {
            QCOMPARE(model.cellText(row, ProductListModel::Unit), QStringLiteral("0"));
        }
        QCOMPARE(sale.button("sellButton")->text(), QStringLiteral("Prodaj >>"));
        QVERIFY(sale.sender.sent.isEmpty());
        QVERIFY(sale.prompts.messages.isEmpty());
    }

    // The product file's two messages; a line left out can never be sold.
    void productFileMessages_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<QString>("messageStart");
        QTest::addColumn<QString>("messageEnd");
        QTest::addColumn<QStringList>("listed");
        for (const char* screen : {"Pellandor", "Trelvanda"}) {
            QTest::addRow("%s: a name that carries a frame of its own", screen)
                << screen << true << "Greska: Redovi fajla "
                << "koji nisu ucitani (nista od njih nije poslato kasi):\n"
                   "red 2: naziv artikla sadrzi nedozvoljen znak 0x1B"
                << QStringList({"Hleb beli", "Mleko"});
            QTest::addRow("%s: no file", screen)
                << screen << false << "Greska: Problem pri otvaranju fajla: "
                << "/Baza.txt" << QStringList();
        }
    }
    void productFileMessages() {
        QFETCH(QString, screen);
        QFETCH(bool, withFile);
        QFETCH(QString, messageStart);
        QFETCH(QString, messageEnd);
        QFETCH(QStringList, listed);
        CoreScreen sale(screen,
                        "Hleb beli\t123\t45.90\t1\r\n"
                        "Kafa\x1B\\\x1BP*e100000\t124\t45.50\t1\r\n"
                        "Mleko\t125\t99\t2\r\n",
                        withFile);
        QCOMPARE(sale.listedNames(), listed);
        QCOMPARE(sale.prompts.messages.size(), 1);
        QVERIFY2(sale.prompts.messages[0].startsWith(messageStart),
                 qPrintable(sale.prompts.messages[0]));
        QVERIFY2(sale.prompts.messages[0].endsWith(messageEnd),
                 qPrintable(sale.prompts.messages[0]));

        sale.sellBarcode("124", "1");
        QCOMPARE(sale.prompts.messages.last(), screen + ": Nepoznat barkod ?");
        QVERIFY(sale.sender.sent.isEmpty());
        if (withFile) {
            sale.sellBarcode("125", "1");
            QCOMPARE(sale.sender.sent, QStringList{"sell(Mleko,9900,1000,2,0)"});
        }
    }

    // The name field reaches the list's filter; an emptied field shows all in Pellandor and
    // keeps the last filter in Trelvanda. When an edit filters is the sale rules'
    // (SaleRulesTest), the matching the list's (ProductListModelTest).
    void nameFilter_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("backspaces");
        QTest::addColumn<QStringList>("listed");
        const QStringList kaf{"Kafa Grand 200g", "Kafa Doncafe 100g", "KAFILERIJA test"};
        QTest::newRow("Pellandor: kaf, names that begin with it, any case")
            << "Pellandor" << 0 << kaf;
        QTest::newRow("Trelvanda: kaf, names that begin with it, any case")
            << "Trelvanda" << 0 << kaf;
        QTest::newRow("Pellandor: emptied shows all") << "Pellandor" << 3 << kSaleShopNames;
        QTest::newRow("Trelvanda: emptied keeps the last filter") << "Trelvanda" << 3 << kaf;
    }
    void nameFilter() {
        QFETCH(QString, screen);
        QFETCH(int, backspaces);
        QFETCH(QStringList, listed);
        CoreScreen sale(screen);
        QTest::keyClicks(sale.edit("nameEdit"), "kaf");
        for (int i = 0; i < backspaces; ++i) {
            QTest::keyClick(sale.edit("nameEdit"), Qt::Key_Backspace);
        }
        QCOMPARE(sale.listedNames(), listed);
    }

    void clickingARowFillsTheFieldsWithoutFiltering_data() {
        addForBothScreens("a name longer than two characters");
    }
    void clickingARowFillsTheFieldsWithoutFiltering() {
        QFETCH(QString, screen);
        CoreScreen sale(screen);
        sale.clickRow("Kafa Grand 200g");
        QCOMPARE(sale.edit("nameEdit")->text(), QStringLiteral("Kafa Grand 200g"));
        QCOMPARE(sale.edit("barcodeEdit")->text(), QStringLiteral("8600001"));
        QCOMPARE(sale.listedNames(), kSaleShopNames);
        QVERIFY(sale.edit("quantityEdit")->hasFocus());
        QVERIFY(sale.sender.sent.isEmpty());
    }

    // By barcode: the name shows what was sold; the quantity stays for the next scan, whose
    // barcode is selected.
    void quantities_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<int>("sent");
        for (const char* screen : {"Pellandor", "Trelvanda"}) {
            QTest::addRow("%s: empty", screen) << screen << "" << 0;
            QTest::addRow("%s: 1,5", screen) << screen << "1,5" << 1500;
            QTest::addRow("%s: 2", screen) << screen << "2" << 2000;
            QTest::addRow("%s: 0.0005, beyond three decimals", screen) << screen << "0.0005" << 0;
        }
    }
    void quantities() {
        QFETCH(QString, screen);
        QFETCH(QString, quantity);
        QFETCH(int, sent);
        CoreScreen sale(screen);
        sale.sellBarcode("8600002", quantity);
        QCOMPARE(sale.sender.sent,
                 QStringList{QStringLiteral("sell(Kafa Doncafe 100g,12950,%1,1,0)").arg(sent)});
        QCOMPARE(sale.edit("nameEdit")->text(), QStringLiteral("Kafa Doncafe 100g"));
        QCOMPARE(sale.listedNames(), kSaleShopNames);
        QCOMPARE(sale.edit("quantityEdit")->text(), quantity);
        QVERIFY(sale.edit("barcodeEdit")->hasFocus());
        QCOMPARE(sale.edit("barcodeEdit")->selectedText(), QStringLiteral("8600002"));
    }

    // "Prodaj >>" takes the first of two products with one barcode; the second sells from its row.
    void aSharedBarcodeSellsTheFirstProduct_data() { addForBothScreens("barcode 123"); }
    void aSharedBarcodeSellsTheFirstProduct() {
        QFETCH(QString, screen);
        CoreScreen sale(screen);
        sale.sellBarcode("123", "1");
        QCOMPARE(sale.edit("nameEdit")->text(), QStringLiteral("Hleb beli"));
        sale.edit("quantityEdit")->setText("1");
        sale.doubleClickRow("Hleb crni");
        QCOMPARE(sale.sender.sent,
                 QStringList({"sell(Hleb beli,4590,1000,1,0)", "sell(Hleb crni,5200,1000,2,0)"}));
    }

    // The quantity goes with the line; name and barcode show what was sold.
    void aRowSellsAtThePriceItShows_data() { addForBothScreens("0.05"); }
    void aRowSellsAtThePriceItShows() {
        QFETCH(QString, screen);
        CoreScreen sale(screen);
        sale.edit("quantityEdit")->setText("3");
        sale.doubleClickRow("Keks plazma");
        QCOMPARE(sale.sender.sent, QStringList{"sell(Keks plazma,5,3000,1,0)"});
        QCOMPARE(sale.edit("quantityEdit")->text(), QString());
        QCOMPARE(sale.edit("nameEdit")->text(), QStringLiteral("Keks plazma"));
        QCOMPARE(sale.edit("barcodeEdit")->text(), QStringLiteral("8600004"));
    }

    // Whatever way a line goes, its unit code is 0: the file has no units.
    void everyUnitCodeIsZero_data() { addForBothScreens("every row and every barcode"); }
    void everyUnitCodeIsZero() {
        QFETCH(QString, screen);
        CoreScreen sale(screen);
        for (const QString& name : kSaleShopNames) {
            sale.doubleClickRow(name);
            sale.sellBarcode(sale.edit("barcodeEdit")->text(), "1");
        }
        QCOMPARE(sale.sender.sent.size(), 2 * kSaleShopNames.size());
        for (const QString& line : sale.sender.sent) {
            QVERIFY2(line.endsWith(QStringLiteral(",0)")), qPrintable(line));
        }
    }

    // The void flag voids the next line, either way it goes, and is spent by it; Trelvanda's sell
    // button says so while it is set.
    void voiding_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("fromList");
        QTest::addColumn<QString>("tickedCaption");
        for (const bool fromList : {false, true}) {
            const char* way = fromList ? "from the list" : "by barcode";
            QTest::addRow("Pellandor: %s", way) << "Pellandor" << fromList << "Prodaj >>";
            QTest::addRow("Trelvanda: %s", way) << "Trelvanda" << fromList << "Storniraj !!";
        }
    }
    void voiding() {
        QFETCH(QString, screen);
        QFETCH(bool, fromList);
        QFETCH(QString, tickedCaption);
        CoreScreen sale(screen);
        sale.tickVoid();
        QCOMPARE(sale.button("sellButton")->text(), tickedCaption);
        if (fromList) {
            sale.edit("quantityEdit")->setText("2");
            sale.doubleClickRow("Kakao 250g");
        } else {
            sale.sellBarcode("8600003", "2");
        }
        QCOMPARE(sale.sender.sent, QStringList{"void(Kakao 250g,19900,2000,2,0)"});
        QVERIFY(!sale.voidCheck()->isChecked());
        QCOMPARE(sale.button("sellButton")->text(), QStringLiteral("Prodaj >>"));
        sale.sellBarcode("8600003", "2");
        QCOMPARE(sale.sender.sent.last(), QStringLiteral("sell(Kakao 250g,19900,2000,2,0)"));
    }

    // Nothing is sent and nothing changes, the void flag and the typed barcode included.
    void anUnknownBarcodeSendsNothing_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("tickedCaption");
        QTest::newRow("Pellandor") << "Pellandor"
                                   << "Prodaj >>";
        QTest::newRow("Trelvanda") << "Trelvanda"
                                   << "Storniraj !!";
    }
    void anUnknownBarcodeSendsNothing() {
        QFETCH(QString, screen);
        QFETCH(QString, tickedCaption);
        CoreScreen sale(screen);
        sale.tickVoid();
        sale.sellBarcode("8600001 ", "1");
        QCOMPARE(sale.prompts.messages, QStringList{screen + ": Nepoznat barkod ?"});
        QVERIFY(sale.sender.sent.isEmpty());
        QVERIFY(sale.voidCheck()->isChecked());
        QCOMPARE(sale.button("sellButton")->text(), tickedCaption);
        QCOMPARE(sale.edit("barcodeEdit")->text(), QStringLiteral("8600001 "));
    }

    // Cash, cheque, card: the card amount, shown between the other two, goes last. Pellandor
    // empties every field for the next customer, Trelvanda the product's; the void flag is left,
    // and the list keeps its rows, since emptying the name is no user's edit.
    void payment_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("Pellandor") << "Pellandor" << QStringList(6, QString());
        QTest::newRow("Trelvanda") << "Trelvanda" << QStringList({"", "", "", "10", "3,5", "2"});
    }
    void payment() {
        QFETCH(QString, screen);
        QFETCH(QStringList, left);
        CoreScreen sale(screen);
        QTest::keyClicks(sale.edit("nameEdit"), "kaf");
        const QStringList filtered = sale.listedNames();
        sale.edit("barcodeEdit")->setText("8600001");
        sale.edit("quantityEdit")->setText("2");
        sale.edit("cashEdit")->setText("10");
        sale.edit("cardEdit")->setText("3,5");
        sale.edit("chequeEdit")->setText("2");
        sale.voidCheck()->click();
        sale.button("payButton")->click();
        QCOMPARE(sale.sender.sent, QStringList{"pay(1000,200,350)"});
        QCOMPARE(sale.fieldTexts(), left);
        QVERIFY(sale.voidCheck()->isChecked());
        QCOMPARE(sale.listedNames(), filtered);
        QVERIFY(sale.edit("barcodeEdit")->hasFocus());
    }

    // With nothing to send through (Pellandor before its library is bound) each action stops
    // where it is: the fields stay as the user left them.
    void nothingToSendThrough_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("by barcode") << "barcode";
        QTest::newRow("from the list") << "list";
        QTest::newRow("payment") << "pay";
    }
    void nothingToSendThrough() {
        QFETCH(QString, action);
        CoreScreen sale("Pellandor");
        sale.sender.ready = false;
        sale.edit("quantityEdit")->setText("2");
        sale.edit("cashEdit")->setText("10");
        sale.act(action, "Kakao 250g", "8600003");
        QVERIFY(sale.sender.sent.isEmpty());
        QCOMPARE(sale.edit("quantityEdit")->text(), QStringLiteral("2"));
        QCOMPARE(sale.edit("cashEdit")->text(), QStringLiteral("10"));
    }

    // Trelvanda's barcode field, left: the product's name, or nothing at all.
    void showNameOfBarcode_data() {
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<QString>("name");
        QTest::newRow("known") << "8600002"
                               << "Kafa Doncafe 100g";
        QTest::newRow("unknown") << "404"
                                 << "typed";
    }
    void showNameOfBarcode() {
        QFETCH(QString, barcode);
        QFETCH(QString, name);
        CoreScreen sale("Trelvanda");
        sale.edit("nameEdit")->setText("typed");
        sale.edit("barcodeEdit")->setText(barcode);
        sale.core.showNameOfBarcode();
        QCOMPARE(sale.edit("nameEdit")->text(), name);
        QVERIFY(sale.prompts.messages.isEmpty());
        QVERIFY(sale.sender.sent.isEmpty());
    }
};

REGISTER_TEST(SaleScreenCoreTest);
#include "SaleScreenCoreTest.moc"
