#include "ProtocolPlacement.h"

#include <algorithm>

namespace {

constexpr int kGap = 12;
// Less than this beside the monitor is no place for a table of eight columns.
constexpr int kNarrowest = 480;
constexpr int kLowest = 240;

} // namespace

QRect protocolPlace(const QRect& monitor, const QRect& room, const QSize& wanted) {
    const int heightFromMonitorTop = room.bottom() + 1 - std::max(monitor.top(), room.top());
    const int right = room.right() - monitor.right() - kGap;
    if (right >= kNarrowest) {
        return {monitor.right() + 1 + kGap, std::max(monitor.top(), room.top()),
                std::min(wanted.width(), right), std::min(wanted.height(), heightFromMonitorTop)};
    }
    const int below = room.bottom() - monitor.bottom() - kGap;
    if (below >= kLowest) {
        const int width = std::min(wanted.width(), room.width());
        const int left = std::clamp(monitor.left(), room.left(), room.right() + 1 - width);
        return {left, monitor.bottom() + 1 + kGap, width, std::min(wanted.height(), below)};
    }
    const int left = monitor.left() - room.left() - kGap;
    if (left >= kNarrowest) {
        const int width = std::min(wanted.width(), left);
        return {monitor.left() - kGap - width, std::max(monitor.top(), room.top()), width,
                std::min(wanted.height(), heightFromMonitorTop)};
    }
    // A screen too small for two windows side by side: the view covers what it must.
    return {room.topLeft(), wanted.boundedTo(room.size())};
}
