/*
 * Serves the caller's product list to a Qt view as a table with a prefix filter. setProducts keeps
 * a pointer to the list, prepares the lower-case names and shows every product; filter then
 * rebuilds rows_, which maps each shown row to a product index. data passes display requests to
 * cellText, which goes through that map and decodes the text on demand. Names and indexes match
 * the list by position, so a change to the list needs a new setProducts.
 */
#include "ProductListModel.h"

#include "Amount.h"
#include "Cp1250.h"

void ProductListModel::setProducts(const std::vector<dravlin::ProductRecord>& products) {
    beginResetModel();
    products_ = &products;
    lowerNames_.clear();
    lowerNames_.reserve(products.size());
    for (const dravlin::ProductRecord& product : products) {
        // Lower-cased once here, so that filter only has to compare.
        lowerNames_.push_back(decodeCp1250(product.name).toLower());
    }
    // A new list starts with every product shown; an earlier prefix is not applied again until
    // filter is called.
    rows_.resize(products.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        rows_[i] = static_cast<int>(i);
    }
    endResetModel();
}

void ProductListModel::filter(const QString& prefix) {
    beginResetModel();
    const QString lower = prefix.toLower();
    rows_.clear();
    for (std::size_t i = 0; i < lowerNames_.size(); ++i) {
        // With the names "Hleb", "Mleko" and "mleveno", the prefix "ML" leaves rows_ as 1, 2, so
        // row 0 shows product 1.
        if (lowerNames_[i].startsWith(lower)) {
            rows_.push_back(static_cast<int>(i));
        }
    }
    endResetModel();
}

QString ProductListModel::cellText(int row, int column) const {
    // Before the first setProducts there is no list to read, and a row past the filtered ones has
    // no product index; both give an empty text.
    if (!products_ || row < 0 || row >= static_cast<int>(rows_.size())) {
        return {};
    }
    const dravlin::ProductRecord& product = (*products_)[static_cast<std::size_t>(rows_[row])];
    switch (column) {
    case Name:
        return decodeCp1250(product.name);
    case Barcode:
        return decodeCp1250(product.barcode);
    case Price:
        return QString::fromStdString(dravlin::formatAmount(product.price, 2));
    case Rate:
        return QString::number(product.rate);
    case Unit:
        return QString::number(product.unitCode);
    default:
        return {};
    }
}

int ProductListModel::rowCount(const QModelIndex& parent) const {
    // Cells of a table have no children, so the count under a valid parent is 0.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ProductListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ProductListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) {
        return {};
    }
    return cellText(index.row(), index.column());
}

QVariant ProductListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) {
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    static const char* const kTitles[ColumnCount] = {"Naziv", "Barkod", "Cena", "Stopa", "Mera"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(kTitles[section])
                                                 : QVariant();
}
