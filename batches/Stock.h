#pragma once
// Batch stock as the batch browser and the batch corrections read it: the warehouses, the
// assortments a warehouse moved in a month, and the batches of an assortment with their stock on
// a day. A warehouse keeps its batch stock in one of two places, and both the lists and the
// changes (Changes.h) use the same one: the batch rows of its stock card (VPARTIE 2 with the
// build's batch mode, read by PBL_PARTIE_7_1), or its movement lines (PBL_PARTIE6N of the year).
#include <QDate>
#include <QList>
#include <QString>

namespace wg {
class DataSet;
class Tdm;
} // namespace wg

namespace wg::batches {

enum class StockSource { Movements, Card };
StockSource sourceOf(int vpartie, bool batchMode);

struct Warehouse {
    QString code, name;
};
struct AsortRow {
    QString asort, name, unit, group;
};
struct BatchRow {
    QString batch;
    QDate date; // DATA when the procedure gives it, else DATA_PART
    double stock = 0;
};

// The active period of a day: year, ".", two-digit month ("2024.05").
QString periodOf(const QDate& day);

// The warehouses (directions of kind M), by code.
QList<Warehouse> readWarehouses(Tdm& db);
// The VPARTIE value of a warehouse (0 when it is none).
int warehouseMode(Tdm& db, const QString& mag);
// The assortments with batches in the warehouse in the period (opening stock or movements),
// with name, unit and group from the assortment card of the period's year.
QList<AsortRow> readAssortments(Tdm& db, const QString& period, const QString& mag);
// The batch list of the browser: every batch with stock on the day.
QString batchListSql(StockSource source, const QString& asort, const QString& mag, const QDate& day);
QList<BatchRow> readBatches(Tdm& db, StockSource source, const QString& asort, const QString& mag,
                            const QDate& day);
// Rows of a batch procedure's result (PARTIA, DATA or DATA_PART, STAN or STANA).
QList<BatchRow> batchRows(Tdm& db, const QString& sql);
QList<BatchRow> rowsOf(DataSet& ds);

// The stock of one batch on the day as the browser shows it; 0 when the batch has none.
double batchStock(Tdm& db, StockSource source, const QString& asort, const QString& mag, const QDate& day,
                  const QString& batch);

// "0.000"
QString qty3(double x);

} // namespace wg::batches
