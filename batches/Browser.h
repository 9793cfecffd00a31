#pragma once
// The batch browser ("  Partie"): warehouse → assortment → batches with their stock on a chosen
// day, the active month and year, zeroing the chosen batch and the batch stock printout. The
// window shows this state and forwards the operator's choices.
#include "batches/Changes.h"
#include "batches/Stock.h"

#include <QDate>
#include <QDateTime>

namespace wg::batches {

// What the browser needs besides its connection: plant-wide values, given explicitly.
struct BrowserEnv {
    QString magKPart;      // the corrections warehouse
    bool batchMode = true; // the build's batch mode (BatchMode)
};

class Browser {
public:
    // `station`: the station whose operator browses (its key marks the changes).
    Browser(Tdm& db, const StationContext& station, BrowserEnv env)
        : db_(db), station_(station), env_(std::move(env)) {}

    // FormShow: the day and period of `today`, the warehouses, the first chosen.
    void show(const QDate& today);
    // BitBtn1Click: the warehouses again (the chosen one kept when it is still there).
    void reloadWarehouses();
    void chooseWarehouse(int index);
    void chooseAssortment(int index);
    void chooseBatch(int index);
    // seMMChange, seRRChange: the period follows; the day becomes the 1st of that month.
    void setMonth(int month);
    void setYear(int year);
    // dtChange: the period follows the day; the assortments are read again.
    void setDate(const QDate& day);

    // The zeroing of the chosen batch, as asked and as written.
    std::optional<ZeroRequest> zeroRequest() const;
    // Zeroes the chosen batch (after the operator's yes); the batches are read again either way.
    ChangeResult zero();

    const QList<Warehouse>& warehouses() const { return warehouses_; }
    const QList<AsortRow>& assortments() const { return assortments_; }
    const QList<BatchRow>& batches() const { return batches_; }
    int warehouseIndex() const { return warehouse_; }
    int assortmentIndex() const { return assortment_; }
    int batchIndex() const { return batch_; }
    const Warehouse* warehouse() const;
    const AsortRow* assortment() const;
    const BatchRow* batch() const;
    StockSource source() const { return source_; }
    QDate date() const { return date_; }
    int month() const { return month_; }
    int year() const { return year_; }
    QString period() const { return period_; }
    const BrowserEnv& env() const { return env_; }
    const StationContext& station() const { return station_; }

private:
    void reloadAssortments();
    void reloadBatches();

    Tdm& db_;
    const StationContext& station_;
    BrowserEnv env_;
    QList<Warehouse> warehouses_;
    QList<AsortRow> assortments_;
    QList<BatchRow> batches_;
    int warehouse_ = -1, assortment_ = -1, batch_ = -1;
    StockSource source_ = StockSource::Movements;
    QDate date_;
    int month_ = 1, year_ = 2000;
    QString period_;
};

} // namespace wg::batches
