// The purchase station's database changes whose commit lost its answer: a proxy in front of the test
// server breaks the station's connection after the commit's request reached the server (it landed)
// or before it (it did not), or keeps the server away so that nobody can tell yet. Each change is
// looked up by what it wrote, reported as it ended, and never written twice.
#include "production/KindsFixture.h"
#include "production/PurchaseDocs.h"

#include "core/Records.h"
#include "core/StationContext.h"
#include "db/Query.h"
#include "ops/Save.h"
#include "support/CutProxy.h"

using namespace wg;

namespace {

using Cut = test::CutProxy::Cut;

// Every change runs on conn, a second connection routed through CutProxy, while q on the direct
// connection checks what landed.
class PurchaseDoubt : public test::DemoStationTest {
protected:
    void SetUp() override {
        DemoStationTest::SetUp();
        if (HasFatalFailure()) return;
        station(2, {{"MSKAD", "999"}, {"MDOKAD", "01"}});
        // The number after the first "/" of the server's host string is passed to the proxy, and
        // conn connects to the database through it.
        proxy = std::make_unique<test::CutProxy>(test::TestServer::host().section(u'/', 1).toInt());
        ASSERT_TRUE(conn.connectWith(proxy->through(*db))) << conn.LastError.toStdString();
    }
    void TearDown() override {
        conn.disconnect();
        proxy.reset();
        DemoStationTest::TearDown();
    }
    // Runs a change on the station's connection with its commit cut as `cut`.
    SaveResult cutCommit(Cut cut, const std::function<SaveResult()>& change) {
        // The hook arms the cut just before the commit, so the change's earlier statements pass;
        // the cut count must rise by exactly one, and the hook is cleared so later work on conn
        // runs uncut.
        conn.beforeCommit = [&] { proxy->arm(cut); };
        const int before = proxy->cuts();
        const SaveResult r = change();
        conn.beforeCommit = nullptr;
        EXPECT_EQ(proxy->cuts(), before + 1) << "the commit was not cut";
        return r;
    }
    // A purchase document of the demo plant with at least three weighings.
    PurchaseDoc document() {
        // Picks the latest purchase of terminal 2 with a number, positive weights, no RW yet and
        // at least three weighings, ordered by date descending and then numfak.
        const DataSet d = q.Open(QStringLiteral(
            "select first 1 data,kod,numfak,nr_paczki,dokad from wazenia where nr_term=2 and numfak<>'' and "
            "ilosc>0 and nr_rw is null group by data,kod,numfak,nr_paczki,dokad having count(*)>=3 "
            "order by data desc,numfak"));
        EXPECT_FALSE(d.isEmpty()) << "no purchase document in the demo plant";
        PurchaseDoc doc;
        doc.date = d.date(QStringLiteral("DATA"));
        doc.kod = int(d.integer(QStringLiteral("KOD")));
        doc.numfak = d.str(QStringLiteral("NUMFAK")).trimmed();
        doc.package = int(d.integer(QStringLiteral("NR_PACZKI")));
        doc.dokad = d.str(QStringLiteral("DOKAD")).trimmed();
        return doc;
    }
    QString of(const PurchaseDoc& doc) const {
        // A document is found by its ISO date and its number.
        return QStringLiteral("data='%1' and numfak='%2'").arg(doc.date.toString(Qt::ISODate), doc.numfak);
    }
    QList<qint64> keys(const PurchaseDoc& doc, int n) {
        QList<qint64> out;
        DataSet d = q.Open(QStringLiteral("select klucz from wazenia where ") + of(doc) +
                           QStringLiteral(" order by klucz"));
        // At most n keys in ascending order; fewer when the document has fewer weighings.
        for (d.first(); !d.eof() && out.size() < n; d.next())
            out << d.integer(QStringLiteral("KLUCZ"));
        return out;
    }
    // The outcome said for a change that did not land.
    static void expectNotSaved(const SaveResult& r) {
        // Cut before the request, the server never got the commit, so the result is a plain
        // failure: neither in doubt nor refused.
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.inDoubt) << "the server could tell at once";
        EXPECT_FALSE(r.refused);
        EXPECT_EQ(r.error,
                  QStringLiteral("Połączenie z bazą danych zostało przerwane w trakcie zatwierdzania - "
                                 "nic nie zostało zapisane."));
    }

    std::unique_ptr<test::CutProxy> proxy;
    Tdm conn;
};

TEST_F(PurchaseDoubt, SupplierChangeIsFoundOrReportedNotSaved) {
    const PurchaseDoc doc = document();
    Tdmu ops(conn, stn);
    const int rows = count("wazenia", of(doc));
    const QString rejzak = QStringLiteral("nr_paczki=%1 and kod=2006").arg(doc.package);

    // The attempt cut before the request leaves wazenia and rejzak unchanged; the same change cut
    // after the request is reported ok, with one rejzak row and no second.
    expectNotSaved(cutCommit(Cut::BeforeRequest, [&] { return ChangeSupplier(ops, doc, 2006); }));
    EXPECT_EQ(count("wazenia", of(doc) + QStringLiteral(" and kod=%1").arg(doc.kod)), rows);
    EXPECT_EQ(count("rejzak", rejzak), 0);

    const SaveResult r = cutCommit(Cut::AfterRequest, [&] { return ChangeSupplier(ops, doc, 2006); });
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(count("wazenia", of(doc) + " and kod=2006"), rows);
    EXPECT_EQ(count("rejzak", rejzak), 1);
}

TEST_F(PurchaseDoubt, PositionChangeIsFoundOrReportedNotSaved) {
    const PurchaseDoc doc = document();
    Tdmu ops(conn, stn);
    const QList<qint64> two = keys(doc, 2);
    ASSERT_EQ(two.size(), 2);
    PositionChange c;
    c.partia = QStringLiteral("300W100");
    c.dataPart = doc.date;
    // Both chosen weighings and their store lines in maga<year> must carry batch 300W100.
    const QString moved = QStringLiteral("nr_paczki=%1 and partia='300W100'").arg(doc.package);
    const QString maga = QStringLiteral("maga") + y();

    expectNotSaved(cutCommit(Cut::BeforeRequest, [&] { return ChangePositions(ops, two, c); }));
    EXPECT_EQ(count("wazenia", "partia='300W100'"), 0);
    EXPECT_EQ(count(maga, moved), 0);

    const SaveResult r = cutCommit(Cut::AfterRequest, [&] { return ChangePositions(ops, two, c); });
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(count("wazenia", "partia='300W100'"), 2);
    EXPECT_EQ(count(maga, moved), 2) << "the movement lines changed with the weighings";
}

TEST_F(PurchaseDoubt, CuttingRwIsFoundOrReportedNotSavedWithoutASecondNumber) {
    const PurchaseDoc doc = document();
    TRekWaga rec;
    StationOps ops(conn, stn, rec);
    const QList<qint64> two = keys(doc, 2);
    ASSERT_EQ(two.size(), 2);
    // The sum of RW counters shows whether a document number was taken: unchanged after the lost
    // attempt, one higher after the landed one.
    const QString counters = QStringLiteral("select sum(licznik) as n from licznikdok where rdok='RW'");
    const int numbered = q.ReadInteger("N", counters, 0);
    QString number;

    expectNotSaved(
        cutCommit(Cut::BeforeRequest, [&] { return BuildCuttingRw(ops, doc, two, "R10", number); }));
    // The lost attempt hands out no number.
    EXPECT_TRUE(number.isEmpty());
    EXPECT_EQ(count("wazenia", of(doc) + " and nr_rw is not null"), 0);
    EXPECT_EQ(q.ReadInteger("N", counters, 0), numbered);

    const SaveResult r =
        cutCommit(Cut::AfterRequest, [&] { return BuildCuttingRw(ops, doc, two, "R10", number); });
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_FALSE(number.isEmpty());
    EXPECT_EQ(count("wazenia", of(doc) + " and nr_rw='" + number + "'"), 2);
    EXPECT_EQ(count("maga" + y(), "numfak='" + number + "' and rodz_dok='RW'"), 2);
    EXPECT_EQ(q.ReadInteger("N", counters, 0), numbered + 1);
}

TEST_F(PurchaseDoubt, QuarterSavedIsFoundAndNeverDoubled) {
    StationOps ops(conn, stn);
    TRekWaga& rw = stn.RekWaga;
    const QString tag = QStringLiteral("PL000000055555");
    // Each call fills RekWaga as a new purchase document of supplier 2001 and the same tag at
    // terminal 2, then saves it.
    const auto quarter = [&](double kg) {
        InitRW(rw, today, stn);
        rw.SKAD = "999";
        rw.DOKAD = "01";
        rw.ASORT = "B200";
        rw.JM = "KG";
        rw.KOD = 2001;
        rw.NR_TATU = tag;
        rw.ILOSC = kg;
        rw.NR_TERM = 2;
        rw.STANOWISKO = stn.Stnwsk;
        ops.UstalTypy(rw);
        SaveOptions o;
        o.newDocument = true;
        return SavePurchase(ops, o);
    };
    const SaveResult lost = cutCommit(Cut::BeforeRequest, [&] { return quarter(61); });
    EXPECT_FALSE(lost.ok);
    EXPECT_FALSE(lost.inDoubt);
    EXPECT_EQ(count("wazenia", "nr_tatu='" + tag + "'"), 0);

    const SaveResult landed = cutCommit(Cut::AfterRequest, [&] { return quarter(62); });
    EXPECT_TRUE(landed.ok) << landed.error.toStdString();
    EXPECT_FALSE(landed.number.isEmpty());
    // Only the 62 kg quarter is stored: the one cut before the request left nothing and the landed
    // one is counted once.
    EXPECT_EQ(count("wazenia", "nr_tatu='" + tag + "'"), 1);
    EXPECT_EQ(QuartersOfEarTag(q, tag, today), 1);
}

// The server stays away after the commit's request reached it: nobody can tell yet. The station is
// told so; the query layer finds out at the reconnect and says how it ended.
TEST_F(PurchaseDoubt, ChangeInDoubtWhileTheServerIsAwayIsToldAfterTheReconnect) {
    const PurchaseDoc doc = document();
    Tdmu ops(conn, stn);
    QStringList told;
    // onConnection collects the messages the connection reports when it settles its doubts.
    conn.onConnection = [&](Tdm::ConnectionEvent, const QStringList& m) { told << m; };
    // After the cut the proxy refuses the server, so the commit's outcome cannot be checked and
    // the result stays in doubt.
    conn.beforeCommit = [&] {
        proxy->arm(Cut::AfterRequest);
        proxy->refuse(true);
    };
    const SaveResult r = ChangeSupplier(ops, doc, 2006);
    conn.beforeCommit = nullptr;
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.inDoubt);
    EXPECT_TRUE(
        r.error.contains("Nie wiadomo jeszcze, czy zapisano: zmiana dostawcy dokumentu " + doc.numfak))
        << r.error.toStdString();
    EXPECT_TRUE(conn.hasDoubts());

    proxy->refuse(false);
    // At the reconnect the doubt is settled: none remain, one message says the change was saved,
    // and every weighing of the document has supplier 2006.
    ASSERT_TRUE(conn.reconnect()) << conn.LastError.toStdString();
    EXPECT_FALSE(conn.hasDoubts());
    EXPECT_EQ(told, QStringList{"zmiana dostawcy dokumentu " + doc.numfak + ": zapisane w bazie danych."});
    EXPECT_EQ(count("wazenia", of(doc) + " and kod=2006"), count("wazenia", of(doc)));
    conn.onConnection = nullptr;
}

} // namespace
