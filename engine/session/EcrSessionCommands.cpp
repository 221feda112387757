// The general commands of EcrSession; the primitives are in EcrSession.cpp.
#include "EcrSession.h"

#include "Text.h"
#include "TextField.h"

#include <cstddef>

namespace dravlin {

namespace {

// The five fields go out in the order readClock reads them back, each with its own unit end, so a
// reordering here must be matched there.
ParamList dateTimeParams(const ClockRecord& clock) {
    return ParamList{{numberText(clock.year), ParamKind::UnitTerminated},
                     {numberText(clock.month), ParamKind::UnitTerminated},
                     {numberText(clock.day), ParamKind::UnitTerminated},
                     {numberText(clock.hour), ParamKind::UnitTerminated},
                     {numberText(clock.minute), ParamKind::UnitTerminated}};
}

// Adds three fields and no hour or minute, so printPeriodicReport can append two dates one after
// the other.
void appendDate(ParamList& params, const ClockRecord& clock) {
    params.push_back({numberText(clock.year), ParamKind::UnitTerminated});
    params.push_back({numberText(clock.month), ParamKind::UnitTerminated});
    params.push_back({numberText(clock.day), ParamKind::UnitTerminated});
}

const char* flagText(bool flag) {
    return flag ? "1" : "0";
}

// field: what a line is called, followed by its number from 1.
template <std::size_t N>
ParamList linesWithFlags(const std::array<std::string, N>& lines, const std::array<bool, N>& flags,
                         const std::string& field) {
    ParamList params;
    for (std::size_t i = 0; i < N; ++i) {
        // The third member names the line by its place: with field "red zaglavlja ", i = 0 gives
        // "red zaglavlja 1".
        params.push_back({lines[i], ParamKind::LineTerminated, field + std::to_string(i + 1)});
    }
    // The flags follow as one block after the last line, not paired with their lines;
    // parseLinesWithFlags relies on the same layout.
    for (bool flag : flags) {
        params.push_back({flagText(flag), ParamKind::UnitTerminated});
    }
    return params;
}

// Lines up to LF while an LF is left, then flags up to US while a US is left. A short answer (a
// refusal's status digits, or nothing) leaves the rest empty and false.
template <std::size_t N>
void parseLinesWithFlags(std::string data, std::array<std::string, N>& lines,
                         std::array<bool, N>& flags) {
    for (std::string& line : lines) {
        // The check for an LF keeps a short answer's flags from being taken as a line. With N = 5,
        // "A", LF, "B", LF, "1", US gives lines A and B, three empty ones, and leaves "1", US for
        // the first flag.
        line = data.find(ctl::LF) != std::string::npos ? popField(data, ctl::LF) : std::string{};
    }
    for (bool& flag : flags) {
        // Only the exact text "1" counts as true; the US check comes first, so nothing is popped
        // once the separators run out.
        flag = data.find(ctl::US) != std::string::npos && popField(data, ctl::US) == "1";
    }
}

} // namespace

ClockRecord EcrSession::readClock() {
    // A refused read yields status digits instead of a date, so a caller has to look at
    // lastStatus() before using the record.
    std::string data = executeRead("$c", ParamList{});
    ClockRecord clock;
    clock.year = readNumber(popField(data, ctl::US));
    clock.month = readNumber(popField(data, ctl::US));
    clock.day = readNumber(popField(data, ctl::US));
    clock.hour = readNumber(popField(data, ctl::US));
    clock.minute = readNumber(popField(data, ctl::US));
    return clock;
}

void EcrSession::writeClock(const ClockRecord& clock) {
    // Unlike executeRead, execute does not throw on a reply that was not understood;
    // lastReplyUnderstood() tells whether lastStatus() speaks for this command.
    execute("#c", dateTimeParams(clock));
}

void EcrSession::shiftClockHour(int direction) {
    execute("#t", ParamList{{numberText(direction), ParamKind::UnitTerminated}});
}

void EcrSession::readTaxRates(std::array<std::int32_t, 9>& rates) {
    std::string data = executeRead("$v", ParamList{});
    for (std::int32_t& rate : rates) {
        rate = readNumber(popField(data, ctl::TAB));
    }
}

void EcrSession::writeTaxRates(const std::array<std::int32_t, 9>& rates, const ClockRecord& now) {
    // The current time leads and the rates follow, with TAB rather than US after each rate.
    ParamList params = dateTimeParams(now);
    for (std::int32_t rate : rates) {
        params.push_back({numberText(rate), ParamKind::TabTerminated});
    }
    execute("#v", params);
}

void EcrSession::readHeader(std::array<std::string, 5>& lines, std::array<bool, 5>& doubleSize) {
    // The read runs before the parser touches the arrays: if it throws, they keep their old
    // contents, while a refusal overwrites them.
    parseLinesWithFlags(executeRead("$h", ParamList{}), lines, doubleSize);
}

void EcrSession::writeHeader(const std::array<std::string, 5>& lines,
                             const std::array<bool, 5>& doubleSize) {
    execute("#h", linesWithFlags(lines, doubleSize, "red zaglavlja "));
}

void EcrSession::readAdvertLines(std::array<std::string, 7>& lines,
                                 std::array<bool, 7>& doubleSize) {
    parseLinesWithFlags(executeRead("$i", ParamList{}), lines, doubleSize);
}

void EcrSession::writeAdvertLines(const std::array<std::string, 7>& lines,
                                  const std::array<bool, 7>& doubleSize) {
    execute("#i", linesWithFlags(lines, doubleSize, "reklamni red "));
}

void EcrSession::writeFiscalMemoryId(const std::string& id) {
    execute("#u", ParamList{{id, ParamKind::LineTerminated, "broj fiskalnog modula"}});
}

void EcrSession::fiscalize(const ClockRecord& now, const std::string& taxNumber) {
    ParamList params = dateTimeParams(now);
    params.push_back({taxNumber, ParamKind::LineTerminated, "PIB"});
    execute("#k", params);
}

void EcrSession::printDailyReport(const ClockRecord& now) {
    execute("#z", dateTimeParams(now));
}

void EcrSession::printPeriodicReport(const ClockRecord& firstDay, const ClockRecord& lastDay,
                                     bool fiscal) {
    // Seven fields in all: the flag, then three for the first day and three for the last.
    ParamList params{{flagText(fiscal), ParamKind::UnitTerminated}};
    appendDate(params, firstDay);
    appendDate(params, lastDay);
    execute("#o", params);
}

void EcrSession::printInterimReport() {
    execute("#w", ParamList{});
}

void EcrSession::readTotalizers(std::array<std::string, 13>& totals) {
    // Forgotten before the exchange, so a read that throws, is refused or carries an unreadable
    // total cannot leave an old turnover standing as known.
    setKnownTurnover(std::nullopt);
    std::string data = executeRead("$t", ParamList{});
    for (std::string& total : totals) {
        total = popField(data, ctl::TAB);
    }
    // After a refusal the array holds pieces of the status digits, which must not be taken for
    // amounts.
    if (lastStatus() != 0) {
        return;
    }
    const auto fiscal = moneyAmount(totals[kFiscalTotal]);
    const auto nonFiscal = moneyAmount(totals[kNonFiscalTotal]);
    // Both totals must parse, as half a sum would mislead the payment check in SettledReceipt.
    // "1234.56" and "10.00" give 123456 + 1000 = 124456.
    if (fiscal && nonFiscal) {
        setKnownTurnover(*fiscal + *nonFiscal);
    }
}

// "1234.56" in hundredths; empty for anything else.
std::optional<std::int64_t> EcrSession::moneyAmount(const std::string& text) {
    const std::size_t point = text.find('.');
    // Demands at least one digit before the point and exactly two after: "1234.56" has its point
    // at 4 and size 7, while "12.5" has size 4 instead of 5. At most 15 digits before the point
    // makes 17 in all, which fits 64 bits.
    if (point == std::string::npos || point == 0 || point > 15 || text.size() != point + 3) {
        return std::nullopt;
    }
    std::int64_t hundredths = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == point) {
            continue;
        }
        // Signs, spaces and a second point end here, since only the first point is skipped above.
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        hundredths = hundredths * 10 + (text[i] - '0');
    }
    return hundredths;
}

void EcrSession::showOnDisplay(const std::string& line0, const std::string& line1) {
    if (line0.empty() && line1.empty()) {
        execute("#q", ParamList{{"2", ParamKind::UnitTerminated}});
        return;
    }
    // The register is sent line numbers 0 and 1, while the field names count from 1. This line
    // needs no separate check, because execute refuses a bad text before sending.
    const ParamList first{{"0", ParamKind::UnitTerminated},
                          {line0, ParamKind::LineTerminated, "red displeja 1"}};
    const ParamList second{{"1", ParamKind::UnitTerminated},
                           {line1, ParamKind::LineTerminated, "red displeja 2"}};
    // Both lines are checked before either is sent, so a refused one leaves the display as it was.
    checkParams(second);
    execute("#q", first);
    // Sent even if the register refused the first line, so lastStatus() afterwards speaks for the
    // second only; an exception from the first stops it.
    execute("#q", second);
}

void EcrSession::printInfoLine(const std::string& text, int number) {
    // The number travels ahead of the text, the reverse of the argument order.
    execute("#l", ParamList{{numberText(number), ParamKind::UnitTerminated},
                            {text, ParamKind::LineTerminated, "tekst info stampe"}});
}

void EcrSession::endInfoPrint() {
    execute("#e", ParamList{});
}

} // namespace dravlin
