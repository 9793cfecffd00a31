// Dictionaries, container barcodes and batches.
#include "ops/Lookups.h"
#include "ops/OpsFixture.h"
#include "ops/Save.h"

#include "core/State.h"
#include "db/Query.h"

using namespace wg;

// Each case gives the day's largest stored barcode and the barcode expected next. The first eight
// characters are the date and the last four a counter. An empty maximum, one from another day, or
// one whose counter is not a number starts the day at 0001. 0041 is followed by 0042, and 9999 is
// expected to give 0000.
TEST(Lookups, NextContainerBarcodeOfTheDay) {
    const QDate d(2024, 5, 14);
    const struct {
        const char* max;
        const char* next;
    } cases[] = {
        {"", "202405140001"},
        {"202405140041", "202405140042"},
        {"202405130099", "202405140001"},
        {"20240514ABCD", "202405140001"},
        {"202405149999", "202405140000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextEanAfter(c.max, d), c.next) << c.max;
}

// SearchFilter uppercases the text and turns a single quote into a double one. With mKrtSzukPocz
// off, the name may hold the text anywhere; with it on, the name must start with it.
TEST(Lookups, SearchFilterAndPickLists) {
    st().plant.mKrtSzukPocz = false;
    EXPECT_EQ(SearchFilter("łop'"), " Upper(nazwa) like '%ŁOP\"%'");
    st().plant.mKrtSzukPocz = true;
    EXPECT_EQ(SearchFilter("wol"), " Upper(nazwa) like 'WOL%'");
    EXPECT_EQ(rEditIni(101).Title, "Kierunki");
    EXPECT_EQ(rEditIni(202).KeyField, "kod");
    EXPECT_EQ(rEditIni(105).KeyField, "partia");
    EXPECT_TRUE(rEditIni(107).Title.isEmpty());
}

namespace {
class LookupsDb : public test::OpsDbTest {
protected:
    void SetUp() override {
        OpsDbTest::SetUp();
        ops = std::make_unique<StationOps>(q, stn);
    }
    // A reference into stn, so a weighing set up through rw is the one ops works on.
    TRekWaga& rw = stn.RekWaga;
    std::unique_ptr<StationOps> ops;
};
} // namespace

// A direction is found whatever the case of its code. 999 answers ZAKUP without running a
// statement, although the seeded name is in mixed case. X9 is not found.
TEST_F(LookupsDb, NamesOfDirectionsAssortmentsAndCustomers) {
    EXPECT_TRUE(ops->NazwaKier("m01"));
    EXPECT_EQ(ops->cur.nazwa, "Magazyn surowca");
    const long before = q.statementsRun();
    EXPECT_TRUE(ops->NazwaKier("999"));
    EXPECT_EQ(ops->cur.nazwa, "ZAKUP");
    EXPECT_EQ(q.statementsRun(), before);
    EXPECT_FALSE(ops->NazwaKier("X9"));

    stn.par.MMAGAZYN = "M02";
    EXPECT_TRUE(ops->NazwaAsort("SWI02")); // no warehouse on its card: the station's
    EXPECT_EQ(ops->cur.magPart, "M02");
    EXPECT_EQ(ops->cur.jm, "KG");
    EXPECT_TRUE(ops->cur.czyKg);
    EXPECT_TRUE(ops->NazwaAsort("WOL01"));
    EXPECT_EQ(ops->cur.magPart, "M01");
    EXPECT_FALSE(ops->NazwaAsort("NIEMA"));

    // Customer 7's stored name has a doubled space; the name returned has a single space and ends
    // in the short name. NazwaObcyAs gives the card's name until a row of obcyas names that
    // assortment for that customer.
    EXPECT_TRUE(ops->NazwaKtrh(7));
    EXPECT_EQ(ops->cur.nazwa, "Hurtownia Mięsna HM");
    EXPECT_EQ(ops->cur.trasa, 3);
    EXPECT_EQ(ops->NazwaObcyAs(7, "WOL01"), "Łopatka");
    exec("insert into obcyas (kod,asort,nazwa_odb) values (7,'WOL01','Łopatka HM')");
    EXPECT_EQ(ops->NazwaObcyAs(7, "WOL01"), "Łopatka HM");
    EXPECT_EQ(ops->UstalKodyPoj(), "'E1'");
}

// Two stations asking for the next container barcode at once never get the same one, and a new
// day continues after barcodes already stored.
TEST_F(LookupsDb, ContainerBarcodesAreReservedPerStation) {
    const QDate d = stn.DataDok;
    // A stored barcode of the day ending in 0041 makes the first reserved one 0042, although the
    // two stations alternate over separate connections.
    exec("insert into wazenia (data,ean_poj,asort,ilosc) values (" +
         QString("'%1'").arg(d.toString("dd.MM.yyyy")) + ",'" + d.toString("yyyyMMdd") + "0041','E1',0)");
    Tdm other;
    ASSERT_TRUE(other.connectWith(db->options()));
    StationContext station2;
    station2.Stnwsk = "SW02";
    station2.TypStnwsk = 1;
    station2.DataDok = stn.DataDok;
    StationOps second(other, station2);
    QStringList got;
    for (int i = 0; i < 3; ++i) {
        got << ops->NextEanPoj(d);
        got << second.NextEanPoj(d);
    }
    EXPECT_EQ(got.first(), d.toString("yyyyMMdd") + "0042");
    got.removeDuplicates();
    EXPECT_EQ(got.size(), 6);
    EXPECT_EQ(ops->NextEanPoj(d.addDays(1)), d.addDays(1).toString("yyyyMMdd") + "0001");
}

TEST_F(LookupsDb, BatchNumbersAndTheRememberedBatch) {
    rw.ASORT = "WOL01";
    rw.DATA = QDate(tradeYear(), 2, 14);
    stn.TypStnwsk = 1;
    // A batch number is the three-digit day of the year followed by the assortment: 14 February is
    // day 45, so 045WOL01.
    EXPECT_EQ(ops->NrPartii(), "045WOL01");
    stn.TypStnwsk = 0; // dispatch: the day before
    rw.DATA = QDate(tradeYear(), 1, 1);
    EXPECT_EQ(ops->NrPartii(), QString::number(QDate(tradeYear() - 1, 12, 31).dayOfYear()) + "WOL01");
    stn.TypStnwsk = 1;

    // A batch remembered today is offered today only.
    ASSERT_TRUE(ops->WritePartia("WOL01", "040WOL01"));
    ASSERT_TRUE(ops->NazwaAsort("WOL01"));
    EXPECT_EQ(ops->FPartia("WOL01", 0), "040WOL01");
    ASSERT_TRUE(ops->WritePartia("WOL01", "041WOL01"));
    // Remembering a second batch of the same assortment replaces the row rather than adding one.
    EXPECT_EQ(count("WR_PARTIEL"), 1);
    stn.DataDok = stn.DataDok.addDays(1);
    // Nothing in stock: a new batch number of the day.
    const QString proposed = ops->FPartia("WOL01", 0);
    EXPECT_EQ(proposed, ops->NrPartii());
    EXPECT_EQ(proposed.left(3).toInt(), stn.DataDok.dayOfYear());
    EXPECT_DOUBLE_EQ(ops->cur.stanPartii, 0);
}

TEST_F(LookupsDb, StockLeftAfterAnIssue) {
    TRekWaga w;
    // A second StationOps with a record of its own books the receipt of 50 into M01, which leaves
    // the fixture's rw free for the issue.
    StationOps station(q, stn, w);
    fill(w, stn, "P01", "M01", "WOL01", 50);
    station.UstalTypy();
    ASSERT_TRUE(station.ZapiszWazenie({true}).ok);
    exec("update kama" + y() + " set sp=10");
    rw.ASORT = "WOL01";
    rw.ILOSC = 15;
    ASSERT_TRUE(ops->NazwaAsort("WOL01"));
    EXPECT_DOUBLE_EQ(ops->UjemnyStan(), 45); // 10 + 50 - 15
}
