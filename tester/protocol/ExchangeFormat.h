#pragma once

#include "ExchangeAssembler.h"

#include <QString>
#include <QStringList>

// The protocol view's columns of one exchange, as a person reads them.
namespace exchangeColumn {
enum : int { Time, Sequence, Command, Request, Reply, Status, Duration, Outcome, Count };
}

// The headers, in column order.
QStringList exchangeHeaders();

// The text of one column. Frames are decoded here, when shown: the rows keep bytes only.
QString exchangeText(const dravlin::ExchangeRecord& row, int column);

// Every column, in order.
QStringList exchangeTexts(const dravlin::ExchangeRecord& row);

// True for a row a user looking for trouble wants: a refusal or a link error.
bool isProblem(const dravlin::ExchangeRecord& row);

// The command code a row filters by: the request's first two bytes, "ENQ" for polls, empty for
// other bytes.
QString exchangeCode(const dravlin::ExchangeRecord& row);
