// Reports, totalizers, the customer display and info printing.
#include "Printouts.h"
#include "RegisterModel.h"
#include "RequestFields.h"
#include "StatusCodes.h"
#include "Text.h"

#include <cstdlib>

namespace dravlin::sim {

namespace {

// Sets the time to midnight before dividing, so all times on one date give the same number: 00:05
// and 23:55 compare as equal.
std::int64_t dayOf(const DateTime& time) {
    return toCivilSeconds(DateTime{time.year, time.month, time.day, 0, 0, 0}) / 86400;
}

} // namespace

// Closes the day: prints the report, stores a record in fiscal memory and clears the day's sales.
// All refusals come first, so a refused report prints nothing and keeps the totals.
std::string RegisterModel::printDailyReport(const std::string& params) {
    const auto fields = splitFields(params, "UUUUU");
    if (!fields) {
        return refuse(status::kParameterCount);
    }
    // The sent time only has to be plausible; the record and the printout carry the register's own
    // time.
    const auto sent = parseDateTime(*fields, 0);
    if (!sent) {
        return refuse(status::kBadDateTime);
    }
    if (fiscal_.full()) {
        return refuse(status::kDailyReportFailed);
    }
    DateTime now = clock_.now();
    // Records are kept to the minute, so 14:30:45 is stored as 14:30:00. A second report within
    // the same minute is not taken as earlier than the first.
    now.second = 0;
    if (dateBeforeLastReport(now)) {
        return refuse(status::kRegisterDateEarlier);
    }
    // The caller reads the register clock just before; a date far from it is a stale or typed one.
    if (std::llabs(toCivilSeconds(*sent) - toCivilSeconds(now)) > 24 * 3600) {
        return refuse(status::kReportDateMismatch);
    }
    DailyRecord record;
    // Numbers follow the position in fiscal memory: with no records yet this is 1, after 41
    // records it is 42.
    record.number = static_cast<int>(fiscal_.records.size()) + 1;
    record.time = now;
    record.fiscal = fiscal_.fiscal;
    record.turnover = totals_.rateTurnover;
    for (auto amount : record.turnover) {
        record.total += amount;
    }
    record.receipts = totals_.receiptsToday;
    // The printout and the record both take their figures from totals_, so both must be done
    // before closeDay.
    sim::printDayReport(roll_, DayReportKind::Daily, record.number, now, setup_.taxRates, totals_);
    fiscal_.records.push_back(record);
    totals_.closeDay();
    articles_.clearSales();
    busyMs_ = settings_.reportBusyMs;
    return accept();
}

// The dates take three fields each, from index 1 and from index 4. Both end days belong to the
// period, so equal dates select a single day.
std::string RegisterModel::printPeriodicReport(const std::string& params) {
    const auto fields = splitFields(params, "UUUUUUU");
    if (!fields) {
        return refuse(status::kParameterCount);
    }
    const std::string& flag = (*fields)[0];
    if (flag != "0" && flag != "1") {
        return refuse(status::kBadParameter);
    }
    const auto first = parseDate(*fields, 1);
    const auto last = parseDate(*fields, 4);
    if (!first || !last || dayOf(*first) > dayOf(*last)) {
        return refuse(status::kBadPeriod);
    }
    // Holds pointers into fiscal_.records, which is sound only because no record is added before
    // the printout is done.
    std::vector<const DailyRecord*> records;
    for (const auto& record : fiscal_.records) {
        const std::int64_t day = dayOf(record.time);
        if (day >= dayOf(*first) && day <= dayOf(*last)) {
            records.push_back(&record);
        }
    }
    if (records.empty()) {
        return refuse(status::kNoReportsInPeriod);
    }
    sim::printPeriodicReport(roll_, flag == "1", *first, *last, records, setup_.taxRates);
    busyMs_ = settings_.reportBusyMs;
    return accept();
}

std::string RegisterModel::printInterimReport(const std::string& params) {
    if (!params.empty()) {
        return refuse(status::kParameterCount);
    }
    // Uses number 0 and stores no record. The totals stay open, so this report can be repeated and
    // the daily report still covers the same sales.
    sim::printDayReport(roll_, DayReportKind::Interim, 0, clock_.now(), setup_.taxRates, totals_);
    busyMs_ = settings_.reportBusyMs;
    return accept();
}

std::string RegisterModel::readTotalizers(const std::string& params) {
    if (!params.empty()) {
        return refuse(status::kParameterCount);
    }
    std::string data;
    // Puts a tab after each amount, the last one included. The order of the calls below is the
    // order of the reply: turnover by rate, then fiscal total and today, then non-fiscal total and
    // today.
    auto add = [&data](std::int64_t amount) {
        data += moneyText(amount);
        data += ctl::TAB;
    };
    for (auto amount : totals_.rateTurnover) {
        add(amount);
    }
    add(totals_.fiscalTotal);
    add(totals_.fiscalToday);
    add(totals_.nonFiscalTotal);
    add(totals_.nonFiscalToday);
    return accept(data);
}

// Has two forms: a single field "2" clears both lines, while a line number with text replaces one
// line and leaves the other.
std::string RegisterModel::showOnDisplay(const std::string& params) {
    const auto clear = splitFields(params, "U");
    if (clear) {
        if ((*clear)[0] != "2") {
            return refuse(status::kBadParameter);
        }
        display_ = {};
        roll_.note("(obrisan)");
        return accept();
    }
    const auto fields = splitFields(params, "UL");
    if (!fields) {
        return refuse(status::kParameterCount);
    }
    const std::string& line = (*fields)[0];
    const std::string& text = (*fields)[1];
    // A text of exactly kMaxDisplayText characters fits; longer ones are refused, not cut.
    if ((line != "0" && line != "1") || text.size() > kMaxDisplayText) {
        return refuse(status::kBadParameter);
    }
    const std::size_t index = line == "0" ? 0 : 1;
    display_[index] = text;
    // The request counts lines from 0 but the note counts from 1, so line "0" is noted as "1: "
    // and the text.
    roll_.note(std::to_string(index + 1) + ": " + text);
    return accept();
}

std::string RegisterModel::printInfoLine(const std::string& params) {
    const auto fields = splitFields(params, "UL");
    if (!fields) {
        return refuse(status::kParameterCount);
    }
    const auto style = parseNumber((*fields)[0]);
    const std::string& text = (*fields)[1];
    if (!style || *style < 0 || *style > 2 || text.size() > PaperRoll::kWidth) {
        return refuse(status::kBadParameter);
    }
    // The first accepted line opens the info print and later ones continue it. The checks come
    // before this, so a refused line does not start an empty print.
    if (!infoOpen_) {
        sim::printInfoStart(roll_, clock_.now());
        infoOpen_ = true;
    }
    sim::printInfoLine(roll_, static_cast<int>(*style), text);
    return accept();
}

std::string RegisterModel::endInfoPrint(const std::string& params) {
    if (!params.empty()) {
        return refuse(status::kParameterCount);
    }
    // Succeeds even when no info print is open, so the command may be sent twice.
    endInfoPrintIfOpen();
    return accept();
}

} // namespace dravlin::sim
