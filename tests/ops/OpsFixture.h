#pragma once
// A trade database after the program's refresh, with a few directions, assortments and numbering
// patterns, and a station set up for the internal turnover (SW01, kind 1). Checks of the
// bookkeeping invariants by SQL.
#include "support/TradeDb.h"

#include <QStringList>

namespace wg {
struct StationContext;
struct TRekWaga;
} // namespace wg

namespace wg::test {

class OpsDbTest : public TradeDbTest {
protected:
    void SetUp() override;
    trade::State tradeState() const override { return trade::State::Refreshed; }

    // Seeds the directions, assortments and numbering patterns used by the tests.
    static void seed(Tdm& db, int year);
    // A weighing of the station of `asort` from `skad` to `dokad` with quantity `ilosc`, ready
    // for UstalTypy.
    static void fill(TRekWaga& rw, const StationContext& stn, const QString& skad, const QString& dokad,
                     const QString& asort, double ilosc);

    QString y() const { return QString::number(tradeYear()); }
    double num(const QString& sql);
};

// The bookkeeping invariants of a year, each violation as a line of text (empty when all hold):
// every weighing of the year has its movement line(s) in the year's table and every movement line
// its weighing; every stock-card row equals the sum of its movements and no key has two rows; one
// register row per package holding the package's sum; one package per document number and one
// number per package; the year's counters together equal the number of its documents.
QStringList checkInvariants(Tdm& db, int year);

} // namespace wg::test
