// Saves of weighings on the demo plant: latency of a production save (appended to a document,
// first of a new document, a transfer between warehouses) beside the raw floor (the same rows
// with plain statements and one commit on the client library, run alternately with it), statements per save,
// and a load run of 1, 4 and 8 stations at once. scripts/bench-ops prints the ratios.
#include "core/Records.h"
#include "core/State.h"
#include "core/StationContext.h"
#include "db/Query.h"
#include "ops/Save.h"
#include "support/BenchPlant.h"
#include "tools/demo/DemoPlant.h"

#include <QDateTime>
#include <QDir>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <thread>

using namespace wg;

namespace {

using bench::fail;

// The demo plant, with a station of the internal turnover working on it.
struct Plant : bench::BenchPlant {
    StationContext station; // the station of the program's connection
    QString asort;
    const QString cold = QString::fromLatin1(trade::demo::kColdStore);
    const QString buffer = QString::fromLatin1(trade::demo::kBuffer);
    const QString cutting = QString::fromLatin1(trade::demo::kCutting);

    Plant() : BenchPlant(QStringLiteral("bench_ops_")) {
        station.DataDok = today;
        station.Stnwsk = QStringLiteral("SW01");
        station.TypStnwsk = 1;
        asort = dm().ReadString(QStringLiteral("ASORT"), QStringLiteral("select first 1 asort from kartas") +
                                                             QString::number(today.year()) +
                                                             QStringLiteral(" where mag=") + Q(cold) +
                                                             QStringLiteral(" order by asort"));
    }
    static QString Q(const QString& s) { return '\'' + QString(s).replace('\'', '"') + '\''; }
};

Plant& plant() {
    static Plant p;
    return p;
}

void fill(TRekWaga& rw, const StationContext& stn, const QString& skad, const QString& dokad, double q) {
    InitRW(rw, stn.DataDok, stn);
    rw.SKAD = skad;
    rw.DOKAD = dokad;
    rw.ASORT = plant().asort;
    rw.ILOSC = q;
    rw.NR_TERM = 1;
    rw.JM = QStringLiteral("KG");
    rw.PARTIA = QString::number(stn.DataDok.dayOfYear()).rightJustified(3, '0') + rw.ASORT;
}

struct Samples {
    std::vector<double> us;
    void report(benchmark::State& state, const std::string& prefix = {}) {
        if (us.empty()) return;
        std::sort(us.begin(), us.end());
        state.counters[prefix + "p50_us"] = us[us.size() / 2];
        state.counters[prefix + "p95_us"] = us[std::min(us.size() - 1, us.size() * 95 / 100)];
    }
};

enum class Kind { Appended, NewDocument, Transfer };

// A station's production saves on the program's connection.
struct Production {
    Plant& p = plant();
    StationContext& stn = p.station;
    TRekWaga& rw = stn.RekWaga;
    StationOps ops{dm(), stn};
    Kind kind;
    QString numfak;
    int package = 0;
    long statements = 0, saves = 0, retries = 0;

    explicit Production(Kind k) : kind(k) {
        // The document the appended saves go to, and warm caches (as a station that has saved once).
        fill(rw, stn, p.cold, dokad(), 1);
        ops.UstalTypy();
        if (!ops.ZapiszWazenie({true}).ok) fail(dm().LastError);
        numfak = rw.NUMFAK;
        package = rw.NR_PACZKI;
    }
    QString dokad() const { return kind == Kind::Transfer ? p.buffer : p.cutting; }
    double once() {
        fill(rw, stn, p.cold, dokad(), 1.5);
        ops.UstalTypy(); // the station does this when the document opens, not per save
        if (kind != Kind::NewDocument) {
            rw.NUMFAK = numfak;
            rw.NR_PACZKI = package;
        }
        const long before = dm().statementsRun();
        const auto t0 = std::chrono::steady_clock::now();
        const SaveResult r = ops.ZapiszWazenie({kind == Kind::NewDocument});
        const auto t1 = std::chrono::steady_clock::now();
        if (!r.ok) fail(r.error);
        statements += dm().statementsRun() - before;
        retries += r.attempts - 1;
        ++saves;
        return std::chrono::duration<double, std::micro>(t1 - t0).count();
    }
};

// The same rows with plain statements on the client library and one commit.
struct RawFloor {
    Plant& p = plant();
    fb::Attachment a{p.opt};
    Kind kind;
    int package = 900000000;
    QString y, ds, rokmc, asort;

    explicit RawFloor(Kind k) : kind(k) {
        const QDate d = p.station.DataDok;
        y = QString::number(d.year());
        ds = '\'' + d.toString(QStringLiteral("dd.MM.yyyy")) + '\'';
        rokmc = '\'' + d.toString(QStringLiteral("yyyy.MM")) + '\'';
        asort = Plant::Q(p.asort);
        // The rows the floor's updates find, as a station's counter and register row.
        fb::Transaction tr(a);
        fb::executeImmediate(
            a, tr,
            QStringLiteral("update or insert into licznikdok (rok,nazwa,rdok,rej,mag,licznik) "
                           "values (0,'RAW','RW',0,'_',0)"));
        fb::executeImmediate(a, tr,
                             QStringLiteral("update or insert into rejmag (nr_paczki,ilosc) values (1,0)"));
        tr.commit();
    }
    double once() {
        const QString dokad = kind == Kind::Transfer ? p.buffer : p.cutting;
        const auto t0 = std::chrono::steady_clock::now();
        fb::Transaction tr(a);
        auto run = [&](const QString& sql) {
            fb::Statement st_(tr, sql);
            st_.run();
        };
        const QString numfak = QStringLiteral("'RAW/1'");
        if (kind == Kind::NewDocument) {
            run(QStringLiteral("update licznikdok set licznik=licznik+1 where rok=0 and nazwa='RAW'"));
            run(QStringLiteral("execute procedure PNEWKLUCZYK"));
            ++package;
        }
        run(QStringLiteral(
                "insert into wazenia (data,numfak,nr_paczki,skad,dokad,magazyn,asort,ilosc,status,czas) "
                "values (") +
            ds + ',' + numfak + ',' + QString::number(package) + ',' + Plant::Q(p.cold) + ',' +
            Plant::Q(dokad) + ',' + Plant::Q(p.cold) + ',' + asort +
            QStringLiteral(",1.5,3,current_timestamp)"));
        const int sides = kind == Kind::Transfer ? 2 : 1;
        for (int side = 0; side < sides; ++side) {
            const QString mag = Plant::Q(side == 0 ? p.cold : p.buffer);
            run(QStringLiteral("insert into maga") + y +
                QStringLiteral(
                    " (rokmc,magazyn,asort,robr,ilosc,numfak,nr_paczki,rodz_dok,data_dwp,typm) values (") +
                rokmc + ',' + mag + ',' + asort + ',' + QString::number(2 - side) + QStringLiteral(",1.5,") +
                numfak + ',' + QString::number(package) + QStringLiteral(",'RW',") + ds +
                QStringLiteral(",1)"));
            run(QStringLiteral("update kama") + y +
                QStringLiteral(" set rozchody=rozchody+1.5 where rokmc=") + rokmc +
                QStringLiteral(" and typm=1 and magazyn=") + mag + QStringLiteral(" and asort=") + asort);
            run(QStringLiteral("insert into wr_hst (czas,operator,stnwsk,opis) values "
                               "(current_timestamp,'SYSDBA','SW01','UpdtKama')"));
            if (kind == Kind::NewDocument && side == 0)
                run(QStringLiteral("insert into rejmag (rokmc,magazyn,nr_paczki,ilosc) values (") + rokmc +
                    ',' + mag + ',' + QString::number(package) + QStringLiteral(",1.5)"));
            else
                run(QStringLiteral("update rejmag set ilosc=ilosc+1.5 where nr_paczki=1"));
        }
        tr.commit();
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    }
};

// Production save and raw floor one after the other in every iteration, so that both see the same
// load of the machine; the first rounds warm both up and are not counted.
void saveVsFloor(benchmark::State& state, Kind kind) {
    Production prod(kind);
    RawFloor raw(kind);
    for (int i = 0; i < 20; ++i) {
        prod.once();
        raw.once();
    }
    prod.statements = prod.saves = prod.retries = 0;
    Samples s, f;
    for (auto _ : state) {
        const double us = prod.once();
        f.us.push_back(raw.once());
        s.us.push_back(us);
        state.SetIterationTime(us / 1e6);
    }
    s.report(state);
    f.report(state, "floor_");
    // Statements sent per save, and round trips with the transaction's start and commit.
    state.counters["statements"] = double(prod.statements) / double(std::max(1L, prod.saves));
    state.counters["round_trips"] = double(prod.statements) / double(std::max(1L, prod.saves)) + 2;
    state.counters["retries"] = double(prod.retries);
}

// N stations at once, each saving new documents from the same warehouse.
void load(benchmark::State& state) {
    Plant& p = plant();
    const int n = static_cast<int>(state.range(0));
    constexpr int kSaves = 40;
    long retries = 0, saves = 0;
    double seconds = 0;
    for (auto _ : state) {
        std::atomic<int> ready{0}, failed{0}, ret{0};
        std::vector<std::thread> threads;
        std::atomic<bool> go{false};
        for (int i = 0; i < n; ++i)
            threads.emplace_back([&, i] {
                Tdm conn;
                if (!conn.connectWith(p.opt)) {
                    failed++;
                    ready++;
                    return;
                }
                StationContext station;
                station.Stnwsk = QStringLiteral("SW%1").arg(i + 1, 2, 10, QChar('0'));
                station.TypStnwsk = 1;
                station.DataDok = p.station.DataDok;
                StationOps ops(conn, station);
                TRekWaga& rw = station.RekWaga;
                ready++;
                while (!go.load())
                    std::this_thread::yield();
                for (int k = 0; k < kSaves; ++k) {
                    fill(rw, station, p.cold, p.cutting, 1 + k);
                    ops.UstalTypy();
                    const SaveResult r = ops.ZapiszWazenie({true});
                    ret += r.attempts - 1;
                    if (!r.ok) failed++;
                }
            });
        while (ready.load() < n)
            std::this_thread::yield();
        const auto t0 = std::chrono::steady_clock::now();
        go = true;
        for (auto& t : threads)
            t.join();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        seconds += s;
        saves += long(n) * kSaves - failed.load();
        retries += ret.load();
        if (failed.load() > 0) state.SkipWithError("a save failed");
    }
    state.counters["saves_per_s"] = double(saves) / seconds;
    state.counters["retries_per_save"] = double(retries) / double(std::max(1L, saves));
}

} // namespace

BENCHMARK_CAPTURE(saveVsFloor, Appended, Kind::Appended)->UseManualTime()->Iterations(300);
BENCHMARK_CAPTURE(saveVsFloor, NewDocument, Kind::NewDocument)->UseManualTime()->Iterations(300);
BENCHMARK_CAPTURE(saveVsFloor, Transfer, Kind::Transfer)->UseManualTime()->Iterations(300);
BENCHMARK(load)->Arg(1)->Arg(4)->Arg(8)->UseManualTime()->Iterations(2);

BENCHMARK_MAIN();
