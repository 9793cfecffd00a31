// Two dispatch stations weighing, reversing and closing the same order at once, each on its own
// connection and context.
#include "dispatch/DispatchFixture.h"

#include "core/Records.h"
#include "dispatch/DispatchData.h"
#include "ops/Weighing.h"

#include <atomic>
#include <functional>
#include <thread>

using namespace wg;

namespace {

class DispatchConcurrency : public test::DispatchDbTest {
protected:
    // Runs `work` for stations SW05 and SW06 in two threads that start together.
    void together(const std::function<void(TdmWD&, StationContext&, int)>& work) {
        // `ready` is counted before the connection result is checked, so a thread that fails to
        // connect still releases its partner from the spin-wait below; that thread then simply
        // returns without calling `work`.
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 2; ++i)
            threads.emplace_back([&, i] {
                // The connection, station context and `TdmWD` live inside the thread's lambda.
                // Each station's work therefore uses its own database transaction state.
                // Everything is torn down when the lambda ends.
                Tdm conn;
                const bool connected = conn.connectWith(db->options());
                ready++;
                if (!connected) return;
                StationContext s;
                // Thread 0 becomes station SW05 and thread 1 becomes SW06. Tests count rows by
                // those `stanowisko` keys.
                setUpStation(s, QStringLiteral("SW0%1").arg(5 + i));
                TdmWD wd(conn, s);
                // Both threads spin here until both have connected and set up their station. This
                // makes the two calls to `work` overlap as closely as possible.
                while (ready.load() < 2)
                    std::this_thread::yield();
                work(wd, s, i);
                conn.disconnect();
            });
        for (auto& t : threads)
            t.join();
    }
};

// Each station saves 30 weighings into the same order, giving 60 rows. Their quantities are 1 +
// i·0.5 + n·0.01, so station 0 sums to 30 + 4.35 = 34.35 and station 1 to 49.35, for 83.7 in all.
TEST_F(DispatchConcurrency, EveryWeighingOfTwoStationsIsStoredOnceAndTheSumsAgree) {
    const Order tour = tourOrder();
    constexpr int kEach = 30;
    std::atomic<int> saved{0};
    std::vector<QList<qint64>> keys(2);
    std::vector<QString> errors(2);
    together([&](TdmWD& wd, StationContext& s, int i) {
        for (int n = 0; n < kEach; ++n) {
            // Both stations weigh the same lines of the order, with quantities of their own.
            fill(s, tour, n % 2 ? QStringLiteral("W101") : QStringLiteral("W103"), 1 + i * 0.5 + n * 0.01);
            wd.priceCategory = QStringLiteral("B2");
            wd.UstalCene();
            const SaveResult r = wd.ZapisWagaWyd({});
            // Only the last error per station is kept. A failed save is skipped rather than
            // stopping the loop, so `saved` falls short and the ASSERT below fails.
            if (!r.ok) {
                errors[i] = r.error;
                continue;
            }
            keys[i] << r.klucz;
            saved++;
        }
    });
    EXPECT_TRUE(errors[0].isEmpty()) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].isEmpty()) << errors[1].toStdString();
    ASSERT_EQ(saved.load(), 2 * kEach);
    QList<qint64> all = keys[0] + keys[1];
    std::sort(all.begin(), all.end());
    // After sorting, `std::unique` returns `end()` only when no two adjacent keys are equal, that
    // is, when every returned key is distinct.
    EXPECT_EQ(std::unique(all.begin(), all.end()), all.end()) << "every save has a row of its own";
    EXPECT_EQ(count("wazenia", "nr_zamow='" + tour.nr + "'"), 2 * kEach);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(count("wazenia", QStringLiteral("stanowisko='SW0%1'").arg(5 + i)), kEach);

    // The order's sums: the net sum and the weighed quantity of each line.
    double expected = 0;
    for (int i = 0; i < 2; ++i)
        for (int n = 0; n < kEach; ++n)
            expected += 1 + i * 0.5 + n * 0.01;
    // The procedure arguments are the order number, the dispatch day and the customer code, for
    // example `('…', '20.05.2024', 140)`.
    const QString args = "('" + tour.nr + "', '20.05.2024', " + QString::number(tour.kod) + ")";
    EXPECT_NEAR(num("select suma from pbl_suma_kg_2024" + args), expected, 1e-6);
    // Restricting the per-line weighed quantities to W101 and W103 must give the same 83.7, so no
    // concurrent save was lost from either line's total.
    EXPECT_NEAR(num("select sum(iw) from pbl_daj_zam0_2024('" + tour.nr + "', " + QString::number(tour.kod) +
                    ", '20.05.2024') where asort in ('W101', 'W103')"),
                expected, 1e-6);
}

// Both stations save the same EAN at once. `EXPECT_NE` on the two `ok` flags demands that exactly
// one succeeds.
TEST_F(DispatchConcurrency, TheSamePackageScannedAtTwoStationsIsStoredOnce) {
    const Order tour = tourOrder();
    std::vector<SaveResult> results(2);
    together([&](TdmWD& wd, StationContext& s, int i) {
        fill(s, tour, QStringLiteral("W104"), 5.25);
        s.RekWaga.EAN = QStringLiteral("2310400052506");
        results[i] = wd.ZapisWagaWyd({});
    });
    EXPECT_NE(results[0].ok, results[1].ok)
        << results[0].error.toStdString() << results[1].error.toStdString();
    // The refused result is whichever one was not ok. Its message must be the already-scanned
    // refusal, not some other failure.
    const SaveResult& refused = results[0].ok ? results[1] : results[0];
    EXPECT_TRUE(refused.error.contains(QStringLiteral("był już zeskanowany"))) << refused.error.toStdString();
    EXPECT_EQ(count("wazenia", "ean='2310400052506'"), 1);
}

// A 5 kg weighing is saved through the fixture's connection first. Both stations then try to
// reverse that same key at once.
TEST_F(DispatchConcurrency, TwoStationsReversingOneWeighingWriteOneReversal) {
    const Order tour = tourOrder();
    TdmWD wd(q, stn);
    fill(stn, tour, QStringLiteral("W101"), 5);
    const SaveResult saved = wd.ZapisWagaWyd({});
    ASSERT_TRUE(saved.ok) << saved.error.toStdString();
    std::vector<SaveResult> results(2);
    together([&](TdmWD& other, StationContext&, int i) { results[i] = other.Stornuj(saved.klucz); });
    EXPECT_NE(results[0].ok, results[1].ok);
    // One negative row means only one reversal landed. Its −5 cancels the +5, so the order's sum
    // is 0.
    EXPECT_EQ(count("wazenia", "ilosc<0"), 1);
    EXPECT_EQ(num("select sum(ilosc) from wazenia where nr_zamow='" + tour.nr + "'"), 0);
}

} // namespace

namespace {

// Six weighings of 1, 1.25, 1.5, 1.75, 2 and 2.25 (9.75 in all) are saved first. Then both
// stations close the order at the same time.
TEST_F(DispatchConcurrency, TwoStationsClosingOneOrderLeaveTheRowsOfOneClosing) {
    const Order tour = tourOrder();
    {
        // The scope ends the local `TdmWD` on the shared fixture connection before the threads
        // start their own.
        TdmWD wd(q, stn);
        for (int n = 0; n < 6; ++n) {
            fill(stn, tour, n % 2 ? QStringLiteral("W101") : QStringLiteral("W103"), 1 + n * 0.25);
            ASSERT_TRUE(wd.ZapisWagaWyd({}).ok);
        }
    }
    std::vector<CloseResult> results(2);
    together([&](TdmWD& wd, StationContext& s, int i) {
        // The record gets the order but no assortment and a zero quantity, since a closing weighs
        // nothing.
        fill(s, tour, QString(), 0);
        s.RekWaga.NR_PACZKI = 0; // read from the order inside the closing
        CloseRequest r;
        r.choice = kCloseCompleted;
        r.transfer = true;
        results[i] = wd.CLoseDokEnd(r);
    });
    // Both closings must report success with status 3, yet the rows checked below are those of a
    // single closing.
    for (const CloseResult& r : results) {
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.status, 3);
    }
    const QString mm = "rodz_dok='MM' and nr_zamow='" + tour.nr + "'";
    // Six MM rows leave warehouse 01 and six enter BUF, one per weighing. A second closing's rows
    // would make twelve on each side.
    EXPECT_EQ(count("maga2024", mm + " and robr=2 and magazyn='01'"), 6);
    EXPECT_EQ(count("maga2024", mm + " and robr=1 and magazyn='BUF'"), 6);
    EXPECT_EQ(int(num("select count(distinct nr_dok) from maga2024 where " + mm)), 2);
    // The BUF receipts in the stock card table must equal the order's weighed total, 9.75 here.
    EXPECT_DOUBLE_EQ(num("select sum(przychody) from kama2024 where typm=1 and magazyn='BUF'"),
                     num("select sum(ilosc) from wazenia where nr_zamow='" + tour.nr + "'"));
    // Exactly one order row ends up closed (status 3) in BUF, not one per station.
    EXPECT_EQ(count("dysponent", "nr_zamow='" + tour.nr + "' and status=3 and magazyn='BUF'"), 1);
}

} // namespace
