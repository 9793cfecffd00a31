// Several stations on one database at once, each with its own connection and context: each save
// draws its document number from the same counter and books into the same stock-card row, and
// each movement line carries the station that wrote it.
#include "ops/OpsFixture.h"
#include "ops/Save.h"

#include "core/Records.h"
#include "core/StationContext.h"
#include "db/Query.h"
#include "warehouse/Movement.h"
#include "warehouse/Numbering.h"

#include <algorithm>
#include <atomic>
#include <thread>

using namespace wg;

namespace {
class ConcurrencyTest : public test::OpsDbTest {};
} // namespace

TEST_F(ConcurrencyTest, TwentyFourStationsSavingNewDocumentsAtOnceGetNumbersWithoutGaps) {
    // Stations SW01..SW24, each in its own thread over its own connection and context, all
    // numbering documents of one series (one counter).
    constexpr int kStations = 24, kDocs = 25;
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
    // The counters in the numbers ("RW/mm/yy/nnnn") are 1 to the number of saves: no gap.
    std::vector<int> counters;
    for (const QString& n : all)
        counters.push_back(n.section('/', -1).toInt());
    std::sort(counters.begin(), counters.end());
    for (int k = 0; k < int(counters.size()); ++k)
        ASSERT_EQ(counters[size_t(k)], k + 1) << "gap or duplicate at " << k + 1;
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
    EXPECT_EQ(count(maga, "nr_tatu not starting with 'WR_SW'"), 0);
    EXPECT_EQ(q.ReadInteger("N",
                            "select count(*) as n from wazenia w join " + maga +
                                " m on m.numfak=w.numfak and m.nr_paczki=w.nr_paczki "
                                "where m.nr_tatu<>'WR_'||w.stanowisko",
                            -1),
              0);
    RecordProperty("retries", retries.load());
    std::printf("rounds run again: %d, most rounds of one save: %d\n", retries.load(), worst.load());
}

// Eight connections with one station key append to one document at once, on a trade database
// whose register has no key on the package number: the first register row of the package and
// the first combination rows are written by several of them at the same moment, yet the package
// has one register row with the sum and every combination one row.
TEST_F(ConcurrencyTest, EightConnectionsOfOneStationAppendingKeepOneRegisterRowAndOneCombinationRow) {
    const QString pk =
        q.ReadString("C", "select trim(rdb$constraint_name) as c from rdb$relation_constraints "
                          "where rdb$relation_name='REJMAG' and rdb$constraint_type='PRIMARY KEY'");
    ASSERT_FALSE(pk.isEmpty());
    exec("alter table rejmag drop constraint " + pk);
    ASSERT_FALSE(q.Jest("select 1 from rdb$indices where rdb$relation_name='REJMAG' and rdb$unique_flag=1"));

    // The document, numbered and with its package, but no weighing yet.
    TRekWaga doc;
    InitRW(doc, stn.DataDok, stn);
    const QString numfak = DajNrDokum(q, doc, "RW", "M01", stn.DataDok);
    StationOps mine(q, stn);
    const int package = mine.dmh().FnrPaczki();
    ASSERT_FALSE(numfak.isEmpty());
    ASSERT_GT(package, 0);

    constexpr int kConnections = 8, kSaves = 6;
    std::atomic<int> ready{0}, failed{0};
    std::vector<QString> errors(kConnections);
    std::vector<std::thread> threads;
    for (int i = 0; i < kConnections; ++i)
        threads.emplace_back([&, i] {
            Tdm conn;
            const bool connected = conn.connectWith(db->options());
            StationContext station;
            station.Stnwsk = QStringLiteral("SW01");
            station.TypStnwsk = 1;
            station.DataDok = stn.DataDok;
            StationOps ops(conn, station);
            TRekWaga& rw = station.RekWaga;
            ready++;
            while (ready.load() < kConnections)
                std::this_thread::yield();
            if (!connected) {
                errors[i] = conn.LastError;
                return;
            }
            for (int n = 0; n < kSaves; ++n) {
                fill(rw, station, "M01", "P01", (n + i) % 2 ? "WOL01" : "SWI02", 1 + i);
                rw.NUMFAK = numfak;
                rw.NR_PACZKI = package;
                ops.UstalTypy();
                const SaveResult r = ops.ZapiszWazenie();
                if (!r.ok) {
                    failed++;
                    errors[i] = r.error;
                }
            }
        });
    for (auto& t : threads)
        t.join();
    for (int i = 0; i < kConnections; ++i)
        EXPECT_TRUE(errors[i].isEmpty()) << i << ": " << errors[i].toStdString();
    EXPECT_EQ(failed.load(), 0);

    EXPECT_EQ(count("WAZENIA"), kConnections * kSaves);
    EXPECT_EQ(count("REJMAG", "nr_paczki=" + QString::number(package)), 1);
    EXPECT_DOUBLE_EQ(num("select sum(ilosc) from rejmag"), num("select sum(ilosc) from wazenia"));
    EXPECT_EQ(count("ASORT_FAZY"), 2);
    EXPECT_EQ(count("ASORT_FAZY", "stanowisko='SW01' and nr_term=1 and skad='M01' and dokad='P01' and "
                                  "asort='WOL01'"),
              1);
    const QStringList bad = test::checkInvariants(q, tradeYear());
    EXPECT_TRUE(bad.isEmpty()) << bad.join('\n').toStdString();
}
