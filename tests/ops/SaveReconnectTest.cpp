// Saves while the database server goes away: a private server of the test's own is killed and
// started again under two saving stations, and a proxy in front of it breaks a commit between its
// request and its answer.
#include "ops/OpsFixture.h"
#include "ops/Save.h"

#include "core/Records.h"
#include "core/StationContext.h"
#include "db/Query.h"
#include "support/CutProxy.h"
#include "support/PrivateServer.h"

#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <mutex>
#include <thread>

using namespace wg;

namespace {

class SaveReconnect : public test::OnPrivateServer<test::OpsDbTest> {
protected:
    void expectInvariants() {
        q.probe();
        ASSERT_TRUE(q.reconnect()) << q.LastError.toStdString();
        const QStringList bad = test::checkInvariants(q, tradeYear());
        EXPECT_TRUE(bad.isEmpty()) << bad.join('\n').toStdString();
    }
    int weighings(double ilosc, const QString& station = QStringLiteral("SW01")) {
        q.probe();
        q.reconnect();
        return count("WAZENIA", QStringLiteral("ilosc=%1 and stanowisko='%2'").arg(ilosc).arg(station));
    }
    void station(StationContext& s, const QString& key) const {
        s.Stnwsk = key;
        s.TypStnwsk = 1;
        s.DataDok = stn.DataDok;
    }

    // A station whose connection goes through a proxy that can cut it, with a weighing of
    // `ilosc` ready to save.
    struct Proxied {
        explicit Proxied(int serverPort) : proxy(serverPort) {}
        test::CutProxy proxy;
        Tdm conn;
        StationContext ctx;
        std::unique_ptr<StationOps> ops;
    };
    std::unique_ptr<Proxied> proxied(double ilosc) {
        auto p = std::make_unique<Proxied>(server->port());
        EXPECT_TRUE(p->conn.connectWith(p->proxy.through(*db))) << p->conn.LastError.toStdString();
        station(p->ctx, QStringLiteral("SW01"));
        p->ops = std::make_unique<StationOps>(p->conn, p->ctx);
        OpsDbTest::fill(p->ctx.RekWaga, p->ctx, QStringLiteral("M01"), QStringLiteral("P01"),
                        QStringLiteral("WOL01"), ilosc);
        p->ops->UstalTypy();
        return p;
    }
};

// What one station did: the weighings reported saved and those given up after a failed save.
struct Outcome {
    std::mutex m;
    QList<double> saved, abandoned;
    int failures = 0, inDoubt = 0;
    QString error; // a failure that is no lost connection
};

} // namespace

TEST_F(SaveReconnect, TwoStationsSaveThroughKilledServerAndKeepGoingWithoutANewLogin) {
    constexpr int kStations = 2, kKills = 3;
    std::atomic<bool> stop{false};
    std::atomic<int> savedTotal[kStations] = {0, 0};
    Outcome out[kStations];
    long losses[kStations] = {0, 0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kStations; ++i) {
        threads.emplace_back([&, i] {
            Tdm conn;
            Outcome& o = out[i];
            if (!conn.connectWith(db->options())) {
                std::lock_guard l(o.m);
                o.error = conn.LastError;
                return;
            }
            StationContext ctx;
            station(ctx, QStringLiteral("SW0%1").arg(i + 1));
            StationOps ops(conn, ctx);
            TRekWaga& rw = ctx.RekWaga;
            bool newDoc = true;
            for (int n = 0; !stop; ++n) {
                // Each weighing has a quantity of its own: the database tells which ones landed.
                const double ilosc = 1000 * (i + 1) + n + 1;
                const QString numfak = rw.NUMFAK;
                const int package = rw.NR_PACZKI;
                OpsDbTest::fill(rw, ctx, QStringLiteral("M01"), QStringLiteral("P01"),
                                n % 2 ? QStringLiteral("WOL01") : QStringLiteral("SWI02"), ilosc);
                if (!newDoc) {
                    rw.NUMFAK = numfak;
                    rw.NR_PACZKI = package;
                }
                // The operator saves the same weighing again until it is saved; a plain failure of
                // every third weighing is given up instead (it must then leave nothing).
                for (int tries = 0;; ++tries) {
                    try {
                        // Reads of the kinds throw while the server is away, as every read does.
                        ops.UstalTypy();
                    } catch (const fb::Error& e) {
                        std::lock_guard l(o.m);
                        ++o.failures;
                        if (!e.isConnectionLost()) o.error = e.text();
                        QThread::msleep(20);
                        continue;
                    }
                    SaveOptions so;
                    so.newDocument = newDoc;
                    SaveResult r;
                    try {
                        r = ops.ZapiszWazenie(so);
                    } catch (const fb::Error& e) {
                        std::lock_guard l(o.m);
                        o.error = QStringLiteral("the save threw: ") + e.text();
                        return;
                    }
                    std::lock_guard l(o.m);
                    if (r.ok) {
                        o.saved << ilosc;
                        ++savedTotal[i];
                        newDoc = n % 5 == 4;
                        break;
                    }
                    ++o.failures;
                    if (r.inDoubt) ++o.inDoubt;
                    if (!r.inDoubt && !conn.LastConnectionLost && !conn.connectionLost() && o.error.isEmpty())
                        o.error = r.error;
                    if (!r.inDoubt && n % 3 == 0) {
                        o.abandoned << ilosc;
                        break;
                    }
                    if (stop && !r.inDoubt) {
                        o.abandoned << ilosc; // the test ends: it must have left nothing
                        break;
                    }
                    if (tries > 1000) {
                        o.error = QStringLiteral("no end of failures: ") + r.error;
                        return;
                    }
                    QThread::msleep(20);
                }
            }
            losses[i] = conn.connectionLosses();
        });
    }
    const auto waitForSaves = [&](int more) {
        int from[kStations];
        for (int i = 0; i < kStations; ++i)
            from[i] = savedTotal[i];
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kStations; ++i)
            while (savedTotal[i] < from[i] + more && t.elapsed() < 60000)
                QThread::msleep(10);
        for (int i = 0; i < kStations; ++i)
            EXPECT_GE(savedTotal[i], from[i] + more) << "station " << i + 1 << " stopped saving";
    };
    waitForSaves(5);
    for (int k = 0; k < kKills; ++k) {
        QThread::msleep(50 + 70 * k);
        server->kill();
        QThread::msleep(300);
        ASSERT_TRUE(server->start());
        // Both stations save again after the restart over the connections they had.
        waitForSaves(3);
    }
    stop = true;
    for (auto& t : threads)
        t.join();

    int saved = 0;
    for (int i = 0; i < kStations; ++i) {
        const QString key = QStringLiteral("SW0%1").arg(i + 1);
        EXPECT_TRUE(out[i].error.isEmpty()) << key.toStdString() << ": " << out[i].error.toStdString();
        EXPECT_GE(losses[i], 1) << key.toStdString() << " never met the lost server";
        for (double x : out[i].saved)
            EXPECT_EQ(weighings(x, key), 1) << key.toStdString() << " reported saved: " << x;
        for (double x : out[i].abandoned)
            EXPECT_EQ(weighings(x, key), 0) << key.toStdString() << " reported failed: " << x;
        saved += out[i].saved.size();
        std::printf("%s: saved %lld, failed saves %d (in doubt %d), given up %lld, losses %ld\n",
                    qPrintable(key), static_cast<long long>(out[i].saved.size()), out[i].failures,
                    out[i].inDoubt, static_cast<long long>(out[i].abandoned.size()), losses[i]);
    }
    EXPECT_EQ(count("WAZENIA"), saved);
    expectInvariants();
}

// The commit reaches the server and its answer is lost (the save landed), or it is lost on its way
// (it did not): the station looks for the key its insert drew.
TEST_F(SaveReconnect, SaveWhoseCommitLostItsAnswerIsFoundAndNeverDoubled) {
    struct Case {
        test::CutProxy::Cut cut;
        bool landed;
    };
    double ilosc = 10;
    for (const Case c :
         {Case{test::CutProxy::Cut::AfterRequest, true}, Case{test::CutProxy::Cut::BeforeRequest, false}}) {
        SCOPED_TRACE(c.landed);
        ++ilosc;
        const auto p = proxied(ilosc);
        test::CutProxy& proxy = p->proxy;
        Tdm& conn = p->conn;
        StationContext& ctx = p->ctx;
        StationOps& ops = *p->ops;
        conn.beforeCommit = [&] { proxy.arm(c.cut); };
        const SaveResult r = ops.ZapiszWazenie({true});
        conn.beforeCommit = nullptr;
        EXPECT_EQ(proxy.cuts(), 1);
        EXPECT_EQ(r.ok, c.landed) << r.error.toStdString();
        EXPECT_FALSE(r.inDoubt);
        EXPECT_EQ(weighings(ilosc), c.landed ? 1 : 0);
        if (c.landed) {
            EXPECT_FALSE(r.number.isEmpty());
            EXPECT_EQ(ctx.RekWaga.NUMFAK, r.number);
        } else {
            // Reported failed, nothing of it present: saved again, it is there once.
            EXPECT_TRUE(r.number.isEmpty());
            EXPECT_TRUE(ctx.RekWaga.NUMFAK.isEmpty());
            const SaveResult again = ops.ZapiszWazenie({true});
            EXPECT_TRUE(again.ok) << again.error.toStdString();
            EXPECT_EQ(weighings(ilosc), 1);
        }
        expectInvariants();
    }
}

// The server dies right after the commit's answer was lost: the station cannot know, saves nothing
// until it does, and the same weighing saved again after the restart is the one that landed.
TEST_F(SaveReconnect, DoubtWhileTheServerIsAwayHoldsTheStationAndResolvesAfterTheRestart) {
    const auto p = proxied(21);
    test::CutProxy& proxy = p->proxy;
    Tdm& conn = p->conn;
    StationContext& ctx = p->ctx;
    StationOps& ops = *p->ops;
    conn.beforeCommit = [&] { proxy.arm(test::CutProxy::Cut::AfterRequest); };
    conn.onConnection = [&](Tdm::ConnectionEvent e, const QStringList&) {
        if (e == Tdm::ConnectionEvent::Lost) server->kill();
    };
    const SaveResult r = ops.ZapiszWazenie({true});
    conn.beforeCommit = nullptr;
    conn.onConnection = nullptr;
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.inDoubt);
    EXPECT_TRUE(ops.hasDoubt());
    // While it is unknown, nothing is sent: neither this weighing again nor another one.
    const SaveResult held = ops.ZapiszWazenie({true});
    EXPECT_FALSE(held.ok);
    EXPECT_TRUE(held.inDoubt);

    ASSERT_TRUE(server->start());
    // The next attempt to attach again is due within the back-off (up to a second after the
    // attempts made while the server was away): the station's connection watch probes until then.
    QElapsedTimer back;
    back.start();
    while (!conn.probe() && back.elapsed() < 10000)
        QThread::msleep(20);
    ASSERT_TRUE(conn.isConnected()) << conn.LastError.toStdString();
    const SaveResult again = ops.ZapiszWazenie({true});
    EXPECT_TRUE(again.ok) << again.error.toStdString();
    ASSERT_TRUE(again.earlierLanded.has_value());
    EXPECT_TRUE(*again.earlierLanded);
    EXPECT_FALSE(again.number.isEmpty());
    EXPECT_FALSE(ops.hasDoubt());
    EXPECT_EQ(weighings(21), 1);
    // The next weighing is an ordinary save.
    OpsDbTest::fill(ctx.RekWaga, ctx, QStringLiteral("M01"), QStringLiteral("P01"), QStringLiteral("WOL01"),
                    22);
    ops.UstalTypy();
    EXPECT_TRUE(ops.ZapiszWazenie({true}).ok);
    EXPECT_EQ(weighings(22), 1);
    expectInvariants();
}
