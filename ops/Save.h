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
//
// A lost connection ends the save as failed (nothing of it stays), except when it broke during the
// commit: the save is then in doubt, and the WAZENIA key its insert drew tells whether it landed
// (SaveDoubt.cpp). Found: reported saved; not found: failed; while the server cannot be asked,
// the station saves nothing until the answer is known, and a save of the same weighing that did
// land is reported as that save, never written a second time.
#include "core/Records.h"
#include "ops/Weighing.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace wg {

namespace fb {
class Error;
}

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
    bool inDoubt = false;   // the connection broke during the commit: not known yet whether it landed
    // The outcome of an earlier save in doubt, learned during this call, and which weighing it was.
    std::optional<bool> earlierLanded;
    QString earlierWhat;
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
// The operator's text of a failed save: `what` above the database's text, or, for a save in
// doubt, the text that says so and what happens next.
QString FailedSaveText(const SaveResult& r, const QString& what);
// Runs a station's save handler. A read of it that meets a lost connection (reads throw) ends it
// as a failed save: `what` and the query layer's text in the notice window; false. Other errors go
// on to the program's handler.
bool GuardSave(const std::function<bool()>& save, const QString& what);

// A read inside a save threw `e` (reads throw, unlike the writes): its error is taken as a failed
// statement's would be (a lost connection has been said by the query layer already); the save then
// ends as failed, or as lost to another station.
void SaveReadFailed(Tdm& db, const fb::Error& e);

// A change of stored rows (no new weighing) whose commit lost its answer (Tdm::LastCommitInDoubt):
// `check` with `params` is a select that gives a row when the change landed (the rows hold what it
// wrote, or carry what it drew before the commit), `what` names it for the log and the operator.
// Done when it landed; otherwise failed, with r.error saying that nothing was saved, or (r.inDoubt)
// that it is not known yet: the query layer then keeps the check and tells the outcome after the
// reconnect (Tdm::onConnection).
SaveRound ChangeInDoubt(Tdm& db, const QString& check, const fb::Params& params, const QString& what,
                        SaveResult& r);

// A save whose commit lost its answer, kept by its station until the server tells whether it
// landed (SaveDoubt.cpp). While that is unknown the station saves nothing; a save of the same
// weighing after it did land is reported as that save, never written a second time.
class SaveDoubt {
public:
    bool pending() const { return d_.has_value(); }
    // After a commit of `written` that lost its answer (Tdm::LastCommitInDoubt): the row is looked
    // up by the key its insert drew (written.KLUCZ). 1: it landed; 0: it did not (r.error says so);
    // -1: not known yet (r.inDoubt, r.error), kept. `entered` is the record as the operator entered
    // it, `number` the document number the save drew (empty when none).
    int afterCommit(Tdm& db, const TRekWaga& written, const TRekWaga& entered, const QString& number,
                    SaveResult& r);
    // The outcome of the kept save when the server can tell it now (true: it landed); the doubt is
    // then over.
    std::optional<bool> resolve(Tdm& db);
    // Runs `save` of the record `w` once the earlier save in doubt is known, with that outcome in
    // the result. Not run while it is unknown (r.inDoubt), nor when it landed and `w` is the same
    // weighing (`sameMeansDone`): r.ok then, `w` takes the number, package and key it was stored
    // with.
    SaveResult guard(Tdm& db, TRekWaga& w, bool sameMeansDone, const std::function<SaveResult()>& save);

private:
    struct Doubt {
        TRekWaga written; // as it was written, number, package and key included
        TRekWaga entered;
        QString number;
        QString what;
        std::shared_ptr<int> outcome; // -1 unknown, 0 did not land, 1 landed
    };
    int outcome(Tdm& db);
    std::optional<Doubt> d_;
};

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

    // A save of this station is in doubt and its outcome not yet told by a save.
    bool hasDoubt() const { return doubt_.pending(); }
    // Its outcome when the server can tell it now (true: it landed); the doubt is then over.
    std::optional<bool> resolveEarlier() { return doubt_.resolve(db()); }

private:
    using Round = SaveRound;
    Round commitInDoubt(const SaveOptions& o, SaveResult& r);
    SaveDoubt doubt_;
    Round runOnce(const SaveOptions& o, int& package, SaveResult& r);
    Round stornoOnce(qint64 klucz, SaveResult& r);
};

} // namespace wg
