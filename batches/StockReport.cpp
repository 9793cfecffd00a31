/*
 * Builds the warehouse batch stock report. stockReportSql calls the day's pwr_mapar procedure with
 * optional filters, readStockReport maps its rows, and stockReport lays them out: a page header
 * with title and framed column headings, then one detail band per batch. Consecutive rows of the
 * same assortment form a group, with a total band when the group has several batches, and the
 * report ends with a summary of totals per unit. printStock returns kNoData instead of a report
 * when there are no rows.
 */
#include "batches/StockReport.h"

#include "core/Literals.h"
#include "db/Query.h"
#include "labels/Layouts.h"

#include <cmath>

namespace wg::batches {

using labels::Align;
using labels::Band;
using labels::Element;
using labels::textElement;

namespace {

// Columns of the report (millimetres from the left margin).
constexpr double kCode = 0, kName = 24, kUnit = 98, kBatch = 112, kStock = 152, kEnd = 190;
// The font size of every cell and of the per-unit summary.
constexpr double kPt = 9;

// A cell spans from one column edge to the next, for example Kod from 0 to 24, which is a width of
// 24.
Element cell(const QString& name, double from, double to, const QString& text, Align align = Align::Left,
             bool frame = false, bool bold = false) {
    return labels::cellElement(name, from, to - from, text, kPt, align, frame, bold);
}

// The unit is compared after trimming and upper-casing, so " szt" and "Szt" both count as pieces.
bool byPiece(const QString& unit) {
    return unit.trimmed().toUpper() == QLatin1String("SZT");
}

// Pieces print with no decimals and other units with three, for example 12.5 kg becomes "12.500".
QString stockText(const QString& unit, double x) {
    return byPiece(unit) ? QString::number(x, 'f', 0) : QString::number(x, 'f', 3);
}

} // namespace

// The year of the date picks the procedure. With one assortment it is passed as a third argument
// and also filtered in the where clause; with nonZero as well, the two conditions are joined by
// "and".
QString stockReportSql(const StockReportRequest& r) {
    QString sql = QStringLiteral("select * from pwr_mapar_") + QString::number(r.date.year()) + '(' +
                  D(r.date) + ',' + Q(r.warehouse);
    if (r.oneAsort) sql += ',' + Q(r.asort);
    sql += ')';
    if (r.nonZero) sql += QStringLiteral(" where stan<>0 ");
    if (r.oneAsort)
        sql += (r.nonZero ? QStringLiteral(" and ") : QStringLiteral(" where ")) + QStringLiteral(" asort=") +
               Q(r.asort);
    return sql + QStringLiteral(" order by asort,partia");
}

QList<StockReportRow> readStockReport(Tdm& db, const StockReportRequest& r) {
    // PWR_MAPAR spreads the stock through a procedure that keeps work rows.
    std::optional<DataSet> ds = db.OpenWrite(stockReportSql(r));
    // If the procedure cannot be opened, fb::Error is thrown with the connection's last error.
    if (!ds) throw fb::Error(db.LastError);
    QList<StockReportRow> out;
    for (ds->first(); !ds->eof(); ds->next())
        out << StockReportRow{ds->str(QStringLiteral("ASORT")).trimmed(),
                              ds->str(QStringLiteral("NAZWA")).trimmed(),
                              ds->str(QStringLiteral("JM")).trimmed(), ds->str(QStringLiteral("PARTIA")),
                              ds->number(QStringLiteral("STAN"))};
    return out;
}

labels::Label stockReport(const QList<StockReportRow>& rows, const StockReportRequest& r,
                          const QDateTime& printedAt) {
    labels::Label l;
    l.layout = QStringLiteral("TqrPart");
    l.paged = true;
    l.marginLeft = 10;
    l.marginTop = 10;
    l.marginBottom = 12;
    const QString title = QStringLiteral("Partie w magazynie ") + r.warehouse +
                          QStringLiteral(" - stan na dzień ") + r.date.toString(QStringLiteral("dd.MM.yyyy"));
    Element printed = textElement(
        QStringLiteral("Druk"), 0, 0, 90, 4, 8,
        {QStringLiteral("Druk dn. ") + printedAt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))});
    Element page = textElement(QStringLiteral("Strona"), 140, 0, 50, 4, 8,
                               {QStringLiteral("Strona nr ") + labels::kPageNumber});
    page.align = Align::Right;
    Element head = textElement(QStringLiteral("Tytul"), 0, 5, kEnd, 6, 12, {title}, false, true);
    // The title line and the column headings go into pageHeader, separate from the body bands.
    l.pageHeader << Band{QStringLiteral("PageHeader"), 13, {printed, page, head}};
    l.pageHeader << Band{
        QStringLiteral("ColumnHeader"),
        5.5,
        {cell(QStringLiteral("hKod"), kCode, kName, QStringLiteral("Kod"), Align::Left, true, true),
         cell(QStringLiteral("hNazwa"), kName, kUnit, QStringLiteral("Nazwa"), Align::Left, true, true),
         cell(QStringLiteral("hJM"), kUnit, kBatch, QStringLiteral("JM"), Align::Left, true, true),
         cell(QStringLiteral("hPartia"), kBatch, kStock, QStringLiteral("Partia"), Align::Left, true, true),
         cell(QStringLiteral("hStan"), kStock, kEnd, QStringLiteral("Stan"), Align::Right, true, true)}};

    // Totals per unit, in the order the units first appear; a unit counted in pieces sums its
    // rounded stocks.
    QStringList units;
    QList<double> unitTotals;
    // Groups are runs of equal codes, so they depend on the query's "order by asort"; unsorted
    // rows would split one assortment into several groups.
    for (int i = 0; i < rows.size();) {
        const QString code = rows[i].asort;
        int j = i;
        double total = 0;
        for (; j < rows.size() && rows[j].asort == code; ++j) {
            const StockReportRow& row = rows[j];
            // A piece stock is rounded before it is shown or added to any total, for example 2.6
            // becomes 3.
            const double x = byPiece(row.unit) ? std::round(row.stock) : row.stock;
            total += x;
            // The code, name and unit are printed only on a group's first row; later batches show
            // just the batch and its stock.
            const bool first = j == i;
            l.bands << Band{
                QStringLiteral("Detail"),
                4.6,
                {cell(QStringLiteral("Kod"), kCode, kName, first ? row.asort : QString()),
                 cell(QStringLiteral("Nazwa"), kName, kUnit, first ? row.name.toUpper() : QString()),
                 cell(QStringLiteral("JM"), kUnit, kBatch, first ? row.unit.toUpper() : QString()),
                 cell(QStringLiteral("Partia"), kBatch, kStock, row.batch),
                 cell(QStringLiteral("Stan"), kStock, kEnd, stockText(row.unit, x), Align::Right)}};
            QString unit = row.unit.trimmed().toUpper();
            if (unit.isEmpty()) unit = QStringLiteral("??");
            int u = int(units.indexOf(unit));
            // At most 21 units are collected; the stock of any further new unit is left out of the
            // per-unit summary because u stays -1.
            if (u < 0 && units.size() < 21) {
                units << unit;
                unitTotals << 0;
                u = int(units.size()) - 1;
            }
            if (u >= 0) unitTotals[u] += x;
        }
        // The assortment total appears only when the group has at least two batches, and it is
        // printed with three decimals even for pieces.
        if (j - i > 1)
            l.bands << Band{
                QStringLiteral("AsortFooter"),
                5,
                {cell(QStringLiteral("RazemAsort"), kName, kName + 25, QStringLiteral("Razem asort"),
                      Align::Left, false, true),
                 cell(QStringLiteral("RazemKod"), kName + 25, kBatch, code, Align::Left, false, true),
                 cell(QStringLiteral("RazemStan"), kStock, kEnd, QString::number(total, 'f', 3), Align::Right,
                      false, true)}};
        i = j;
    }
    QString perUnit;
    // For example, KG totalling 10.5 and SZT totalling 4 give "KG: 10.500;    SZT: 4;" once
    // trimmed.
    for (int u = 0; u < units.size(); ++u)
        perUnit +=
            units[u] + QStringLiteral(": ") + stockText(units[u], unitTotals[u]) + QStringLiteral(";    ");
    const Element rule = labels::ruleElement(QStringLiteral("Kreska"), kEnd, 0.5);
    Element sum = textElement(QStringLiteral("RazemMagazyn"), 0, 1.5, 30, 4.2, kPt,
                              {QStringLiteral("Razem magazyn")}, false, true);
    Element sums = textElement(QStringLiteral("Jednostki"), 32, 1.5, kEnd - 32, 4.2, kPt, {perUnit.trimmed()},
                               true, true);
    l.bands << Band{QStringLiteral("Summary"), 7, {rule, sum, sums}};
    return l;
}

labels::PrintResult printStock(Tdm& db, const StockReportRequest& r, const labels::LabelSettings& s,
                               const QDateTime& printedAt) {
    const QList<StockReportRow> rows = readStockReport(db, r);
    // With no rows, no report is built and the result carries only the kNoData message.
    if (rows.isEmpty()) {
        labels::PrintResult none;
        none.message = kNoData;
        return none;
    }
    return labels::showReport(stockReport(rows, r, printedAt), s);
}

} // namespace wg::batches
