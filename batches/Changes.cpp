/*
 * Turns a zeroing or a correction into MM pairs and writes them in one transaction. The public
 * functions first check the request with their refusal functions, which return a teal notice, then
 * build a Change and pass it to run. run calls Writer::once up to kMaxAttempts times and repeats
 * the whole change after a short random pause when the database reports a conflict or a unique
 * violation. The Writer writes from a copy of the station whose DataDok is the change's date, and
 * fills one shared TRekWaga record for each half before Tdmh saves it.
 */
#include "batches/Changes.h"

#include "core/Dates.h"
#include "core/Records.h"
#include "core/StationContext.h"
#include "db/History.h"
#include "db/Query.h"
#include "ops/Weighing.h"
#include "warehouse/Movement.h"
#include "warehouse/Numbering.h"

#include <QRandomGenerator>
#include <QThread>

namespace wg::batches {

namespace {

// The most rounds a change gets while other stations keep colliding with it.
constexpr int kMaxAttempts = 20;

// One half of an MM pair: out of `mag` (issue) or into it (receipt), `kier` the other side.
struct Half {
    QString mag, kier;
    int robr = 0;
};

// One MM pair of a change: the batch moved, its two halves, and the warehouse each half is
// numbered for (the same one for both halves of a correction).
struct Pair {
    QString batch;
    QDate batchDate;
    Half issue, receipt;
    // The warehouse whose MM numbering gives each half's document number.
    QString issueNumberFor, receiptNumberFor;
};

struct Change {
    AsortInfo asort;
    double quantity = 0;
    QDate date;
    QList<Pair> pairs;
    QString history;
};

class Writer {
public:
    // The movement lines carry the station's key; their month and date are the change's own.
    Writer(Tdm& db, const StationContext& station, const Change& c) : db_(db), c_(c), h_(db, stn_, rw_) {
        CopyStationChoice(stn_, station);
        // Only the copy gets the change's date; the caller's station keeps its own dates.
        stn_.DataDok = c.date;
    }

    enum class Round { Done, Failed, Retry };

    Round once(ChangeResult& r) {
        // Halves from a rolled-back round are dropped, so a retry lists only what its own round
        // wrote.
        r.halves.clear();
        // The flags are cleared so that a conflict left over from an earlier call cannot trigger a
        // retry.
        db_.LastConflict = db_.LastUniqueViolation = false;
        db_.StartSQLA();
        try {
            bool ok = !db_.transactionFailed();
            for (const Pair& p : c_.pairs) {
                if (!ok) break;
                ok = pair(p, r);
            }
            if (ok && !WriteHist(db_, stn_, c_.history)) {
                ok = false;
                if (error_.isEmpty()) error_ = QStringLiteral("Nie można zapisać historii zdarzeń (WR_HST)");
            }
            // The round is Done only if the commit succeeds; a failed commit falls through to the
            // rollback and the retry check.
            if (ok && db_.EndSQLA(true)) return Round::Done;
        } catch (const fb::Error& e) {
            db_.LastError = e.text();
            db_.LastConflict = e.isConflict();
            db_.LastUniqueViolation = e.isUniqueViolation();
        }
        if (db_.inTransaction()) db_.RlbSQLA();
        if (db_.LastConflict || db_.LastUniqueViolation) return Round::Retry;
        // The Writer's own message comes first, then the database's text, then a generic line, so
        // the operator always gets a reason.
        r.error = error_.isEmpty() ? db_.LastError : error_;
        if (r.error.isEmpty()) r.error = QStringLiteral("Zmiana partii nie została zapisana");
        return Round::Failed;
    }

private:
    QString number(const QString& mag) {
        const QString n = DajNrDokum(db_, rw_, QStringLiteral("MM"), mag, c_.date);
        if (n.isEmpty() && error_.isEmpty())
            error_ = db_.LastError.isEmpty()
                         ? QStringLiteral("Brak wzorca ustalenia numeru dokumentu MM ") + mag
                         : db_.LastError;
        return n;
    }

    bool pair(const Pair& p, ChangeResult& r) {
        // The second package number is asked for only after the first is positive. With 57 and 58,
        // the issue carries 57 and refers to 58, and the receipt carries 58 and refers to 57.
        const int p1 = h_.FnrPaczki();
        const int p2 = p1 > 0 ? h_.FnrPaczki() : 0;
        if (p1 <= 0 || p2 <= 0) {
            if (error_.isEmpty()) error_ = QStringLiteral("Brak numeru paczki");
            return false;
        }
        const QString issueNo = number(p.issueNumberFor);
        if (issueNo.isEmpty()) return false;
        // When both halves are numbered for the same warehouse they share one document number, so
        // a correction pair uses one number instead of two.
        const QString receiptNo =
            p.receiptNumberFor == p.issueNumberFor ? issueNo : number(p.receiptNumberFor);
        if (receiptNo.isEmpty()) return false;
        return half(p, p.issue, issueNo, p1, p2, r) && half(p, p.receipt, receiptNo, p2, p1, r);
    }

    bool half(const Pair& p, const Half& side, const QString& number, int package, int package2,
              ChangeResult& r) {
        // The record is reset for each half, so no field of the previous half carries over.
        rw_ = TRekWaga{};
        rw_.DATA = c_.date;
        // When the request gives no batch date, DataPartii derives one from the batch and the
        // change's date.
        rw_.DATA_PART = p.batchDate.isValid() ? p.batchDate : DataPartii(p.batch, c_.date);
        rw_.ASORT = c_.asort.asort;
        rw_.GRUPA = c_.asort.group;
        rw_.JM = c_.asort.unit;
        rw_.PARTIA = p.batch;
        rw_.ILOSC = c_.quantity;
        rw_.TYPM = 1;
        rw_.PRZESUN = false;
        rw_.RDOK = QStringLiteral("MM");
        rw_.ROBR = side.robr;
        rw_.MAGAZYN = side.mag;
        rw_.KIERUNEK = side.kier;
        rw_.NUMFAK = number;
        rw_.NR_PACZKI = package;
        rw_.NR_PACZKI2 = package2;
        if (!h_.ZapiszPartieMM(YearMonth(c_.date))) return false;
        r.halves << HalfWritten{side.mag, side.kier, number, p.batch, side.robr, package, package2};
        return true;
    }

    Tdm& db_;
    const Change& c_;
    StationContext stn_;
    TRekWaga rw_;
    Tdmh h_;
    QString error_;
};

ChangeResult refuse(const QString& message) {
    ChangeResult r;
    r.error = message;
    r.notice = true;
    return r;
}

// Comparisons use trimmed values, so " MK" and "MK" are the same warehouse. A missing corrections
// warehouse is reported before a missing warehouse.
QString commonRefusal(const QString& warehouse, const QString& magKPart) {
    if (magKPart.trimmed().isEmpty()) return kNoCorrectionsWarehouse;
    if (warehouse.trimmed().isEmpty()) return QStringLiteral("Nieustalony magazyn");
    if (warehouse.trimmed() == magKPart.trimmed())
        return QStringLiteral("Magazyn korekt nie może być korygowany przez samego siebie");
    return {};
}

ChangeResult run(Tdm& db, const StationContext& station, const Change& c) {
    ChangeResult r;
    Writer w(db, station, c);
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        r.attempts = attempt;
        const Writer::Round res = w.once(r);
        if (res == Writer::Round::Done) {
            r.ok = true;
            r.history = c.history;
            return r;
        }
        if (res == Writer::Round::Failed) break;
        // Another station held a row (a counter, a stock card): the whole change runs again.
        QThread::msleep(QRandomGenerator::global()->bounded(2, 12));
    }
    if (r.error.isEmpty()) r.error = db.LastError;
    // After a failure nothing of the change remains, so no halves are reported. The error is
    // written to the history under the caller's station.
    r.halves.clear();
    WriteHist(db, station, QStringLiteral("fmPartie: ") + r.error);
    return r;
}

Half out(const QString& mag, const QString& to) {
    // ROBR 2 marks an issue out of mag, and 1 marks a receipt into it.
    return Half{mag, to, 2};
}
Half in(const QString& mag, const QString& from) {
    return Half{mag, from, 1};
}

} // namespace

QString zeroDetails(const ZeroRequest& r) {
    return QStringLiteral("Mag: ") + r.warehouse + QStringLiteral(" Asort: ") + r.asort.asort +
           QStringLiteral(" Partia ") + r.batch + QStringLiteral(" Stan: ") +
           QString::number(r.stock, 'f', 3);
}

QString zeroQuestion(const ZeroRequest& r) {
    return r.asort.name + QStringLiteral("\r\n") + zeroDetails(r) + QStringLiteral("\r\n\r\n") +
           QStringLiteral("Czy naprawdę wyzerować partię?");
}

QString correctionHistory(const CorrectionRequest& r) {
    QString batches = r.from;
    if (!r.to.isEmpty()) batches += QStringLiteral(" -> ") + r.to;
    return QStringLiteral("Korekta partii ") + QStringLiteral("Magazyn ") + r.warehouse +
           QStringLiteral("\r\n") + QStringLiteral("Asortyment ") + r.asort.asort + QStringLiteral(" ") +
           QStringLiteral("\r\n") + QStringLiteral("Partia ") + batches + QStringLiteral(" ") +
           QString::number(r.quantity, 'f', 3);
}

QString zeroRefusal(const ZeroRequest& r) {
    if (const QString why = commonRefusal(r.warehouse, r.magKPart); !why.isEmpty()) return why;
    // Only a stock of exactly zero is refused here; any other stock, negative included, is moved
    // off.
    if (r.asort.asort.isEmpty() || r.stock == 0 || !r.date.isValid())
        return QStringLiteral("Brak partii ze stanem do wyzerowania");
    return {};
}

ChangeResult zeroBatch(Tdm& db, const StationContext& station, const ZeroRequest& r) {
    if (const QString why = zeroRefusal(r); !why.isEmpty()) return refuse(why);
    const QString mag = r.warehouse.trimmed(), magK = r.magKPart.trimmed();
    Change c{r.asort, r.stock, r.date, {}, QStringLiteral("Wyzerowana ") + zeroDetails(r)};
    // The issue is numbered for the warehouse and the receipt for the corrections warehouse.
    c.pairs << Pair{r.batch, r.batchDate, out(mag, magK), in(magK, mag), mag, magK};
    return run(db, station, c);
}

QString correctionRefusal(const CorrectionRequest& r) {
    if (r.magKPart.trimmed().isEmpty()) return kNoCorrectionsWarehouse;
    // The quantity must be positive, and at least one of the two batches must be named.
    if ((r.from.isEmpty() && r.to.isEmpty()) || r.quantity <= 0 || !r.date.isValid())
        return kNoCorrectionParams;
    if (const QString why = commonRefusal(r.warehouse, r.magKPart); !why.isEmpty()) return why;
    if (r.asort.asort.isEmpty()) return kNoCorrectionParams;
    return {};
}

ChangeResult correctBatch(Tdm& db, const StationContext& station, const CorrectionRequest& r) {
    if (const QString why = correctionRefusal(r); !why.isEmpty()) return refuse(why);
    const QString mag = r.warehouse.trimmed(), magK = r.magKPart.trimmed();
    Change c{r.asort, r.quantity, r.date, {}, correctionHistory(r)};
    // Both pairs go into one change, so a failure in the "to" pair also undoes the "from" pair.
    // Each pair is numbered for the warehouse its goods leave.
    if (!r.from.isEmpty()) c.pairs << Pair{r.from, {}, out(mag, magK), in(magK, mag), mag, mag};
    if (!r.to.isEmpty()) c.pairs << Pair{r.to, {}, out(magK, mag), in(mag, magK), magK, magK};
    return run(db, station, c);
}

} // namespace wg::batches
