// The dispatch data module: price determination, the dispatch save and its reversal.
#include "dispatch/DispatchData.h"

#include "core/Literals.h"
#include "core/Numbers.h"
#include "core/Records.h"
#include "core/StationContext.h"
#include "db/History.h"
#include "db/Query.h"
#include "ops/Weighing.h"
#include "warehouse/Numbering.h"

namespace wg {

namespace {
const QString kStornoRefused = QStringLiteral("Storno niedozwolone");
}

// ---------------------------------------------------------------- prices

void TdmWD::UstalCene() {
    UstalCene(stn_.RekWaga);
}

void TdmWD::UstalCene(TRekWaga& rw) {
    const double cena0 = rw.CENA, upust0 = rw.UPUST;
    try {
        const DataSet z = db_.Open(
            QStringLiteral("select cena, procent_upustu from zamsprz where nr_zamow=") + Q(rw.NR_ZAMOW) +
            QStringLiteral(" and kod=") + IntLit(rw.KOD) + QStringLiteral(" and termin_dostawy=") +
            D(stn_.DataDok) + QStringLiteral(" and asort=") + Q(rw.ASORT));
        rw.CENA = z.isEmpty() ? 0 : z.number(QStringLiteral("CENA"));
        rw.UPUST = z.isEmpty() ? 0 : z.number(QStringLiteral("PROCENT_UPUSTU"));
        if (rw.CENA == 0) {
            // A category of two characters ("A1") is priced by its first one.
            QString category = priceCategory.trimmed();
            if (category.size() == 2) category = category.left(1);
            const DataSet p = db_.Open(QStringLiteral("select asort,cena,upust from P_CENNIK") + year() +
                                           QStringLiteral("(?,?,?,?,?,?)  rows 1"),
                                       {rw.KOD, stn_.DataDok, QDate(1899, 12, 30), category, rw.ASORT,
                                        rw.MAGWYD.isEmpty() ? stn_.par.MMAGAZYN : rw.MAGWYD});
            if (!p.isEmpty()) {
                rw.CENA = p.number(QStringLiteral("CENA"));
                rw.UPUST = p.number(QStringLiteral("UPUST"));
            }
        }
        if (rw.CENA == 0)
            WriteHist(db_, stn_,
                      QStringLiteral("Zamow: ") + rw.NR_ZAMOW + QStringLiteral(" kod: ") +
                          QString::number(rw.KOD) + QStringLiteral(" dzien: ") +
                          rw.DATA.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("\r\nAsort: ") +
                          rw.ASORT + QStringLiteral("\r\n nieustalona cena "));
    } catch (const fb::Error& e) {
        rw.CENA = cena0;
        rw.UPUST = upust0;
        WriteHist(db_, stn_, QStringLiteral("Ustalcene: ") + e.text());
    }
}

// ---------------------------------------------------------------- the dispatch save

SaveResult TdmWD::ZapisWagaWyd(const WydSaveOptions& o) {
    return doubt_.guard(db_, stn_.RekWaga, true, [&] {
        return RepeatSave(db_, o.maxAttempts, [&](SaveResult& r) { return saveOnce(o, r); });
    });
}

SaveRound TdmWD::saveOnce(const WydSaveOptions& o, SaveResult& r) {
    TRekWaga& rw = stn_.RekWaga;
    const QString number0 = rw.NR_ZAMOW, mag0 = rw.MAGAZYN;
    const bool newDoc = o.handDocument && rw.NR_ZAMOW.isEmpty();
    const auto lost = [&](const QString& why) {
        if (db_.inTransaction()) db_.EndSQLA(false);
        rw.NR_ZAMOW = number0;
        rw.MAGAZYN = mag0;
        r.number.clear();
        r.error = why.isEmpty() ? db_.LastError : why;
        if (r.error.isEmpty()) r.error = QStringLiteral("Nieudany zapis ważenia");
        return why.isEmpty() && SaveRetryable(db_) ? SaveRound::Retry : SaveRound::Failed;
    };

    db_.StartSQLA();
    if (db_.transactionFailed()) return lost({});
    qint64 klucz = 0;
    bool ok = false;
    try {
        if (newDoc) {
            r.number = DajNrDokum(db_, rw, QStringLiteral("RZ"), rw.MAGAZYN, stn_.DataDok, true);
            if (r.number.isEmpty()) {
                r.noPattern = !db_.transactionFailed() && db_.LastError.isEmpty();
                return lost(r.noPattern ? QStringLiteral("Brak wzorca ustalenia numeru dokumentu")
                                        : QString());
            }
        }
        if (o.checkOrder && !newDoc) {
            // The order is read inside the save: deleted, closed, invoiced or cancelled by another
            // station since it was opened here, it takes no more weighings. A scanned package locks
            // the order's row, so that the same package scanned at two stations is stored once.
            const QString where = QStringLiteral(" where nr_zamow=") + Q(rw.NR_ZAMOW) +
                                  QStringLiteral(" and data=") + D(rw.DATA) + QStringLiteral(" and kod=") +
                                  IntLit(rw.KOD);
            const std::optional<DataSet> d =
                db_.OpenWrite(QStringLiteral("select status from dysponent") + where +
                              (rw.EAN.isEmpty() ? QString() : QStringLiteral(" with lock")));
            if (!d) return lost({});
            if (d->isEmpty())
                return lost(QStringLiteral("Zamówienia ") + rw.NR_ZAMOW +
                            QStringLiteral(" nie ma już w bazie danych."));
            const int status = int(d->integer(QStringLiteral("STATUS")));
            if (status == 3 || status == 4 || status == 9)
                return lost(QStringLiteral("Zamówienie ") + rw.NR_ZAMOW +
                            (status == 4   ? QStringLiteral(" zostało zafakturowane.")
                             : status == 9 ? QStringLiteral(" zostało anulowane.")
                                           : QStringLiteral(" zostało zamknięte na innym stanowisku.")));
        }
        if (!rw.EAN.isEmpty()) {
            // A package already in the order (and not reversed since) is not taken again.
            const std::optional<DataSet> dup = db_.OpenWrite(
                QStringLiteral("select sum(ilosc) as ilosc from wazenia where data=") + D(rw.DATA) +
                QStringLiteral(" and nr_zamow=") + Q(rw.NR_ZAMOW) + QStringLiteral(" and kod=") +
                IntLit(rw.KOD) + QStringLiteral(" and ean=") + Q(rw.EAN));
            if (!dup) return lost({});
            if (!dup->isEmpty() && dup->number(QStringLiteral("ILOSC")) > 0)
                return lost(
                    QStringLiteral("Ten kod ") + rw.EAN +
                    QStringLiteral(" był już zeskanowany do tego zamówienia.\r\nPonowne ważenie tej paczki "
                                   "tylko na wadze."));
        }
        // The row carries the issuing warehouse of its assortment; the header the station's.
        if (!o.magWyd.isEmpty()) rw.MAGAZYN = o.magWyd;
        ok = ops_->ZapisWazenia(klucz);
        rw.MAGAZYN = mag0;
        if (ok && newDoc) ok = ops_->PiszDysp(1);
    } catch (const fb::Error& e) {
        SaveReadFailed(db_, e);
    }
    rw.MAGAZYN = mag0;
    if (!ok) return lost({});
    if (!db_.EndSQLA(true)) {
        if (!db_.LastCommitInDoubt) return lost({});
        // The commit lost its answer: the row is looked up by its key.
        TRekWaga entered = rw;
        entered.NR_ZAMOW = number0;
        if (doubt_.afterCommit(db_, rw, entered, newDoc ? rw.NR_ZAMOW : QString(), r) != 1) {
            const QString said = r.error; // not saved, or not known yet
            return lost(said);
        }
    }
    r.klucz = klucz;
    return SaveRound::Done;
}

// ---------------------------------------------------------------- the reversal

double TdmWD::stornoSum(const TRekWaga& rec) {
    // Equal weighings of the assortment in the same order, customer, date and station.
    return db_.ReadFloat(QStringLiteral("ILOSC"),
                         QStringLiteral("select sum(ilosc) as ilosc from Wazenia where data=") + D(rec.DATA) +
                             QStringLiteral(" and nr_zamow=") + Q(rec.NR_ZAMOW) +
                             QStringLiteral(" and kod=") + IntLit(rec.KOD) +
                             QStringLiteral(" and stanowisko=") + Q(rec.STANOWISKO) +
                             QStringLiteral(" and asort=") + Q(rec.ASORT) +
                             QStringLiteral(" and abs(ilosc)=") + FloatLit(qAbs(rec.ILOSC)),
                         0);
}

bool TdmWD::StornoAllowed(qint64 klucz) {
    TRekWaga rec;
    Tdmu reader(db_, stn_, rec);
    if (!reader.InitQRW(klucz) || rec.ILOSC < 0) return false;
    return RoundTo(2, stornoSum(rec) - rec.ILOSC) >= 0;
}

SaveResult TdmWD::Stornuj(qint64 klucz, int maxAttempts) {
    return doubt_.guard(db_, stn_.RekWaga, false, [&] {
        return RepeatSave(db_, maxAttempts, [&](SaveResult& r) {
            TRekWaga rec; // the reversal's own record: the weighing being entered stays as it is
            return stornoOnce(klucz, rec, r);
        });
    });
}

SaveRound TdmWD::stornoOnce(qint64 klucz, TRekWaga& rec, SaveResult& r) {
    const auto lost = [&](const QString& why) {
        if (db_.inTransaction()) db_.EndSQLA(false);
        r.error = why.isEmpty() ? db_.LastError : why;
        return why.isEmpty() && SaveRetryable(db_) ? SaveRound::Retry : SaveRound::Failed;
    };
    Tdmu ops(db_, stn_, rec);
    db_.StartSQLA();
    if (db_.transactionFailed()) return lost({});
    try {
        // The reversed row is locked first: a second reversal of it waits, then counts again.
        if (!db_.OpenWrite(QStringLiteral("select klucz from wazenia where klucz=") + QString::number(klucz) +
                           QStringLiteral(" with lock")))
            return lost({});
        if (!ops.InitQRW(klucz) || rec.ILOSC < 0 || RoundTo(2, stornoSum(rec) - rec.ILOSC) < 0)
            return lost(kStornoRefused);
    } catch (const fb::Error& e) {
        return lost(e.text());
    }
    const double q = rec.ILOSC;
    rec.ILOSC = -rec.ILOSC;
    rec.SZTUKI = -rec.SZTUKI;
    rec.TARA_FOLIA = -rec.TARA_FOLIA;
    rec.TARA_POJ = -rec.TARA_POJ;
    qint64 key = 0;
    // The row keeps the reversed row's warehouse (loaded with it).
    if (!ops.ZapisWazenia(key)) return lost({});
    WriteHist(db_, stn_,
              QStringLiteral("STORNO: ") + rec.NR_ZAMOW + QStringLiteral(" asort:") + rec.ASORT + u' ' +
                  QString::number(q, 'f', 3));
    if (!db_.EndSQLA(true)) {
        if (!db_.LastCommitInDoubt) return lost({});
        // The commit lost its answer: the reversal's row is looked up by its key.
        if (doubt_.afterCommit(db_, rec, rec, QString(), r) != 1) return SaveRound::Failed;
    }
    r.klucz = key;
    r.number = rec.NR_ZAMOW;
    return SaveRound::Done;
}

} // namespace wg
