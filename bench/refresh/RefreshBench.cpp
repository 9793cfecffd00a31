// The database refresh: on a trade database as an older terminal version leaves it (every table,
// column and procedure of the program to make), and the second run that finds nothing to do.
#include "core/State.h"
#include "db/Query.h"
#include "ops/Refresh.h"
#include "tools/demo/TradeDb.h"

#include <QDate>
#include <QDir>
#include <QUuid>
#include <benchmark/benchmark.h>

using namespace wg;

namespace {

// An unset or empty variable falls back to def; a set one is read in the local 8-bit encoding.
QString env(const char* name, const char* def) {
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? QString::fromLatin1(def) : QString::fromLocal8Bit(v);
}

fb::ConnectOptions options(const QString& path) {
    fb::ConnectOptions o;
    o.path = path;
    o.user = QStringLiteral("SYSDBA");
    o.password = env("WG_FB_PASSWORD", "tollbrick");
    return o;
}

// A trade database of this year and the last, old state; returns its connection string.
QString makeTradeDb() {
    const QString path = env("WG_FB_HOST", "127.0.0.1/3057") + ':' +
                         env("WG_FB_DATA", "/var/tmp/wagorinal-fb/data") + QStringLiteral("/bench_refresh_") +
                         QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".fdb");
    fb::ConnectOptions o = options(path);
    o.role.clear();
    fb::Attachment a = fb::Attachment::create(o);
    const int y = QDate::currentDate().year();
    // Builds the trade objects for last year and this one in their Old state; a failed build is
    // rethrown as an fb::Error.
    const trade::Result r = trade::createTradeObjects(a, {y - 1, y}, trade::State::Old);
    if (!r.ok) throw fb::Error(r.error);
    return path;
}

void dropDb(const QString& path) {
    // The program's own connection is closed first, because the server refuses to drop a database
    // that still has attachments.
    dm().disconnect();
    fb::Attachment a(options(path));
    a.drop();
}

bool connect(const QString& path) {
    st().DbUser = QStringLiteral("SYSDBA");
    st().HistFile = QDir::tempPath() + QStringLiteral("/bench_refresh.log"); // the local log
    return dm().connectWith(options(path));
}

// Only UpdtBaza is timed: making, connecting to and dropping a new database run with the timer
// paused, so each of the 2 iterations starts from an old-state database.
void FreshDatabase(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = makeTradeDb();
        if (!connect(path)) state.SkipWithError("connect");
        state.ResumeTiming();
        Refresh r(dm());
        if (!r.UpdtBaza()) state.SkipWithError(r.problems().join(' ').toUtf8().constData());
        state.PauseTiming();
        state.counters["changes"] = static_cast<double>(r.changes().size());
        dropDb(path);
        state.ResumeTiming();
    }
}

// One database serves every iteration: the untimed first refresh brings it up to date, so each
// timed run is a refresh that should find nothing, and the changes counter shows what it still
// found.
void SecondRun(benchmark::State& state) {
    const QString path = makeTradeDb();
    if (!connect(path)) state.SkipWithError("connect");
    Refresh first(dm());
    if (!first.UpdtBaza()) state.SkipWithError("first refresh");
    for (auto _ : state) {
        Refresh r(dm());
        if (!r.UpdtBaza()) state.SkipWithError("refresh");
        state.counters["changes"] = static_cast<double>(r.changes().size());
    }
    dropDb(path);
}

} // namespace

// Both benchmarks report wall-clock time, which includes the time spent waiting on the database
// server.
BENCHMARK(FreshDatabase)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(SecondRun)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_MAIN();
