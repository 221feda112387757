#include "ExchangeModel.h"

#include "ExchangeFormat.h"

#include <QBrush>
#include <QColor>

#include <algorithm>

ExchangeModel::ExchangeModel(std::size_t rowLimit, QObject* parent)
    : QAbstractTableModel(parent), rowLimit_(std::max<std::size_t>(rowLimit, 1)) {}

void ExchangeModel::take(const dravlin::ExchangeRecord& row, bool added) {
    if (added) {
        // Sequences follow one another; a new run of them (a new log) starts the ring over.
        if (!rows_.empty() && row.sequence != rows_.back().sequence + 1) {
            clear();
        }
        rows_.push_back(row);
        if (passes(row)) {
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
    auto* kept = const_cast<dravlin::ExchangeRecord*>(find(row.sequence));
    if (!kept) {
        return;
    }
    *kept = row;
    const auto place = std::lower_bound(shown_.begin(), shown_.end(), row.sequence);
    const int at = static_cast<int>(place - shown_.begin());
    const bool wasShown = place != shown_.end() && *place == row.sequence;
    const bool show = passes(row);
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
    const std::size_t drop = std::max<std::size_t>(rowLimit_ / 100, 1);
    rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(drop));
    const std::uint64_t first = rows_.empty() ? UINT64_MAX : rows_.front().sequence;
    const auto end = std::lower_bound(shown_.begin(), shown_.end(), first);
    if (end != shown_.begin()) {
        beginRemoveRows({}, 0, static_cast<int>(end - shown_.begin()) - 1);
        shown_.erase(shown_.begin(), end);
        endRemoveRows();
    }
}

void ExchangeModel::setFilter(const Filter& filter) {
    beginResetModel();
    filter_ = filter;
    shown_.clear();
    for (const auto& row : rows_) {
        if (passes(row)) {
            shown_.push_back(row.sequence);
        }
    }
    endResetModel();
}

bool ExchangeModel::passes(const dravlin::ExchangeRecord& row) const {
    if (filter_.problemsOnly && !isProblem(row)) {
        return false;
    }
    if (!filter_.code.isEmpty() && exchangeCode(row) != filter_.code) {
        return false;
    }
    if (!filter_.text.isEmpty()) {
        return exchangeTexts(row)
            .join(QLatin1Char(' '))
            .contains(filter_.text, Qt::CaseInsensitive);
    }
    return true;
}

const dravlin::ExchangeRecord* ExchangeModel::find(std::uint64_t sequence) const {
    if (rows_.empty() || sequence < rows_.front().sequence) {
        return nullptr;
    }
    const std::uint64_t offset = sequence - rows_.front().sequence;
    return offset < rows_.size() ? &rows_[static_cast<std::size_t>(offset)] : nullptr;
}

const dravlin::ExchangeRecord& ExchangeModel::shownRow(int row) const {
    return *find(shown_[static_cast<std::size_t>(row)]);
}

int ExchangeModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int ExchangeModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : exchangeColumn::Count;
}

QVariant ExchangeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const dravlin::ExchangeRecord& row = shownRow(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return exchangeText(row, index.column());
    case Qt::ToolTipRole:
        // The whole text of a long field that the column cuts.
        return exchangeText(row, index.column());
    case Qt::ForegroundRole:
        return isProblem(row) ? QVariant(QBrush(QColor(0xB0, 0x00, 0x00))) : QVariant();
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
