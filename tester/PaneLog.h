#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <deque>

// The lines of one monitor pane, newest first, with a bound on how many are kept: the panes only
// grow while the program runs, and a load test sends tens of thousands of frames.
class PaneLog {
public:
    explicit PaneLog(std::size_t lineLimit) : lineLimit_(lineLimit) {}

    // Puts the lines on top, the first of them topmost; drops the oldest lines beyond the limit
    // and returns how many went.
    std::size_t addOnTop(const QStringList& lines);

    std::size_t size() const { return lines_.size(); }
    std::size_t lineLimit() const { return lineLimit_; }
    const QString& line(std::size_t index) const { return lines_[index]; }
    // The whole pane as one text, lines separated by CR LF.
    QString text() const;

private:
    std::size_t lineLimit_;
    std::deque<QString> lines_;
};
