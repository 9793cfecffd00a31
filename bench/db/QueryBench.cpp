// A transaction of six plain inserts: through the query layer against the raw client library,
// in one run on one scratch database. scripts/bench-db prints the ratio.
#include "core/State.h"
#include "db/Query.h"

#include <QUuid>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <ibase.h>

using namespace wg;

namespace {

// Falls back to `d` when the variable is unset and also when it is set to an empty string.
QString env(const char* n, const char* d) {
    const char* v = std::getenv(n);
    return QString::fromLocal8Bit(v && *v ? v : d);
}

struct Server {
    fb::ConnectOptions opt;
    Server() {
        // The server part comes before the colon. The file name takes the first 12 hex digits of a
        // fresh UUID, so each run creates a new database.
        opt.path = env("WG_FB_HOST", "127.0.0.1/3057") + ':' +
                   env("WG_FB_DATA", "/var/tmp/wagorinal-fb/data") + QStringLiteral("/bench_") +
                   QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".fdb");
        opt.user = QStringLiteral("SYSDBA");
        opt.password = env("WG_FB_PASSWORD", "tollbrick");
        opt.role.clear();
        fb::Attachment a = fb::Attachment::create(opt);
        fb::Transaction tr(a);
        fb::executeImmediate(
            a, tr,
            QStringLiteral("create table B (ID integer, NAZWA varchar(40), ILOSC numeric(15,4), "
                           "DATA date)"));
        tr.commit();
    }
    // Drops the scratch database at exit and swallows any error, so a failed drop cannot throw out
    // of the destructor.
    ~Server() {
        try {
            fb::Attachment(opt).drop();
        } catch (...) {
        }
    }
};

// Built on first use, so both benchmarks share one database, which is dropped when the program
// exits.
Server& server() {
    static Server s;
    return s;
}

const char* const kInsert =
    "insert into B (ID, NAZWA, ILOSC, DATA) values (%1, 'Kiełbasa śląska', 12.345, '13.12.2026')";

void QueryLayer(benchmark::State& state) {
    Tdm q;
    if (!q.connectWith(server().opt)) {
        state.SkipWithError(q.LastError.toStdString().c_str());
        return;
    }
    // Starting at 0 here and at 1000000 in RawClient keeps the two benchmarks' IDs apart while
    // this one writes fewer than a million rows.
    int id = 0;
    for (auto _ : state) {
        q.StartSQLA();
        bool ok = true;
        for (int i = 0; i < 6; ++i)
            ok = q.RunSQLA(QString::fromUtf8(kInsert).arg(++id)) && ok;
        if (!q.EndSQLA(ok) || !ok) state.SkipWithError("save failed");
    }
}

void RawClient(benchmark::State& state) {
    ISC_STATUS_ARRAY st;
    fb::Attachment a(server().opt);
    isc_db_handle db = *a.handle();
    int id = 1000000;
    for (auto _ : state) {
        // The handle must be zero before isc_start_transaction fills it in.
        isc_tr_handle tr = 0;
        static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                   isc_tpb_rec_version, isc_tpb_wait};
        if (isc_start_transaction(st, &tr, 1, &db, sizeof tpb, tpb)) state.SkipWithError("start");
        for (int i = 0; i < 6; ++i) {
            // The same text, converted to code page 1250 as the layer does.
            const QByteArray sql = QString::fromUtf8(kInsert).arg(++id).toLatin1();
            // Length 0 means the statement is null-terminated, and 3 is the SQL dialect.
            if (isc_dsql_execute_immediate(st, &db, &tr, 0, sql.constData(), 3, nullptr))
                state.SkipWithError("exec");
        }
        if (isc_commit_transaction(st, &tr)) state.SkipWithError("commit");
    }
}

} // namespace

// RawClient is registered first, so it runs before QueryLayer.
BENCHMARK(RawClient)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(QueryLayer)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK_MAIN();
