/*
 * Keeps the newest exchanges up to a limit and offers the table those that pass the filter. Rows
 * are stored with their decoded text, so searching and painting do not decode again. The list of
 * shown rows holds ascending sequence numbers, and since the kept sequences have no gaps, a number
 * leads to its row by subtraction. Adding, updating and dropping rows must preserve both orders,
 * and the view is told of each change to the shown list.
 */
#include "ExchangeModel.h"

#include "ExchangeFormat.h"

#include <QBrush>
#include <QColor>

#include <algorithm>

namespace {

// Between two columns of a kept row. No column holds it: control characters in the bytes show as
// their hex value, so a search for it finds nothing rather than a match across two columns.
constexpr QChar kColumnBreak = QLatin1Char('\n');

// In "a\nb\nc", column 1 starts at 2 and ends before 3, which gives "b"; the last column has no
// break after it and runs to the end. The column must exist: past the last one the search fails
// and starts over at the beginning. The result points into the given text and must not outlive it.
QStringView columnOf(const QString& texts, int column) {
    qsizetype start = 0;
    for (int skipped = 0; skipped < column; ++skipped) {
        start = texts.indexOf(kColumnBreak, start) + 1;
    }
    const qsizetype end = texts.indexOf(kColumnBreak, start);
    return QStringView(texts).mid(start, end < 0 ? texts.size() - start : end - start);
}

} // namespace

// A limit of 0 is raised to 1, as otherwise each row would be dropped as soon as it was added.
ExchangeModel::ExchangeModel(std::size_t rowLimit, QObject* parent)
    : QAbstractTableModel(parent), rowLimit_(std::max<std::size_t>(rowLimit, 1)) {
    textMatcher_.setCaseSensitivity(Qt::CaseInsensitive);
}

ExchangeModel::Kept ExchangeModel::decoded(const dravlin::ExchangeRecord& row) {
    return {row, exchangeTexts(row).join(kColumnBreak)};
}

// Takes a new row at the end, or the new state of a row already kept. An update for a row that has
// since been dropped is ignored.
void ExchangeModel::take(const dravlin::ExchangeRecord& row, bool added) {
    if (added) {
        // Sequences follow one another; a new run of them (a new log) starts the ring over.
        if (!rows_.empty() && row.sequence != rows_.back().record.sequence + 1) {
            clear();
        }
        rows_.push_back(decoded(row));
        if (passes(rows_.back())) {
            const int at = static_cast<int>(shown_.size());
            beginInsertRows({}, at, at);
            shown_.push_back(row.sequence);
            endInsertRows();
        }
        if (rows_.size() > rowLimit_) {
            dropOldest();
        }
        return;
    }
    auto* kept = const_cast<Kept*>(find(row.sequence));
    if (!kept) {
        return;
    }
    *kept = decoded(row);
    // The new state can change whether the row passes: with only problems shown, a waiting row is
    // hidden and has to appear once it is refused. The ascending order gives its place: 7 goes
    // between 4 and 9, at row 1.
    const auto place = std::lower_bound(shown_.begin(), shown_.end(), row.sequence);
    const int at = static_cast<int>(place - shown_.begin());
    const bool wasShown = place != shown_.end() && *place == row.sequence;
    const bool show = passes(*kept);
    if (wasShown && show) {
        emit dataChanged(index(at, 0), index(at, exchangeColumn::Count - 1));
    } else if (wasShown) {
        beginRemoveRows({}, at, at);
        shown_.erase(place);
        endRemoveRows();
    } else if (show) {
        beginInsertRows({}, at, at);
        shown_.insert(place, row.sequence);
        endInsertRows();
    }
}

void ExchangeModel::clear() {
    beginResetModel();
    rows_.clear();
    shown_.clear();
    endResetModel();
}

void ExchangeModel::dropOldest() {
    // Drops a hundredth of the limit at a time, at least one row. With a limit of 100,000, the row
    // that exceeds it removes 1,000, and the next 999 rows are added without moving anything.
    const std::size_t drop = std::max<std::size_t>(rowLimit_ / 100, 1);
    rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(drop));
    const std::uint64_t first = rows_.empty() ? UINT64_MAX : rows_.front().record.sequence;
    // The shown rows to remove are always at the front: with 3, 8 and 12 shown and 10 the oldest
    // kept, rows 0 to 1 go. The last row passed to Qt is inclusive, hence the minus one.
    const auto end = std::lower_bound(shown_.begin(), shown_.end(), first);
    if (end != shown_.begin()) {
        beginRemoveRows({}, 0, static_cast<int>(end - shown_.begin()) - 1);
        shown_.erase(shown_.begin(), end);
        endRemoveRows();
    }
}

// Tests the kept rows anew under a single reset, as almost any row may come or go. The matcher
// gets its pattern before the loop, because passes() searches with it.
void ExchangeModel::setFilter(const Filter& filter) {
    beginResetModel();
    filter_ = filter;
    textMatcher_.setPattern(filter_.text);
    shown_.clear();
    for (const Kept& row : rows_) {
        if (passes(row)) {
            shown_.push_back(row.record.sequence);
        }
    }
    endResetModel();
}

// The conditions must all hold, and an empty code or text sets none. The text search comes last,
// as it reads the whole row; it ignores case, while the code has to match exactly.
bool ExchangeModel::passes(const Kept& row) const {
    if (filter_.problemsOnly && !isProblem(row.record)) {
        return false;
    }
    if (!filter_.code.isEmpty() && exchangeCode(row.record) != filter_.code) {
        return false;
    }
    if (!filter_.text.isEmpty()) {
        return !filter_.text.contains(kColumnBreak) && textMatcher_.indexIn(row.texts) >= 0;
    }
    return true;
}

// With 501 as the oldest kept sequence, 503 is at index 2. A number older than the first row or
// beyond the last gives null.
const ExchangeModel::Kept* ExchangeModel::find(std::uint64_t sequence) const {
    if (rows_.empty() || sequence < rows_.front().record.sequence) {
        return nullptr;
    }
    const std::uint64_t offset = sequence - rows_.front().record.sequence;
    return offset < rows_.size() ? &rows_[static_cast<std::size_t>(offset)] : nullptr;
}

// The row is not checked here, so callers must stay below rowCount(): data() tests it, and the
// dialog's loops end there.
const ExchangeModel::Kept& ExchangeModel::shownKept(int row) const {
    return *find(shown_[static_cast<std::size_t>(row)]);
}

const dravlin::ExchangeRecord& ExchangeModel::shownRow(int row) const {
    return shownKept(row).record;
}

QString ExchangeModel::shownText(int row, int column) const {
    return columnOf(shownKept(row).texts, column).toString();
}

QStringList ExchangeModel::shownTexts(int row) const {
    // Empty columns keep their place in the split, so the list can be indexed by column number.
    return shownKept(row).texts.split(kColumnBreak);
}

int ExchangeModel::rowCount(const QModelIndex& parent) const {
    // A table has no rows below a cell, so a valid parent gets 0, as Qt expects of a flat model.
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int ExchangeModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : exchangeColumn::Count;
}

QVariant ExchangeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    // The whole text of a long field that the column cuts.
    case Qt::ToolTipRole:
        return shownText(index.row(), index.column());
    case Qt::ForegroundRole:
        return isProblem(shownRow(index.row())) ? QVariant(QBrush(QColor(0xB0, 0x00, 0x00)))
                                                : QVariant();
    case Qt::TextAlignmentRole:
        if (index.column() == exchangeColumn::Time || index.column() == exchangeColumn::Sequence ||
            index.column() == exchangeColumn::Duration) {
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        }
        return {};
    default:
        return {};
    }
}

QVariant ExchangeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < exchangeColumn::Count) {
        return exchangeHeaders().at(section);
    }
    return {};
}
