#pragma once
// A deterministic demo plant in the trade program's test database (the objects of TradeDb.h must
// exist for the year of `today` and the year before, and hold no data yet).
//
// What it writes: warehouses (cold store, cured-meat store with batch rows on its stock card,
// frozen store, spice store, dispatch buffer), production departments, the purchase direction,
// registers, units, groups, assortments sold by weight and by the piece, spices, container kinds,
// customers in several price categories and countries, suppliers, customers' own assortment names and
// barcodes, routes, users, label definitions, processing orders, number patterns (KIERUNKI, PARAMETRY) and
// the counters they reached (LICZNIKDOK), the plant's own settings in PARAMETRY section WRB, a history of
// internal turnover and dispatch (weighings, movement lines, registers, stock cards, past orders with their
// dispatch rows), the purchases of the last two days (beef quarters by ear tag, pork half-carcasses with
// their carcass class, not yet issued to cutting, with the purchase register) and today's orders
// with their lines and dispatch rows, not yet weighed, among them the orders of the dispatch tour
// (DemoDispatch.cpp).
//
// Every value comes from a fixed-seed generator and `today`: the same options give the same data.
#include "db/Firebird.h"

#include <QDate>
#include <QString>
#include <functional>
#include <map>

namespace wg::trade {

struct DemoOptions {
    QDate today = QDate::currentDate();
    // Weighings of history over the past year (each with its movement line). 0: a small plant with
    // a week of history (about a thousand weighings).
    qint64 size = 0;
    quint64 seed = 20240517;
};

struct DemoSummary {
    bool ok = false;
    QString error;
    std::map<QString, qint64> rows; // table -> rows written
    quint64 checksum = 0;           // over every value written, in order
    qint64 total() const;
};

DemoSummary generateDemo(fb::Attachment& db, const DemoOptions& options,
                         const std::function<void(const QString&)>& progress = {});

// The codes the demo plant uses, for tests and tools.
namespace demo {
inline const char* kColdStore = "01";         // main warehouse, dispatch from here
inline const char* kCuredStore = "02";        // keeps batch rows on its stock card (VPARTIE 2)
inline const char* kBuffer = "BUF";           // dispatch buffer warehouse
inline const char* kCorrections = "KOR";      // corrections warehouse of batches (MagKPart)
inline const char* kCutting = "R10";          // production department: cutting
inline const char* kSausages = "R20";         // production department: cured meats
inline const char* kCuring = "R30";           // production department: curing (spices go there)
inline const char* kSpiceStore = "04";        // spices and additives
inline const char* kPurchase = "999";         // the purchase direction (KierZakupu): suppliers
inline const int kFirstSupplier = 2001;       // suppliers 2001..2006 (customers are 1001 on)
inline const char* kHalfCarcass = "W100";     // AsorPlt
inline const char* kFrontQuarter = "B200";    // AsorCwP
inline const char* kRearQuarter = "B201";     // AsorCwT
inline const char* kPurchaseStation = "SW04"; // purchases (kinds 2, 3) of the history
// The dispatch tour: an assortment no price list prices, a customer without a price category and
// the first seven digits of a chain's own weight barcode (grams in digits 8 to 12).
inline const char* kUnpricedAsort = "W112";
inline constexpr int kCustomerWithoutCategory = 1900;
inline const char* kTourBarcodePrefix = "2310400";
} // namespace demo

} // namespace wg::trade
