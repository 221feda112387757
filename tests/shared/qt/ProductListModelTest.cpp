#include "ProductListModel.h"
#include "TestRegistry.h"

#include <QTest>

namespace {

// Names that begin with "kaf" in different cases and one that holds it further on.
const std::vector<dravlin::ProductRecord> kShop = {
    {"Kafa Grand 200g", "8600001", 24590, 1, 0}, {"Kafa Doncafe 100g", "8600002", 12950, 1, 0},
    {"Kakao 250g", "8600003", 19900, 2, 0},      {"KAFILERIJA test", "555", 1000, 1, 0},
    {"Mleko kafeno", "556", 1000, 1, 0},
};

} // namespace

// The filter both sale screens put on their lists; each screen's own test shows only that its name
// field reaches it, and SaleRulesTest when an edit filters at all.
class ProductListModelTest : public QObject {
    Q_OBJECT
private slots:
    void filtersByTheStartOfTheNameInAnyCase_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QStringList>("listed");
        const QStringList kaf{"Kafa Grand 200g", "Kafa Doncafe 100g", "KAFILERIJA test"};
        QTest::newRow("kaf: names that begin with it, any case") << "kaf" << kaf;
        QTest::newRow("kafa d") << "kafa d" << QStringList{"Kafa Doncafe 100g"};
        QTest::newRow("nothing begins so") << "xyz" << QStringList{};
        QTest::newRow("empty: all, in list order")
            << ""
            << QStringList{"Kafa Grand 200g", "Kafa Doncafe 100g", "Kakao 250g", "KAFILERIJA test",
                           "Mleko kafeno"};
    }
    void filtersByTheStartOfTheNameInAnyCase() {
        QFETCH(QString, prefix);
        QFETCH(QStringList, listed);
        ProductListModel model;
        model.setProducts(kShop);
        model.filter(prefix);
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row) {
            names.append(model.cellText(row, ProductListModel::Name));
        }
        QCOMPARE(names, listed);
    }
};

REGISTER_TEST(ProductListModelTest);
#include "ProductListModelTest.moc"
