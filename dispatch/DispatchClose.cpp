// The dispatch data module: closing an order (status, container rows, the transfer into the
// buffer warehouse) and deleting a hand document.
#include "dispatch/DispatchData.h"

#include "core/Literals.h"
#include "core/Records.h"
#include "core/State.h"
#include "core/StationContext.h"
#include "db/Query.h"
#include "ops/Weighing.h"
#include "warehouse/Movement.h"

#include <QDateTime>

namespace wg {

namespace {
// Builds the clause that picks one order by number, date and customer code, each value passed
// through the quoting helpers; it begins with a blank, so it can follow a table name directly.
QString orderWhere(const QString& nr, const QDate& date, int kod) {
    return QStringLiteral(" where nr_zamow=") + Q(nr) + QStringLiteral(" and data=") + D(date) +
           QStringLiteral(" and kod=") + IntLit(kod);
}
} // namespace

// An empty number answers false without a query. The test looks only at the station's document day
// (DataDok) and the number, not at the order's own date or customer code.
bool TdmWD::hasWeighings(const QString& nr) {
    if (nr.isEmpty()) return false;
    return db_.Jest(QStringLiteral("select nr_zamow from WAZENIA where data=") + D(stn_.DataDok) +
                    QStringLiteral(" and nr_zamow=") + Q(nr));
}

// Puts the status of the current record's order back and clears typm; "status<>4" leaves an order
// invoiced meanwhile as it is. The result is RunSQL's.
bool TdmWD::restoreStatus(int status) {
    const TRekWaga& rw = stn_.RekWaga;
    return db_.RunSQL(QStringLiteral("update dysponent set status=") + IntLit(status) +
                      QStringLiteral(", typm=0") + orderWhere(rw.NR_ZAMOW, rw.DATA, rw.KOD) +
                      QStringLiteral(" and status<>4"));
}

// Container rows are the order's rows on the document day whose asort equals kod_poj. `log`
// collects " asort count," for each row inserted.
bool TdmWD::WritePoj23(int mode, const QVector<ContainerCount>& rows, QString& log) {
    const TRekWaga& rw = stn_.RekWaga;
    const QString where = QStringLiteral(" where data=") + D(stn_.DataDok) +
                          QStringLiteral(" and nr_zamow=") + Q(rw.NR_ZAMOW) +
                          QStringLiteral(" and asort=kod_poj");
    // Outside modes 2 and 3 the order's container rows are only removed; the delete runs only when
    // the select finds some.
    if (mode != 2 && mode != 3) {
        const std::optional<DataSet> d = db_.OpenWrite(QStringLiteral("select ean_poj from wazenia") + where);
        if (!d) return false;
        return d->isEmpty() || db_.RunSQL(QStringLiteral("delete from wazenia") + where);
    }
    // In modes 2 and 3 the old rows go first, so the loop below writes the whole set again and a
    // repeated closing gives the same rows.
    if (!db_.RunSQL(QStringLiteral("delete from WAZENIA") + where)) return false;
    TRekWaga c = rw; // the container rows' own record
    c.EAN_POJ.clear();
    // A container row counts containers: it takes no price or tare of whatever was weighed last,
    // so closing an order twice (or at another station) writes the same rows.
    c.CENA = c.UPUST = c.TARA_FOLIA = c.TARA_POJ = 0;
    // One timestamp for the whole closing: every container row of it gets the same time.
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    for (const ContainerCount& k : rows) {
        c.ASORT = c.KOD_POJ = k.asort;
        c.SZTUKI = k.ile;
        // A kind with no containers gets no row, except in batch mode, where a row with 0 pieces
        // is still written.
        if (k.ile == 0 && !st().BatchMode) continue;
        // A container row counts pieces (SZTUKI) and carries no quantity.
        c.ILOSC = 0;
        // Rows go in with status 3; an invalid due date is written as 30.12.1899.
        const QString sql =
            QStringLiteral(
                "insert into wazenia (data,kod,trasa,magazyn,nr_zamow,ean,ean_poj,ean_poj2,asort,sztuki,"
                "ilosc,status,kod_op,stanowisko,nr_term,operator,czas,kod_poj,tara_folia,tara_poj,cena,"
                "upust,termin_p,typM)values(") +
            DC(c.DATA) + IntLitC(c.KOD) + IntLitC(c.TRASA) + QC(c.MAGAZYN) + QC(c.NR_ZAMOW) + QC(c.EAN) +
            QC(c.EAN_POJ) + QC(c.EAN_POJ2) + QC(c.ASORT) + IntLitC(c.SZTUKI) + FloatLitC(c.ILOSC) +
            QStringLiteral("3,") + QC(c.KOD_POJ) + QC(c.STANOWISKO) + IntLitC(c.NR_TERM) + QC(c.OPERATOR) +
            QC(now) + QC(c.KOD_POJ) + FloatLitC(c.TARA_FOLIA) + FloatLitC(c.TARA_POJ) + FloatLitC(c.CENA) +
            FloatLitC(c.UPUST) + DC(c.TERMIN_P.isValid() ? c.TERMIN_P : QDate(1899, 12, 30)) +
            IntLit(c.TYPM) + QStringLiteral(")");
        // A failed insert returns false at once; the rows already inserted are undone with the
        // caller's transaction.
        if (!db_.RunSQL(sql)) return false;
        log += u' ' + k.asort + u' ' + QString::number(k.ile) + u',';
    }
    return true;
}

// Runs closeOnce through RepeatSave; `out` is reset at the start of each round, so a retried round
// keeps no log or flags of the one before. ok and error come from RepeatSave.
CloseResult TdmWD::CLoseDokEnd(const CloseRequest& q) {
    CloseResult out;
    const SaveResult r = RepeatSave(db_, 100, [&](SaveResult& sr) {
        out = CloseResult{};
        return closeOnce(q, out, sr);
    });
    out.ok = r.ok;
    if (!r.ok) out.error = r.error;
    return out;
}

// One attempt in one transaction. `lost` rolls back, restores the package number and picks the
// error: the given reason, else the database's last error, else a generic text. It asks for
// another round only when no reason was given and SaveRetryable allows it.
SaveRound TdmWD::closeOnce(const CloseRequest& q, CloseResult& out, SaveResult& r) {
    TRekWaga& rw = stn_.RekWaga;
    // The row read below may replace rw.NR_PACZKI; each failed round puts the record's own value
    // back.
    const int package0 = rw.NR_PACZKI;
    const auto lost = [&](const QString& why) {
        if (db_.inTransaction()) db_.EndSQLA(false);
        rw.NR_PACZKI = package0;
        r.error = why.isEmpty() ? db_.LastError : why;
        if (r.error.isEmpty()) r.error = QStringLiteral("Nieudane zamknięcie zamówienia");
        return why.isEmpty() && SaveRetryable(db_) ? SaveRound::Retry : SaveRound::Failed;
    };
    const QString where = orderWhere(rw.NR_ZAMOW, rw.DATA, rw.KOD);
    db_.StartSQLA();
    if (db_.transactionFailed()) return lost({});
    // The order's row is locked first: a second station closing the same order waits and then
    // closes it again on what the first one left.
    const std::optional<DataSet> d = db_.OpenWrite(QStringLiteral("select status, nr_paczki from dysponent") +
                                                   where + QStringLiteral(" with lock"));
    if (!d) return lost({});
    // A missing order row is an error only for ordinary orders; for a number with "RZ/" the
    // closing goes on with status 0.
    if (d->isEmpty() && !rw.NR_ZAMOW.contains(QLatin1String("RZ/")))
        return lost(QStringLiteral("Zamówienia ") + rw.NR_ZAMOW +
                    QStringLiteral(" nie ma już w bazie danych."));
    // Status 4 ends the round as done after a rollback, with nothing written and out.invoiced set.
    const int status = d->isEmpty() ? 0 : int(d->integer(QStringLiteral("STATUS")));
    if (status == 4) {
        // Invoiced on the trade side: its status, totals and rows stay as they are.
        db_.EndSQLA(false);
        out.invoiced = true;
        out.status = 4;
        return SaveRound::Done;
    }
    if (status == 9)
        return lost(QStringLiteral("Zamówienie ") + rw.NR_ZAMOW + QStringLiteral(" zostało anulowane."));
    // A non-zero package number stored in the database replaces the record's.
    if (!d->isEmpty() && d->integer(QStringLiteral("NR_PACZKI")) != 0)
        rw.NR_PACZKI = int(d->integer(QStringLiteral("NR_PACZKI")));

    // PiszDysp leaves the order at status 1; the invoice, order and print choices raise it to 3.
    if (!ops_->PiszDysp(1)) return lost({});
    int s = 1; // what PiszDysp leaves
    if (q.choice == kCloseInvoice || q.choice == kCloseOrder || q.choice == kClosePrint) {
        s = 3;
        if (!db_.RunSQL(QStringLiteral("update dysponent set status=3, typm=0") + where)) return lost({});
    }
    if (!WritePoj23(q.containerMode, q.containers, out.log)) return lost({});
    // The completed and not-completed choices set the order row and its weighing rows to the same
    // status, 3 or 1, after the container rows were written.
    if (q.choice == kCloseCompleted || q.choice == kCloseNotCompleted) {
        s = q.choice == kCloseCompleted ? 3 : 1;
        const QString set = QStringLiteral(" set status=") + IntLit(s) + QStringLiteral(", typm=0");
        if (!db_.RunSQL(QStringLiteral("update dysponent") + set + where) ||
            !db_.RunSQL(QStringLiteral("update wazenia") + set + where))
            return lost({});
        // The transfer into the buffer warehouse runs inside the same transaction, so a failed MM
        // document undoes the whole closing.
        if (q.transfer && q.editMode && s == 3) {
            // Package 0 names no order: the transfer would move nothing it could find again.
            if (rw.NR_PACZKI == 0)
                return lost(QStringLiteral("Zamówienie ") + rw.NR_ZAMOW +
                            QStringLiteral(" nie ma numeru paczki: nie można go przenieść do magazynu ") +
                            st().plant.MagBuf + QStringLiteral("."));
            const QString buf = st().plant.MagBuf.trimmed();
            if (ops_->dmh().dir(buf).wsk.trimmed() != QLatin1String("M"))
                return lost(QStringLiteral("Magazynu bufor ") + buf +
                            QStringLiteral(" nie ma w kartotece magazynów."));
            if (!ops_->dmh().TworzMM()) return lost({});
        }
    }
    // A failed commit goes through `lost` like any other step and may be retried.
    if (!db_.EndSQLA(true)) return lost({});
    out.status = s;
    return SaveRound::Done;
}

// Deletes the order and its weighings in a retried transaction with the order row locked. An
// invoiced order is refused with a reason and not retried; a missing order row is no error, the
// deletes simply run. On success r.number is the number.
SaveResult TdmWD::deleteDocument(const QString& nr, const QDate& date, int kod) {
    return RepeatSave(db_, 100, [&](SaveResult& r) {
        const auto lost = [&](const QString& why) {
            if (db_.inTransaction()) db_.EndSQLA(false);
            r.error = why.isEmpty() ? db_.LastError : why;
            return why.isEmpty() && SaveRetryable(db_) ? SaveRound::Retry : SaveRound::Failed;
        };
        const QString where = orderWhere(nr, date, kod);
        db_.StartSQLA();
        const std::optional<DataSet> d = db_.OpenWrite(QStringLiteral("select status from dysponent") +
                                                       where + QStringLiteral(" with lock"));
        if (!d) return lost({});
        if (!d->isEmpty() && d->integer(QStringLiteral("STATUS")) == 4)
            return lost(QStringLiteral("Zamówienie ") + nr + QStringLiteral(" zostało zafakturowane."));
        if (!db_.RunSQL(QStringLiteral("delete from wazenia ") + where) ||
            !db_.RunSQL(QStringLiteral("delete from dysponent ") + where) || !db_.EndSQLA(true))
            return lost({});
        r.number = nr;
        return SaveRound::Done;
    });
}

} // namespace wg
