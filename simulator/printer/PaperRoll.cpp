/*
 * Lays text out on a roll of fixed width and formats amounts and dates for it. The print methods
 * shape a line and go through print, which cuts it, to append, which stores it and hands it to the
 * sink; note goes straight to append and is not cut. Widths are counted in bytes, which fits
 * one-byte letters, so the change to UTF-8 is left to terminalLine.
 */
#include "PaperRoll.h"

#include "Cp1250Text.h"
#include "Text.h"
#include "TextField.h"

#include <algorithm>
#include <cstdio>

namespace dravlin::sim {

namespace {

std::string fixedPoint(std::int64_t value, int decimals) {
    const bool negative = value < 0;
    // Negated as unsigned, because the positive value of the smallest int64 does not fit the
    // signed type.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    // Leaves at least one digit before the point: 5 with two decimals becomes "005", then "0.05".
    if (digits.size() <= static_cast<std::size_t>(decimals)) {
        digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    }
    digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, '.');
    return negative ? "-" + digits : digits;
}

} // namespace

void PaperRoll::print(const std::string& line) {
    append(line.size() > kWidth ? line.substr(0, kWidth) : line);
}

void PaperRoll::printCentered(const std::string& text) {
    if (text.size() >= kWidth) {
        print(text);
        return;
    }
    print(std::string((kWidth - text.size()) / 2, ' ') + text);
}

void PaperRoll::printDouble(const std::string& text) {
    std::string wide;
    for (char c : text.substr(0, kWidth / 2)) {
        wide += c;
        wide += ' ';
    }
    // Drops the blank after the last letter, which would otherwise count as width when the line is
    // centred.
    while (!wide.empty() && wide.back() == ' ') {
        wide.pop_back();
    }
    printCentered(wide);
}

void PaperRoll::printColumns(const std::string& left, const std::string& right) {
    // The 1 is the blank kept between the two texts: 20 and 19 characters share a line, 20 and 20
    // take two.
    if (left.size() + right.size() + 1 > kWidth) {
        print(left);
        // The min keeps the unsigned subtraction from wrapping when the right text is wider than
        // the paper.
        print(std::string(kWidth - std::min(kWidth, right.size()), ' ') + right);
        return;
    }
    print(left + std::string(kWidth - left.size() - right.size(), ' ') + right);
}

void PaperRoll::rule(char c) {
    print(std::string(kWidth, c));
}

void PaperRoll::note(const std::string& text) {
    append("[displej] " + text);
}

std::string PaperRoll::text() const {
    std::string all;
    for (const auto& line : lines_) {
        all += line;
        all += '\n';
    }
    return all;
}

void PaperRoll::append(const std::string& line) {
    lines_.push_back(line);
    if (lines_.size() > kKeptLines) {
        lines_.pop_front();
    }
    if (sink_) {
        sink_(line);
    }
}

std::string moneyText(std::int64_t hundredths) {
    return fixedPoint(hundredths, 2);
}

std::string quantityText(std::int64_t thousandths) {
    return fixedPoint(thousandths, 3);
}

std::string rateText(std::int64_t hundredthsOfPercent) {
    return fixedPoint(hundredthsOfPercent, 2) + "%";
}

std::string dateText(const DateTime& time) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", time.day, time.month, time.year);
    return text;
}

std::string dateTimeText(const DateTime& time) {
    char text[16];
    std::snprintf(text, sizeof text, " %02d:%02d", time.hour, time.minute);
    return dateText(time) + text;
}

} // namespace dravlin::sim

namespace dravlin::sim {

std::string terminalLine(const std::string& line, bool utf8) {
    std::string shown = line;
    // Done byte by byte before the conversion, while one letter is still one byte.
    for (char& c : shown) {
        if (!isTextByte(c) && c != ctl::Backslash) {
            c = '.';
        }
    }
    return utf8 ? cp1250ToUtf8(shown) : shown;
}

} // namespace dravlin::sim
