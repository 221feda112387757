/*
 * Formats raw bytes as character and hexadecimal lines of equal width, and makes control
 * characters in a pane line visible.
 */
#include "MonitorFormat.h"

std::string formatTextLine(std::string_view bytes) {
    std::string line;
    line.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        line += ' ';
        line += (b >= 32 && b <= 127) ? c : '.';
        line += ' ';
    }
    return line;
}

std::string formatHexLine(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string line;
    line.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        // Unsigned first: a negative char shifted right would index before kDigits. Byte 0x1F
        // gives "1F-".
        const auto b = static_cast<unsigned char>(c);
        line += kDigits[b >> 4];
        line += kDigits[b & 0x0F];
        line += '-';
    }
    return line;
}

QString paneLine(const QString& line) {
    QString shown;
    shown.reserve(line.size());
    for (const QChar ch : line) {
        if (ch.unicode() < 0x20) {
            // Width 2 with zero fill keeps both digits: a line feed, 0x0A, becomes "<0A>".
            shown += QStringLiteral("<%1>").arg(ch.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        } else {
            shown += ch;
        }
    }
    return shown;
}
