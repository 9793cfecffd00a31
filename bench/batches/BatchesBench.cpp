// The batch browser's list of batches for an assortment of a warehouse with a year of movements
// (the demo plant), beside the raw client library running the same batch stock procedure's query:
// prepare, execute and fetch every row in a read-write transaction of its own, then commit — as
// the list does, since the procedure writes its work rows. The two run alternately, pair by pair,
// the order swapped every pair; scripts/bench-batches prints the ratio.
#include "batches/Changes.h"
#include "batches/Stock.h"
#include "core/State.h"
#include "core/StationContext.h"
#include "db/Query.h"
#include "support/BenchPlant.h"
#include "support/Raw.h"
#include "tools/demo/DemoPlant.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

using namespace wg;

namespace {

using bench::fail;

// The demo plant with a year of movements.
struct Plant : bench::BenchPlant {
    StationContext station; // the station whose operator adds batches
    Plant() : BenchPlant(QStringLiteral("bench_batches_")) {
        station.Stnwsk = QStringLiteral("SW01");
        station.DataDok = today;
    }
    // The assortment of the warehouse with the most movement lines in the batch window, holding
    // a few batches: when its book stock does not cover any, batches are added to it through the
    // corrections warehouse, as an operator would.
    QString busiestAsort(const QString& mag, batches::StockSource src) {
        const QString asort = dm().ReadString(
            QStringLiteral("ASORT"),
            QStringLiteral(
                "select first 1 asort from maga%1 where magazyn=? and data_dwp>=? group by asort order by "
                "count(*) desc")
                .arg(today.year()),
            {mag, today.addDays(-60)});
        if (batches::readBatches(dm(), src, asort, mag, today).size() >= 3) return asort;
        const double stock = dm().ReadFloat(QStringLiteral("STAN"),
                                            QStringLiteral("select stan from PBL_PRT_STANA_7(?, ?, ?)"), 0,
                                            {asort, mag, today});
        const DataSet card = dm().Open(
            QStringLiteral("select nazwa, grupa, jm from kartas%1 where asort=?").arg(today.year()), {asort});
        const batches::AsortInfo info{asort, card.str(QStringLiteral("NAZWA")),
                                      card.str(QStringLiteral("GRUPA")), card.str(QStringLiteral("JM"))};
        // What the stock lacks comes in the day before under a batch of its own; three batches of
        // 100 the day itself are then the newest and carry the stock.
        const auto add = [&](const QString& batch, double qty, const QDate& day) {
            const batches::ChangeResult res = batches::correctBatch(
                dm(), station,
                batches::CorrectionRequest{mag, info, {}, batch, qty, day, st().plant.MagKPart});
            if (!res.ok) fail(res.error);
        };
        if (stock < 0) add(QStringLiteral("BENCH0"), -stock, today.day() > 1 ? today.addDays(-1) : today);
        for (int i = 1; i <= 3; ++i)
            add(QStringLiteral("BENCH%1").arg(i), 100, today);
        return asort;
    }
};

Plant& plant() {
    static Plant p;
    return p;
}

double micros(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

double quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(double(v.size()) * q))];
}

// The browser's list and the raw query, alternately; the first rounds warm both and are not counted.
void listVsRaw(benchmark::State& state, const char* warehouse) {
    Plant& p = plant();
    const QString mag = QString::fromLatin1(warehouse);
    const batches::StockSource src = batches::sourceOf(batches::warehouseMode(dm(), mag), st().BatchMode);
    const QString asort = p.busiestAsort(mag, src);
    bench::RawQuery raw(p.opt, batches::batchListSql(src, asort, mag, p.today));
    const auto list = [&] {
        const auto t0 = std::chrono::steady_clock::now();
        const QList<batches::BatchRow> rows = batches::readBatches(dm(), src, asort, mag, p.today);
        benchmark::DoNotOptimize(rows.size());
        return micros(t0);
    };
    const auto rawOnce = [&] {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(raw.once());
        return micros(t0);
    };
    for (int i = 0; i < 20; ++i) {
        list();
        rawOnce();
    }
    std::vector<double> l, r;
    bool listFirst = true;
    for (auto _ : state) {
        double a, b;
        if (listFirst) {
            a = list();
            b = rawOnce();
        } else {
            b = rawOnce();
            a = list();
        }
        listFirst = !listFirst;
        l.push_back(a);
        r.push_back(b);
        state.SetIterationTime(a / 1e6);
    }
    state.counters["p50_us"] = quantile(l, 0.5);
    state.counters["p95_us"] = quantile(l, 0.95);
    state.counters["raw_p50_us"] = quantile(r, 0.5);
    state.counters["raw_p95_us"] = quantile(r, 0.95);
    state.counters["batches"] = double(batches::readBatches(dm(), src, asort, mag, p.today).size());
    // Movement lines of the warehouse over the year, and of the assortment in the batch window.
    state.counters["lines"] = dm().ReadFloat(
        QStringLiteral("N"),
        QStringLiteral("select count(*) as n from maga%1 where magazyn=?").arg(p.today.year()), 0, {mag});
    state.counters["window_lines"] = dm().ReadFloat(
        QStringLiteral("N"),
        QStringLiteral("select count(*) as n from maga%1 where magazyn=? and asort=? and data_dwp>=?")
            .arg(p.today.year()),
        0, {mag, asort, p.today.addDays(-60)});
}

} // namespace

BENCHMARK_CAPTURE(listVsRaw, Movements, trade::demo::kColdStore)->UseManualTime()->Iterations(400);
BENCHMARK_CAPTURE(listVsRaw, Card, trade::demo::kCuredStore)->UseManualTime()->Iterations(400);
BENCHMARK_MAIN();
