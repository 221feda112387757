// Clock, tax rates, header, advertising lines and fiscalization.
#include "Printouts.h"
#include "Records.h"
#include "RegisterModel.h"
#include "RequestFields.h"
#include "StatusCodes.h"
#include "Text.h"

namespace dravlin::sim {

namespace {

// Five numbers without seconds, each closed by a separator, the last one included.
std::string dateTimeFields(const DateTime& time) {
    std::string data;
    for (int value : {time.year - kYearBase, time.month, time.day, time.hour, time.minute}) {
        data += numberText(value);
        data += ctl::US;
    }
    return data;
}

// The texts come first and the flags after them, the same order takeLines reads.
template <std::size_t N> std::string lineFields(const std::array<PrintLine, N>& lines) {
    std::string data;
    for (const auto& line : lines) {
        data += line.text;
        data += ctl::LF;
    }
    for (const auto& line : lines) {
        data += line.doubleSize ? '1' : '0';
        data += ctl::US;
    }
    return data;
}

// Lines then "0"/"1" flags; false when a flag is neither.
template <std::size_t N>
bool takeLines(const std::vector<std::string>& fields, std::array<PrintLine, N>& lines) {
    for (std::size_t i = 0; i < N; ++i) {
        const std::string& flag = fields[N + i];
        if (flag != "0" && flag != "1") {
            return false;
        }
        lines[i] = PrintLine{fields[i], flag == "1"};
    }
    return true;
}

// A printed line fits the roll: 40 characters, 20 in double size.
bool fitsRoll(const PrintLine& line) {
    return line.text.size() <= (line.doubleSize ? PaperRoll::kWidth / 2 : PaperRoll::kWidth);
}

// Plain ranges keep the answer independent of the locale. An empty text passes, so the caller
// tests for that itself.
bool isAlphanumeric(const std::string& text) {
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string RegisterModel::readClock(const std::string& params) {
    if (!params.empty()) {
        return refuse(status::kParameterCount);
    }
    return accept(dateTimeFields(clock_.now()));
}

std::string RegisterModel::writeClock(const std::string& params) {
    const auto fields = splitFields(params, "UUUUU");
    if (!fields) {
        return refuse(status::kParameterCount);
    }
    const auto time = parseDateTime(*fields, 0);
    if (!time) {
        return refuse(status::kBadDateTime);
    }
    // Asked before the clock is touched; a refused time leaves the old offset in place.
    if (dateBeforeLastReport(*time)) {
        return refuse(status::kDateBeforeFiscal);
    }
    clock_.set(*time);
    return accept();
}

std::string RegisterModel::shiftClockHour(const std::string& params) {
    const auto fields = splitFields(params, "U");
    if (!fields) {
        return refuse(status::kParameterCount);
    }
    const std::string& direction = (*fields)[0];
    // Compared as text, so "01" is refused although it is a number.
    if (direction != "1" && direction != "0") {
        return refuse(status::kWrongHourShift);
    }
    const std::int64_t shift = direction == "1" ? 3600 : -3600;
    // The new time is worked out and checked before the shift. At 2000-01-01 00:30, going back an
    // hour lands in 1999, which isValidDateTime rejects.
    const DateTime shifted = fromCivilSeconds(clock_.nowSeconds() + shift);
    if (!isValidDateTime(shifted)) {
        return refuse(status::kBadDateTime);
    }
    if (dateBeforeLastReport(shifted)) {
        return refuse(status::kDateBeforeFiscal);
    }
    // shift keeps the running seconds, which set would reset to 0.
    clock_.shift(shift);
    return accept();
}

std::string RegisterModel::readTaxRates(const std::string& params) {
    if (!params.empty()) {
        return refuse(status::kParameterCount);
    }
    std::string data;
    for (auto rate : setup_.taxRates) {
        data += numberText(rate);
        data += ctl::TAB;
    }
    return accept(data);
}

// Fields 0..4 are the date and 5..13 the nine rates. The register's rates are replaced as a whole
// after the last check. A fiscalized register must also have no sales since the daily report,
// different rates and changes left; before fiscalization these three conditions do not apply and
// nothing is counted.
std::string RegisterModel::writeTaxRates(const std::string& params) {
    const auto fields = splitFields(params, "UUUUUTTTTTTTTT");
    if (!fields) {
        return refuse(status::kParameterCount);
    }
    const auto time = parseDateTime(*fields, 0);
    if (!time) {
        return refuse(status::kBadDateTime);
    }
    const auto numbers = parseNumbers(*fields, 5, kTaxRateCount);
    if (!numbers) {
        return refuse(status::kBadRates);
    }
    TaxRates rates{};
    for (std::size_t i = 0; i < rates.size(); ++i) {
        // The range is 0 to 100 percent in hundredths, so 2000 means 20 percent.
        if ((*numbers)[i] < 0 || (*numbers)[i] > 10000) {
            return refuse(status::kBadRates);
        }
        rates[i] = static_cast<std::int32_t>((*numbers)[i]);
    }
    if (dateBeforeLastReport(*time)) {
        return refuse(status::kDateBeforeFiscal);
    }
    if (fiscal_.fiscal) {
        // Turnover is summed per rate slot, so a change in the middle of a day would mix sales
        // under two percentages in one sum.
        if (totals_.salesToday()) {
            return refuse(status::kCountersNotZero);
        }
        if (rates == setup_.taxRates) {
            return refuse(status::kSameRates);
        }
        if (fiscal_.rateChanges >= FiscalMemory::kRateChangeLimit) {
            return refuse(status::kTooManyRateChanges);
        }
        // Counted after the last refusal, so a rejected request uses up no change. At 29 a change
        // still passes and makes 30; the next one is refused.
        ++fiscal_.rateChanges;
    }
    setup_.taxRates = rates;
    // Printed with the date from the request, not the register's own clock.
    sim::printRateChange(roll_, *time, rates);
    return accept();
}

std::string RegisterModel::readHeader(const std::string& params) {
    if (!params.empty()) {
        return refuse(status::kParameterCount);
    }
    return accept(lineFields(setup_.header));
}

std::string RegisterModel::writeHeader(const std::string& params) {
    const auto fields = splitFields(params, "LLLLLUUUUU");
    if (!fields) {
        return refuse(status::kParameterCount);
    }
    HeaderLines header;
    // A bad flag gives kBadParameter, while a line too long for the roll gives kBadHeader below.
    if (!takeLines(*fields, header)) {
        return refuse(status::kBadParameter);
    }
    for (const auto& line : header) {
        if (!fitsRoll(line)) {
            return refuse(status::kBadHeader);
        }
    }
    // Once fiscalized, the header may change just between a daily report and the first sale after
    // it. Before that, sales do not matter.
    if (fiscal_.fiscal && totals_.salesToday()) {
        return refuse(status::kCountersNotZero);
    }
    setup_.header = header;
    return accept();
}

std::string RegisterModel::readAdvertLines(const std::string& params) {
    if (!params.empty()) {
        return refuse(status::kParameterCount);
    }
    return accept(lineFields(setup_.advert));
}

// Unlike the header, these lines may change at any point of the day, and an overlong line gives
// the same status as a bad flag.
std::string RegisterModel::writeAdvertLines(const std::string& params) {
    const auto fields = splitFields(params, "LLLLLLLUUUUUUU");
    if (!fields) {
        return refuse(status::kParameterCount);
    }
    AdvertLines advert;
    if (!takeLines(*fields, advert)) {
        return refuse(status::kBadParameter);
    }
    for (const auto& line : advert) {
        if (!fitsRoll(line)) {
            return refuse(status::kBadParameter);
        }
    }
    setup_.advert = advert;
    return accept();
}

// The id can be overwritten freely until fiscalize succeeds, and from then on it is fixed here.
std::string RegisterModel::writeFiscalMemoryId(const std::string& params) {
    const auto fields = splitFields(params, "L");
    if (!fields) {
        return refuse(status::kParameterCount);
    }
    if (fiscal_.fiscal) {
        return refuse(status::kNotInFiscalMode);
    }
    const std::string& id = (*fields)[0];
    // 16 characters is the width both memory areas reserve for the id; a longer one would be cut
    // there.
    if (id.empty() || id.size() > 16 || !isAlphanumeric(id)) {
        return refuse(status::kBadParameter);
    }
    fiscal_.fiscalMemoryId = id;
    return accept();
}

// Switches the register to fiscal operation, after which a second call is refused. It needs an id
// from writeFiscalMemoryId, a header with some text and no sales since the last daily report. The
// checks run before the first assignment, so a refusal leaves no half-fiscalized state.
std::string RegisterModel::fiscalize(const std::string& params) {
    const auto fields = splitFields(params, "UUUUUL");
    if (!fields) {
        return refuse(status::kParameterCount);
    }
    const auto time = parseDateTime(*fields, 0);
    if (!time) {
        return refuse(status::kBadDateTime);
    }
    if (fiscal_.fiscal) {
        return refuse(status::kNotInFiscalMode);
    }
    if (fiscal_.fiscalMemoryId.empty()) {
        return refuse(status::kNoFiscalMemoryId);
    }
    const std::string& taxNumber = (*fields)[5];
    if (taxNumber.size() != 9) {
        return refuse(status::kBadTaxNumberLength);
    }
    // Length and digits have separate statuses: eight digits fail above, nine characters with a
    // letter fail here.
    for (char c : taxNumber) {
        if (c < '0' || c > '9') {
            return refuse(status::kBadParameter);
        }
    }
    // One non-empty line is enough, so the default header passes until its texts are erased.
    bool anyHeader = false;
    for (const auto& line : setup_.header) {
        anyHeader = anyHeader || !line.text.empty();
    }
    if (!anyHeader) {
        return refuse(status::kNoHeader);
    }
    // Sales made before fiscalization sit in the same per-rate turnover, so without this check
    // they would be added to the first fiscal day.
    if (totals_.salesToday()) {
        return refuse(status::kCountersNotZero);
    }
    if (dateBeforeLastReport(*time)) {
        return refuse(status::kDateBeforeFiscal);
    }
    fiscal_.fiscal = true;
    fiscal_.taxNumber = taxNumber;
    fiscal_.fiscalizedAt = *time;
    // The printout is given fiscal_ itself, so the three fields above must be filled in first.
    sim::printFiscalization(roll_, fiscal_);
    return accept();
}

} // namespace dravlin::sim
