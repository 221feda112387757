/*
 * Keeps the newest lines on top and drops the oldest from the bottom once the limit is passed.
 */
#include "PaneLog.h"

std::size_t PaneLog::addOnTop(const QStringList& lines) {
    // Pushed backwards so a block keeps its order: for A, B, first B, then A.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        lines_.push_front(*it);
    }
    std::size_t dropped = 0;
    while (lines_.size() > lineLimit_) {
        lines_.pop_back();
        ++dropped;
    }
    return dropped;
}

QString PaneLog::text() const {
    QString joined;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0) {
            joined += QStringLiteral("\r\n");
        }
        joined += lines_[i];
    }
    return joined;
}
