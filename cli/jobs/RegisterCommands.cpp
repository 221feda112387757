/*
 * Carries out the everyday register commands: status, clock, totals and the printed reports. The
 * handlers follow one path: check the words, ask the context for the link, make the exchange
 * through its session, call link.check(), then build one Result holding named values for programs
 * and text lines for people. Arguments are judged before the link is asked for, so a mistyped date
 * does not reach the register. link.check() comes after an exchange and before its values are used
 * or the next exchange begins, and new commands should keep that order.
 */
#include "Amount.h"
#include "ClockText.h"
#include "Command.h"
#include "Cp1250Text.h"
#include "ExitCodes.h"
#include "RateLetters.h"

#include <charconv>

namespace dravlin::cli {

namespace {

// Shared by reading and setting the clock, so both give the same fields. The record holds the year
// as an offset from kYearBase, and the full year goes into the result.
Result clockResult(const ClockRecord& clock) {
    Result result;
    result.add("clock", clockText(clock))
        .add("year", std::int64_t{kYearBase + clock.year})
        .add("month", std::int64_t{clock.month})
        .add("day", std::int64_t{clock.day})
        .add("hour", std::int64_t{clock.hour})
        .add("minute", std::int64_t{clock.minute});
    result.line(clockText(clock));
    return result;
}

// The log-on has told that the register answers; the clock and the two print switches are what
// an engineer asks first, with the same reads as the clock and graphics screens.
int status(CommandContext& context) {
    context.expectWords(0, 0, "status");
    RegisterLink& link = context.registerLink();
    EcrSession& ecr = link.session();
    const ClockRecord clock = ecr.readClock();
    link.check();
    // Only the value 1 counts as switched on; any other number is shown as off.
    const bool logo = ecr.readLogoEnabled() == 1;
    link.check();
    const bool advert = ecr.readAdvertEnabled() == 1;
    link.check();
    Result result;
    result.add("loggedOn", true)
        .add("clock", clockText(clock))
        .add("logo", logo)
        .add("advertLines", advert);
    result.line("Prijavljivanje - OK")
        .line("sat kase: " + clockText(clock))
        .line(std::string("logo: ") + (logo ? "ukljucen" : "iskljucen"))
        .line(std::string("reklamni redovi: ") + (advert ? "ukljuceni" : "iskljuceni"));
    context.output().result("status", result);
    return kExitDone;
}

constexpr const char* kClockUsage = "clock [set now|\"YYYY-MM-DD HH:MM\"]";

int clock(CommandContext& context) {
    context.expectWords(0, 2, kClockUsage);
    const std::vector<std::string>& words = context.args();
    // No words means read. One word alone passes expectWords(0, 2), so the test further down has
    // to refuse it, "set" without a time included.
    if (words.empty()) {
        RegisterLink& link = context.registerLink();
        const ClockRecord now = link.session().readClock();
        link.check();
        context.output().result("clock", clockResult(now));
        return kExitDone;
    }
    if (words.size() != 2 || words[0] != "set") {
        throw UsageError{std::string("usage: dravlin ") + kClockUsage};
    }
    // Both sources end in one optional, but only parseClock() can leave it empty. "now" is taken
    // here, before the link is asked for, so the time written is the one at which the command was
    // read.
    std::optional<ClockRecord> wanted =
        words[1] == "now" ? std::optional(computerClock()) : parseClock(words[1]);
    if (!wanted) {
        throw UsageError{"\"" + words[1] +
                         "\" is no date and time from 2000 to 2099 as YYYY-MM-DD HH:MM"};
    }
    RegisterLink& link = context.registerLink();
    link.session().writeClock(*wanted);
    link.check();
    Result result = clockResult(*wanted);
    // Replaces the plain clock line that clockResult() added, while the named fields stay. They
    // show the time that was written; the clock is not read back.
    result.lines = {"sat kase postavljen na " + clockText(*wanted)};
    context.output().result("clock", result);
    return kExitDone;
}

// The register's order: nine per tax rate, then the fiscal and non-fiscal totals, each overall
// and of today.
constexpr const char* kTotalNames[13] = {
    "rate1", "rate2", "rate3",  "rate4",       "rate5",     "rate6",         "rate7",
    "rate8", "rate9", "fiscal", "fiscalToday", "nonFiscal", "nonFiscalToday"};
// The same for a person, in the workbench's language as the totalizer screen labels them.
constexpr const char* kTotalLabels[4] = {"fiskalno ukupno", "fiskalno danas", "nefiskalno ukupno",
                                         "nefiskalno danas"};

// The register sends totals as money text, "1234.50"; their value in hundredths when it is that.
std::optional<std::int32_t> moneyValue(const std::string& text) {
    // The length test wants exactly two characters after the first point. "1234.50" has its point
    // at 4 and 7 - 4 = 3, so it passes; "12.5" gives 2 and "1.2.50" gives 5, and both are refused.
    const std::size_t point = text.find('.');
    if (point == std::string::npos || point == 0 || text.size() - point != 3) {
        return std::nullopt;
    }
    // Leaving the point out turns the amount into hundredths without floating point: "1234.50"
    // becomes "123450" and then 123450.
    const std::string digits = text.substr(0, point) + text.substr(point + 1);
    std::int32_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    // from_chars() stops at the first character that is no digit, so the end must be reached as
    // well: "12x4.50" would otherwise pass as 12. The largest amount that fits is 21474836.47; a
    // greater one gives an error and so no value, and totals() then shows the text itself.
    if (error != std::errc{} || stop != end || digits[digits[0] == '-' ? 1 : 0] == '-') {
        return std::nullopt;
    }
    return value;
}

// Reads the thirteen totals in one call and goes through them by index, so kTotalNames must keep
// the order in which readTotalizers() fills the array.
int totals(CommandContext& context) {
    context.expectWords(0, 0, "totals");
    RegisterLink& link = context.registerLink();
    std::array<std::string, 13> totals;
    link.session().readTotalizers(totals);
    link.check();
    Result result;
    for (std::size_t i = 0; i < totals.size(); ++i) {
        // A total that is not money text is shown as it came, never as a number it is not.
        const std::optional<std::int32_t> value = moneyValue(totals[i]);
        if (value) {
            // Hundredths marks the number as an amount in hundredths. The field's name is the same
            // in both branches; only its kind of value differs.
            result.add(kTotalNames[i], Hundredths{*value});
        } else {
            result.add(kTotalNames[i], cp1250ToUtf8(totals[i]));
        }
        // The first nine labels come from the rate letters, the last four from kTotalLabels: i = 9
        // takes label 0 and i = 12 label 3.
        const std::string label =
            i < 9 ? "stopa " + std::string(kRateLetters[i]) : std::string(kTotalLabels[i - 9]);
        result.line(label + ": " + (value ? formatAmount(*value, 2) : cp1250ToUtf8(totals[i])));
    }
    context.output().result("totals", result);
    return kExitDone;
}

constexpr const char* kReportUsage = "report daily|snapshot|periodic FROM TO [--fiscal]";

int report(CommandContext& context) {
    // Taken before the words are counted, as "periodic FROM TO" already fills the three allowed.
    const bool fiscal = context.takeFlag("--fiscal");
    context.expectWords(1, 3, kReportUsage);
    const std::vector<std::string> words = context.args();
    const std::string& kind = words[0];
    Result result;
    result.add("report", kind);
    // --fiscal means something for the periodic report only. With daily or snapshot it makes the
    // condition false and ends in the usage error, so it is not silently ignored.
    if (kind == "daily" && words.size() == 1 && !fiscal) {
        // With the register's own clock, read just before: never the computer's.
        RegisterLink& link = context.registerLink();
        EcrSession& ecr = link.session();
        const ClockRecord now = ecr.readClock();
        link.check();
        // Gets the record just read, and the result below names the same one, so the time shown is
        // the time the report was asked for with.
        ecr.printDailyReport(now);
        link.check();
        result.add("clock", clockText(now))
            .line("dnevni izvestaj odstampan (" + clockText(now) + ")");
    } else if (kind == "snapshot" && words.size() == 1 && !fiscal) {
        RegisterLink& link = context.registerLink();
        link.session().printInterimReport();
        link.check();
        result.line("presek stanja odstampan");
    } else if (kind == "periodic" && words.size() == 3) {
        const std::optional<ClockRecord> from = parseDay(words[1]);
        const std::optional<ClockRecord> to = parseDay(words[2]);
        // Both days are parsed before the link is asked for; one bad day is enough to refuse the
        // command.
        if (!from || !to) {
            throw UsageError{"FROM and TO are days from 2000 to 2099 as YYYY-MM-DD"};
        }
        // Dates as given: the register judges the period.
        RegisterLink& link = context.registerLink();
        link.session().printPeriodicReport(*from, *to, fiscal);
        link.check();
        result.add("from", dayText(*from)).add("to", dayText(*to)).add("fiscal", fiscal);
        result.line(std::string(fiscal ? "fiskalni" : "nefiskalni") + " periodicni izvestaj " +
                    dayText(*from) + " - " + dayText(*to) + " odstampan");
    } else {
        throw UsageError{std::string("usage: dravlin ") + kReportUsage};
    }
    context.output().result("report", result);
    return kExitDone;
}

} // namespace

void addRegisterCommands(std::vector<CommandSpec>& specs) {
    specs.push_back({"status", "status", "log on and show the register's clock and print switches",
                     "", status});
    specs.push_back({"clock", kClockUsage,
                     "read the register's clock, or set it to the computer's time or a given one",
                     "", clock});
    specs.push_back(
        {"totals", "totals", "read the thirteen totalizers, amounts in hundredths", "", totals});
    specs.push_back({"report", kReportUsage,
                     "print the daily report (with the register's clock), the snapshot report, or "
                     "the periodic report of the days FROM to TO (non-fiscal unless --fiscal)",
                     "", report});
}

} // namespace dravlin::cli
