/*
 * Reads batch stock for the browser and the corrections: the warehouses of kind M with their
 * VPARTIE, the assortments a warehouse moved in a period, and the batch rows of an assortment on a
 * day. sourceOf decides between the card procedure and the year's movement procedure. batchListSql
 * builds the call, batchRows opens it where it may write, and rowsOf maps whichever column names
 * the result has. batchStock adds up the rows of one batch.
 */
#include "batches/Stock.h"

#include "core/Literals.h"
#include "db/Query.h"

namespace wg::batches {

// For example, (2, true) gives Card, while (2, false) and (1, true) give Movements.
StockSource sourceOf(int vpartie, bool batchMode) {
    return batchMode && vpartie == 2 ? StockSource::Card : StockSource::Movements;
}

// The month is padded to two digits, so 2024-05-03 gives "2024.05".
QString periodOf(const QDate& day) {
    return QString::number(day.year()) + '.' + QString::number(day.month()).rightJustified(2, '0');
}

// Always three decimals, for example 2.5 becomes "2.500".
QString qty3(double x) {
    return QString::number(x, 'f', 3);
}

QList<Warehouse> readWarehouses(Tdm& db) {
    DataSet ds = db.Open(QStringLiteral("select kierunek,nazwa from kierunki where wsk=") +
                         Q(QStringLiteral("M")) + QStringLiteral(" order by 1"));
    QList<Warehouse> out;
    for (ds.first(); !ds.eof(); ds.next())
        out << Warehouse{ds.str(QStringLiteral("KIERUNEK")).trimmed(),
                         ds.str(QStringLiteral("NAZWA")).trimmed()};
    return out;
}

// Returns 0 when the code is not a warehouse of kind M.
int warehouseMode(Tdm& db, const QString& mag) {
    return db.ReadInteger(QStringLiteral("VPARTIE"),
                          QStringLiteral("select vpartie from kierunki where kierunek=") + Q(mag) +
                              QStringLiteral(" and wsk=") + Q(QStringLiteral("M")),
                          0);
}

QList<AsortRow> readAssortments(Tdm& db, const QString& period, const QString& mag) {
    // The year is the period's first four characters, so "2024.05" reads pbl_pwa_2024 and
    // kartas2024. The left join keeps assortments that have no card, with an empty name, unit and
    // group, and distinct lists each assortment once.
    const QString year = period.left(4);
    // The procedure keeps no work rows, but the year's tables may be missing: then there is
    // nothing to list.
    DataSet ds = db.Open(QStringLiteral("SELECT distinct k.ASORT,a.nazwa,a.jm,a.grupa FROM pbl_pwa_") + year +
                         '(' + Q(period) + ',' + Q(mag) + QStringLiteral(") k left join kartas") + year +
                         QStringLiteral(" a on a.asort=k.asort order by 1"));
    QList<AsortRow> out;
    for (ds.first(); !ds.eof(); ds.next())
        out << AsortRow{ds.str(QStringLiteral("ASORT")).trimmed(), ds.str(QStringLiteral("NAZWA")).trimmed(),
                        ds.str(QStringLiteral("JM")).trimmed(), ds.str(QStringLiteral("GRUPA")).trimmed()};
    return out;
}

// The card procedure gets ",99,0" after the day, and the movement procedure of the day's year gets
// ",9".
QString batchListSql(StockSource source, const QString& asort, const QString& mag, const QDate& day) {
    if (source == StockSource::Card)
        return QStringLiteral("select * from ") + QStringLiteral("PBL_PARTIE_7_1") + '(' + QC(asort) +
               QC(mag) + D(day) + QStringLiteral(",99,0) ");
    return QStringLiteral("select * from ") + QStringLiteral("PBL_PARTIE6N_") + QString::number(day.year()) +
           '(' + QC(asort) + QC(mag) + D(day) + ',' + QStringLiteral("9) ");
}

QList<BatchRow> rowsOf(DataSet& ds) {
    // The column names are chosen once, before the loop: DATA is preferred over DATA_PART and STAN
    // over STANA. The cursor is left at its end.
    const bool hasData = ds.hasField(QStringLiteral("DATA"));
    const QString stock =
        ds.hasField(QStringLiteral("STAN")) ? QStringLiteral("STAN") : QStringLiteral("STANA");
    QList<BatchRow> out;
    for (ds.first(); !ds.eof(); ds.next())
        out << BatchRow{ds.str(QStringLiteral("PARTIA")),
                        ds.date(hasData ? QStringLiteral("DATA") : QStringLiteral("DATA_PART")),
                        ds.number(stock)};
    return out;
}

QList<BatchRow> batchRows(Tdm& db, const QString& sql) {
    // The batch procedures keep work rows per connection: they run where they may write.
    std::optional<DataSet> ds = db.OpenWrite(sql);
    // If the procedure cannot be opened, fb::Error is thrown with the connection's last error.
    if (!ds) throw fb::Error(db.LastError);
    return rowsOf(*ds);
}

QList<BatchRow> readBatches(Tdm& db, StockSource source, const QString& asort, const QString& mag,
                            const QDate& day) {
    return batchRows(db, batchListSql(source, asort, mag, day));
}

// Rows whose batch equals the given one exactly are summed, so repeated rows of the same batch add
// up; when no row matches, the result is 0.
double batchStock(Tdm& db, StockSource source, const QString& asort, const QString& mag, const QDate& day,
                  const QString& batch) {
    double stock = 0;
    for (const BatchRow& r : readBatches(db, source, asort, mag, day))
        if (r.batch == batch) stock += r.stock;
    return stock;
}

} // namespace wg::batches
