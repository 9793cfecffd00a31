// Several stations on one database at once, each with its own connection and context: each save
// draws its document number from the same counter and books into the same stock-card row, and
// each movement line carries the station that wrote it.
#include "ops/OpsFixture.h"
#include "ops/Save.h"

#include "core/Records.h"
#include "core/StationContext.h"
#include "db/Query.h"

#include <atomic>
#include <thread>

using namespace wg;

namespace {
class ConcurrencyTest : public test::OpsDbTest {};
} // namespace

TEST_F(ConcurrencyTest, EightStationsSavingNewDocumentsAtOnceGetDistinctNumbers) {
    // Stations SW01..SW08, each in its own thread over its own connection and context.
    constexpr int kStations = 8, kDocs = 25;
    std::atomic<int> saved{0}, failed{0}, retries{0}, worst{0};
    std::vector<QString> errors(kStations);
    std::vector<QStringList> numbers(kStations);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kStations; ++i) {
        threads.emplace_back([&, i] {
            Tdm conn;
            if (!conn.connectWith(db->options())) {
                errors[i] = conn.LastError;
                ready++;
                return;
            }
            StationContext station;
            station.Stnwsk = QStringLiteral("SW%1").arg(i + 1, 2, 10, QChar('0'));
            station.TypStnwsk = 1;
            station.DataDok = stn.DataDok;
            StationOps ops(conn, station);
            TRekWaga& rw = station.RekWaga;
            ready++;
            while (ready.load() < kStations)
                std::this_thread::yield();
            for (int n = 0; n < kDocs; ++n) {
                fill(rw, station, QStringLiteral("M01"), QStringLiteral("P01"),
                     n % 2 ? QStringLiteral("WOL01") : QStringLiteral("SWI02"), 1 + n);
                ops.UstalTypy();
                SaveOptions o;
                o.newDocument = true;
                const SaveResult r = ops.ZapiszWazenie(o);
                retries += r.attempts - 1;
                for (int w = worst; r.attempts > w && !worst.compare_exchange_weak(w, r.attempts);) {
                }
                if (r.ok) {
                    saved++;
                    numbers[i] << r.number;
                } else {
                    failed++;
                    errors[i] = r.error;
                }
            }
        });
    }
    for (auto& t : threads)
        t.join();
    for (int i = 0; i < kStations; ++i)
        EXPECT_TRUE(errors[i].isEmpty()) << i << ": " << errors[i].toStdString();
    EXPECT_EQ(saved.load(), kStations * kDocs);
    EXPECT_EQ(failed.load(), 0);

    // Every save reported as saved is in the database, each with a number of its own.
    QStringList all;
    for (const QStringList& l : numbers)
        all << l;
    EXPECT_EQ(all.size(), kStations * kDocs);
    all.removeDuplicates();
    EXPECT_EQ(all.size(), kStations * kDocs);
    EXPECT_EQ(count("WAZENIA"), kStations * kDocs);
    EXPECT_EQ(q.ReadInteger("N", "select count(distinct numfak) as n from wazenia", 0), kStations * kDocs);
    EXPECT_EQ(q.ReadInteger("N", "select count(distinct nr_paczki) as n from wazenia", 0), kStations * kDocs);
    EXPECT_EQ(count("LICZNIKDOK"), 1);
    EXPECT_EQ(q.ReadInteger("L", "select licznik as l from licznikdok", 0), kStations * kDocs);
    const QStringList bad = test::checkInvariants(q, tradeYear());
    EXPECT_TRUE(bad.isEmpty()) << bad.join('\n').toStdString();

    // Each station's documents: its own weighings, and movement lines that name it.
    const QString maga = "MAGA" + QString::number(tradeYear());
    for (int i = 0; i < kStations; ++i) {
        const QString key = QStringLiteral("SW%1").arg(i + 1, 2, 10, QChar('0'));
        EXPECT_EQ(count("WAZENIA", "stanowisko='" + key + "'"), kDocs) << key.toStdString();
        EXPECT_EQ(count(maga, "nr_tatu='WR_" + key + "'"), kDocs) << key.toStdString();
        QStringList quoted;
        for (const QString& n : numbers[i])
            quoted << "'" + n + "'";
        if (!quoted.isEmpty()) {
            EXPECT_EQ(count(maga, "numfak in (" + quoted.join(',') + ") and nr_tatu<>'WR_" + key + "'"), 0)
                << key.toStdString();
        }
    }
    // No line without a station of the run, and none of a station but its own documents.
    EXPECT_EQ(count(maga, "nr_tatu not starting with 'WR_SW0'"), 0);
    EXPECT_EQ(q.ReadInteger("N",
                            "select count(*) as n from wazenia w join " + maga +
                                " m on m.numfak=w.numfak and m.nr_paczki=w.nr_paczki "
                                "where m.nr_tatu<>'WR_'||w.stanowisko",
                            -1),
              0);
    RecordProperty("retries", retries.load());
    std::printf("retries after collisions: %d, most rounds of one save: %d\n", retries.load(), worst.load());
}
