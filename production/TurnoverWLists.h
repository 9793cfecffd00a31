#pragma once
// The lists of the internal turnover (W) station: the sources, destinations and assortments that
// the station's earlier weighings left along its stored direction pair (ASORT_FAZY), the day's
// weighings of the pair, and the open processing orders (ZLEC_OBR) with the items of one.
#include "db/DataSet.h"
#include "production/CodeFields.h"

#include <QDate>
#include <QString>

namespace wg {

class Tdm;
struct StationContext;

// Conditions of the orders list: the order's warehouse is the source, its phase the destination,
// its number contains a text.
struct OrderFilter {
    bool skad = false, dokad = false;
    QString skadCode, dokadCode, number;
};

class TurnoverWLists {
public:
    // The lists of the station (its key, kind, stored pair MSKAD/MDOKAD and document date).
    TurnoverWLists(Tdm& db, StationContext& stn);

    // " where stanowisko=… and nr_term=… and skad=… and dokad=…" of the stored pair.
    QString pairFilter() const;

    // The three lists of the pair.
    void openPairLists();
    // The day's document of the pair: its number and package, or none (empty number, 0).
    struct Document {
        QString numfak;
        int package = 0;
        bool found() const { return !numfak.isEmpty(); }
    };
    Document findDocument(const QDate& date);
    // The day's weighings of the pair, newest first; the first row selected.
    void openWeighings(const QDate& date);
    // Open processing orders by the filter, and the items of the selected order.
    void openOrders(const OrderFilter& f);
    void openItems(const OrderFilter& f);

    const DataSet& skad() const { return skad_; }
    const DataSet& dokad() const { return dokad_; }
    const DataSet& asort() const { return asort_; }
    const DataSet& weighings() const { return waz_; }
    const DataSet& orders() const { return zlec_; }
    const DataSet& items() const { return zlecPoz_; }
    // The list a grid shows (SkadList, DokadList, AsortList, WeighGrid, ZlecGrid, ZlecPozGrid);
    // null for other controls.
    DataSet* grid(Fz f);
    const DataSet* grid(Fz f) const { return const_cast<TurnoverWLists*>(this)->grid(f); }
    // The selected row of a list, -1 when it is empty.
    static int row(const DataSet& d) { return d.isEmpty() ? -1 : d.recNo(); }
    // Changes at every open, so that a window refills its grids only then.
    int version() const { return version_; }
    // The statements of the last opens.
    const QString& weighingsSql() const { return wazSql_; }
    const QString& ordersSql() const { return zlecSql_; }

private:
    QString kartas() const;
    QString orderConditions(const OrderFilter& f) const;

    Tdm& db_;
    StationContext& stn_;
    DataSet skad_, dokad_, asort_, waz_, zlec_, zlecPoz_;
    QString wazSql_, zlecSql_;
    int version_ = 0;
};

} // namespace wg
