#pragma once
// Dictionary helpers that need no connection; the lookups themselves are members of Tdmu
// (ops/Weighing.h).
#include "core/Records.h"

#include <QDate>
#include <QString>

namespace wg {

// The search window's filter for a typed text: " Upper(nazwa) like " and the quoted upper-cased
// text with "%" after it, and before it too unless the search is from the beginning of names.
QString SearchFilter(const QString& text);
// The pick-list set-up of a lookup tag (100/101 directions, 102/202 customers, 104 assortments,
// 105 batches); any other tag clears it.
TREdit rEditIni(int code);
// The container barcode after the day's largest one: the date as yyyymmdd and a four-digit
// number (its last four digits).
QString NextEanAfter(const QString& maxEan, const QDate& date);

} // namespace wg
