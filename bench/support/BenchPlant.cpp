/*
 * Builds a scratch benchmark database and attaches the program's working state to it. The
 * constructor names a fresh database file from the environment plus a random suffix. It then
 * creates the trade objects and demo history on a separate attachment that closes at the end of
 * its block. After that it points the state at the database, connects the program, runs its
 * refresh and loads the plant parameters. The destructor disconnects the program before dropping
 * the database.
 */
#include "support/BenchPlant.h"

#include "core/State.h"
#include "db/Query.h"
#include "ops/Refresh.h"
#include "ops/StationParams.h"
#include "tools/demo/DemoPlant.h"
#include "tools/demo/TradeDb.h"

#include <QDir>
#include <QUuid>
#include <cstdio>
#include <cstdlib>

namespace wg::bench {

QString env(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    // An unset variable and an empty one both fall back to the default.
    return QString::fromLocal8Bit(v && *v ? v : fallback);
}

void fail(const QString& why) {
    std::fprintf(stderr, "benchmark: %s\n", why.toLocal8Bit().constData());
    std::exit(1);
}

BenchPlant::BenchPlant(const QString& prefix) {
    opt.path = env("WG_FB_HOST", "127.0.0.1/3057") + ':' + env("WG_FB_DATA", "/var/tmp/wagorinal-fb/data") +
               '/' + prefix + QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".fdb");
    opt.user = QStringLiteral("SYSDBA");
    opt.password = env("WG_FB_PASSWORD", "tollbrick");
    {
        fb::ConnectOptions o = opt;
        // Creation and demo generation run without whatever role the options carry.
        o.role.clear();
        fb::Attachment a = fb::Attachment::create(o);
        const trade::Result r =
            trade::createTradeObjects(a, {today.year() - 1, today.year()}, trade::State::Old);
        if (!r.ok) fail(r.error);
        trade::DemoOptions d;
        d.today = today;
        d.size = env("WG_BENCH_DEMO_SIZE", "100000").toLongLong();
        const trade::DemoSummary s = trade::generateDemo(a, d);
        if (!s.ok) fail(s.error);
    }
    State& s = st();
    s.DbPath = opt.path;
    s.DbUser = opt.user;
    s.DbPass = opt.password;
    s.HistFile = QDir::tempPath() + '/' + prefix + QStringLiteral("log.txt");
    if (!dm().connectWith(opt)) fail(dm().LastError);
    Refresh refresh(dm());
    // Refresh progress messages are discarded.
    refresh.message = [](const QString&) {};
    if (!refresh.UpdtBaza()) fail(QStringLiteral("refresh: ") + refresh.problems().join(' '));
    InitParamOg();
}

BenchPlant::~BenchPlant() {
    dm().disconnect();
    // Any error while dropping is swallowed, so the destructor does not throw.
    try {
        fb::Attachment(opt).drop();
    } catch (...) {
    }
}

} // namespace wg::bench
