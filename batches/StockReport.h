#pragma once
// The batch stock printout of a warehouse ("Wydruk z wybranego magazynu", report TqrPart): the
// batches of every assortment with stock on a day, a total per assortment of several batches and
// the warehouse's totals per unit, drawn by the labels' renderer as a report of A4 pages.
#include "labels/Layout.h"
#include "labels/Output.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace wg {
class Tdm;
}

namespace wg::batches {

struct StockReportRequest {
    QString warehouse;
    QDate date;            // "stan na dzień"
    bool nonZero = false;  // "Stany niezerowe"
    bool oneAsort = false; // "Wybrany asortyment"
    QString asort;         // the chosen assortment
};

struct StockReportRow {
    QString asort, name, unit, batch;
    double stock = 0;
};

QString stockReportSql(const StockReportRequest& r);
QList<StockReportRow> readStockReport(Tdm& db, const StockReportRequest& r);
// The report; `printedAt` is the moment in its page header.
labels::Label stockReport(const QList<StockReportRow>& rows, const StockReportRequest& r,
                          const QDateTime& printedAt);

inline const QString kNoData = QStringLiteral("Brak danych do wydruku");

// "Wydruk z wybranego magazynu": the report shown in the preview (printable on the label printer),
// or Outcome::Nothing with kNoData when there are no rows.
labels::PrintResult printStock(Tdm& db, const StockReportRequest& r, const labels::LabelSettings& s,
                               const QDateTime& printedAt);

} // namespace wg::batches
