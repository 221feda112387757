#pragma once

// The register's status codes that the engine, the emulator and the driver name; their texts are
// statusText's.
namespace dravlin::status {

constexpr int kOk = 0;
constexpr int kNotInFiscalMode = 1;      // already fiscalized
constexpr int kChecksum = 2;             // request frame with wrong checksum digits
constexpr int kParameterCount = 3;       // fields missing or left over
constexpr int kBadParameter = 4;         // a value out of its range, or ESC P in a request
constexpr int kCountersNotZero = 8;      // needs a daily report first
constexpr int kUnknownArticle = 20;      // no such article, or past the end of the list
constexpr int kArticleHasSales = 30;     // article sold since the last daily report
constexpr int kBadDateTime = 32;         // not a calendar date or time
constexpr int kDateBeforeFiscal = 33;    // earlier than the last daily report
constexpr int kWrongHourShift = 35;      // direction neither 1 nor 0
constexpr int kWrongArticleData = 54;    // sale rate or unit out of range, or unlike the article's
constexpr int kTooManyLines = 56;        // receipt line limit reached
constexpr int kReceiptOpen = 57;         // command refused while a receipt is open
constexpr int kNoTransaction = 58;       // receipt command without an open receipt
constexpr int kCannotClose = 59;         // payment short, non-cash overpaid, or empty receipt
constexpr int kAmountOutOfRange = 60;    // price, line or receipt amount zero or too big
constexpr int kQuantityTooSmall = 61;    // quantity zero or negative
constexpr int kQuantityFormat = 62;      // quantity too big
constexpr int kVoidMismatch = 65;        // no such sold line to void
constexpr int kBadPeriod = 80;           // periodic report dates invalid or reversed
constexpr int kNoReportsInPeriod = 84;   // periodic report over a period without daily reports
constexpr int kNoFiscalMemoryId = 85;    // fiscalization before the IBFM was written
constexpr int kRegisterDateEarlier = 92; // register clock earlier than the last daily report
constexpr int kSameRates = 93;           // fiscal mode: the rates sent are the rates in force
constexpr int kBadRates = 94;            // a rate below 0 or above 100 %
constexpr int kTooManyRateChanges = 95;  // fiscal mode: rate change limit reached
constexpr int kNoHeader = 100;           // fiscalization with an empty header
constexpr int kBadHeader = 101;          // header line too long
constexpr int kDailyReportFailed = 102;  // fiscal memory full
constexpr int kBadTaxNumberLength = 103;
constexpr int kDatabaseFull = 110;
constexpr int kBadArticleName = 112;
constexpr int kNameNotUnique = 113;
constexpr int kBadPrice = 114;
constexpr int kBadUnit = 115;
constexpr int kBadTaxRate = 116;
constexpr int kBadRowBytes = 130;
constexpr int kBadGraphicsType = 131;
constexpr int kBadRowCount = 132;
constexpr int kBadRowNumber = 133;
constexpr int kBadDataLength = 134;
constexpr int kBadHexDigit = 135;
constexpr int kReportDateMismatch = 156; // daily report date far from the register's date
constexpr int kNotAllowed = 254;         // the letter exists under another prefix
constexpr int kNotAvailable = 255;       // no such command

} // namespace dravlin::status
