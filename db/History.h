#pragma once
// The event history: one row per notable event in the program's table WR_HST.
#include <QString>

namespace wg {

class Tdm;
struct StationContext;

// Appends one history row (time, operator, the station's key, version, the station's kind and
// scale protocol, text) on the given connection; nothing happens when WR_HST does not exist.
// Inside the caller's explicit transaction the row commits or rolls back with the caller's work,
// but a failed history insert never ends that transaction: it is only logged. Returns whether the
// row was written (callers need not look).
bool WriteHist(Tdm& db, const StationContext& stn, const QString& text);
// A row of no station (an empty key, kind -1, protocol 1): the program's own events.
bool WriteHist(Tdm& db, const QString& text);

} // namespace wg
