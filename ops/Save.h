#pragma once
// One station's whole save of a weighing: numbering a new document, the WAZENIA row, the internal
// turnover list and the warehouse movement with its stock card and register, in one transaction.
//
// Every statement's result is checked and so is the commit's; the save counts as done only after
// a successful commit, and a failed save leaves nothing of itself in any table (the counter
// included). The statements are kept prepared on the connection and get their values as
// parameters. A row that another station's save holds (the document counter, a stock-card or
// register row) is waited for and written again inside the same statement (db/Block.h), so the
// save goes on in its transaction; the document number is drawn after everything that does not
// need it, so that the counter stays locked for the shortest time. Only what that cannot resolve
// (a deadlock, a lock time-out) loses the transaction: the whole save is then run again, a few
// times, before it is reported as failed.
#include "ops/Weighing.h"

#include <QString>
#include <functional>

namespace wg {

struct SaveOptions {
    bool newDocument = false; // number a new document (and draw its package number) first
    bool wykaz = true;        // also remember the combination in the internal turnover list
    int maxAttempts = 100;    // rounds of the whole save when concurrent stations collide
    // Runs first in the transaction, in every round. False ends the save: refused when it put its
    // reason into the text (nothing is repeated), failed otherwise.
    std::function<bool(QString& refusal)> check = {};
    // Runs right after the WAZENIA row with the row's own key (INSERT … RETURNING); false fails
    // the save.
    std::function<bool(qint64 klucz)> afterInsert = {};
    // Writes the weighing in place of the insert (a stored row stamped with the document): false
    // ends the save, refused when it put its reason into the text.
    std::function<bool(QString& refusal)> writeRow = {};
};

struct SaveResult {
    bool ok = false;
    int attempts = 0;       // rounds run (1 without collisions)
    int waits = 0;          // times a statement waited for a row another station's save held
    QString error;          // the database's text, or the reason the save did not run
    QString number;         // the document number of a new document
    bool noPattern = false; // no numbering pattern: "Brak wzorca ustalenia numeru dokumentu"
    bool refused = false;   // the check refused the save (its reason in error)
    qint64 klucz = 0;       // the new row's key, when afterInsert ran
};

// One round of a save in its own transaction: done (committed), failed (rolled back, reported),
// or lost to a concurrent station (rolled back, to be run again).
enum class SaveRound { Done, Failed, Retry };
// Whether the last failure of `db` was caused by another station (a conflict, a lock, the same key
// inserted first): the round may succeed when run again.
bool SaveRetryable(const Tdm& db);
// Runs rounds until one is done or failed, or `maxAttempts` rounds were lost to other stations;
// the next round starts at once (its statements wait their turn in the server's lock queue).
SaveResult RepeatSave(Tdm& db, int maxAttempts, const std::function<SaveRound(SaveResult&)>& once);

// The shared weighing operations of one station, with the save sequence of the production
// stations. The record must be filled (fields, document kind from UstalTypy, unit and group).
class StationOps : public Tdmu {
public:
    using Tdmu::Tdmu;

    // The whole save of the record (see above); ok only after the commit.
    SaveResult ZapiszWazenie(const SaveOptions& o = {});
    // Reverses a stored weighing by recording its negative; refused (false, nothing written)
    // when the row does not exist, is itself negative, or every equal weighing of the assortment
    // in the document has been reversed already.
    SaveResult Storno(qint64 klucz, const SaveOptions& o = {});

private:
    using Round = SaveRound;
    Round runOnce(const SaveOptions& o, int& package, SaveResult& r);
    Round stornoOnce(qint64 klucz, SaveResult& r);
};

} // namespace wg
