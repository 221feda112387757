#include "PaneView.h"

#include "PaneModel.h"

#include <QClipboard>
#include <QFontInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>

#include <algorithm>

PaneView::PaneView(QWidget* parent) : QAbstractItemView(parent) {
    setSelectionMode(ExtendedSelection);
    setSelectionBehavior(SelectRows);
    setEditTriggers(NoEditTriggers);
    setTextElideMode(Qt::ElideNone);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->installEventFilter(this);
    horizontalScrollBar()->installEventFilter(this);
}

void PaneView::setModel(QAbstractItemModel* model) {
    disconnect(removedConnection_);
    paneModel_ = qobject_cast<const PaneModel*>(model);
    QAbstractItemView::setModel(model);
    if (model) {
        removedConnection_ = connect(model, &QAbstractItemModel::rowsRemoved, this,
                                     [this](const QModelIndex& parent) { rowsRemoved(parent); });
    }
    pendingShift_ = 0;
    behind_ = true;
    catchUp();
}

QString PaneView::selectedText() const {
    if (!selectionModel()) {
        return {};
    }
    QModelIndexList selected = selectionModel()->selectedIndexes();
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList lines;
    lines.reserve(selected.size());
    for (const QModelIndex& index : selected) {
        lines.append(index.data(Qt::DisplayRole).toString());
    }
    return lines.join(QLatin1Char('\n'));
}

QRect PaneView::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.parent() != rootIndex()) {
        return {};
    }
    return {-horizontalOffset(), (index.row() - firstShownRow()) * rowHeight(),
            std::max(contentWidth(), viewport()->width()), rowHeight()};
}

void PaneView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || index.parent() != rootIndex()) {
        return;
    }
    catchUp();
    const int row = index.row();
    const int top = firstShownRow();
    const int shown = std::max(1, shownRows());
    int newTop = top;
    switch (hint) {
    case PositionAtTop:
        newTop = row;
        break;
    case PositionAtBottom:
        newTop = row - shown + 1;
        break;
    case PositionAtCenter:
        newTop = row - shown / 2;
        break;
    case EnsureVisible:
        if (row < top) {
            newTop = row;
        } else if (row >= top + shown) {
            newTop = row - shown + 1;
        }
        break;
    }
    verticalScrollBar()->setValue(newTop);
}

QModelIndex PaneView::indexAt(const QPoint& point) const {
    const int row = rowAt(point.y());
    if (!model() || point.y() < 0 || row >= rows()) {
        return {};
    }
    return model()->index(row, 0, rootIndex());
}

// Up and down move the current line; left and right scroll, as the lines are wider than the pane.
QModelIndex PaneView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int count = rows();
    const QModelIndex current = currentIndex();
    if (!model() || count == 0) {
        return {};
    }
    const int page = std::max(1, shownRows() - 1);
    int row = current.isValid() ? current.row() : -1;
    switch (action) {
    case MoveUp:
    case MovePrevious:
        --row;
        break;
    case MoveDown:
    case MoveNext:
        ++row;
        break;
    case MovePageUp:
        row -= page;
        break;
    case MovePageDown:
        row += page;
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = count - 1;
        break;
    case MoveLeft:
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return current;
    case MoveRight:
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return current;
    }
    return model()->index(std::clamp(row, 0, count - 1), 0, rootIndex());
}

int PaneView::horizontalOffset() const {
    return horizontalScrollBar()->value();
}

int PaneView::verticalOffset() const {
    return firstShownRow() * rowHeight();
}

bool PaneView::isIndexHidden(const QModelIndex&) const {
    return false;
}

// The rectangle is in the viewport; a drag that scrolled may reach above or below it.
void PaneView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) {
    const int count = rows();
    if (!model() || !selectionModel() || count == 0) {
        return;
    }
    const QRect area = rect.normalized();
    const int first = std::clamp(rowAt(area.top()), 0, count - 1);
    const int last = std::clamp(rowAt(area.bottom()), 0, count - 1);
    selectionModel()->select(
        QItemSelection(model()->index(first, 0, rootIndex()), model()->index(last, 0, rootIndex())),
        flags);
}

QRegion PaneView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        if (range.isValid() && range.parent() == rootIndex()) {
            const QRect top = visualRect(range.topLeft());
            const QRect bottom = visualRect(range.bottomRight());
            region += (top | bottom) & viewport()->rect();
        }
    }
    return region;
}

void PaneView::updateGeometries() {
    behind_ = true;
    catchUp();
    QAbstractItemView::updateGeometries();
}

// The rows in sight are painted again, whichever way the pane scrolled.
void PaneView::scrollContentsBy(int, int) {
    viewport()->update();
}

// Lines are drawn as plain text: the style's item painting lays every line out as a paragraph
// and costs several times more, which a pane repainted ten times a second during a load test
// pays in full. In a fixed-width font only the characters in sight are drawn.
void PaneView::paintEvent(QPaintEvent* event) {
    const int count = rows();
    if (!model() || count == 0) {
        return;
    }
    QPainter painter(viewport());
    const QPalette::ColorGroup group = !isEnabled()       ? QPalette::Disabled
                                       : isActiveWindow() ? QPalette::Active
                                                          : QPalette::Inactive;
    const QModelIndex current = currentIndex();
    const bool focused = hasFocus() && current.isValid();
    const QFontMetrics metrics = fontMetrics();
    const int baseline = (rowHeight() - metrics.height()) / 2 + metrics.ascent();
    const int width = characterWidth();
    const int margin = textMargins_ / 2;
    const bool fixedPitch = QFontInfo(font()).fixedPitch();
    const int firstColumn = fixedPitch ? std::max(0, (horizontalOffset() - margin) / width) : 0;
    const int columns = fixedPitch ? viewport()->width() / width + 2 : -1;
    const int first = std::max(0, rowAt(event->rect().top()));
    const int last = std::min(count - 1, rowAt(event->rect().bottom()));
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        const QRect line = visualRect(index);
        const bool selected = selectionModel() && selectionModel()->isSelected(index);
        if (selected) {
            painter.fillRect(line, palette().brush(group, QPalette::Highlight));
        }
        painter.setPen(
            palette().color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        painter.drawText(QPoint(line.left() + margin + firstColumn * width, line.top() + baseline),
                         index.data().toString().mid(firstColumn, columns));
        if (focused && index == current) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = line;
            focus.backgroundColor =
                palette().color(group, selected ? QPalette::Highlight : QPalette::Base);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
        }
    }
}

// Ctrl+C copies every selected line, not only the current one as the stock views do; with
// nothing selected the clipboard keeps what it had.
void PaneView::keyPressEvent(QKeyEvent* event) {
    catchUp();
    if (event == QKeySequence::Copy) {
        if (selectionModel() && selectionModel()->hasSelection()) {
            QGuiApplication::clipboard()->setText(selectedText());
        }
        event->accept();
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

// The user reaches for the pane: what they scroll or select is what is up to date.
bool PaneView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel) {
        catchUp();
    }
    return QAbstractItemView::viewportEvent(event);
}

bool PaneView::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == verticalScrollBar() || watched == horizontalScrollBar()) &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel ||
         event->type() == QEvent::KeyPress)) {
        catchUp();
    }
    return QAbstractItemView::eventFilter(watched, event);
}

// While hidden the pane only counts its lines.
void PaneView::showEvent(QShowEvent* event) {
    QAbstractItemView::showEvent(event);
    catchUp();
}

void PaneView::timerEvent(QTimerEvent* event) {
    if (event->timerId() == catchUpTimer_.timerId()) {
        catchUp();
        return;
    }
    QAbstractItemView::timerEvent(event);
}

void PaneView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        rowHeight_ = 0;
        characterWidth_ = 0;
        behind_ = true;
        catchUp();
    }
    QAbstractItemView::changeEvent(event);
}

// Lines put on top of lines in sight push them down by as many rows; a view at the top stays
// there and so shows the newest line. The stock handling (editors, lazy fetching) has nothing to
// do here.
void PaneView::rowsInserted(const QModelIndex& parent, int start, int end) {
    if (parent != rootIndex()) {
        return;
    }
    const int top = firstShownRow();
    if (top > 0 && start <= top) {
        pendingShift_ += end - start + 1;
    }
    catchUpSoon();
}

void PaneView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    const int top = firstShownRow();
    removedAbove_ = (parent == rootIndex() && start < top) ? std::min(end + 1, top) - start : 0;
}

// Lines going from above the lines in sight pull them up; from below, they change nothing in
// sight unless the view was at the bottom, where it stays.
void PaneView::rowsRemoved(const QModelIndex& parent) {
    if (parent != rootIndex()) {
        return;
    }
    pendingShift_ -= removedAbove_;
    removedAbove_ = 0;
    catchUpSoon();
}

void PaneView::catchUpSoon() {
    behind_ = true;
    if (!isVisible() || catchUpTimer_.isActive()) {
        return;
    }
    const qint64 since = sinceCatchUp_.isValid() ? sinceCatchUp_.elapsed() : kCatchUpIntervalMs;
    catchUpTimer_.start(static_cast<int>(std::max<qint64>(0, kCatchUpIntervalMs - since)), this);
}

// The scroll bars take the lines' count and the rows in sight are painted again.
void PaneView::catchUp() {
    catchUpTimer_.stop();
    if (!behind_) {
        return;
    }
    behind_ = false;
    sinceCatchUp_.start();
    const int top = firstShownRow();
    pendingShift_ = 0;
    updateScrollRanges();
    verticalScrollBar()->setValue(top);
    viewport()->update();
}

int PaneView::rows() const {
    return model() ? model()->rowCount(rootIndex()) : 0;
}

// The vertical scroll bar counts rows, so that its value is the row at the top, give or take the
// lines that came or went since it last caught up.
int PaneView::firstShownRow() const {
    const int lowest = std::max(0, rows() - shownRows());
    return std::clamp(verticalScrollBar()->value() + pendingShift_, 0, lowest);
}

// Rows wholly in sight.
int PaneView::shownRows() const {
    return viewport()->height() / rowHeight();
}

int PaneView::rowAt(int y) const {
    const int height = rowHeight();
    // Rounded down, also above the viewport.
    const int rowsDown = y >= 0 ? y / height : -((-y + height - 1) / height);
    return firstShownRow() + rowsDown;
}

int PaneView::rowHeight() const {
    if (rowHeight_ == 0) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.features |= QStyleOptionViewItem::HasDisplay;
        option.text = QStringLiteral("W");
        rowHeight_ = std::max(
            1, style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, {}, this).height());
    }
    return rowHeight_;
}

int PaneView::characterWidth() const {
    if (characterWidth_ == 0) {
        characterWidth_ = std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('W')));
        textMargins_ = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    }
    return characterWidth_;
}

// As wide as the widest line kept with its margins; the lines are never cut short.
int PaneView::contentWidth() const {
    if (!paneModel_) {
        return viewport()->width();
    }
    return static_cast<int>(paneModel_->log().widestShownLine()) * characterWidth() + textMargins_;
}

void PaneView::updateScrollRanges() {
    const int shown = shownRows();
    QScrollBar* vertical = verticalScrollBar();
    vertical->setPageStep(std::max(1, shown));
    vertical->setRange(0, std::max(0, rows() - shown));
    const int width = contentWidth();
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setSingleStep(characterWidth());
    horizontal->setPageStep(std::max(1, viewport()->width()));
    horizontal->setRange(0, std::max(0, width - viewport()->width()));
}
