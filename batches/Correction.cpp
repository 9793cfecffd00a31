/*
 * Holds the batch correction window's state and fills it from the database. refresh reads the
 * assortment card of the day's year and checks that the warehouse is one of kind M. It then picks
 * the stock source from the warehouse's VPARTIE and the build's batch mode, and loads the batch
 * lists, the book stock and the day's weighings. execute checks the typed request with
 * correctionRefusal, refreshes, refuses an unknown warehouse or assortment, hands the request to
 * correctBatch and reads everything again on success. pick routes a chosen batch into the field
 * that enter marked last.
 */
#include "batches/Correction.h"

#include "core/Literals.h"
#include "db/Query.h"

namespace wg::batches {

void Correction::refresh() {
    // The year selects the year's tables and procedures, so a date of 2024-05-10 reads Kartas2024
    // and PBL_PARTIE6N_2024.
    const QString year = QString::number(date.year());
    // Resetting the card to the bare assortment means a failed lookup leaves name, group and unit
    // empty rather than keeping those of the previous assortment.
    card_ = AsortInfo{asort, {}, {}, {}};
    DataSet c = db_.Open(QStringLiteral("select grupa,jm,nazwa from Kartas") + year +
                         QStringLiteral(" where asort=") + Q(asort));
    cardFound_ = !c.isEmpty();
    isWarehouse_ = db_.Jest(QStringLiteral("select kierunek from kierunki where kierunek=") + Q(warehouse) +
                            QStringLiteral(" and wsk=") + Q(QStringLiteral("M")));
    if (cardFound_) {
        card_.name = c.str(QStringLiteral("NAZWA")).trimmed();
        card_.group = c.str(QStringLiteral("GRUPA")).trimmed();
        card_.unit = c.str(QStringLiteral("JM")).trimmed();
    }
    // The Card source is chosen only when batch mode is on and VPARTIE is 2; every other
    // combination reads movements.
    source_ = sourceOf(warehouseMode(db_, warehouse), env_.batchMode);
    const QString args = QC(asort) + QC(warehouse) + D(date);
    // The card procedure gives a single list, so both lists hold the same rows in this branch.
    if (source_ == StockSource::Card) {
        inStock_ =
            batchRows(db_, QStringLiteral("select * from ") + QStringLiteral("PBL_PARTIE_7_1") + '(' + args +
                               QStringLiteral(",99,0") + QStringLiteral(") order by data_part desc"));
        all_ = inStock_;
        // The book stock falls back to 0 when the procedure returns no row.
        stock_ = db_.ReadFloat(QStringLiteral("STAN"),
                               QStringLiteral("select stan from PBL_PRT_STANA_7(") + args + ')', 0);
    } else {
        inStock_ = batchRows(db_, QStringLiteral("select * from ") + QStringLiteral("PBL_PARTIE6N_") + year +
                                      '(' + args + QStringLiteral(") order by data_part desc"));
        const QString kore = QStringLiteral("select * from ") + QStringLiteral("pbl_prt_kore1_") + year +
                             '(' + args + QStringLiteral(") order by data_part desc");
        // The procedure is opened for writing, and a failure to open throws fb::Error carrying the
        // connection's last error.
        std::optional<DataSet> ds = db_.OpenWrite(kore);
        if (!ds) throw fb::Error(db_.LastError);
        all_ = rowsOf(*ds);
        // rowsOf has walked the cursor to its end, so it is moved back to the first row before
        // STANA is read; an empty result gives a stock of 0.
        ds->first();
        stock_ = ds->isEmpty() ? 0 : ds->number(QStringLiteral("STANA"));
    }
    // The list is cleared first so that repeated refreshes do not add the same weighings twice.
    pending_.clear();
    DataSet w =
        db_.Open(QStringLiteral("select partia,ilosc from Wazenia where data=") + D(date) +
                 QStringLiteral(" and asort=") + Q(asort) + QStringLiteral(" and numfak=") + Q(QString()));
    for (w.first(); !w.eof(); w.next())
        pending_ << PendingRow{w.str(QStringLiteral("PARTIA")), w.number(QStringLiteral("ILOSC"))};
}

// The conditional picks the field as an lvalue: with last_ at its default From, the batch goes
// into from.
void Correction::pick(const QString& batch) {
    (last_ == Field::From ? from : to) = batch;
}

// Only the three fields are cleared; the lists, the stock and the last entered field stay as they
// are.
void Correction::reset() {
    from.clear();
    to.clear();
    quantity = 0;
}

CorrectionRequest Correction::request() const {
    CorrectionRequest r;
    r.warehouse = warehouse;
    // Before any refresh card_ holds no assortment, so the request then carries the typed
    // assortment alone.
    r.asort = card_.asort.isEmpty() ? AsortInfo{asort, {}, {}, {}} : card_;
    // A field holding only spaces is sent as an empty string, so it counts as no batch at all.
    r.from = from.trimmed().isEmpty() ? QString() : from;
    r.to = to.trimmed().isEmpty() ? QString() : to;
    r.quantity = quantity;
    r.date = date;
    r.magKPart = env_.magKPart;
    return r;
}

ChangeResult Correction::execute() {
    ChangeResult refused;
    refused.notice = true;
    // The request is checked before the database is touched; any non-empty message refuses it as a
    // notice.
    refused.error = correctionRefusal(request());
    if (!refused.error.isEmpty()) return refused;
    // What the operator typed must name a warehouse and an assortment of the day's year.
    refresh();
    // The warehouse is checked before the card, so when both are unknown only the warehouse is
    // reported.
    if (!isWarehouse_) {
        refused.error = QStringLiteral("Nieznany magazyn ") + warehouse;
        return refused;
    }
    if (!cardFound_) {
        refused.error = QStringLiteral("Nieznany asortyment ") + asort;
        return refused;
    }
    // The request is built again after refresh so that it carries the card's name, group and unit.
    ChangeResult r = correctBatch(db_, station_, request());
    // The lists are read again only after a successful change; after a failure they stay as they
    // were shown.
    if (r.ok) refresh();
    return r;
}

} // namespace wg::batches
