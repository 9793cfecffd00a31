// The purchase documents' operations: the save with the ear-tag limit, the change of weighings,
// the supplier change and the RW to cutting.
#include "production/PurchaseDocs.h"

#include "core/Literals.h"
#include "core/Records.h"
#include "core/StationContext.h"
#include "db/Query.h"
#include "ops/Save.h"
#include "warehouse/Movement.h"
#include "warehouse/Numbering.h"

#include <QSet>

namespace wg {

namespace {

// How a change whose commit lost its answer is found to have landed: a select that gives a row when
// the rows hold what the change wrote (made after the body ran: it may name what the body drew).
struct Landed {
    QString check;
    fb::Params params;
    QString what;
};

// One change in a transaction of its own, run again when another station collided with it. The
// body returns false to stop: refused when it put its reason into the text, failed otherwise. A
// commit that lost its answer is looked up by `landed`.
SaveResult inTransaction(Tdm& db, const std::function<Landed()>& landed,
                         const std::function<bool(QString& refusal)>& body) {
    return RepeatSave(db, 100, [&](SaveResult& r) {
        db.StartSQLA();
        QString refusal;
        bool ok = !db.transactionFailed();
        try {
            ok = ok && body(refusal);
        } catch (const fb::Error& e) {
            ok = false;
            SaveReadFailed(db, e);
        }
        if (ok && db.EndSQLA(true)) return SaveRound::Done;
        if (ok && db.LastCommitInDoubt) {
            const Landed l = landed();
            return ChangeInDoubt(db, l.check, l.params, l.what, r);
        }
        if (db.inTransaction()) db.EndSQLA(false);
        if (!refusal.isEmpty()) {
            r.refused = true;
            r.error = refusal;
            return SaveRound::Failed;
        }
        r.error = db.LastError;
        return SaveRetryable(db) ? SaveRound::Retry : SaveRound::Failed;
    });
}

QString ofDocument(const PurchaseDoc& doc, const QString& alias = {}) {
    return u' ' + alias + QStringLiteral("data=") + D(doc.date) + QStringLiteral(" and ") + alias +
           QStringLiteral("kod=") + IntLit(doc.kod) + QStringLiteral(" and ") + alias +
           QStringLiteral("numfak=") + Q(doc.numfak);
}

} // namespace

int QuartersOfEarTag(Tdm& db, const QString& earTag, const QDate& day) {
    // Every station's quarters count: an ear tag is one animal's.
    const QString sql = QStringLiteral("select count(*) as ile from wazenia where nr_term=2 and data=") +
                        D(day) + QStringLiteral(" and nr_tatu=") + Q(earTag);
    const int p = db.ReadInteger(QStringLiteral("ILE"), sql + QStringLiteral(" and ilosc>0"), 0);
    if (p <= 0) return 0;
    return p - db.ReadInteger(QStringLiteral("ILE"), sql + QStringLiteral(" and ilosc<0"), 0);
}

SaveResult SavePurchase(StationOps& ops, SaveOptions o) {
    if (ops.rw().NR_TERM == 2) {
        o.check = [&ops, then = o.check](QString& refusal) {
            Tdm& db = ops.db();
            const TRekWaga& rw = ops.rw();
            // Quarters are saved one after another: the purchase direction's row is the turnstile.
            if (!db.OpenWrite(QStringLiteral("select kierunek from kierunki where kierunek=") + Q(rw.SKAD) +
                              QStringLiteral(" with lock")))
                return false;
            if (QuartersOfEarTag(db, rw.NR_TATU, rw.DATA) >= kQuartersPerEarTag) {
                refusal = kEarTagLimit;
                return false;
            }
            return !then || then(refusal);
        };
    }
    return ops.ZapiszWazenie(o);
}

SaveResult ChangePositions(Tdmu& ops, const QList<qint64>& keys, const PositionChange& c) {
    Tdm& db = ops.db();
    QStringList set;
    if (c.partia)
        set << QStringLiteral("Partia=") + Q(*c.partia) << QStringLiteral("Data_part=") + D(c.dataPart);
    if (c.nrTatu) set << QStringLiteral("Nr_Tatu=") + Q(*c.nrTatu);
    if (c.klasae) set << QStringLiteral("KlasaE=") + Q(*c.klasae);
    if (c.ilosc) set << QStringLiteral("Ilosc=") + FloatLit(*c.ilosc);
    const auto landed = [&] {
        // No weighing of the change is without the values it wrote.
        Landed l{QStringLiteral("select 1 from rdb$database"),
                 {},
                 QStringLiteral("zmiana pozycji (%1)").arg(keys.size())};
        if (keys.isEmpty() || set.isEmpty()) return l;
        QStringList in;
        for (qint64 k : keys)
            in << QString::number(k);
        l.check += QStringLiteral(" where not exists (select 1 from wazenia where klucz in (") +
                   in.join(u',') + QStringLiteral(") and not (") + set.join(QStringLiteral(" and ")) +
                   QStringLiteral("))");
        return l;
    };
    return inTransaction(db, landed, [&](QString& refusal) {
        if (c.ilosc && *c.ilosc <= 0) {
            refusal = QStringLiteral("Niedopuszczalna ilość: ") + FloatLit(*c.ilosc);
            return false;
        }
        for (qint64 klucz : keys) {
            const auto row = db.OpenWrite(
                QStringLiteral("select asort,partia,data_part,ilosc,nr_paczki,data,nr_rw,data_rw from "
                               "wazenia where klucz=") +
                QString::number(klucz) + QStringLiteral(" with lock"));
            if (!row) return false;
            if (row->isEmpty()) {
                refusal = QStringLiteral("Tej pozycji nie ma już w bazie");
                return false;
            }
            const QString asort = row->str(QStringLiteral("ASORT")).trimmed();
            const QString partia = row->str(QStringLiteral("PARTIA")).trimmed();
            const double ilosc = row->number(QStringLiteral("ILOSC"));
            // An issued part left with its batch and weight: they stay as the RW has them.
            if ((c.partia || c.ilosc) && !row->isNull(QStringLiteral("DATA_RW"))) {
                refusal = QStringLiteral("Pozycja ") + asort +
                          QStringLiteral(" została już wydana do rozbioru w dokumencie ") +
                          row->str(QStringLiteral("NR_RW")).trimmed() +
                          QStringLiteral(": nie można zmienić jej partii ani ilości");
                return false;
            }
            if (c.ilosc && ilosc < 0) {
                refusal = QStringLiteral("Nie można zmienić ilości storna");
                return false;
            }
            if (set.isEmpty()) continue;
            if (!db.RunSQL(QStringLiteral("update Wazenia set ") + set.join(u',') +
                           QStringLiteral(" where klucz=") + QString::number(klucz)))
                return false;
            // The weighing's own movement line follows it.
            const QString newPartia = c.partia.value_or(partia);
            const double newIlosc = c.ilosc.value_or(ilosc);
            if (newPartia == partia && newIlosc == ilosc) continue;
            const int n = ops.dmh().ChangeLine(
                int(row->integer(QStringLiteral("NR_PACZKI"))), row->date(QStringLiteral("DATA")), asort,
                partia, ilosc, newPartia, c.partia ? c.dataPart : row->date(QStringLiteral("DATA_PART")),
                newIlosc);
            if (n < 0) return false;
            if (n == 0) {
                refusal = QStringLiteral("Brak pozycji dokumentu magazynowego: ") + asort + u' ' + partia +
                          u' ' + FloatLit(ilosc);
                return false;
            }
        }
        return true;
    });
}

SaveResult ChangeSupplier(Tdmu& ops, const PurchaseDoc& doc, int kod) {
    Tdm& db = ops.db();
    const auto landed = [&] {
        // The document's weighings are the new supplier's, none is left with the old one.
        const QString of = QStringLiteral("select 1 from wazenia where data=? and numfak=? and kod=?");
        return Landed{QStringLiteral("select 1 from rdb$database where exists (") + of +
                          QStringLiteral(") and not exists (") + of + u')',
                      {doc.date, doc.numfak, kod, doc.date, doc.numfak, doc.kod},
                      QStringLiteral("zmiana dostawcy dokumentu ") + doc.numfak};
    };
    return inTransaction(db, landed, [&](QString&) {
        if (!db.RunSQL(QStringLiteral("update Wazenia set kod=") + IntLit(kod) +
                       QStringLiteral(" where data=") + D(doc.date) + QStringLiteral(" and kod=") +
                       IntLit(doc.kod) + QStringLiteral(" and numfak=") + Q(doc.numfak)))
            return false;
        if (doc.package <= 0) return true;
        const QString set = QStringLiteral(" set kod=") + IntLit(kod) + QStringLiteral(" where nr_paczki=") +
                            IntLit(doc.package);
        // A purchase is registered in REJZAK, any other document in REJMAG: whichever holds it.
        return db.RunSQL(QStringLiteral("update Maga") + QString::number(doc.date.year()) + set) &&
               db.RunSQL(QStringLiteral("update RejZak") + set) &&
               db.RunSQL(QStringLiteral("update RejMag") + set);
    });
}

SaveResult BuildCuttingRw(StationOps& ops, const PurchaseDoc& doc, const QList<qint64>& marked,
                          const QString& cutting, QString& number) {
    Tdm& db = ops.db();
    TRekWaga& rw = ops.rw();
    StationContext& stn = ops.station();
    // The document's own RW: one built before whose every weighing is of this document (a part
    // issued at the cutting station is in an RW of many documents, which is not this one's).
    int package = 0;
    QString earlier;
    DataSet rws = db.Open(QStringLiteral("select distinct nr_paczki_rw, nr_rw, data_rw from wazenia where") +
                          ofDocument(doc) + QStringLiteral(" and cast(nr_paczki_rw as Integer)<>0 "));
    for (rws.first(); !rws.eof(); rws.next()) {
        const int p = int(rws.integer(QStringLiteral("NR_PACZKI_RW")));
        if (!db.Jest(QStringLiteral("select klucz from wazenia where nr_paczki_rw=") + IntLit(p) +
                     QStringLiteral(" and not (") + ofDocument(doc) + u')')) {
            package = p;
            earlier = rws.str(QStringLiteral("NR_RW")).trimmed();
            break;
        }
    }
    // An issue from the document's warehouse to cutting, on the document's day.
    rw.DATA = doc.date;
    rw.SKAD = rw.MAGAZYN = doc.dokad;
    rw.DOKAD = rw.KIERUNEK = cutting;
    rw.ROBR = 2;
    rw.RDOK = QStringLiteral("RW");
    rw.TYPM = 1;
    rw.PRZESUN = false;
    const QDate savedDate = stn.DataDok;
    stn.DataDok = doc.date;
    const QSet<qint64> chosen(marked.begin(), marked.end());
    int drawn = 0;
    bool noPattern = false;
    const auto landed = [&] {
        // The document's weighings carry the RW's package exactly as marked (a new RW's package is
        // drawn from a generator: no other document has it).
        QStringList in;
        for (qint64 k : chosen)
            in << QString::number(k);
        const QString pkg = IntLit(package > 0 ? package : drawn);
        const QString wrong = in.isEmpty()
                                  ? QStringLiteral("nr_paczki_rw=") + pkg
                                  : QStringLiteral("(klucz in (%1) and nr_paczki_rw is distinct from %2 "
                                                   "or klucz not in (%1) and nr_paczki_rw=%2)")
                                        .arg(in.join(u','), pkg);
        return Landed{
            QStringLiteral("select 1 from rdb$database where not exists (select 1 from wazenia where") +
                ofDocument(doc) + QStringLiteral(" and ") + wrong + u')',
            {},
            QStringLiteral("dokument RW ") + number};
    };
    SaveResult r = inTransaction(db, landed, [&](QString& refusal) {
        if (package > 0) {
            number = earlier;
            // Its earlier lines go, and with them what they took off the stock card.
            if (!ops.dmh().RemovePackage(package, doc.date)) return false;
        } else {
            if (drawn <= 0) drawn = ops.dmh().FnrPaczki();
            if (drawn <= 0) return false;
            number = DajNrDokum(db, rw, QStringLiteral("RW"), doc.dokad, doc.date);
            if (number.isEmpty()) {
                noPattern = !db.transactionFailed() && db.LastError.isEmpty();
                if (noPattern) refusal = QStringLiteral("Brak wzorca ustalenia numeru dokumentu");
                return false;
            }
        }
        const int pkg = package > 0 ? package : drawn;
        if (!db.OpenWrite(QStringLiteral("select klucz from wazenia where") + ofDocument(doc) +
                          QStringLiteral(" with lock")))
            return false;
        DataSet rows =
            db.Open(QStringLiteral("select w.klucz,w.asort,w.ilosc,w.partia,w.data_part,w.partia_we,"
                                   "w.nr_paczki_rw,w.nr_rw,w.data_rw,k.jm,k.grupa from wazenia w left "
                                   "join Kartas") +
                    QString::number(doc.date.year()) + QStringLiteral(" k on k.asort=w.asort where") +
                    ofDocument(doc, QStringLiteral("w.")) + QStringLiteral(" order by w.klucz"));
        for (rows.first(); !rows.eof(); rows.next()) {
            const qint64 klucz = rows.integer(QStringLiteral("KLUCZ"));
            const int own = int(rows.integer(QStringLiteral("NR_PACZKI_RW"), 0));
            const QString key = QString::number(klucz);
            if (!chosen.contains(klucz)) {
                if (own == pkg &&
                    !db.RunSQL(QStringLiteral(" update wazenia set nr_rw=Null,nr_paczki_rw=Null,data_rw=Null "
                                              "where klucz=") +
                               key))
                    return false;
                continue;
            }
            if (own != pkg && !rows.isNull(QStringLiteral("DATA_RW"))) {
                refusal = QStringLiteral("Pozycja ") + rows.str(QStringLiteral("ASORT")).trimmed() +
                          QStringLiteral(" została już wydana do rozbioru w dokumencie ") +
                          rows.str(QStringLiteral("NR_RW")).trimmed();
                return false;
            }
            rw.ASORT = rows.str(QStringLiteral("ASORT")).trimmed();
            rw.JM = rows.str(QStringLiteral("JM")).trimmed();
            rw.GRUPA = rows.str(QStringLiteral("GRUPA")).trimmed();
            rw.ILOSC = rows.number(QStringLiteral("ILOSC"));
            rw.PARTIA = rows.str(QStringLiteral("PARTIA")).trimmed();
            rw.PARTIA_WE = rows.str(QStringLiteral("PARTIA_WE")).trimmed();
            rw.DATA_PART = rows.date(QStringLiteral("DATA_PART"));
            rw.NUMFAK = number;
            rw.NR_PACZKI = pkg;
            if (!db.RunSQL(QStringLiteral(" update wazenia set nr_rw=") + Q(number) + u',' +
                           QStringLiteral("nr_paczki_rw=") + IntLit(pkg) + u',' + QStringLiteral("data_rw=") +
                           D(doc.date) + QStringLiteral(" where klucz=") + key) ||
                !ops.ZapiszMaga())
                return false;
        }
        return true;
    });
    stn.DataDok = savedDate;
    r.noPattern = noPattern;
    if (!r.ok && package <= 0) number.clear();
    return r;
}

} // namespace wg
