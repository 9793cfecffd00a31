/*
 * Holds the batch browser's cascade of choices. Each choice reloads the lists below it (warehouse,
 * then assortments, then batches), so every index stays either -1 or inside its list. The day,
 * month and year set the period used to read assortments. The warehouse's mode sets the stock
 * source used to read batches. Zeroing passes the chosen rows to zeroBatch and then rereads the
 * batches.
 */
#include "batches/Browser.h"

namespace wg::batches {

void Browser::show(const QDate& today) {
    date_ = today;
    month_ = today.month();
    year_ = today.year();
    period_ = periodOf(today);
    // Resetting the choice first means reloadWarehouses keeps nothing from an earlier showing and
    // picks the first warehouse.
    warehouse_ = -1;
    reloadWarehouses();
}

void Browser::reloadWarehouses() {
    // The code is copied before the list is replaced, because the pointer from warehouse() would
    // refer into the old list.
    const QString kept = warehouse() ? warehouse()->code : QString();
    warehouses_ = readWarehouses(db_);
    // A kept code "M2" found at index 3 gives 3; one no longer listed gives 0; an empty list gives
    // -1.
    int index = warehouses_.isEmpty() ? -1 : 0;
    for (int i = 0; i < warehouses_.size(); ++i)
        if (!kept.isEmpty() && warehouses_[i].code == kept) index = i;
    chooseWarehouse(index);
}

void Browser::chooseWarehouse(int index) {
    warehouse_ = index >= 0 && index < warehouses_.size() ? index : -1;
    // With no warehouse the source falls back to Movements, the same as the field's default.
    source_ = warehouse_ < 0 ? StockSource::Movements
                             : sourceOf(warehouseMode(db_, warehouses_[warehouse_].code), env_.batchMode);
    reloadAssortments();
}

void Browser::reloadAssortments() {
    assortments_.clear();
    if (warehouse_ >= 0) assortments_ = readAssortments(db_, period_, warehouses_[warehouse_].code);
    chooseAssortment(assortments_.isEmpty() ? -1 : 0);
}

void Browser::chooseAssortment(int index) {
    assortment_ = index >= 0 && index < assortments_.size() ? index : -1;
    reloadBatches();
}

void Browser::reloadBatches() {
    batches_.clear();
    if (warehouse_ >= 0 && assortment_ >= 0)
        batches_ =
            readBatches(db_, source_, assortments_[assortment_].asort, warehouses_[warehouse_].code, date_);
    // Every reload resets the batch choice to the first row, or to -1 when nothing is listed.
    batch_ = batches_.isEmpty() ? -1 : 0;
}

void Browser::chooseBatch(int index) {
    batch_ = index >= 0 && index < batches_.size() ? index : -1;
}

void Browser::setMonth(int month) {
    // The month is clamped to 1..12, e.g. year 2024 and month 13 give 2024-12-01.
    month_ = qBound(1, month, 12);
    date_ = QDate(year_, month_, 1);
    period_ = periodOf(date_);
    reloadAssortments();
}

void Browser::setYear(int year) {
    year_ = qBound(2000, year, 2100);
    date_ = QDate(year_, month_, 1);
    period_ = periodOf(date_);
    reloadAssortments();
}

void Browser::setDate(const QDate& day) {
    // An invalid day leaves the date, the period and the lists as they were.
    if (!day.isValid()) return;
    date_ = day;
    month_ = day.month();
    year_ = day.year();
    period_ = periodOf(day);
    reloadAssortments();
}

const Warehouse* Browser::warehouse() const {
    return warehouse_ >= 0 ? &warehouses_[warehouse_] : nullptr;
}
const AsortRow* Browser::assortment() const {
    return assortment_ >= 0 ? &assortments_[assortment_] : nullptr;
}
const BatchRow* Browser::batch() const {
    return batch_ >= 0 ? &batches_[batch_] : nullptr;
}

std::optional<ZeroRequest> Browser::zeroRequest() const {
    if (!warehouse() || !assortment() || !batch()) return std::nullopt;
    ZeroRequest r;
    r.warehouse = warehouse()->code;
    r.asort = AsortInfo{assortment()->asort, assortment()->name, assortment()->group, assortment()->unit};
    r.batch = batch()->batch;
    r.batchDate = batch()->date;
    r.stock = batch()->stock;
    r.date = date_;
    r.magKPart = env_.magKPart;
    return r;
}

ChangeResult Browser::zero() {
    const std::optional<ZeroRequest> r = zeroRequest();
    if (!r) return ChangeResult{};
    ChangeResult res = zeroBatch(db_, station_, *r);
    // A refusal wrote nothing, so the list is reread only after an attempt. The old row position
    // is clamped: position 4 with four batches left gives 3, and none left gives qMin(4, -1) = -1.
    if (!res.notice) {
        const int kept = batch_;
        reloadBatches();
        chooseBatch(qMin(kept, int(batches_.size()) - 1));
    }
    return res;
}

} // namespace wg::batches
