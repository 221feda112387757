#pragma once

#include <QList>
#include <QPair>
#include <QRect>
#include <QSize>

// Where the protocol view first opens: clear of every window the user is working in (the monitor,
// the main window with its menu bar, an open screen), in the largest free place right of the
// monitor, else below it, else left of it, else above it, at most as large as it wants to be and
// no smaller than its own smallest size. Where the screen has no such room, where it covers least
// of them. All rectangles are window frames; room is the screen's available area.
// minimum: the view's own smallest frame; a free room narrower or lower than it (or than a floor
// of the placement's own) is no room.
QRect protocolPlace(const QRect& monitor, const QList<QRect>& others, const QRect& room,
                    const QSize& wanted, const QSize& minimum = {});

// How much of the windows a frame would cover, in pixels (an overlap of two of them counted
// twice): what the placement keeps least where it has no free room.
qint64 coveredArea(const QRect& place, const QList<QRect>& windows);

// Where the main window and the monitor first stand: side by side and centred when the screen has
// room for both, so the monitor never covers the main window; else the monitor right of the main
// window as far as the screen allows. Frames; first the main window's, then the monitor's.
QPair<QRect, QRect> shellPlaces(const QRect& mainWindow, const QSize& monitor, const QRect& room);
