#include "ops/Save.h"

#include "core/Literals.h"
#include "core/Numbers.h"
#include "core/Records.h"
#include "core/StationContext.h"
#include "db/Query.h"
#include "warehouse/Movement.h"
#include "warehouse/Numbering.h"

namespace wg {

bool SaveRetryable(const Tdm& db) {
    return db.LastConflict || db.LastUniqueViolation;
}

SaveResult RepeatSave(Tdm& db, int maxAttempts, const std::function<SaveRound(SaveResult&)>& once) {
    SaveResult r;
    for (int attempt = 1; attempt <= qMax(1, maxAttempts); ++attempt) {
        r.attempts = attempt;
        r.error.clear();
        db.LastConflict = db.LastUniqueViolation = false;
        const SaveRound res = once(r);
        if (res == SaveRound::Done) {
            r.ok = true;
            return r;
        }
        if (res == SaveRound::Failed) return r;
        // No pause: the statements of the next round wait their turn in the server's lock queue.
    }
    if (r.error.isEmpty()) r.error = db.LastError;
    return r;
}

void SaveReadFailed(Tdm& db, const fb::Error& e) {
    if (db.LastConnectionLost) return; // the query layer has said it already
    db.LastError = e.text();
    db.LastConflict = e.isConflict();
    db.LastUniqueViolation = e.isUniqueViolation();
}

StationOps::Round StationOps::runOnce(const SaveOptions& o, int& package, SaveResult& r) {
    TRekWaga& w = rw();
    const QString savedNumber = w.NUMFAK;
    const int savedPackage = w.NR_PACZKI;
    const int waitsBefore = dmh().waits();
    db().StartSQLA();
    bool ok = !db().transactionFailed();
    w.KLUCZ = 0;
    QString refusal;
    try {
        if (ok && o.check) {
            ok = o.check(refusal);
            if (!ok && !refusal.isEmpty()) {
                if (db().inTransaction()) db().EndSQLA(false);
                r.refused = true;
                r.error = refusal;
                return Round::Failed;
            }
        }
        if (ok && o.newDocument && package <= 0) {
            package = dmh().FnrPaczki();
            if (package <= 0) {
                ok = false;
                if (db().LastError.isEmpty()) db().LastError = QStringLiteral("Brak numeru paczki");
            }
        }
        // What needs no document number goes first: the counter, which every station opening a
        // document of the series needs, stays locked only from its draw to the commit.
        if (ok && o.wykaz) ok = ZapiszWykazR();
        if (ok && o.newDocument) {
            try {
                dmh().readPriceAhead(w.ASORT, w.DATA);
            } catch (const fb::Error& e) {
                db().RlbSQLA();
                db().LastError = e.text();
                ok = false;
            }
        }
        if (ok && o.newDocument) {
            const QString number = DajNrDokum(db(), w, w.RDOK, w.MAGAZYN, station().DataDok, false, &r.waits);
            if (number.isEmpty()) {
                ok = false;
                r.noPattern = !db().transactionFailed() && db().LastError.isEmpty();
            } else {
                r.number = number;
                w.NR_PACZKI = package;
            }
        }
        if (ok && o.writeRow) {
            ok = !w.NUMFAK.isEmpty() && o.writeRow(refusal);
        } else if (ok && o.afterInsert) {
            ok = !w.NUMFAK.isEmpty() && ZapisWazenia(r.klucz) && o.afterInsert(r.klucz);
        } else {
            ok = ok && !w.NUMFAK.isEmpty() && ZapisWazenia();
        }
        ok = ok && ZapiszMaga();
    } catch (const fb::Error& e) {
        SaveReadFailed(db(), e);
        ok = false;
    }
    bool committed = false;
    if (ok) {
        committed = db().EndSQLA(true);
    } else if (db().inTransaction()) {
        db().EndSQLA(false);
    }
    r.waits += dmh().waits() - waitsBefore;
    if (committed) return Round::Done;
    if (db().LastCommitInDoubt) return commitInDoubt(o, r);
    r.klucz = 0;
    if (o.newDocument) {
        // The number and package belong to the lost transaction.
        w.NUMFAK = savedNumber;
        w.NR_PACZKI = savedPackage;
        r.number.clear();
    }
    if (!refusal.isEmpty()) {
        r.refused = true;
        r.error = refusal;
        return Round::Failed;
    }
    r.error = r.noPattern ? QStringLiteral("Brak wzorca ustalenia numeru dokumentu") : db().LastError;
    if (!r.noPattern && w.NUMFAK.isEmpty() && r.error.isEmpty())
        r.error = QStringLiteral("Brak numeru dokumentu");
    return SaveRetryable(db()) ? Round::Retry : Round::Failed;
}

SaveResult StationOps::ZapiszWazenie(const SaveOptions& o) {
    // A package number comes from a generator: drawn in the first round, it is never given to
    // anyone else, so the later rounds of this save keep it.
    return doubt_.guard(db(), rw(), true, [&] {
        int package = o.newDocument ? 0 : rw().NR_PACZKI;
        return RepeatSave(db(), o.maxAttempts, [&](SaveResult& r) { return runOnce(o, package, r); });
    });
}

StationOps::Round StationOps::stornoOnce(qint64 klucz, SaveResult& r) {
    TRekWaga& w = rw();
    db().StartSQLA();
    if (db().transactionFailed()) {
        r.error = db().LastError;
        return SaveRetryable(db()) ? Round::Retry : Round::Failed;
    }
    try {
        // The reversed row is locked first: two stations reversing the same weighing at once
        // meet here, and the second one checks again after the first has committed.
        if (!db().OpenWrite(QStringLiteral("select klucz from wazenia where klucz=? with lock"), {klucz})) {
            r.error = db().LastError;
            return SaveRetryable(db()) ? Round::Retry : Round::Failed;
        }
        if (!InitQRW(klucz) || w.ILOSC < 0) {
            db().EndSQLA(false);
            r.error = QStringLiteral("Storno niedozwolone");
            return Round::Failed;
        }
        const double q = w.ILOSC;
        // Only the same document: its date and station as well as its number.
        const double s = db().ReadFloat(
            QStringLiteral("ILOSC"),
            QStringLiteral(
                "select sum(ilosc) as ilosc from Wazenia where numfak=? and asort=? and abs(ilosc)=? "
                "and data=? and stanowisko=?"),
            0, {QV(w.NUMFAK), QV(w.ASORT), q, DV(w.DATA), QV(w.STANOWISKO)});
        if (RoundTo(2, s - q) < 0) {
            db().EndSQLA(false);
            r.error = QStringLiteral("Storno niedozwolone");
            return Round::Failed;
        }
        w.ILOSC = -w.ILOSC;
        w.SZTUKI = -w.SZTUKI;
        w.TARA_FOLIA = -w.TARA_FOLIA;
        w.TARA_POJ = -w.TARA_POJ;
        UstalTypy(w);
        // The unit and group exactly as the reversed movement line has them (one document never
        // mixes "KG" and "kg"); the assortment's card only when that line cannot be found.
        const DataSet line = db().ReadRow(
            QStringLiteral("select first 1 jm,grupa_as from MAGA") + QString::number(w.DATA.year()) +
                QStringLiteral(" where nr_paczki=? and numfak=? and asort=? and ilosc=?"),
            {w.NR_PACZKI, QV(w.NUMFAK), QV(w.ASORT), q});
        if (!line.isEmpty()) {
            w.JM = line.str(QStringLiteral("JM"));
            w.GRUPA = line.str(QStringLiteral("GRUPA_AS"));
        } else {
            const DataSet card =
                db().ReadRow(QStringLiteral("select first 1 jm,grupa from KARTAS") +
                                 QString::number(w.DATA.year()) + QStringLiteral(" where asort=?"),
                             {QV(w.ASORT)});
            if (!card.isEmpty()) {
                w.JM = card.str(QStringLiteral("JM")).toUpper();
                w.GRUPA = card.str(QStringLiteral("GRUPA"));
            }
        }
    } catch (const fb::Error& e) {
        db().EndSQLA(false);
        r.error = e.text();
        return Round::Failed;
    }
    bool ok = false;
    try {
        ok = ZapisWazenia() && ZapiszMaga();
    } catch (const fb::Error& e) {
        SaveReadFailed(db(), e);
    }
    bool committed = false;
    if (ok)
        committed = db().EndSQLA(true);
    else if (db().inTransaction())
        db().EndSQLA(false);
    if (committed) return Round::Done;
    if (db().LastCommitInDoubt) return commitInDoubt({}, r);
    r.error = db().LastError;
    return SaveRetryable(db()) ? Round::Retry : Round::Failed;
}

SaveResult StationOps::Storno(qint64 klucz, const SaveOptions& o) {
    // A reversal is never "the same weighing": its own check refuses a second one.
    return doubt_.guard(db(), rw(), false, [&] {
        return RepeatSave(db(), o.maxAttempts, [&](SaveResult& r) { return stornoOnce(klucz, r); });
    });
}

} // namespace wg
