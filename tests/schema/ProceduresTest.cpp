// The batch stock procedures against the cases of their rules, on a refreshed trade database.
#include "RefreshedDb.h"

using namespace wg;
using test::Stock;

namespace {

class BatchStockTest : public test::RefreshedDbTest {
protected:
    Stock p6n(const QString& asort, int jedna = 0) {
        return stock(QStringLiteral("select * from PBL_PARTIE6N_%1(?, 'M01', ?, ?)").arg(y()),
                     {asort, day(), jedna});
    }
    Stock p5n(const QString& asort) {
        return stock(QStringLiteral("select * from PBL_PARTIE5N_%1(?, 'M01', ?)").arg(y()), {asort, day()});
    }
    Stock p5(const QString& asort, int jedna) {
        return stock(QStringLiteral("select * from PBL_PARTIE5_%1(?, 'M01', ?, ?)").arg(y()),
                     {asort, day(), jedna});
    }
};

TEST_F(BatchStockTest, NewestReceiptsCarryTheStock) {
    // Stock 10 kg: batch A received 12 kg five days ago, batch B 8 kg yesterday, 10 kg issued
    // without a batch in between.
    card(QStringLiteral("A1"), 0);
    line(QStringLiteral("A1"), 1, 12, QStringLiteral("A"), day(-5));
    line(QStringLiteral("A1"), 2, 10, QString(), day(-2));
    line(QStringLiteral("A1"), 1, 8, QStringLiteral("B"), day(-1));
    EXPECT_EQ(batches(QStringLiteral("select * from PBL_PARTIE6N_%1('A1', 'M01', ?)").arg(y()), {day()}),
              (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(p6n(QStringLiteral("A1")), (Stock{{QStringLiteral("A"), 2}, {QStringLiteral("B"), 8}}));
    // The work rows are gone afterwards, unless the caller keeps them with 99.
    EXPECT_EQ(q.ReadInteger(QStringLiteral("N"), QStringLiteral("select count(*) as n from wr_kampart"), -1),
              0);
    p6n(QStringLiteral("A1"), 99);
    EXPECT_EQ(q.ReadInteger(QStringLiteral("N"), QStringLiteral("select count(*) as n from wr_kampart"), -1),
              2);

    // The same month read on the card: book stock, and per batch spread newest first.
    EXPECT_DOUBLE_EQ(q.ReadFloat(QStringLiteral("STAN"),
                                 QStringLiteral("select stan from PBL_PRT_STANA_7('A1', 'M01', ?)"), -1,
                                 {day()}),
                     10);
    EXPECT_EQ(p5(QStringLiteral("A1"), 0), (Stock{{QStringLiteral("A"), 2}, {QStringLiteral("B"), 8}}));
    EXPECT_EQ(p5(QStringLiteral("A1"), 9),
              (Stock{{QStringLiteral("A"), 12}, {QStringLiteral("B"), 8}, {QString(), -10}}));
    const Stock kore =
        stock(QStringLiteral("select * from PBL_PRT_KORE1_%1('A1', 'M01', ?)").arg(y()), {day()});
    EXPECT_EQ(kore, (Stock{{QStringLiteral("A"), 12}, {QStringLiteral("B"), 8}, {QString(), -10}}));
    EXPECT_DOUBLE_EQ(
        rows(QStringLiteral("select first 1 stana from PBL_PRT_KORE1_%1('A1', 'M01', ?)").arg(y()), {day()})
            .number(QStringLiteral("STANA")),
        10);
    // PBL_PARTIE8: one row, the batch that holds the last of the stock of the window.
    DataSet p8 = rows(QStringLiteral("select * from PBL_PARTIE8_%1('A1', 'M01', ?)").arg(y()), {day()});
    ASSERT_EQ(p8.recordCount(), 1);
    EXPECT_EQ(p8.str(QStringLiteral("PARTIA")), QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(p8.number(QStringLiteral("STAN")), 2);
}

TEST_F(BatchStockTest, OldBatchesCarryNothingAndTheRestGoesToTheBlankBatch) {
    // 5 kg came from earlier months (opening stock); a batch received 70 days ago is outside
    // the window; 3 kg received this month.
    card(QStringLiteral("A2"), 5);
    line(QStringLiteral("A2"), 1, 5, QStringLiteral("OLD"), day(-70));
    line(QStringLiteral("A2"), 1, 3, QStringLiteral("C"), day(-3));
    EXPECT_EQ(p6n(QStringLiteral("A2")), (Stock{{QStringLiteral("C"), 3}, {QStringLiteral(" "), 5}}));
}

TEST_F(BatchStockTest, PendingWeighingsReduceTheStock) {
    // Book stock 15: batches A3 (10) and B3 (10) received, 5 issued without a batch; 4 kg of B3
    // weighed today and not yet on a document.
    card(QStringLiteral("A3"), 0);
    line(QStringLiteral("A3"), 1, 10, QStringLiteral("A3"), day(-10));
    line(QStringLiteral("A3"), 1, 10, QStringLiteral("B3"), day(-5));
    line(QStringLiteral("A3"), 2, 5, QString(), day(-4));
    pending(QStringLiteral("A3"), 4, QStringLiteral("B3"));
    // Before allocation (6N) or per batch afterwards (5N): B3 keeps 6, A3 the 5 that remain.
    const Stock expected{{QStringLiteral("A3"), 5}, {QStringLiteral("B3"), 6}};
    EXPECT_EQ(p6n(QStringLiteral("A3")), expected);
    EXPECT_EQ(p5n(QStringLiteral("A3")), expected);
    EXPECT_DOUBLE_EQ(q.ReadFloat(QStringLiteral("STAN"),
                                 QStringLiteral("select stan from PBL_PRT_STANA_7('A3', 'M01', ?)"), -1,
                                 {day()}),
                     11);
    // The stock check: card total minus undocumented weighings of the month minus the issue.
    card(QStringLiteral("A8"), 2, QStringLiteral("M01"), 1, {}, 10, 3);
    pending(QStringLiteral("A8"), 4, QStringLiteral("X"));
    pending(QStringLiteral("A8"), 1, QStringLiteral("X"), QStringLiteral("M02")); // other warehouse
    EXPECT_DOUBLE_EQ(
        q.ReadFloat(QStringLiteral("STAN"),
                    QStringLiteral("select stan from PWR_ASTAN_%1('A8', 'M01', ?, 1.5)").arg(y()), -1,
                    {monthKey(day())}),
        3.5);
}

TEST_F(BatchStockTest, NegativeStockIsOneNegativeRow) {
    card(QStringLiteral("A4"), 0);
    line(QStringLiteral("A4"), 2, 3, QString(), day(-3));
    EXPECT_TRUE(p6n(QStringLiteral("A4")).empty());
    EXPECT_EQ(p6n(QStringLiteral("A4"), -1), (Stock{{QStringLiteral(" "), -3}}));
    EXPECT_EQ(p5n(QStringLiteral("A4")), (Stock{{QStringLiteral(" "), -3}}));
    // A negative opening stock: shown only in the full list of PBL_PARTIE5.
    card(QStringLiteral("A5"), -2);
    EXPECT_EQ(p5(QStringLiteral("A5"), 9), (Stock{{QString(), -2}}));
    EXPECT_TRUE(p5(QStringLiteral("A5"), 0).empty());
    EXPECT_TRUE(
        rows(QStringLiteral("select * from PBL_PARTIE8_%1('A4', 'M01', ?)").arg(y()), {day()}).isEmpty());
}

TEST_F(BatchStockTest, BatchRowsOfTheCard) {
    card(QStringLiteral("A6"), 5, QStringLiteral("M01"), 3, QStringLiteral("K1"), 0, 0, day());
    card(QStringLiteral("A6"), 0, QStringLiteral("M01"), 3, QStringLiteral("K2"), 7, 0, day());
    exec(QStringLiteral("update KAMA%1 set DATA = ? where ASORT = 'A6' and PARTIA = 'K2'").arg(y()),
         {day(-1)});
    exec(QStringLiteral("update KAMA%1 set DATA = ? where ASORT = 'A6' and PARTIA = 'K1'").arg(y()),
         {day(-9)});
    pending(QStringLiteral("A6"), 2, QStringLiteral("K1"));
    const QString sql = QStringLiteral("select * from PBL_PARTIE_7_1('A6', 'M01', ?, ?, ?)");
    EXPECT_EQ(stock(sql, {day(), 0, 0.0}), (Stock{{QStringLiteral("K1"), 3}}));
    EXPECT_EQ(stock(sql, {day(), 9, 0.0}), (Stock{{QStringLiteral("K1"), 3}, {QStringLiteral("K2"), 7}}));
    EXPECT_EQ(stock(sql, {day(), 9, 4.0}), (Stock{{QStringLiteral("K2"), 7}}));
    // No batch rows at all: one row without batch, stock 0, dated the day asked.
    DataSet none = q.Open(QStringLiteral("select * from PBL_PARTIE_7_1('A7', 'M01', ?, 0)"), {day()});
    ASSERT_EQ(none.recordCount(), 1);
    EXPECT_EQ(none.str(QStringLiteral("PARTIA")), QString());
    EXPECT_EQ(none.date(QStringLiteral("DATA_PART")), day());
    EXPECT_DOUBLE_EQ(none.number(QStringLiteral("STAN")), 0);
}

TEST_F(BatchStockTest, StockPrintListsAssortmentsWithTheirBatches) {
    card(QStringLiteral("A1"), 0);
    line(QStringLiteral("A1"), 1, 12, QStringLiteral("A"), day(-5));
    exec(QStringLiteral("insert into KARTAS%1 (ASORT, NAZWA, JM) values ('A1', 'Łopatka', 'kg')").arg(y()));
    DataSet ds = rows(QStringLiteral("select * from PWR_MAPAR_%1(?, 'M01')").arg(y()), {day()});
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.str(QStringLiteral("NAZWA")), QStringLiteral("Łopatka"));
    EXPECT_EQ(ds.str(QStringLiteral("MAGA")), QStringLiteral("M01"));
    EXPECT_DOUBLE_EQ(ds.number(QStringLiteral("STAN")), 12);
    DataSet pwa = q.Open(QStringLiteral("select * from PBL_PWA_%1(?, 'M01')").arg(y()), {monthKey(day())});
    ASSERT_EQ(pwa.recordCount(), 1);
    EXPECT_EQ(pwa.str(QStringLiteral("ASORT")), QStringLiteral("A1"));
}

} // namespace
