// Corrections of stored warehouse documents: a package removed with its stock-card effect, one
// movement line changed with the stock card following it.
#include "warehouse/Movement.h"

#include "core/Literals.h"
#include "core/State.h"
#include "db/Query.h"

namespace wg {

namespace {

// The movement table of the date's year: a date in 2024 gives Maga2024. Reading, reversing and
// deleting all use that one name.
QString magaOf(const QDate& date) {
    return QStringLiteral("Maga") + QString::number(date.year());
}

} // namespace

// Reverses first and deletes after. Each line's stock-card effect is taken back while the lines
// can still be read. Only when every reversal succeeded are the movement lines and the package's
// REJMAG and REJZAK rows removed. The deletes chain with &&, so a failed one skips those after it.
bool Tdmh::RemovePackage(int package, const QDate& date) {
    const QString maga = magaOf(date);
    const QString where = QStringLiteral(" where nr_paczki=") + IntLit(package);
    try {
        const DataSet lines =
            db_.Open(QStringLiteral("select asort,partia,ilosc,magazyn,rokmc,robr,cena_ewid,"
                                    "data_dwp from ") +
                     maga + where);
        DataSet rows = lines;
        for (rows.first(); !rows.eof(); rows.next()) {
            MagaLine m;
            m.magazyn = rows.str(QStringLiteral("MAGAZYN")).trimmed();
            // The stock card holds what the line added only where the save wrote one (ZapiszMaga).
            const DirInfo d = dir(m.magazyn);
            // Same test as oneSide: no card change for a direction that is not a warehouse, nor
            // for a warehouse that keeps batches on its card in batch mode.
            if (d.wsk != QLatin1String("M") || (st().BatchMode && d.vpartie == 2)) continue;
            m.asort = rows.str(QStringLiteral("ASORT"));
            m.partia = rows.str(QStringLiteral("PARTIA"));
            m.rokmc = rows.str(QStringLiteral("ROKMC"));
            m.robr = int(rows.integer(QStringLiteral("ROBR")));
            m.cena = rows.number(QStringLiteral("CENA_EWID"));
            m.data_dwp = rows.date(QStringLiteral("DATA_DWP"));
            const double q = rows.number(QStringLiteral("ILOSC"));
            // The quantity is taken back on the side it went to. A receipt (ROBR 1) of 5 adds -5
            // to receipts, and any other line adds -5 to issues. A failed change returns before
            // any row is deleted.
            if (!(m.robr == 1 ? P_AktuKama(m, 0, 0, -q) : P_AktuKama(m, 0, -q, 0))) return false;
        }
    } catch (const fb::Error& e) {
        // A read error ends the transaction through RlbSQLA and leaves its text in LastError for
        // the caller.
        db_.RlbSQLA();
        db_.LastError = e.text();
        return false;
    }
    return db_.RunSQL(QStringLiteral("delete from ") + maga + where) &&
           db_.RunSQL(QStringLiteral("delete from rejmag") + where) &&
           db_.RunSQL(QStringLiteral("delete from rejzak") + where);
}

int Tdmh::ChangeLine(int package, const QDate& date, const QString& asort, const QString& partia,
                     double ilosc, const QString& newPartia, const QDate& newDataPart, double newIlosc) {
    const QString maga = magaOf(date);
    // The old quantity is part of the match, so the caller passes the value as stored.
    const QString where = QStringLiteral(" where nr_paczki=") + IntLit(package) +
                          QStringLiteral(" and asort=") + Q(asort) + QStringLiteral(" and partia=") +
                          Q(partia) + QStringLiteral(" and ilosc=") + FloatLit(ilosc);
    MagaLine m;
    try {
        const DataSet line = db_.Open(
            QStringLiteral("select first 1 magazyn,rokmc,robr,cena_ewid,data_dwp from ") + maga + where);
        // No matching line: 0, before anything is written.
        if (line.isEmpty()) return 0;
        m.asort = asort;
        m.partia = newPartia;
        m.magazyn = line.str(QStringLiteral("MAGAZYN")).trimmed();
        m.rokmc = line.str(QStringLiteral("ROKMC"));
        m.robr = int(line.integer(QStringLiteral("ROBR")));
        m.cena = line.number(QStringLiteral("CENA_EWID"));
        m.data_dwp = line.date(QStringLiteral("DATA_DWP"));
    } catch (const fb::Error& e) {
        db_.RlbSQLA();
        db_.LastError = e.text();
        return -1;
    }
    // Lines alike in all these are alike in everything that counts: any one of them is the
    // weighing's.
    const int n =
        db_.RunCount(QStringLiteral("update ") + maga + QStringLiteral(" set partia=") + Q(newPartia) +
                     QStringLiteral(",data_part=") + D(newDataPart) + QStringLiteral(",ilosc=") +
                     FloatLit(newIlosc) + QStringLiteral(",wartosc=") + FloatLit(newIlosc) +
                     QStringLiteral("*cena_ewid") + where + QStringLiteral(" rows 1"));
    // The update changes at most one line and recomputes its value as the new quantity times its
    // book price. A negative count is a failed statement (-1). Zero means no line matched any more
    // (0).
    if (n <= 0) return n < 0 ? -1 : 0;
    // Example: 10 changed to 12 gives delta 2. It goes to receipts for ROBR 1 and to issues
    // otherwise.
    const double delta = newIlosc - ilosc;
    // Only the batch or batch day changed, so the card and the register stay as they are.
    if (delta == 0) return 1;
    const DirInfo d = dir(m.magazyn);
    if (d.wsk == QLatin1String("M") && !(st().BatchMode && d.vpartie == 2)) {
        if (!(m.robr == 1 ? P_AktuKama(m, 0, 0, delta) : P_AktuKama(m, 0, delta, 0))) return -1;
    }
    // The package's register row holds the package total: a total of 30, with one line going from
    // 10 to 12, becomes 32.
    return db_.RunSQL(QStringLiteral("update RejMag set ilosc=ilosc+") + FloatLit(delta) +
                      QStringLiteral(" where nr_paczki=") + IntLit(package))
               ? 1
               : -1;
}

} // namespace wg
