/*
 * Serves a table view from a private vector of article records. setArticles and clear swap the
 * whole content inside a model reset, so attached views ask again for counts, headers and cells.
 * Cell texts are made on demand by cellText, which data calls for the display role. hasColumns_
 * tells a cleared model, which has no headers, from one filled with zero articles, which still has
 * them.
 */
#include "ArticleListModel.h"

#include "Cp1250.h"

#include <QApplication>
#include <QStyle>

void ArticleListModel::clear() {
    beginResetModel();
    articles_.clear();
    hasColumns_ = false;
    endResetModel();
}

void ArticleListModel::setArticles(const std::vector<dravlin::ArticleRecord>& articles) {
    beginResetModel();
    articles_ = articles;
    hasColumns_ = true;
    // The icons are fetched at the first fill and kept; clear leaves them alone.
    if (articleIcon_.isNull()) {
        const QStyle* style = QApplication::style();
        articleIcon_ = style->standardIcon(QStyle::SP_FileIcon);
        nameIcon_ = style->standardIcon(QStyle::SP_FileDialogDetailedView);
        priceIcon_ = style->standardIcon(QStyle::SP_FileDialogInfoView);
    }
    endResetModel();
}

QString ArticleListModel::cellText(int row, int column) const {
    // article() indexes the vector unchecked, so a row such as -1 has to stop here.
    if (row < 0 || row >= rowCount()) {
        return {};
    }
    const dravlin::ArticleRecord& shown = article(row);
    switch (column) {
    case Name:
        return decodeCp1250(shown.name);
    case Price:
        return QString::number(shown.price);
    case Rate:
        return QString::number(shown.taxRate);
    case Unit:
        return QString::number(shown.unit);
    default:
        return {};
    }
}

int ArticleListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(articles_.size());
}

int ArticleListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !hasColumns_ ? 0 : ColumnCount;
}

QVariant ArticleListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return cellText(index.row(), index.column());
    }
    if (role == Qt::DecorationRole && index.column() == Name) {
        return articleIcon_;
    }
    return {};
}

QVariant ArticleListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // columnCount() is 0 before the first fill, and otherwise this bound keeps section inside
    // kTitles.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole: {
        static const char* const kTitles[ColumnCount] = {"Naziv", "Cena", "Stopa", "Mera"};
        return QString::fromLatin1(kTitles[section]);
    }
    case Qt::DecorationRole:
        return section == Name ? nameIcon_ : section == Price ? priceIcon_ : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}
