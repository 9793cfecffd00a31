#pragma once
// The demo plant on a scratch database of the benchmark server (WG_FB_HOST, WG_FB_DATA,
// WG_FB_PASSWORD), with WG_BENCH_DEMO_SIZE weighings of history (default 100 000, a year),
// refreshed by the program, the plant-wide parameters loaded and the program's connection on it;
// dropped when the object goes.
#include "db/Firebird.h"

#include <QDate>
#include <QString>

namespace wg::bench {

QString env(const char* name, const char* fallback);
// Says why the benchmark cannot run and ends it.
[[noreturn]] void fail(const QString& why);

struct BenchPlant {
    explicit BenchPlant(const QString& prefix);
    ~BenchPlant();
    BenchPlant(const BenchPlant&) = delete;
    BenchPlant& operator=(const BenchPlant&) = delete;

    fb::ConnectOptions opt;
    QDate today = QDate::currentDate();
};

} // namespace wg::bench
