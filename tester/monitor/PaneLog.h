#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

// The lines of one monitor pane, newest first, with a bound on how many are kept: the panes only
// grow while the program runs, and a load test sends tens of thousands of frames. A line keeps
// what it was made from rather than its text, so that a line costs a few dozen bytes: a frame's
// two lines share the frame's bytes and are formatted only when someone reads them.
class PaneLog {
public:
    // At least two lines, so that a frame always fits.
    explicit PaneLog(std::size_t lineLimit);

    // How many of the oldest lines must go before `count` more fit: once the limit is reached, a
    // hundredth of it goes at once (nothing more under a hundred lines).
    std::size_t excessFor(std::size_t count) const;
    void dropOldest(std::size_t count);

    // Each puts its lines on top and drops the oldest lines beyond the limit. A text is one line;
    // a frame is two, its characters over its hexadecimal values.
    void addText(const QString& text);
    void addFrame(const std::string& bytes);

    std::size_t size() const { return lines_.size(); }
    std::size_t lineLimit() const { return lineLimit_; }
    // Row 0 is the newest line. As it was logged:
    QString line(std::size_t row) const;
    // As the pane shows it (paneLine):
    QString shownLine(std::size_t row) const;
    // The characters of the longest shown line kept, for the width of the pane's contents.
    std::size_t widestShownLine() const { return widest_.empty() ? 0 : widest_.front().chars; }
    // The whole pane as one text, lines separated by CR LF.
    QString text() const;

private:
    enum class Kind : std::uint8_t { Text, FrameCharacters, FrameHex };
    struct Line {
        QByteArray bytes; // UTF-8 for a text, the frame as it went on the line for the others
        Kind kind;
    };
    // A line that is the longest from itself up to the newest; the first one is the longest kept.
    struct Width {
        std::uint64_t serial;
        std::size_t chars;
    };

    void push(Line line, std::size_t shownChars);
    const Line& at(std::size_t row) const { return lines_[lines_.size() - 1 - row]; }

    std::size_t lineLimit_;
    std::deque<Line> lines_; // oldest first
    std::deque<Width> widest_;
    std::uint64_t added_ = 0;
};
