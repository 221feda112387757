#pragma once

#include "ProductListModel.h"

#include <QByteArray>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

// A small shop: two products sharing a barcode, a price of 5 hundredths, names that begin with
// "kaf" in different cases and one that holds it further on.
inline const QByteArray kSaleShop = "Kafa Grand 200g\t8600001\t245.90\t1\r\n"
                                    "Kafa Doncafe 100g\t8600002\t129,5\t1\r\n"
                                    "Kakao 250g\t8600003\t199\t2\r\n"
                                    "Keks plazma\t8600004\t0.05\t1\r\n"
                                    "Hleb beli\t123\t45.90\t1\r\n"
                                    "Hleb crni\t123\t52\t2\r\n"
                                    "KAFILERIJA test\t555\t10\t3\r\n"
                                    "Mleko kafeno\t556\t10\t1\r\n";

inline const QStringList kSaleShopNames{"Kafa Grand 200g", "Kafa Doncafe 100g", "Kakao 250g",
                                        "Keks plazma",     "Hleb beli",         "Hleb crni",
                                        "KAFILERIJA test", "Mleko kafeno"};

// Writes the products as Baza.txt into the folder; its path.
inline std::string writeProductFile(const QTemporaryDir& folder, const QByteArray& products) {
    const QString path = folder.filePath(QStringLiteral("Baza.txt"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(products);
    }
    return path.toStdString();
}

// Uses a sale screen's controls as a user does; both programs' screens name them alike.
class SaleScreenDriver {
public:
    virtual ~SaleScreenDriver() = default;

    template <typename T> T* control(const QString& name) {
        return saleScreen().findChild<T*>(name);
    }
    QLineEdit* edit(const QString& name) { return control<QLineEdit>(name); }
    QPushButton* button(const QString& name) { return control<QPushButton>(name); }
    QCheckBox* voidCheck() { return control<QCheckBox>(QStringLiteral("voidCheck")); }
    QTableView* list() { return control<QTableView>(QStringLiteral("productList")); }
    const ProductListModel& listModel() { return *static_cast<ProductListModel*>(list()->model()); }

    QStringList listedNames() {
        QStringList names;
        for (int row = 0; row < listModel().rowCount(); ++row) {
            names.append(listModel().cellText(row, ProductListModel::Name));
        }
        return names;
    }
    int rowOf(const QString& name) { return static_cast<int>(listedNames().indexOf(name)); }
    void clickRow(const QString& name) {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cellCentre(name));
    }
    void doubleClickRow(const QString& name) {
        clickRow(name);
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, cellCentre(name));
    }
    void sellBarcode(const QString& barcode, const QString& quantity) {
        edit(QStringLiteral("barcodeEdit"))->setText(barcode);
        edit(QStringLiteral("quantityEdit"))->setText(quantity);
        button(QStringLiteral("sellButton"))->click();
    }
    // Sells the product by its barcode ("barcode") or from its row ("list"), or pays ("pay"),
    // with what the other fields hold.
    void act(const QString& way, const QString& name, const QString& barcode) {
        if (way == QStringLiteral("barcode")) {
            edit(QStringLiteral("barcodeEdit"))->setText(barcode);
            button(QStringLiteral("sellButton"))->click();
        } else if (way == QStringLiteral("list")) {
            doubleClickRow(name);
        } else {
            button(QStringLiteral("payButton"))->click();
        }
    }
    // Name, barcode, quantity, cash, card and cheque.
    QStringList fieldTexts() {
        QStringList texts;
        for (const char* name :
             {"nameEdit", "barcodeEdit", "quantityEdit", "cashEdit", "cardEdit", "chequeEdit"}) {
            texts.append(edit(QString::fromLatin1(name))->text());
        }
        return texts;
    }

protected:
    virtual QWidget& saleScreen() = 0;

private:
    QPoint cellCentre(const QString& name) {
        return list()->visualRect(listModel().index(rowOf(name), 0)).center();
    }
};
