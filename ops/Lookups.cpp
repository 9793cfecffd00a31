// Dictionaries of the trade program: names of assortments, directions, customers and countries,
// the container codes and the next container barcode of a day.
#include "ops/Lookups.h"

#include "core/Dates.h"
#include "core/Literals.h"
#include "core/Records.h"
#include "core/State.h"
#include "core/StationContext.h"
#include "db/Query.h"
#include "ops/Weighing.h"

namespace wg {

QString SearchFilter(const QString& text) {
    const QString up = text.toUpper();
    // mKrtSzukPocz makes the match a prefix match; otherwise the text may appear anywhere. For
    // example, "ab" becomes like '%AB%', or 'AB%' when the flag is set. The leading space lets the
    // condition be appended to a query.
    return QStringLiteral(" Upper(nazwa) like ") +
           Q((st().plant.mKrtSzukPocz ? QString() : QStringLiteral("%")) + up + '%');
}

TREdit rEditIni(int code) {
    TREdit e;
    e.Code = code;
    switch (code) {
    case 100:
    case 101:
        e.Title = QStringLiteral("Kierunki");
        e.KeyField = QStringLiteral("kierunek");
        break;
    case 102:
    case 202:
        e.Title = QStringLiteral("Kontrahenci");
        e.KeyField = QStringLiteral("kod");
        break;
    case 104:
        e.Title = QStringLiteral("Asortymenty");
        e.KeyField = QStringLiteral("asort");
        break;
    case 105:
        e.Title = QStringLiteral("Partie");
        e.KeyField = QStringLiteral("partia");
        break;
    default:
        // An unknown code gives a default TREdit, not one with Code set.
        return TREdit{};
    }
    return e;
}

QString NextEanAfter(const QString& maxEan, const QDate& date) {
    const QString ymd = Ymd(date);
    int n = 0;
    // The counter continues only when the largest barcode is from the same day. For example,
    // ymd+"0041" gives ymd+"0042", while another day, an empty string or non-digits give "0001".
    // After 9999, right(4) wraps the counter to "0000".
    if (maxEan.left(8) == ymd) {
        bool ok = false;
        n = maxEan.mid(8, 4).toInt(&ok);
        if (!ok) n = 0;
    }
    return ymd + QString::number(n + 1).rightJustified(4, '0').right(4);
}

bool Tdmu::NazwaAsort(const QString& asort) {
    const DataSet ds = db_.Open(QStringLiteral("select k.nazwa,k.jm,k.grupa,k.mag,j.czy_kg from ") +
                                QStringLiteral("KARTAS") + QString::number(stn_.DataDok.year()) +
                                QStringLiteral(" k left join jm j on j.kod=k.jm  where asort=") + Q(asort));
    // On a miss, only nazwa is cleared; jm, mag and the other cur fields keep their earlier
    // values.
    if (ds.isEmpty()) {
        cur.nazwa.clear();
        return false;
    }
    cur.nazwa = ds.str(QStringLiteral("NAZWA"));
    cur.jm = ds.str(QStringLiteral("JM")).toUpper();
    cur.grupa = ds.str(QStringLiteral("GRUPA"));
    cur.mag = ds.str(QStringLiteral("MAG")).trimmed();
    // An assortment without a warehouse falls back to the station's default.
    if (cur.mag.isEmpty()) cur.mag = stn_.par.MMAGAZYN;
    // The left join gives NULL when the unit has no row, which reads as 0 and so false.
    cur.czyKg = ds.integer(QStringLiteral("CZY_KG"), 0) == 1;
    cur.magPart = cur.mag;
    cur.vpartie = VPartie(cur.magPart);
    return true;
}

int Tdmu::VPartie(const QString& mag) {
    return db_.ReadInteger(QStringLiteral("VPARTIE"),
                           QStringLiteral("select vpartie from kierunki where kierunek=") + Q(mag) +
                               QStringLiteral(" and wsk=") + Q(QStringLiteral("M")),
                           0);
}

bool Tdmu::NazwaKier(const QString& code) {
    // The purchase direction answers "ZAKUP" without a query.
    if (code == st().plant.KierZakupu) {
        cur.nazwa = QStringLiteral("ZAKUP");
        return true;
    }
    const DataSet ds =
        db_.Open(QStringLiteral("select nazwa from kierunki where Upper(kierunek)=") + Q(code.toUpper()));
    cur.nazwa = ds.isEmpty() ? QString() : ds.str(QStringLiteral("NAZWA"));
    return !ds.isEmpty();
}

bool Tdmu::NazwaKtrh(int kod) {
    const DataSet ds =
        db_.Open(QStringLiteral("select nazwa, nazwa2,nazwa_skr,nrceny,trasa_log from KARTOD where kod =") +
                 IntLit(kod));
    // On a miss, nrCeny and trasa keep their earlier values.
    if (ds.isEmpty()) {
        cur.nazwa.clear();
        return false;
    }
    cur.nazwa =
        UsunSpacje(ds.str(QStringLiteral("NAZWA"))) + ' ' + UsunSpacje(ds.str(QStringLiteral("NAZWA_SKR")));
    cur.nrCeny = ds.str(QStringLiteral("NRCENY"));
    cur.trasa = static_cast<int>(ds.integer(QStringLiteral("TRASA_LOG"), 0));
    return true;
}

QString Tdmu::NazwaOdbiorcy(int kod) {
    return db_.ReadString(QStringLiteral("NAZWA"),
                          QStringLiteral("select nazwa from kartod where kod=") + IntLit(kod));
}

QString Tdmu::NazwaObcyAs(int kod, const QString& asort) {
    const QString own = db_.ReadString(QStringLiteral("NAZWA_ODB"),
                                       QStringLiteral("select nazwa_odb from ObcyAs where kod=") +
                                           IntLit(kod) + QStringLiteral(" and asort=") + Q(asort));
    // A customer's own name for the assortment takes precedence over the card name of the document
    // year.
    if (!own.isEmpty()) return own;
    return db_.ReadString(QStringLiteral("NAZWA"), QStringLiteral("select nazwa from ") +
                                                       QStringLiteral("KARTAS") +
                                                       QString::number(stn_.DataDok.year()) +
                                                       QStringLiteral(" where asort=") + Q(asort));
}

QString Tdmu::NazwaKraju(const QString& code) {
    return db_
        .ReadString(QStringLiteral("NAZWA"), QStringLiteral("select nazwa from wr_msc where kod=") + Q(code))
        .trimmed();
}

QString Tdmu::UstalKodyPoj() {
    DataSet ds = db_.Open(QStringLiteral("select asort from KODYPOJ "));
    QStringList codes;
    for (ds.first(); !ds.eof(); ds.next()) {
        const QString c = ds.str(QStringLiteral("ASORT")).trimmed();
        // Each code is quoted by Q and blanks are skipped, so the result suits an IN list. An
        // empty table gives an empty string.
        if (!c.isEmpty()) codes << Q(c);
    }
    return codes.join(',');
}

QString Tdmu::NextEanPoj(const QDate& date) {
    // The day's last container number is reserved in the program's own table WR_EANPOJ, so that
    // two stations never get the same barcode. A new day starts after the largest barcode already
    // stored for it, which covers barcodes given before the table existed.
    const QString ymd = Ymd(date);
    const QString day = D(date);
    for (int round = 0; round < 5; ++round) {
        std::optional<DataSet> ds =
            db_.OpenWrite(QStringLiteral("UPDATE WR_EANPOJ SET LICZNIK=LICZNIK+1 WHERE DATA=") + day +
                          QStringLiteral(" RETURNING LICZNIK"));
        if (!ds) return {};
        // The day's row exists, so the incremented counter is the new number.
        if (!ds->isEmpty() && !ds->isNull(QStringLiteral("LICZNIK")))
            return ymd +
                   QString::number(ds->integer(QStringLiteral("LICZNIK"))).rightJustified(4, '0').right(4);
        const QString maxEan = db_.ReadString(
            QStringLiteral("ILE"), QStringLiteral("select max(ean_poj) as ile from Wazenia where data=") +
                                       day + QStringLiteral(" and ean_poj<>") + Q(QString()));
        const QString next = NextEanAfter(maxEan, date);
        // The stored counter is the numeric value of the last four digits, so "0042" is stored as
        // 42.
        if (db_.RunSQL(QStringLiteral("INSERT INTO WR_EANPOJ (DATA,LICZNIK) values (") + day + ',' +
                       QString::number(next.mid(8).toInt()) + ')'))
            return next;
        // A retry happens only outside a transaction, and only when the insert failed on a
        // duplicate or a conflict. In that case another station created the day's row first, and
        // the next round's UPDATE finds it.
        if (db_.inTransaction() || !(db_.LastUniqueViolation || db_.LastConflict)) return {};
    }
    // Five failed rounds give an empty barcode.
    return {};
}

} // namespace wg
