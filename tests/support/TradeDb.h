#pragma once
// A test on a scratch database that holds the trade program's objects (tools/demo/trade/) for a year
// and the year before, with the program's data module connected to it as SYSDBA.
//
//   class MyTest : public wg::test::TradeDbTest {};                 // this year and last, old state
//   class MyTest : public wg::test::TradeDbTest {                   // other choices
//       int tradeYear() const override { return 2024; }
//       trade::State tradeState() const override { return trade::State::Refreshed; }
//   };
//
// Old state: the tables as an older terminal version leaves them (the refresh has columns to add);
// Refreshed: with those columns. The fixture works on a fixed day, tradeDay(), never on the day the
// tests run: its station `stn` has it as DataDok, and "Data.dat" in the program folder makes it the
// working date of a program started there (InitConfig).
#include "core/StationContext.h"
#include "support/ScratchDb.h"
#include "tools/demo/DemoPlant.h"
#include "tools/demo/TradeDb.h"

#include <QDate>

namespace wg::test {

class TradeDbTest : public DbTest {
protected:
    void SetUp() override;
    // The document year; the objects are created for it and the year before.
    virtual int tradeYear() const { return 2025; }
    // The fixture's day, in tradeYear().
    virtual QDate tradeDay() const { return QDate(tradeYear(), 5, 14); }
    virtual trade::State tradeState() const { return trade::State::Old; }

    // Fills the database with the demo plant for `today` (default: the station's DataDok); fails the
    // test when the generator fails.
    trade::DemoSummary loadDemo(QDate today = {}, qint64 size = 0);
    // A separate attachment to the scratch database as SYSDBA (for DDL or bulk work).
    fb::Attachment attach() const;
    // Does a table / procedure / generator exist?
    bool tableExists(const QString& name);
    bool procedureExists(const QString& name);
    bool generatorExists(const QString& name);
    bool columnExists(const QString& table, const QString& column);
    int count(const QString& table, const QString& where = {});

    // The station the test works as (no key or kind until the test gives them).
    StationContext stn;
};

} // namespace wg::test
