#pragma once

#include "ProductFile.h"

#include <QAbstractTableModel>
#include <QString>

#include <vector>

// The products of the sale screen as rows "Naziv", "Barkod", "Cena", "Stopa", "Mera", filtered by
// the start of the name in any letter case. Cells are made only for the rows on screen, so a file
// of 100,000 products fills and filters at once.
class ProductListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Barcode, Price, Rate, Unit, ColumnCount };

    // The products stay the caller's and must outlive the model or the next call.
    void setProducts(const std::vector<dravlin::ProductRecord>& products);

    // Keeps the products whose name in lower case begins with prefix in lower case, in list order;
    // an empty prefix keeps them all.
    void filter(const QString& prefix);

    // What a cell shows: the name and barcode as they stand, the price with two decimals, the rate
    // and the unit code in decimal.
    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const std::vector<dravlin::ProductRecord>* products_ = nullptr;
    std::vector<QString> lowerNames_; // one per product, for filtering
    std::vector<int> rows_;           // product index of each row
};
