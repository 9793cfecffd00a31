#pragma once
// Statements sent as one EXECUTE BLOCK: a write that depends on what it finds (add to a row, or
// insert it when none is there) goes to the server in one round trip, with its values as
// parameters.
//
// A row that another station holds makes the block wait; when that station commits, the server
// reports an update conflict (or, for a row both inserted, a unique-key violation) and undoes
// the block's pass alone. The block then runs its pass
// again at once, inside the same statement and transaction (nothing of the failed pass is left,
// and what the transaction wrote before stays), and so waits its turn in the server's lock queue
// instead of failing the whole save. After 10 seconds of such turns, on a lock time-out or any
// other error, the error reaches the caller. The block returns one row (it is a select to the
// client, so it ends with "suspend"): WAITS, how many passes lost, and the outputs of `returns`.
#include "db/Firebird.h"

#include <QString>
#include <QStringList>

namespace wg {

// `params`: the input parameters, each "name type = ?", comma-separated; `declare`: local
// variables ("declare x varchar(20);" ...); `returns`: further outputs ("n integer"), or empty;
// `body`: the statements of one pass.
QString conflictRetryingBlock(const QString& params, const QString& returns, const QString& declare,
                              const QString& body);

// Turns every "?" of `sql` into a named parameter of a block (`prefix` and its number) and adds its
// declaration ("name type = ?", typed after the value) to `declared`. `sql` holds no "?" in a
// literal.
QString blockParams(const QString& sql, const fb::Params& values, const QString& prefix,
                    QStringList& declared);

} // namespace wg
