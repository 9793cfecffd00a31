// The transfer of a closed order into the buffer warehouse, and package numbers.
#include "ops/OpsFixture.h"
#include "ops/Save.h"
#include "warehouse/Movement.h"

#include "core/Records.h"
#include "core/State.h"
#include "db/Query.h"

using namespace wg;

namespace {
// Fixture seeding order Z/1 of customer 7 with three M01 weighings (WOL01 5 and 5, SWI02 2, each
// at price 4, batch "045" plus the assortment) under package 55, and order Z/2 with package 0 as
// the control that must stay in M01.
class TransferTest : public test::OpsDbTest {
protected:
    void SetUp() override {
        OpsDbTest::SetUp();
        ops = std::make_unique<StationOps>(q, stn);
        // The document date as a quoted dd.MM.yyyy SQL literal, spliced into every insert below.
        d = QString("'%1'").arg(stn.DataDok.toString("dd.MM.yyyy"));
        // An order of customer 7 with three weighings from M01, and another order without a
        // package number that must stay where it is.
        for (const char* a : {"WOL01", "WOL01", "SWI02"})
            exec(QString(
                     "insert into wazenia (data,kod,nr_zamow,asort,ilosc,cena,partia,magazyn,numfak) values "
                     "(%1,7,'Z/1','%2',%3,4,'045%2','M01','')")
                     .arg(d, a)
                     .arg(QString(a) == "SWI02" ? 2 : 5));
        // Package 55 ties the dispatcher row to order Z/1; the tests expect only rows carrying a
        // nonzero package to move.
        exec("insert into dysponent (nr_paczki,data,kod,nr_zamow,magazyn) values (55," + d +
             ",7,'Z/1','M01')");
        // Package 0 on order Z/2: the tests check afterwards that this row still sits in M01.
        exec("insert into dysponent (nr_paczki,data,kod,nr_zamow,magazyn) values (0," + d +
             ",8,'Z/2','M01')");
        exec("insert into zamsprz (nr_zamow,lp,kod,asort,nr_paczki,magazyn) values "
             "('Z/1',1,7,'WOL01',55,'M01')");
        exec("insert into zzamsprz (nr_zamow,kod,magazyn,nr_paczki) values ('Z/1',7,'M01',55)");
        exec("insert into zzamsprz (nr_zamow,kod,magazyn,nr_paczki) values ('Z/2',8,'M01',0)");
        // rw is the station's own record, so these fields point the ops built on stn at order Z/1,
        // customer 7, M01, package 55.
        InitRW(rw, stn.DataDok, stn);
        rw.NR_ZAMOW = "Z/1";
        rw.KOD = 7;
        rw.MAGAZYN = "M01";
        rw.NR_PACZKI = 55;
    }
    // Runs TworzMM between StartSQLA and EndSQLA, passing it the transfer's outcome; true only
    // when both the transfer and EndSQLA succeed.
    bool close() {
        q.StartSQLA();
        const bool ok = ops->dmh().TworzMM();
        return q.EndSQLA(ok) && ok;
    }
    // A reference, not a copy, so the fields set in SetUp land in stn.RekWaga.
    TRekWaga& rw = stn.RekWaga;
    std::unique_ptr<StationOps> ops;
    QString d;
};
} // namespace

TEST_F(TransferTest, ClosingTwiceReplacesTheTransferAndKeepsItsNumbers) {
    ASSERT_TRUE(close()) << q.LastError.toStdString();
    // y() is the year suffix of the per-year movement and stock-card tables.
    const QString maga = "MAGA" + y();
    // One outgoing line (robr=2) per weighing from M01 toward BUF and one incoming (robr=1) into
    // BUF: 3 each.
    EXPECT_EQ(count(maga, "rodz_dok='MM' and robr=2 and magazyn='M01' and kierunek='BUF' and nr_zamow='Z/1'"),
              3);
    EXPECT_EQ(count(maga, "rodz_dok='MM' and robr=1 and magazyn='BUF' and kierunek='M01' and nr_zamow='Z/1'"),
              3);
    // 10 = the two WOL01 weighings of 5, taken out of M01 and received into BUF.
    EXPECT_DOUBLE_EQ(num("select rozchody from kama" + y() + " where magazyn='M01' and asort='WOL01'"), 10);
    EXPECT_DOUBLE_EQ(num("select przychody from kama" + y() + " where magazyn='BUF' and asort='WOL01'"), 10);
    // 48 = (5 + 5 + 2) × price 4 across the incoming lines.
    EXPECT_DOUBLE_EQ(num("select sum(wartosc) as n from " + maga + " where robr=1"), 48);
    const QString outNr = q.ReadString("NR_DOK", "select first 1 nr_dok from " + maga + " where robr=2");
    const QString inNr = q.ReadString("NR_DOK", "select first 1 nr_dok from " + maga + " where robr=1");
    // The outgoing and incoming sides get separate document numbers.
    EXPECT_NE(outNr, inNr);
    // The order moved once; the rows without a package number stayed.
    EXPECT_EQ(count("DYSPONENT", "magazyn='BUF'"), 1);
    EXPECT_EQ(count("DYSPONENT", "nr_paczki=0 and magazyn='M01'"), 1);
    EXPECT_EQ(count("ZZAMSPRZ", "nr_zamow='Z/2' and magazyn='M01'"), 1);
    EXPECT_EQ(count("ZAMSPRZ", "magazyn='BUF'"), 1);
    EXPECT_EQ(count("WAZENIA", "magazyn='BUF'"), 3);

    // Closing again: the earlier lines and their stock-card effect are replaced, numbers kept.
    ASSERT_TRUE(close()) << q.LastError.toStdString();
    // 6, not 12: the second close replaced the three plus three lines instead of adding more.
    EXPECT_EQ(count(maga, "rodz_dok='MM'"), 6);
    // Both document numbers from the first close are reused.
    EXPECT_EQ(count(maga, "nr_dok='" + outNr + "'"), 3);
    EXPECT_EQ(count(maga, "nr_dok='" + inNr + "'"), 3);
    // Still 10, not 20, so the first close's stock-card effect was taken back before being applied
    // again.
    EXPECT_DOUBLE_EQ(num("select rozchody from kama" + y() + " where magazyn='M01' and asort='WOL01'"), 10);
    EXPECT_DOUBLE_EQ(num("select przychody from kama" + y() + " where magazyn='BUF' and asort='SWI02'"), 2);
    // The counters total 2, one number per direction, so the second close drew no new numbers.
    EXPECT_EQ(q.ReadInteger("N", "select sum(licznik) as n from licznikdok", 0), 2);
    const QStringList bad = test::checkInvariants(q, tradeYear());
    EXPECT_TRUE(bad.isEmpty()) << bad.join('\n').toStdString();
}

// vpartie=2 on direction BUF makes the buffer's card keep batch rows (typm=2): one per batch,
// 045WOL01 and 045SWI02, with quantity 10 and price 4 for WOL01, and none for M01.
TEST_F(TransferTest, BatchRowsOfABufferKeepingBatchesOnItsCard) {
    exec("update kierunki set vpartie=2 where kierunek='BUF'");
    ASSERT_TRUE(close()) << q.LastError.toStdString();
    EXPECT_EQ(count("KAMA" + y(), "typm=2 and magazyn='BUF'"), 2);
    EXPECT_DOUBLE_EQ(num("select przychody from kama" + y() + " where typm=2 and partia='045WOL01'"), 10);
    EXPECT_DOUBLE_EQ(num("select cena2 from kama" + y() + " where typm=2 and partia='045WOL01'"), 4);
    EXPECT_EQ(count("KAMA" + y(), "typm=2 and magazyn='M01'"), 0);
}

// DajNrPaczki gives 0 for a document that was never saved, and the saved weighing's package once
// it exists; FnrPaczki hands out positive numbers that differ between consecutive calls.
TEST_F(TransferTest, PackageOfADocument) {
    Tdmh& h = ops->dmh();
    EXPECT_EQ(h.DajNrPaczki("M01", "RW", "RW/1", stn.DataDok), 0);
    TRekWaga w;
    // A separate StationOps over its own record w keeps the fixture's rw untouched.
    StationOps station(q, stn, w);
    fill(w, stn, "M01", "P01", "WOL01", 3);
    station.UstalTypy();
    ASSERT_TRUE(station.ZapiszWazenie({true}).ok);
    EXPECT_EQ(h.DajNrPaczki("M01", "RW", w.NUMFAK, stn.DataDok), w.NR_PACZKI);
    const int a = h.FnrPaczki(), b = h.FnrPaczki();
    EXPECT_GT(a, 0);
    EXPECT_NE(a, b);
}
