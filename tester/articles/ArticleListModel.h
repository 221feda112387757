#pragma once

#include "Records.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QString>

#include <vector>

// The article list screen's rows: name, price in whole hundredths, tax rate and unit, in the
// register's order. It holds its own copy of the articles, so a walk that refills the session's
// list cannot pull the rows from under a repaint. Until the first fill it has no columns at all.
class ArticleListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Price, Rate, Unit, ColumnCount };

    // No rows and no columns, as before the first read.
    void clear();
    // Rows for these articles, with the four columns.
    void setArticles(const std::vector<dravlin::ArticleRecord>& articles);

    const dravlin::ArticleRecord& article(int row) const { return articles_[std::size_t(row)]; }
    // What a cell shows: the name as it stands, the numbers as signed decimals.
    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<dravlin::ArticleRecord> articles_;
    bool hasColumns_ = false;
    QIcon articleIcon_;
    QIcon nameIcon_;
    QIcon priceIcon_;
};
