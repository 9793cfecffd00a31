#include "ops/Save.h"

#include "core/Literals.h"
#include "core/Numbers.h"
#include "core/Records.h"
#include "core/StationContext.h"
#include "db/Query.h"
#include "warehouse/Movement.h"
#include "warehouse/Numbering.h"

#include <QRandomGenerator>
#include <QThread>

namespace wg {

namespace {

void backoff(int attempt) {
    // Spread the stations that collided so that they do not meet again at once. A save that has
    // already lost several rounds pauses less than one that lost its first, so that the oldest
    // saves go first and no station is left behind the others for long.
    const int span = qMax(0, 8 - attempt);
    if (span > 0) QThread::msleep(QRandomGenerator::global()->bounded(span + 1));
}

} // namespace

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
        backoff(attempt);
    }
    if (r.error.isEmpty()) r.error = db.LastError;
    return r;
}

StationOps::Round StationOps::runOnce(const SaveOptions& o, int& package, SaveResult& r) {
    TRekWaga& w = rw();
    const QString savedNumber = w.NUMFAK;
    const int savedPackage = w.NR_PACZKI;
    db().StartSQLA();
    bool ok = !db().transactionFailed();
    if (ok && o.check) {
        QString refusal;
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
    if (ok && o.newDocument) {
        const QString number = DajNrDokum(db(), w, w.RDOK, w.MAGAZYN, station().DataDok);
        if (number.isEmpty()) {
            ok = false;
            r.noPattern = !db().transactionFailed() && db().LastError.isEmpty();
        } else {
            r.number = number;
            w.NR_PACZKI = package;
        }
    }
    QString refusal;
    if (ok && o.writeRow) {
        ok = !w.NUMFAK.isEmpty() && o.writeRow(refusal);
    } else if (ok && o.afterInsert) {
        ok = !w.NUMFAK.isEmpty() && ZapisWazenia(r.klucz) && o.afterInsert(r.klucz);
    } else {
        ok = ok && !w.NUMFAK.isEmpty() && ZapisWazenia();
    }
    if (ok && o.wykaz) ok = ZapiszWykazR();
    ok = ok && ZapiszMaga();
    bool committed = false;
    if (ok) {
        committed = db().EndSQLA(true);
    } else if (db().inTransaction()) {
        db().EndSQLA(false);
    }
    if (committed) return Round::Done;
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
    int package = o.newDocument ? 0 : rw().NR_PACZKI;
    return RepeatSave(db(), o.maxAttempts, [&](SaveResult& r) { return runOnce(o, package, r); });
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
        const QString lock = QStringLiteral("select klucz from wazenia where klucz=") +
                             QString::number(klucz) + QStringLiteral(" with lock");
        if (!db().OpenWrite(lock)) {
            r.error = db().LastError;
            return SaveRetryable(db()) ? Round::Retry : Round::Failed;
        }
        if (!InitQRW(klucz) || w.ILOSC < 0) {
            db().EndSQLA(false);
            r.error = QStringLiteral("Storno niedozwolone");
            return Round::Failed;
        }
        const double q = w.ILOSC;
        const double s =
            db().ReadFloat(QStringLiteral("ILOSC"),
                           QStringLiteral("select sum(ilosc) as ilosc from Wazenia where numfak=") +
                               Q(w.NUMFAK) + QStringLiteral(" and asort=") + Q(w.ASORT) +
                               QStringLiteral(" and abs(ilosc)=") + FloatLit(q) +
                               // Only the same document: its date and station as well as its number.
                               QStringLiteral(" and data=") + D(w.DATA) + QStringLiteral(" and stanowisko=") +
                               Q(w.STANOWISKO),
                           0);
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
        // The unit and group of the reversed assortment, from its card.
        const DataSet card =
            db().Open(QStringLiteral("select jm,grupa from KARTAS") + QString::number(w.DATA.year()) +
                      QStringLiteral(" where asort=") + Q(w.ASORT));
        if (!card.isEmpty()) {
            w.JM = card.str(QStringLiteral("JM"));
            w.GRUPA = card.str(QStringLiteral("GRUPA"));
        }
    } catch (const fb::Error& e) {
        db().EndSQLA(false);
        r.error = e.text();
        return Round::Failed;
    }
    const bool ok = ZapisWazenia() && ZapiszMaga();
    bool committed = false;
    if (ok)
        committed = db().EndSQLA(true);
    else if (db().inTransaction())
        db().EndSQLA(false);
    if (committed) return Round::Done;
    r.error = db().LastError;
    return SaveRetryable(db()) ? Round::Retry : Round::Failed;
}

SaveResult StationOps::Storno(qint64 klucz, const SaveOptions& o) {
    return RepeatSave(db(), o.maxAttempts, [&](SaveResult& r) { return stornoOnce(klucz, r); });
}

} // namespace wg
