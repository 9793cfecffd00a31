#pragma once
// The event history: one row per notable event in the program's table WR_HST.
#include <QString>

namespace wg {

// Appends one history row (time, operator, station, version, station kind, scale protocol,
// text). Nothing happens when WR_HST does not exist. The row is written in a transaction of its
// own on the program's connection, so a failed history write is only logged: it never touches
// an explicit transaction the caller has open. Returns whether the row was written (callers
// need not look).
bool WriteHist(const QString& text);

} // namespace wg
