#pragma once
// The demo plant's dispatch day (the tour's orders included) after the program's refresh,
// prepared once per build and copied for each test; the plant-wide parameters loaded; the
// dispatch station SW05 (kind 0) at the cold store on that day; the operator's notices recorded.
#include "core/StationContext.h"
#include "db/Query.h"
#include "support/NoticeRecorder.h"
#include "support/ScratchDb.h"

#include <QDate>
#include <gtest/gtest.h>

namespace wg::test {

inline const QDate kDispatchDay(2024, 5, 20);

class DispatchDbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Fills a station context for dispatch at the cold store on the day.
    static void setUpStation(StationContext& s, const QString& key);

    // The tour's order (the one with the unpriced goods) and its customer.
    struct Order {
        QString nr;
        int kod = 0;
        int route = 0;
    };
    Order tourOrder();
    // The station's record set for a weighing of `asort` in the order, from the cold store.
    static void fill(StationContext& s, const Order& o, const QString& asort, double ilosc,
                     const QString& partia = QStringLiteral("140W"));
    Order orderOf(int customer);

    int count(const QString& table, const QString& where = {});
    double num(const QString& sql);
    QString text(const QString& sql);
    void exec(const QString& sql);
    QString lastNotice() const { return notices->texts.isEmpty() ? QString() : notices->texts.last(); }
    // The local log of the day.
    QString localLog() const;

    std::unique_ptr<ScratchDb> db;
    Tdm& q = dm();
    QString dir; // temporary program folder (ExeDir, the local log)
    StationContext stn;
    std::shared_ptr<NoticeRecorder> notices;
};

} // namespace wg::test
