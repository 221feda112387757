/*
 * Presents a PaneLog as a flat list model, announcing each removal and insertion to the views
 * around the change itself.
 */
#include "PaneModel.h"

PaneModel::PaneModel(std::size_t lineLimit, QObject* parent)
    : QAbstractListModel(parent), log_(lineLimit) {}

void PaneModel::addText(const QString& text) {
    addOnTop(1, [&] { log_.addText(text); });
}

void PaneModel::addFrame(const std::string& bytes) {
    addOnTop(2, [&] { log_.addFrame(bytes); });
}

// The views hear of the rows that go before the log loses them, then of the new ones.
template <typename Add> void PaneModel::addOnTop(int lines, Add add) {
    // Making room here leaves the log's own trimming nothing to drop, which would otherwise go
    // unannounced. With a limit of 1000 and 1000 lines kept, one more gives an excess of 11: rows
    // 989 to 999 go, and the new line makes 990.
    const auto excess = static_cast<int>(log_.excessFor(static_cast<std::size_t>(lines)));
    if (excess > 0) {
        const int rows = rowCount();
        beginRemoveRows({}, rows - excess, rows - 1);
        log_.dropOldest(static_cast<std::size_t>(excess));
        endRemoveRows();
    }
    beginInsertRows({}, 0, lines - 1);
    add();
    endInsertRows();
}

int PaneModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(log_.size());
}

QVariant PaneModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    return log_.shownLine(static_cast<std::size_t>(index.row()));
}
