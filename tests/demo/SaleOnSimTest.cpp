/*
 * Runs one whole sale from start-up to printed receipt against a simulated register. The start-up
 * binds the library and loads the sample products; the test then sells by barcode and from the
 * list, takes the subtotal and pays. The window's fields are checked on the way, and the
 * register's roll is read once the simulator has ended.
 */
#include "CSaleDlg.h"
#include "RecordingDemoPrompts.h"
#include "SaleStartup.h"
#include "SimulatorProcess.h"
#include "TestRegistry.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

// The sale screen as pellandor starts it, with the real libDravlin.so from beside the program,
// selling from the sample product file on dravlin-sim over its pseudo-terminal.
class SaleOnSimTest : public QObject {
    Q_OBJECT
private slots:
    void sellsTwoProductsAndPays() {
        QTemporaryDir folder;
        const QString roll = folder.filePath(QStringLiteral("roll.txt"));
        RecordingDemoPrompts prompts;
        CSaleDlg screen(prompts);
        StartupOutcome outcome;
        {
            // The inner block sets the simulator's life: leaving it ends the process, and only
            // after that is the roll read.
            SimulatorProcess sim({QStringLiteral("--roll"), roll});
            QVERIFY2(!sim.device().isEmpty(), qPrintable(sim.startText()));
            // Must be set before startUp(), which connects to the register, and is held until the
            // end of the block.
            const ScopedVariable com1("DRAVLIN_COM1", sim.device());
            StartupOptions options;
            options.places = {PELLANDOR_DIR, false};
            options.productFile = DRAVLIN_SAMPLE_PRODUCTS;
            options.readyTimeout = std::chrono::milliseconds(kBoundMs);
            outcome = startUp(screen, prompts, options);
            // An exit status would mean that the program is to end without showing its window.
            QVERIFY(!outcome.exitStatus);
            QCOMPARE(prompts.messages, QStringList{});
            screen.show();
            QVERIFY(QTest::qWaitForWindowExposed(&screen));

            // Two of the first product by its barcode, one and a half of another from its row.
            auto* barcode = screen.findChild<QLineEdit*>(QStringLiteral("barcodeEdit"));
            auto* quantity = screen.findChild<QLineEdit*>(QStringLiteral("quantityEdit"));
            barcode->setText(QStringLiteral("8600101624543"));
            quantity->setText(QStringLiteral("2"));
            screen.findChild<QPushButton*>(QStringLiteral("sellButton"))->click();
            QCOMPARE(screen.fields().name, QStringLiteral("Hleb beli 500g"));

            auto* list = screen.findChild<QTableView*>(QStringLiteral("productList"));
            // Rows count from 0, so this is the third product. The name is checked first, so that
            // a changed sample file fails here and not in the sums below.
            const int row = 2;
            QCOMPARE(screen.listModel().cellText(row, ProductListModel::Name),
                     QStringLiteral("Hleb crni 500g"));
            // visualRect() gives viewport coordinates, which is why the mouse events below go to
            // the viewport and not to the table itself.
            const QPoint cell = list->visualRect(screen.listModel().index(row, 0)).center();
            // Set before the double-click, because the double-click is what sells the row.
            quantity->setText(QStringLiteral("1,5"));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell);

            // 2 x 62.99 + 1.5 x 74.99, the line rounded to the hundredth.
            screen.findChild<QPushButton*>(QStringLiteral("subtotalButton"))->click();
            // 2 x 62.99 is 125.98, and 1.5 x 74.99 is 112.485, rounded to 112.49; together 238.47.
            QCOMPARE(screen.findChild<QLineEdit*>(QStringLiteral("cashEdit"))->text(),
                     QStringLiteral("238.47"));
            // Replaces the subtotal in the cash field with more than is due, so that the receipt
            // must show change.
            screen.findChild<QLineEdit*>(QStringLiteral("cashEdit"))->setText("250");
            screen.findChild<QPushButton*>(QStringLiteral("payButton"))->click();
            QCOMPARE(prompts.messages, QStringList{});
        }
        // The register has ended, so its roll is complete.
        QFile file(roll);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString printed = QString::fromLatin1(file.readAll());
        const QStringList lines = printed.split('\n');
        // Name and amount are matched at the two ends of one line, whatever fills the space
        // between them. Only the end is trimmed, so the text must begin in the first column.
        const auto hasLine = [&lines](const QString& start, const QString& end) {
            for (const QString& line : lines) {
                if (line.startsWith(start) && line.trimmed().endsWith(end)) {
                    return true;
                }
            }
            return false;
        };
        QVERIFY2(hasLine("Hleb beli 500g", "125.98 G"), qPrintable(printed));
        QVERIFY2(hasLine("Hleb crni 500g", "112.49 G"), qPrintable(printed));
        QVERIFY2(hasLine("UKUPNO", "238.47"), qPrintable(printed));
        QVERIFY2(hasLine("Gotovina", "250.00"), qPrintable(printed));
        // The change is 250.00 - 238.47 = 11.53.
        QVERIFY2(hasLine("Kusur", "11.53"), qPrintable(printed));
    }
};

REGISTER_TEST(SaleOnSimTest);
#include "SaleOnSimTest.moc"
