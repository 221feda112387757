#include "PaneLog.h"

#include "MonitorFormat.h"

#include <algorithm>
#include <string_view>

PaneLog::PaneLog(std::size_t lineLimit) : lineLimit_(std::max<std::size_t>(lineLimit, 2)) {}

// A full pane loses its oldest lines a hundredth of the limit at a time, so that the removal,
// which costs a view as much as an insertion, is shared by many lines.
std::size_t PaneLog::excessFor(std::size_t count) const {
    const std::size_t wanted = lines_.size() + count;
    if (wanted <= lineLimit_) {
        return 0;
    }
    return std::min(wanted - lineLimit_ + lineLimit_ / 100, lines_.size());
}

void PaneLog::dropOldest(std::size_t count) {
    for (std::size_t i = 0; i < count && !lines_.empty(); ++i) {
        const std::uint64_t serial = added_ - lines_.size();
        lines_.pop_front();
        if (!widest_.empty() && widest_.front().serial == serial) {
            widest_.pop_front();
        }
    }
}

void PaneLog::addText(const QString& text) {
    dropOldest(excessFor(1));
    QByteArray bytes = text.toUtf8();
    // Status lines repeat thousands of times in a load test; equal neighbours share one copy.
    if (!lines_.empty() && lines_.back().kind == Kind::Text && lines_.back().bytes == bytes) {
        bytes = lines_.back().bytes;
    }
    push({std::move(bytes), Kind::Text}, static_cast<std::size_t>(paneLine(text).size()));
}

void PaneLog::addFrame(const std::string& bytes) {
    dropOldest(excessFor(2));
    const QByteArray shared(bytes.data(), static_cast<qsizetype>(bytes.size()));
    push({shared, Kind::FrameHex}, 3 * bytes.size());
    push({shared, Kind::FrameCharacters}, 3 * bytes.size());
}

void PaneLog::push(Line line, std::size_t shownChars) {
    lines_.push_back(std::move(line));
    while (!widest_.empty() && widest_.back().chars <= shownChars) {
        widest_.pop_back();
    }
    widest_.push_back({added_++, shownChars});
}

QString PaneLog::line(std::size_t row) const {
    const Line& line = at(row);
    const std::string_view bytes(line.bytes.constData(),
                                 static_cast<std::size_t>(line.bytes.size()));
    switch (line.kind) {
    case Kind::FrameCharacters:
        return QString::fromLatin1(formatTextLine(bytes));
    case Kind::FrameHex:
        return QString::fromLatin1(formatHexLine(bytes));
    case Kind::Text:
        break;
    }
    return QString::fromUtf8(line.bytes);
}

QString PaneLog::shownLine(std::size_t row) const {
    return paneLine(line(row));
}

QString PaneLog::text() const {
    QString joined;
    for (std::size_t row = 0; row < lines_.size(); ++row) {
        if (row > 0) {
            joined += QStringLiteral("\r\n");
        }
        joined += line(row);
    }
    return joined;
}
