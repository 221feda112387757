#pragma once

#include <QRect>
#include <QSize>

// Where the protocol view opens: beside the monitor (right of it, else below it, else left of
// it, over the main window), on the screen, at most as large as it wants to be. All rectangles are
// window frames; room is the screen's available area.
QRect protocolPlace(const QRect& monitor, const QRect& room, const QSize& wanted);
