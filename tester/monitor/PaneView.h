#pragma once

#include <QAbstractItemView>
#include <QBasicTimer>
#include <QElapsedTimer>

class PaneModel;

// A monitor pane on screen: one line a row, all rows as high as a line of the font, read-only,
// lines selectable and copied with Ctrl+C. Scrolled to the top it follows the newest line;
// scrolled away, it keeps the lines in sight where they are. Its scroll bars are always shown.
//
// The stock list views lay out every row again after each insertion, which in a pane of tens of
// thousands of lines costs more than the register's exchange. This view only computes where a
// row is, so a line costs the same in a full pane as in an empty one; and a new line touches no
// widget: the scroll bars and the rows in sight catch up with the lines at most ten times a
// second (nobody reads faster), at once when the user reaches for the pane.
class PaneView : public QAbstractItemView {
    Q_OBJECT
public:
    explicit PaneView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

    // The selected lines as shown, top to bottom, separated by line ends: what Ctrl+C copies.
    QString selectedText() const;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;

protected slots:
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

private:
    static constexpr qint64 kCatchUpIntervalMs = 100;

    void rowsRemoved(const QModelIndex& parent);
    void catchUpSoon();
    void catchUp();
    int rows() const;
    int firstShownRow() const;
    int shownRows() const;
    int rowAt(int y) const;
    int rowHeight() const;
    int characterWidth() const;
    int contentWidth() const;
    void updateScrollRanges();

    const PaneModel* paneModel_ = nullptr;
    QMetaObject::Connection removedConnection_;
    int removedAbove_ = 0;
    // Rows the lines in sight moved since the scroll bars last caught up.
    int pendingShift_ = 0;
    bool behind_ = false;
    QBasicTimer catchUpTimer_;
    QElapsedTimer sinceCatchUp_;
    // Measured from the font when first needed, again after a change of font or style.
    mutable int rowHeight_ = 0;
    mutable int characterWidth_ = 0;
    mutable int textMargins_ = 0;
};
