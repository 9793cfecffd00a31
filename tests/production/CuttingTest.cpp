// The issue-to-cutting station (kinds 5 to 7) on the demo plant's purchases: one RW per meat kind
// while the window stays open, the part's own weight, the search by ear tag, and a part never
// issued twice, also when two stations issue it at once.
#include "production/Cutting.h"
#include "production/KindsFixture.h"

#include "core/Records.h"
#include "core/StationContext.h"
#include "db/Query.h"
#include "ops/Save.h"
#include "ops/StationParams.h"

#include <atomic>
#include <thread>

using namespace wg;

namespace {

// Drives an issue-to-cutting station of kind 5 through its window object against the demo plant's
// unissued purchase weighings, and checks each outcome with SQL counts on the weighings, movement
// lines, stock card, register and document counters. SetUp configures the station once, each test
// calls open() to build and show a fresh CuttingStation, and TearDown destroys it before the base
// fixture tears down. To simulate another station, tests open a separate connection with the same
// database options and call IssueToCutting through their own StationOps, so the window meets a
// part already issued elsewhere.
class CuttingTest : public test::DemoStationTest {
protected:
    void SetUp() override {
        DemoStationTest::SetUp();
        // A fatal failure in the base setup ends SetUp here; gtest then skips the test body, so no
        // station is configured on a database that is not there.
        if (HasFatalFailure()) return;
        // Source 01 and destination R10 are the pair every RW line is checked against below
        // (magazyn='01', kierunek='R10').
        station(5, {{"MSKAD", "01"}, {"MDOKAD", "R10"}});
    }
    void TearDown() override {
        // Releases the station before the base teardown, so the window object never outlives the
        // fixture's database.
        s.reset();
        DemoStationTest::TearDown();
    }
    void open() {
        s = std::make_unique<CuttingStation>(q, stn);
        // The tests read the list, its record count and the focus straight after FormShow.
        s->FormShow();
    }
    // Parts of one meat kind (2 beef, 3 pork in these tests) not yet issued: data_rw is still
    // null.
    int waiting(int meat) { return count("wazenia", QString("nr_term=%1 and data_rw is null").arg(meat)); }
    // Total of every movement line carrying this RW number, across all its packages.
    double issued(const QString& rw) {
        return num("select sum(ilosc) from maga" + y() + " where numfak='" + rw + "'");
    }
    std::unique_ptr<CuttingStation> s;
};

TEST_F(CuttingTest, OneRwPerMeatKindWithEachPartsOwnWeight) {
    // Counted before the window opens, so the ends can be compared with beef - 3 and pork - 1.
    const int beef = waiting(2), pork = waiting(3);
    ASSERT_GT(beef, 3);
    ASSERT_GT(pork, 3);
    // Issues of the two beef quarter assortments on this month's stock card; the rise over the
    // test must equal the beef RW total.
    const QString quarters = "select sum(rozchody) from kama" + y() +
                             " where typm=1 and magazyn='01' and "
                             "asort in ('B200','B201') and rokmc='" +
                             today.toString("yyyy.MM") + "'";
    const double cardBefore = num(quarters);
    // Baseline of all document counters; the test ends with exactly two more, one per RW.
    const int countersBefore = int(num("select sum(licznik) from licznikdok"));
    open();
    EXPECT_EQ(s->meatKind(), 2);
    EXPECT_EQ(s->meatCaption(), " Rozbiór ćwierci wołowych ");
    EXPECT_EQ(s->list().recordCount(), beef);
    // The window opens on the grid, so Return confirms the selected part.
    EXPECT_EQ(s->focus(), Cz::Grid);
    // The first beef part: a new RW, the weighing stamped, the movement with the purchase weight.
    s->selectRow(0);
    const qint64 first = s->list().integer("KLUCZ");
    const double w1 = s->list().number("ILOSC");
    // lastNotice carries the station's message when Return refuses the part.
    ASSERT_TRUE(s->key(Qt::Key_Return)) << lastNotice().toStdString();
    const QString beefRw = s->rwNumber();
    ASSERT_TRUE(beefRw.startsWith("RW/01/")) << beefRw.toStdString() << lastNotice().toStdString();
    const QString day = today.toString("dd.MM.yyyy");
    EXPECT_EQ(count("wazenia", QString("klucz=%1 and nr_rw='%2' and nr_paczki_rw=%3 and data_rw='%4'")
                                   .arg(first)
                                   .arg(beefRw)
                                   .arg(s->rwPackage())
                                   .arg(day)),
              1);
    EXPECT_EQ(count("maga" + y(), "numfak='" + beefRw +
                                      "' and rodz_dok='RW' and magazyn='01' and kierunek='R10' "
                                      "and robr=2 and nr_paczki=" +
                                      QString::number(s->rwPackage())),
              1);
    EXPECT_DOUBLE_EQ(issued(beefRw), w1);
    // The issued part leaves the list; the row now current is the next part, whose weight w2
    // reads.
    EXPECT_EQ(s->list().recordCount(), beef - 1);
    // A second beef part joins the same RW; the counter was drawn once.
    const double w2 = s->list().number("ILOSC");
    EXPECT_TRUE(s->Confirm());
    EXPECT_EQ(s->rwNumber(), beefRw);
    EXPECT_DOUBLE_EQ(issued(beefRw), w1 + w2);
    // Pork: an RW of its own; back to beef, the beef RW continues.
    s->key(Qt::Key_F1);
    EXPECT_EQ(s->meatKind(), 3);
    EXPECT_EQ(s->list().recordCount(), pork);
    EXPECT_TRUE(s->rwNumber().isEmpty());
    EXPECT_TRUE(s->Confirm());
    const QString porkRw = s->rwNumber();
    EXPECT_NE(porkRw, beefRw);
    s->key(Qt::Key_F1);
    EXPECT_EQ(s->rwNumber(), beefRw);
    EXPECT_TRUE(s->Confirm());
    EXPECT_EQ(count("wazenia", "nr_rw='" + beefRw + "'"), 3);
    // Three beef parts and one pork part drew 2 numbers: one per RW, not one per part.
    EXPECT_EQ(int(num("select sum(licznik) from licznikdok")), countersBefore + 2);
    EXPECT_EQ(num("select count(distinct numfak) from maga" + y() +
                  " where rodz_dok='RW' and magazyn='01' and "
                  "kierunek='R10'"),
              2);
    // The stock card follows the issues; the register row of each RW holds its sum.
    EXPECT_NEAR(num(quarters) - cardBefore, issued(beefRw), 1e-6);
    // One register row per RW, its quantity summing every part added to it.
    EXPECT_DOUBLE_EQ(num("select ilosc from rejmag where numfak='" + beefRw + "'"), issued(beefRw));
    EXPECT_EQ(waiting(2), beef - 3);
    EXPECT_EQ(waiting(3), pork - 1);
}

TEST_F(CuttingTest, TheSearchFindsAnEarTagAnywhereInIt) {
    open();
    const QString tag = s->list().str("NR_TATU").trimmed();
    // The demo ear tags are 14 characters; mid(5, 6) takes six from the middle, so a match is
    // neither prefix nor suffix only.
    ASSERT_EQ(tag.size(), 14);
    s->setFocus(Cz::Search);
    s->setSearchText(tag.mid(5, 6));
    s->key(Qt::Key_Return);
    EXPECT_EQ(s->focus(), Cz::Grid);
    EXPECT_EQ(s->list().recordCount(),
              count("wazenia", "nr_term=2 and data_rw is null and nr_tatu like '%" + tag.mid(5, 6) + "%'"));
    for (int r = 0; r < s->list().recordCount(); ++r) {
        s->selectRow(r);
        EXPECT_TRUE(s->list().str("NR_TATU").contains(tag.mid(5, 6)));
    }
    // Nothing found: an empty list, and the search field goes with the rows.
    s->setFocus(Cz::Search);
    s->setSearchText("NIEMA");
    s->key(Qt::Key_Return);
    EXPECT_EQ(s->list().recordCount(), 0);
    // With nothing found the search field is hidden along with the rows.
    EXPECT_FALSE(s->searchVisible());
}

TEST_F(CuttingTest, APartWithoutWeightOrIssuedMeanwhileIsRefused) {
    open();
    const qint64 klucz = s->list().integer("KLUCZ");
    // Another station issues the part the list still shows.
    StationContext other;
    other.Stnwsk = "SW05";
    other.TypStnwsk = 5;
    other.DataDok = today;
    other.par = stn.par;
    // A connection of its own, so this issue is committed apart from the window's connection.
    Tdm conn;
    ASSERT_TRUE(conn.connectWith(db->options()));
    {
        StationOps ops(conn, other);
        CuttingDoc doc;
        ASSERT_TRUE(IssueToCutting(ops, klucz, today, doc).ok);
    }
    const int lines = count("maga" + y(), "rodz_dok='RW'");
    const int counters = int(num("select sum(licznik) from licznikdok"));
    // The window's list still shows the part; Confirm must check the stored row again and refuse.
    EXPECT_FALSE(s->Confirm());
    EXPECT_EQ(lastNotice(), "Ta pozycja została już wydana do rozbioru");
    EXPECT_EQ(count("maga" + y(), "rodz_dok='RW'"), lines);
    // The refusal comes before any document number is drawn.
    EXPECT_EQ(int(num("select sum(licznik) from licznikdok")), counters) << "no number drawn for nothing";
    EXPECT_TRUE(s->rwNumber().isEmpty());
    EXPECT_EQ(count("wazenia", QString("klucz=%1 and nr_rw is not null").arg(klucz)), 1);
    // The list no longer shows it.
    for (int r = 0; r < s->list().recordCount(); ++r) {
        s->selectRow(r);
        EXPECT_NE(s->list().integer("KLUCZ"), klucz);
    }
    // A part that weighs nothing is not issued.
    s->selectRow(0);
    const qint64 empty = s->list().integer("KLUCZ");
    // Zero weight is written behind the window's back, so Confirm has to read it from the
    // database.
    exec(QString("update wazenia set ilosc=0 where klucz=%1").arg(empty));
    EXPECT_FALSE(s->Confirm());
    EXPECT_TRUE(lastNotice().startsWith("Nie można wydać pozycji o ciężarze 0"))
        << lastNotice().toStdString();
    EXPECT_EQ(count("wazenia", QString("klucz=%1 and data_rw is null").arg(empty)), 1);
    EXPECT_EQ(count("maga" + y(), "rodz_dok='RW'"), lines);
}

TEST_F(CuttingTest, TwoStationsIssuingOnePartAtOnceIssueItOnce) {
    // The lowest-keyed unissued pork part is the one both threads race for.
    const qint64 klucz =
        q.ReadInteger("K", "select min(klucz) as k from wazenia where nr_term=3 and data_rw is null", 0);
    ASSERT_GT(klucz, 0);
    const int lines = count("maga" + y(), "rodz_dok='RW'");
    const int counters = int(num("select sum(licznik) from licznikdok"));
    constexpr int kStations = 2;
    // Each thread connects, then spins until both have counted in, so the two issues start as
    // close together as possible.
    std::atomic<int> ready{0};
    std::vector<SaveResult> results(kStations);
    std::vector<std::thread> threads;
    for (int i = 0; i < kStations; ++i) {
        threads.emplace_back([&, i] {
            Tdm conn;
            StationContext station;
            station.Stnwsk = QString("SW0%1").arg(5 + i);
            station.TypStnwsk = 5;
            station.DataDok = today;
            station.par = stn.par;
            const bool connected = conn.connectWith(db->options());
            // A failed connect still counts toward ready; otherwise the other thread would spin
            // forever.
            ready++;
            while (ready.load() < kStations)
                std::this_thread::yield();
            // A thread that could not connect leaves its SaveResult as default-constructed.
            if (!connected) return;
            StationOps ops(conn, station);
            CuttingDoc doc;
            results[size_t(i)] = IssueToCutting(ops, klucz, today, doc);
        });
    }
    for (auto& t : threads)
        t.join();
    // Exactly one issue succeeds; the loser must be refused with the already-issued message rather
    // than fail with a database error.
    const int won = int(results[0].ok) + int(results[1].ok);
    EXPECT_EQ(won, 1) << results[0].error.toStdString() << " / " << results[1].error.toStdString();
    const SaveResult& lost = results[0].ok ? results[1] : results[0];
    EXPECT_TRUE(lost.refused);
    EXPECT_EQ(lost.error, "Ta pozycja została już wydana do rozbioru");
    // One stamp, one movement line, one number drawn.
    const QString rw = q.ReadString("NR_RW", QString("select nr_rw from wazenia where klucz=%1").arg(klucz));
    EXPECT_FALSE(rw.isEmpty());
    EXPECT_EQ(count("maga" + y(), "rodz_dok='RW' and numfak='" + rw + "'"), 1);
    EXPECT_EQ(count("maga" + y(), "rodz_dok='RW'"), lines + 1);
    // One counter increment in all: the losing station drew no number.
    EXPECT_EQ(int(num("select sum(licznik) from licznikdok")), counters + 1);
}

} // namespace
