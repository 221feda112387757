#pragma once

#include "ExchangeAssembler.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QStringMatcher>

#include <cstdint>
#include <deque>

// The protocol view's rows: the newest exchanges in a bounded ring, and the ones the filter lets
// through, oldest first. A row costs the same to add at the 100,000th as at the first: full, the
// ring drops its oldest hundredth at once, so the view hears of a removal rarely. Each row is
// decoded once, when it comes or changes, and kept as its column texts: painting and filtering
// read those and never decode again.
class ExchangeModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr std::size_t kRowLimit = 100000;

    struct Filter {
        QString code;              // empty: every command
        bool problemsOnly = false; // refusals and link errors only
        QString text;              // shown somewhere in the row, case aside
    };

    explicit ExchangeModel(std::size_t rowLimit = kRowLimit, QObject* parent = nullptr);

    // From the assembler: a new row, or a change to one (found by its sequence).
    void take(const dravlin::ExchangeRecord& row, bool added);
    void clear();

    void setFilter(const Filter& filter);
    const Filter& filter() const { return filter_; }

    std::size_t keptRows() const { return rows_.size(); }
    const dravlin::ExchangeRecord& shownRow(int row) const;
    // The columns of a shown row as the view shows them.
    QString shownText(int row, int column) const;
    QStringList shownTexts(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // A kept row: the exchange and its columns' texts, joined by kColumnBreak.
    struct Kept {
        dravlin::ExchangeRecord record;
        QString texts;
    };

    static Kept decoded(const dravlin::ExchangeRecord& row);
    bool passes(const Kept& row) const;
    const Kept* find(std::uint64_t sequence) const;
    const Kept& shownKept(int row) const;
    void dropOldest();

    std::size_t rowLimit_;
    std::deque<Kept> rows_;           // consecutive sequences, oldest first
    std::deque<std::uint64_t> shown_; // sequences that pass the filter, ascending
    Filter filter_;
    QStringMatcher textMatcher_; // the filter's text, case aside
};
