/*
 * Composes each printed document from PaperRoll calls: rules, centred titles, left and right
 * columns, and a table of turnover and tax by rate. A receipt comes in pieces: the head opens it
 * with a "=" rule, sale lines follow, and either the end or the cancellation closes it with
 * another. Reports and notices print whole in one call. Nothing is kept here between calls, so the
 * caller holds the order of the pieces. Amounts stay integers in hundredths and become text only
 * as a line is printed.
 */
#include "Printouts.h"

#include <algorithm>
#include <cstdio>

namespace dravlin::sim {

namespace {

// Shared by the receipt header and the advert, which may differ in length, hence the template.
// Empty entries take no paper.
template <std::size_t N> void printHeader(PaperRoll& roll, const std::array<PrintLine, N>& header) {
    for (const auto& line : header) {
        if (line.text.empty()) {
            continue;
        }
        if (line.doubleSize) {
            roll.printDouble(line.text);
        } else {
            roll.printCentered(line.text);
        }
    }
}

// Tax included in a gross amount at a rate in hundredths of a percent.
std::int64_t includedTax(std::int64_t gross, std::int64_t rate) {
    // A zero rate holds no tax, and a negative one is treated the same, which also keeps the
    // denominator positive.
    if (rate <= 0) {
        return 0;
    }
    const std::int64_t numerator = gross * rate;
    const std::int64_t denominator = 10000 + rate;
    // Rounds to the nearest hundredth, halves away from zero. Gross 1000 at rate 2000 gives
    // 2000000 / 12000 = 166.67, so 167. Integer division cuts toward zero, so a negative amount is
    // turned positive first and gives the mirrored result, -167.
    return numerator >= 0 ? (numerator + denominator / 2) / denominator
                          : -((-numerator + denominator / 2) / denominator);
}

// Text already as wide as the column comes back uncut, so it pushes the later columns to the right
// instead of losing digits here.
std::string padded(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string rightAligned(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Rate, turnover and tax in three columns ending at 10, 26 and 40.
std::string rateRow(const std::string& rate, const std::string& turnover, const std::string& tax) {
    return padded(rate, 10) + rightAligned(turnover, 16) + rightAligned(tax, 14);
}

// Works out the tax once per rate from the summed turnover, not line by line, so rounding happens
// once in each row.
void printRateTable(PaperRoll& roll, const RateAmounts& turnover, const TaxRates& rates) {
    roll.print(rateRow("Stopa", "Promet", "PDV"));
    bool any = false;
    for (std::size_t i = 0; i < turnover.size(); ++i) {
        // Only an exact zero is left out; a negative turnover still gets its row.
        if (turnover[i] == 0) {
            continue;
        }
        any = true;
        // The arrays count rates from 0, rateLetter from 1.
        const int rate = static_cast<int>(i) + 1;
        std::string label = std::string(rateLetter(rate)) + " " + rateText(rates[i]);
        roll.print(
            rateRow(label, moneyText(turnover[i]), moneyText(includedTax(turnover[i], rates[i]))));
    }
    if (!any) {
        roll.print("(nema prometa)");
    }
}

std::int64_t sum(const RateAmounts& amounts) {
    std::int64_t total = 0;
    for (auto amount : amounts) {
        total += amount;
    }
    return total;
}

} // namespace

const char* rateLetter(int taxRate) {
    static constexpr const char* kLetters[] = {"A", "G", "D", "Dj", "E", "Z", "I", "J", "K"};
    // kLetters needs an entry for each rate up to kTaxRateCount. "Dj" has two characters, which is
    // why the result is a string and not a char.
    return taxRate >= 1 && taxRate <= kTaxRateCount ? kLetters[taxRate - 1] : "?";
}

const char* unitName(int unit) {
    static constexpr const char* kUnits[] = {"", "g", "kg", "t", "l", "m", "m2", "m3"};
    // Unit 0 and numbers outside the table both give an empty string, never null, so callers may
    // look at the first character.
    return unit >= 0 && unit <= 7 ? kUnits[unit] : "";
}

void printReceiptHead(PaperRoll& roll, const RegisterSetup& setup, const Logo& logo,
                      const FiscalMemory& memory, const Receipt& receipt) {
    roll.rule('=');
    if (setup.logoEnabled) {
        for (const auto& line : logo.sketch()) {
            roll.print(line);
        }
    }
    printHeader(roll, setup.header);
    if (memory.fiscal) {
        roll.printCentered("PIB: " + memory.taxNumber);
    }
    roll.rule();
    char number[32];
    std::snprintf(number, sizeof number, "Racun br. %06d", receipt.number());
    roll.printColumns(number, dateTimeText(receipt.opened()));
    roll.printColumns("Kasa: " + receipt.registerNumber(), "Kasir: " + receipt.cashier());
    roll.rule();
}

// Two printed lines: name with amount and rate letter, then the working. Quantity 2000 of unit 2
// at price 5000 gives "2.000 kg x 50.00", indented by two blanks.
void printSaleLine(PaperRoll& roll, const ReceiptLine& line) {
    const std::string name = line.isVoid ? "STORNO " + line.name : line.name;
    roll.printColumns(name, moneyText(line.amount) + " " + rateLetter(line.taxRate));
    std::string detail = "  " + quantityText(line.quantity);
    // Without a unit name the blank before it is left out too.
    if (*unitName(line.unit) != '\0') {
        detail += std::string(" ") + unitName(line.unit);
    }
    roll.print(detail + " x " + moneyText(line.price));
}

void printReceiptEnd(PaperRoll& roll, const RegisterSetup& setup, const FiscalMemory& memory,
                     const Receipt& receipt, const Payment& payment) {
    roll.rule();
    roll.printColumns("UKUPNO", moneyText(receipt.total()));
    // A means of payment that was not used gets no line; the change further down is printed even
    // when it is zero.
    if (payment.cash != 0) {
        roll.printColumns("Gotovina", moneyText(payment.cash));
    }
    if (payment.check != 0) {
        roll.printColumns("Cek", moneyText(payment.check));
    }
    if (payment.card != 0) {
        roll.printColumns("Kartica", moneyText(payment.card));
    }
    roll.printColumns("Kusur", moneyText(payment.change));
    roll.rule();
    printRateTable(roll, receipt.rateTotals(), setup.taxRates);
    // Looked up first so that an advert with only empty lines does not leave two rules with
    // nothing between them.
    const bool anyAdvert = std::any_of(setup.advert.begin(), setup.advert.end(),
                                       [](const PrintLine& line) { return !line.text.empty(); });
    if (setup.advertEnabled && anyAdvert) {
        roll.rule();
        printHeader(roll, setup.advert);
    }
    roll.rule();
    if (memory.fiscal) {
        roll.printCentered("FISKALNI RACUN");
        roll.printCentered("IBFM: " + memory.fiscalMemoryId);
    } else {
        roll.printCentered("NEFISKALNI RACUN");
    }
    roll.rule('=');
}

void printReceiptCancelled(PaperRoll& roll, const Receipt& receipt) {
    roll.rule();
    roll.printColumns("PONISTEN RACUN", moneyText(receipt.total()));
    roll.rule('=');
}

void printDayReport(PaperRoll& roll, DayReportKind kind, int number, const DateTime& time,
                    const TaxRates& rates, const Totalizers& totals) {
    roll.rule('=');
    // The number appears on the daily report only; the interim one ignores it.
    if (kind == DayReportKind::Daily) {
        roll.printCentered("DNEVNI IZVESTAJ br. " + std::to_string(number));
    } else {
        roll.printCentered("PRESEK STANJA");
    }
    roll.printCentered(dateTimeText(time));
    roll.rule();
    printRateTable(roll, totals.rateTurnover, rates);
    roll.rule();
    roll.printColumns("Broj racuna", std::to_string(totals.receiptsToday));
    // Added up from the same per-rate amounts as the table above, while the lines below print
    // totals kept separately in the totalizers.
    roll.printColumns("Promet danas", moneyText(sum(totals.rateTurnover)));
    roll.printColumns("Fiskalni promet danas", moneyText(totals.fiscalToday));
    roll.printColumns("Fiskalni promet ukupno", moneyText(totals.fiscalTotal));
    roll.printColumns("Nefiskalni promet danas", moneyText(totals.nonFiscalToday));
    roll.printColumns("Nefiskalni promet ukupno", moneyText(totals.nonFiscalTotal));
    roll.rule('=');
}

// Prints one line per record while adding up, then the table and totals. The records are neither
// sorted nor filtered by the two dates, which only go into the title, so the caller picks and
// orders them.
void printPeriodicReport(PaperRoll& roll, bool fiscal, const DateTime& first, const DateTime& last,
                         const std::vector<const DailyRecord*>& records, const TaxRates& rates) {
    roll.rule('=');
    roll.printCentered(fiscal ? "PERIODICNI IZVESTAJ" : "NEFISKALNI PERIODICNI IZVESTAJ");
    roll.printCentered("od " + dateText(first) + " do " + dateText(last));
    roll.rule();
    RateAmounts turnover{};
    std::int64_t total = 0;
    for (const DailyRecord* record : records) {
        roll.printColumns("Z " + std::to_string(record->number) + "  " + dateText(record->time),
                          moneyText(record->total));
        for (std::size_t i = 0; i < turnover.size(); ++i) {
            turnover[i] += record->turnover[i];
        }
        // Uses each record's own total, not the sum of its turnover by rate.
        total += record->total;
    }
    roll.rule();
    // One set of rates serves the whole period: the tax comes from the summed turnover and the
    // rates passed in.
    printRateTable(roll, turnover, rates);
    roll.rule();
    roll.printColumns("Dnevnih izvestaja", std::to_string(records.size()));
    roll.printColumns("UKUPNO", moneyText(total));
    if (!fiscal) {
        roll.printCentered("NIJE FISKALNI ISECAK");
    }
    roll.rule('=');
}

void printFiscalization(PaperRoll& roll, const FiscalMemory& memory) {
    roll.rule('=');
    roll.printCentered("FISKALIZACIJA");
    roll.printCentered(dateTimeText(memory.fiscalizedAt));
    roll.printColumns("PIB", memory.taxNumber);
    roll.printColumns("IBFM", memory.fiscalMemoryId);
    roll.rule('=');
}

void printRateChange(PaperRoll& roll, const DateTime& time, const TaxRates& rates) {
    roll.rule('=');
    roll.printCentered("PORESKE STOPE");
    roll.printCentered(dateTimeText(time));
    roll.rule();
    for (int rate = 1; rate <= kTaxRateCount; ++rate) {
        // Rates are numbered from 1, the array from 0, hence the shift.
        roll.printColumns(rateLetter(rate), rateText(rates[static_cast<std::size_t>(rate - 1)]));
    }
    roll.rule('=');
}

void printInfoStart(PaperRoll& roll, const DateTime& time) {
    roll.rule('=');
    roll.printCentered("INFO");
    roll.printCentered(dateTimeText(time));
    roll.rule();
}

// A style other than 1 or 2 prints the text as it is, cut at the paper width.
void printInfoLine(PaperRoll& roll, int style, const std::string& text) {
    if (style == 1) {
        roll.printDouble(text);
    } else if (style == 2) {
        roll.printCentered(text);
    } else {
        roll.print(text);
    }
}

void printInfoEnd(PaperRoll& roll) {
    roll.rule();
    roll.printCentered("NIJE FISKALNI ISECAK");
    roll.rule('=');
}

} // namespace dravlin::sim
