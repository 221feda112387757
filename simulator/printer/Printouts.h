/*
 * Declares functions that each add one document, or one piece of it, to a PaperRoll and only read
 * their other arguments. Receipts and info slips are printed in pieces, start, lines and end, in
 * the order the caller keeps; the other documents take a single call.
 */
#pragma once

#include "FiscalMemory.h"
#include "Logo.h"
#include "PaperRoll.h"
#include "Receipt.h"
#include "RegisterSetup.h"
#include "Totalizers.h"

#include <string>
#include <vector>

namespace dravlin::sim {

// The documents the register prints, laid out for a 40-column roll.

void printReceiptHead(PaperRoll& roll, const RegisterSetup& setup, const Logo& logo,
                      const FiscalMemory& memory, const Receipt& receipt);
void printSaleLine(PaperRoll& roll, const ReceiptLine& line);
void printReceiptEnd(PaperRoll& roll, const RegisterSetup& setup, const FiscalMemory& memory,
                     const Receipt& receipt, const Payment& payment);
// Closes a receipt in place of printReceiptEnd, with its total but no payment or tax table.
void printReceiptCancelled(PaperRoll& roll, const Receipt& receipt);

enum class DayReportKind { Daily, Interim };
void printDayReport(PaperRoll& roll, DayReportKind kind, int number, const DateTime& time,
                    const TaxRates& rates, const Totalizers& totals);
// The records are borrowed for the call and none may be null.
void printPeriodicReport(PaperRoll& roll, bool fiscal, const DateTime& first, const DateTime& last,
                         const std::vector<const DailyRecord*>& records, const TaxRates& rates);

void printFiscalization(PaperRoll& roll, const FiscalMemory& memory);
void printRateChange(PaperRoll& roll, const DateTime& time, const TaxRates& rates);

void printInfoStart(PaperRoll& roll, const DateTime& time);
// style 0 normal, 1 double width, 2 centered
void printInfoLine(PaperRoll& roll, int style, const std::string& text);
void printInfoEnd(PaperRoll& roll);

} // namespace dravlin::sim
