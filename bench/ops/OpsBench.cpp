// Saves of weighings on the demo plant against the commit floor of the raw client library (6 plain
// INSERTs and a commit on the same server), measured in the same run, alternating pair by pair:
// - latency (p50, p95) of an appended save, the first save of a new document and a transfer, and
//   the messages each sends, counted on the client's sockets (data segments sent, TCP_INFO);
// - 8 stations appending to documents of their own at once, against the rate of 8 raw
//   connections doing the floor's transaction;
// - 8, 16, 24 and 32 stations opening new documents of one series at once: rounds per save,
//   failed saves, and whether the numbers drawn have gaps or duplicates.
// The figures go to standard output as a table; scripts/bench-ops runs it.
#include "core/Records.h"
#include "core/State.h"
#include "core/StationContext.h"
#include "db/Query.h"
#include "ops/Save.h"
#include "support/BenchPlant.h"
#include "support/Raw.h"
#include "tools/demo/DemoPlant.h"

#include <QSet>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

using namespace wg;
using Clock = std::chrono::steady_clock;

namespace {

using bench::env;
using bench::fail;

double since(Clock::time_point t0) {
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

// The demo plant, with a station of the internal turnover working on it and the floor's table.
struct Plant : bench::BenchPlant {
    StationContext station; // the station of the program's connection
    QStringList asorts;     // assortments of the cold store
    const QString cold = QString::fromLatin1(trade::demo::kColdStore);
    const QString buffer = QString::fromLatin1(trade::demo::kBuffer);
    const QString cutting = QString::fromLatin1(trade::demo::kCutting);

    Plant() : BenchPlant(QStringLiteral("bench_ops_")) {
        {
            fb::Attachment a(opt);
            fb::Transaction tr(a);
            fb::executeImmediate(a, tr,
                                 QStringLiteral("create table BENCH_FLOOR (id integer, txt varchar(40), "
                                                "q numeric(15,4), d date)"));
            tr.commit();
        }
        station.DataDok = today;
        station.Stnwsk = QStringLiteral("SW01");
        station.TypStnwsk = 1;
        DataSet ds =
            dm().Open(QStringLiteral("select first 40 asort from kartas") + QString::number(today.year()) +
                          QStringLiteral(" where mag=? order by asort"),
                      {cold});
        for (ds.first(); !ds.eof(); ds.next())
            asorts << ds.str(QStringLiteral("ASORT"));
        if (asorts.isEmpty()) fail(QStringLiteral("no assortment in the cold store"));
    }
};

Plant& plant() {
    static Plant p;
    return p;
}

void fill(TRekWaga& rw, const StationContext& stn, const QString& dokad, const QString& asort, double q) {
    Plant& p = plant();
    InitRW(rw, stn.DataDok, stn);
    rw.SKAD = p.cold;
    rw.DOKAD = dokad;
    rw.ASORT = asort;
    rw.ILOSC = q;
    rw.NR_TERM = 1;
    rw.JM = QStringLiteral("KG");
    rw.PARTIA = QString::number(stn.DataDok.dayOfYear()).rightJustified(3, '0') + rw.ASORT;
}

struct Samples {
    std::vector<double> us;
    double pct(int p) {
        std::sort(us.begin(), us.end());
        return us.empty() ? 0 : us[std::min(us.size() - 1, us.size() * p / 100)];
    }
};

// The commit floor on a connection of its own: 6 plain INSERTs by the raw client and a commit.
struct Floor {
    fb::Attachment a{plant().opt};
    int n = 0;
    void once() {
        fb::Transaction tr(a);
        for (int i = 0; i < 6; ++i)
            fb::executeImmediate(
                a, tr,
                QStringLiteral("insert into BENCH_FLOOR (id,txt,q,d) values (%1,'floor %2',1.5,"
                               "current_date)")
                    .arg(++n)
                    .arg(i));
        tr.commit();
    }
};

enum class Kind { Appended, NewDocument, Transfer };
const char* name(Kind k) {
    return k == Kind::Appended ? "appended" : k == Kind::NewDocument ? "new document" : "transfer";
}

struct Latency {
    Samples save, floor;
    double messages = 0, floorMessages = 0;
    long rounds = 0;
};

Latency latency(Kind kind, int pairs) {
    Plant& p = plant();
    StationContext& stn = p.station;
    TRekWaga& rw = stn.RekWaga;
    StationOps ops(dm(), stn);
    Floor floor;
    const QString dokad = kind == Kind::Transfer ? p.buffer : p.cutting;
    const QString asort = p.asorts.first();
    fill(rw, stn, dokad, asort, 1);
    ops.UstalTypy();
    if (!ops.ZapiszWazenie({true}).ok) fail(dm().LastError);
    const QString numfak = rw.NUMFAK;
    const int package = rw.NR_PACZKI;
    Latency out;
    long msgs = 0, floorMsgs = 0;
    for (int i = -20; i < pairs; ++i) { // the first rounds warm both up and are not counted
        fill(rw, stn, dokad, asort, 1.5);
        ops.UstalTypy(); // the station does this when the document opens, not per save
        if (kind != Kind::NewDocument) {
            rw.NUMFAK = numfak;
            rw.NR_PACZKI = package;
        }
        const long m0 = bench::messagesSent();
        auto t0 = Clock::now();
        const SaveResult r = ops.ZapiszWazenie({kind == Kind::NewDocument});
        const double us = since(t0);
        const long m1 = bench::messagesSent();
        if (!r.ok) fail(r.error);
        t0 = Clock::now();
        floor.once();
        const double fus = since(t0);
        const long m2 = bench::messagesSent();
        if (i < 0) continue;
        out.save.us.push_back(us);
        out.floor.us.push_back(fus);
        msgs += m1 - m0;
        floorMsgs += m2 - m1;
        out.rounds += r.attempts;
    }
    out.messages = double(msgs) / pairs;
    out.floorMessages = double(floorMsgs) / pairs;
    return out;
}

// The floor's transactions per second on 8 connections at once.
double floorRate(int connections = 8, int perConnection = 150) {
    std::vector<std::thread> threads;
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    for (int i = 0; i < connections; ++i)
        threads.emplace_back([&] {
            Floor f;
            ready++;
            while (!go.load())
                std::this_thread::yield();
            for (int k = 0; k < perConnection; ++k)
                f.once();
        });
    while (ready.load() < connections)
        std::this_thread::yield();
    const auto t0 = Clock::now();
    go = true;
    for (auto& t : threads)
        t.join();
    return connections * perConnection / (since(t0) / 1e6);
}

struct Load {
    double rate = 0, rounds = 0;
    int worst = 0, failed = 0, saves = 0;
    QString numbers = QStringLiteral("-"); // what is wrong with the numbers drawn, if anything
};

// `n` stations at once, each on its own connection with its own key and assortment; new
// documents (all from one counter) or weighings appended to a document of its own.
Load stations(int n, int perStation, bool newDocuments) {
    Plant& p = plant();
    const int before = dm().ReadInteger(
        QStringLiteral("N"), QStringLiteral("select coalesce(sum(licznik),0) as n from licznikdok"), 0);
    std::vector<std::thread> threads;
    std::atomic<int> ready{0}, failed{0}, rounds{0}, worst{0}, saves{0};
    std::atomic<bool> go{false};
    std::mutex mutex;
    QStringList numbers;
    for (int i = 0; i < n; ++i)
        threads.emplace_back([&, i] {
            Tdm conn;
            if (!conn.connectWith(p.opt)) fail(conn.LastError);
            StationContext station;
            station.Stnwsk = QStringLiteral("SW%1").arg(i + 1, 2, 10, QChar('0'));
            station.TypStnwsk = 1;
            station.DataDok = p.station.DataDok;
            StationOps ops(conn, station);
            TRekWaga& rw = station.RekWaga;
            const QString asort = p.asorts[i % p.asorts.size()];
            QString numfak;
            int package = 0;
            if (!newDocuments) {
                fill(rw, station, p.cutting, asort, 1);
                ops.UstalTypy();
                if (!ops.ZapiszWazenie({true}).ok) fail(conn.LastError);
                numfak = rw.NUMFAK;
                package = rw.NR_PACZKI;
            }
            ready++;
            while (!go.load())
                std::this_thread::yield();
            for (int k = 0; k < perStation; ++k) {
                fill(rw, station, p.cutting, asort, 1 + k);
                ops.UstalTypy();
                if (!newDocuments) {
                    rw.NUMFAK = numfak;
                    rw.NR_PACZKI = package;
                }
                const SaveResult r = ops.ZapiszWazenie({newDocuments});
                rounds += r.attempts;
                for (int w = worst; r.attempts > w && !worst.compare_exchange_weak(w, r.attempts);) {
                }
                if (!r.ok) {
                    failed++;
                    continue;
                }
                saves++;
                if (newDocuments) {
                    std::lock_guard<std::mutex> lock(mutex);
                    numbers << r.number;
                }
            }
        });
    while (ready.load() < n)
        std::this_thread::yield();
    const auto t0 = Clock::now();
    go = true;
    for (auto& t : threads)
        t.join();
    Load l;
    l.rate = saves.load() / (since(t0) / 1e6);
    l.saves = saves.load();
    l.failed = failed.load();
    l.rounds = double(rounds.load()) / std::max(1, saves.load() + failed.load());
    l.worst = worst.load();
    if (newDocuments) {
        const int after = dm().ReadInteger(
            QStringLiteral("N"), QStringLiteral("select coalesce(sum(licznik),0) as n from licznikdok"), 0);
        const int distinct = int(QSet<QString>(numbers.begin(), numbers.end()).size());
        QStringList wrong;
        if (distinct != numbers.size())
            wrong << QStringLiteral("%1 duplicates").arg(numbers.size() - distinct);
        if (after - before != l.saves)
            wrong << QStringLiteral("counter moved %1 for %2 saves").arg(after - before).arg(l.saves);
        l.numbers =
            wrong.isEmpty() ? QStringLiteral("no gaps, no duplicates") : wrong.join(QStringLiteral(", "));
    }
    return l;
}

} // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Plant& p = plant();
    const int pairs = env("WG_BENCH_PAIRS", "300").toInt();
    std::printf("Saves on the demo plant against the commit floor (6 plain INSERTs + commit, raw client),\n"
                "alternating pair by pair in this run.\n\n");
    std::printf("%-14s%9s%9s%11s%11s%8s%8s%10s%10s%8s\n", "save", "p50 us", "p95 us", "floor p50",
                "floor p95", "x p50", "x p95", "messages", "floor msg", "rounds");
    for (Kind k : {Kind::Appended, Kind::NewDocument, Kind::Transfer}) {
        Latency l = latency(k, pairs);
        const double s50 = l.save.pct(50), s95 = l.save.pct(95), f50 = l.floor.pct(50), f95 = l.floor.pct(95);
        std::printf("%-14s%9.0f%9.0f%11.0f%11.0f%8.2f%8.2f%10.1f%10.1f%8.2f\n", name(k), s50, s95, f50, f95,
                    s50 / f50, s95 / f95, l.messages, l.floorMessages, double(l.rounds) / pairs);
    }
    std::printf("goals: appended x p50 <= 2.0, new document and transfer <= 2.5, messages <= 12\n\n");

    // Raw rate before and after each load, averaged: the machine's load as the stations saw it.
    const int perStation = env("WG_BENCH_SAVES", "25").toInt();
    std::printf("%-30s%10s%12s%8s%14s%12s%8s  %s\n", "stations at once", "saves/s", "raw 8 tx/s", "ratio",
                "rounds/save", "max rounds", "failed", "numbers");
    const auto row = [&](const QString& what, int n, bool newDocs) {
        const double f0 = floorRate();
        const Load l = stations(n, perStation, newDocs);
        const double f = (f0 + floorRate()) / 2;
        std::printf("%-30s%10.0f%12.0f%8.2f%14.2f%12d%8d  %s\n", what.toLocal8Bit().constData(), l.rate, f,
                    l.rate / f, l.rounds, l.worst, l.failed, l.numbers.toLocal8Bit().constData());
    };
    row(QStringLiteral("8 appending, own documents"), 8, false);
    for (int n : {8, 16, 24, 32})
        row(QStringLiteral("%1 new documents, one series").arg(n), n, true);
    std::printf(
        "goals: appending ratio >= 0.5; new documents ratio >= 0.25, rounds/save <= 1.5, max rounds <= "
        "5, no failed save, no gaps or duplicates\n");
    (void)p;
    return 0;
}
