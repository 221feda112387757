#pragma once

#include "RegisterClock.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace dravlin::sim {

// The printer's paper as a person would read it: one text line per printed line, 40 characters
// wide, bytes as they came (Windows-1250). Every line goes to the sink as it is printed; the last
// lines are also kept for whoever wants to look back (tests, the in-process link).
class PaperRoll {
public:
    static constexpr std::size_t kWidth = 40;
    static constexpr std::size_t kKeptLines = 5000;
    using Sink = std::function<void(const std::string&)>;

    void setSink(Sink sink) { sink_ = std::move(sink); }

    // A line as it is, cut at the paper width.
    void print(const std::string& line);
    void printCentered(const std::string& text);
    // Double-width letters take two columns each, shown with a blank after every letter.
    void printDouble(const std::string& text);
    // left at the left edge, right at the right edge.
    void printColumns(const std::string& left, const std::string& right);
    void rule(char c = '-');
    // Something that is not on paper (the customer display): marked so nobody takes it for print.
    void note(const std::string& text);

    const std::deque<std::string>& lines() const { return lines_; }
    std::string text() const; // the kept lines, each closed by a line end

private:
    void append(const std::string& line);

    Sink sink_;
    std::deque<std::string> lines_;
};

// A printed line as a terminal shows it: Windows-1250 letters in UTF-8 when the terminal reads
// UTF-8, bytes as they are otherwise; a control byte (a raw request's ESC sequence, say) as "."
// either way, so nothing printed acts on the terminal.
std::string terminalLine(const std::string& line, bool utf8);

// Amount texts for print: hundredths as 1234.56, thousandths as 2.000, a rate as 20.00%.
std::string moneyText(std::int64_t hundredths);
std::string quantityText(std::int64_t thousandths);
std::string rateText(std::int64_t hundredthsOfPercent);
// 18.10.2005 09:05
std::string dateTimeText(const DateTime& time);
std::string dateText(const DateTime& time);

} // namespace dravlin::sim
