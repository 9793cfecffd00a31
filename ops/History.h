#pragma once
// An event-history row (WR_Hst) written on a given connection, so that it joins that
// connection's open transaction: the history lines of a save commit or roll back with it.
#include <QString>

namespace wg {

class Tdm;

// Inserts one history row through `db` (no statement when the table does not exist). Returns
// the statement's result; inside a transaction a failure ends that transaction.
bool WriteHistOn(Tdm& db, const QString& text);

} // namespace wg
