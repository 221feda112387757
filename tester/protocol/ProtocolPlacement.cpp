#include "ProtocolPlacement.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace {

constexpr int kGap = 12;
// Less than this is no place for the view: its tool row and a few columns of the table must show.
constexpr int kNarrowest = 420;
constexpr int kLowest = 240;

// Candidate top-left corners where the area covered can be least: the covered area changes
// linearly between the windows' edges, so its least value lies on one of them (or the screen's).
std::set<int> stops(int low, int high, int length, const QList<QRect>& windows, bool across) {
    std::set<int> at{low, high - length + 1};
    for (const QRect& window : windows) {
        const int first = across ? window.left() : window.top();
        const int last = across ? window.right() : window.bottom();
        for (const int edge : {last + 1 + kGap, first - kGap - length, last + 1, first - length}) {
            at.insert(edge);
        }
    }
    std::set<int> kept;
    for (const int value : at) {
        kept.insert(std::clamp(value, low, std::max(low, high - length + 1)));
    }
    return kept;
}

QRect leastCovering(const QList<QRect>& windows, const QRect& room, const QSize& size) {
    QRect best(room.topLeft(), size);
    qint64 bestArea = coveredArea(best, windows);
    for (const int y : stops(room.top(), room.bottom(), size.height(), windows, false)) {
        for (const int x : stops(room.left(), room.right(), size.width(), windows, true)) {
            const QRect place(QPoint(x, y), size);
            const qint64 area = coveredArea(place, windows);
            if (area < bestArea) {
                best = place;
                bestArea = area;
            }
        }
    }
    return best;
}

} // namespace

qint64 coveredArea(const QRect& place, const QList<QRect>& windows) {
    qint64 area = 0;
    for (const QRect& window : windows) {
        const QRect common = place.intersected(window);
        area += qint64(common.width()) * common.height();
    }
    return area;
}

namespace {

enum class Side { Right, Below, Left, Above };

// The rectangles of the room that no window (with the gap around it) touches, from the windows'
// and the room's edges: every largest free rectangle is among them.
QList<QRect> freeRects(const QList<QRect>& windows, const QRect& room) {
    std::set<int> xs{room.left(), room.right() + 1};
    std::set<int> ys{room.top(), room.bottom() + 1};
    QList<QRect> kept;
    for (const QRect& window : windows) {
        const QRect taken = window.adjusted(-kGap, -kGap, kGap, kGap);
        kept.append(taken);
        xs.insert(std::clamp(taken.left(), room.left(), room.right() + 1));
        xs.insert(std::clamp(taken.right() + 1, room.left(), room.right() + 1));
        ys.insert(std::clamp(taken.top(), room.top(), room.bottom() + 1));
        ys.insert(std::clamp(taken.bottom() + 1, room.top(), room.bottom() + 1));
    }
    QList<QRect> free;
    for (auto x1 = xs.begin(); x1 != xs.end(); ++x1) {
        for (auto x2 = std::next(x1); x2 != xs.end(); ++x2) {
            for (auto y1 = ys.begin(); y1 != ys.end(); ++y1) {
                for (auto y2 = std::next(y1); y2 != ys.end(); ++y2) {
                    const QRect candidate(QPoint(*x1, *y1), QPoint(*x2 - 1, *y2 - 1));
                    if (std::none_of(kept.begin(), kept.end(), [&](const QRect& taken) {
                            return taken.intersects(candidate);
                        })) {
                        free.append(candidate);
                    }
                }
            }
        }
    }
    return free;
}

bool onSide(const QRect& free, const QRect& monitor, Side side) {
    switch (side) {
    case Side::Right:
        return free.left() > monitor.right() + kGap;
    case Side::Below:
        return free.top() > monitor.bottom() + kGap;
    case Side::Left:
        return free.right() < monitor.left() - kGap;
    case Side::Above:
        return free.bottom() < monitor.top() - kGap;
    }
    return false;
}

// The view in a free rectangle, as large as it wants within it, as near the monitor as it goes.
QRect placeIn(const QRect& free, const QRect& monitor, Side side, const QSize& wanted) {
    const QSize size = wanted.boundedTo(free.size());
    const int alongX = std::clamp(monitor.left(), free.left(), free.right() + 1 - size.width());
    const int alongY = std::clamp(monitor.top(), free.top(), free.bottom() + 1 - size.height());
    switch (side) {
    case Side::Right:
        return {QPoint(free.left(), alongY), size};
    case Side::Left:
        return {QPoint(free.right() + 1 - size.width(), alongY), size};
    case Side::Below:
        return {QPoint(alongX, free.top()), size};
    case Side::Above:
        return {QPoint(alongX, free.bottom() + 1 - size.height()), size};
    }
    return {free.topLeft(), size};
}

} // namespace

QRect protocolPlace(const QRect& monitor, const QList<QRect>& others, const QRect& room,
                    const QSize& wanted, const QSize& minimum) {
    const int narrowest = std::max(kNarrowest, minimum.width());
    const int lowest = std::max(kLowest, minimum.height());
    QList<QRect> windows = others;
    windows.append(monitor);
    const QList<QRect> free = freeRects(windows, room);
    // Right of the monitor first, as a person reads; on each side the largest place there is.
    for (const Side side : {Side::Right, Side::Below, Side::Left, Side::Above}) {
        QRect best;
        qint64 bestArea = 0;
        int bestOffset = 0;
        for (const QRect& candidate : free) {
            if (!onSide(candidate, monitor, side) || candidate.width() < narrowest ||
                candidate.height() < lowest) {
                continue;
            }
            const QRect place = placeIn(candidate, monitor, side, wanted);
            const qint64 area = qint64(place.width()) * place.height();
            // Of two places alike in size, the one more in line with the monitor.
            const int offset =
                std::abs(place.top() - monitor.top()) + std::abs(place.left() - monitor.left());
            if (area > bestArea || (area == bestArea && offset < bestOffset)) {
                best = place;
                bestArea = area;
                bestOffset = offset;
            }
        }
        if (bestArea > 0) {
            return best;
        }
    }
    // No free room of a usable size: the view keeps its size and covers as little as it can.
    return leastCovering(windows, room, wanted.boundedTo(room.size()));
}

QPair<QRect, QRect> shellPlaces(const QRect& mainWindow, const QSize& monitor, const QRect& room) {
    QRect mine = mainWindow;
    QPoint place = mine.topRight() + QPoint(kGap, 0);
    const int width = mine.width() + kGap + monitor.width();
    if (width <= room.width()) {
        const int left = room.left() + (room.width() - width) / 2;
        const int topEdge =
            room.top() +
            std::max(0, (room.height() - std::max(mine.height(), monitor.height())) / 2);
        mine.moveTopLeft(QPoint(left, topEdge));
        place = QPoint(left + mine.width() + kGap, topEdge);
    }
    place.setX(std::max(room.left(), std::min(place.x(), room.right() - monitor.width())));
    place.setY(std::max(room.top(), std::min(place.y(), room.bottom() - monitor.height())));
    return {mine, QRect(place, monitor)};
}
