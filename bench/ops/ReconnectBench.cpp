// How soon a station saves again once the database server is back, against the raw client library.
// The server (a private one that scripts/bench-reconnect starts: WG_FB_DIR, WG_FB_PORT) is killed
// (kill -9) and started again 1.5 s later, pair after pair; in each pair both sides take one outage,
// the side that goes first alternating from pair to pair:
// - the station: a save every 50 ms through the whole outage, the connection watched every 100 ms
//   with the background reconnect, as the program does;
// - the raw client: every 50 ms, attach (again) and write the commit floor's transaction (6 plain
//   INSERTs and a commit).
// Printed: per pair, the time from the server's port answering again to the first
// save that landed, for both; the medians and their ratio; whether every station time was under 2 s.
#include "core/Literals.h"
#include "core/Records.h"
#include "core/StationContext.h"
#include "db/Query.h"
#include "ops/Save.h"
#include "ops/Weighing.h"
#include "support/BenchPlant.h"
#include "tools/demo/DemoPlant.h"

#include <QFile>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace wg;
using Clock = std::chrono::steady_clock;

namespace {

// Whether the server's port answers (a plain TCP connect on loopback).
bool listening(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

double ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Server {
    QString dir, script;
    int port = 0;

    void kill() const {
        QFile f(dir + QStringLiteral("/server.pid"));
        if (!f.open(QIODevice::ReadOnly)) bench::fail(QStringLiteral("no server.pid in ") + dir);
        ::kill(static_cast<pid_t>(f.readAll().trimmed().toInt()), SIGKILL);
        while (listening(port))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    void start() const {
        if (std::system(qPrintable(QStringLiteral("bash ") + script + QStringLiteral(" start >/dev/null"))) !=
            0)
            bench::fail(QStringLiteral("the server did not start"));
    }
    // Kills the server, starts it again 1.5 s later, and runs `attempt` every 50 ms from the kill
    // until it lands: the time from the server being back to that save, in ms.
    double outage(const std::function<bool()>& attempt) const {
        kill();
        const Clock::time_point down = Clock::now();
        std::atomic<Clock::rep> up{0};
        std::thread starter([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            std::thread script([&] { start(); });
            // Back: the moment its port first answers.
            while (!listening(port))
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            up = Clock::now().time_since_epoch().count();
            script.join();
        });
        Clock::time_point landed;
        for (;;) {
            if (attempt()) {
                landed = Clock::now();
                break;
            }
            if (ms(down, Clock::now()) > 60000)
                bench::fail(QStringLiteral("no save a minute after the kill"));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        starter.join();
        return ms(Clock::time_point(Clock::duration(up.load())), landed);
    }
};

} // namespace

int main() {
    Server server{bench::env("WG_FB_DIR", ""), bench::env("WG_FIREBIRD_SCRIPT", "scripts/firebird"),
                  bench::env("WG_FB_PORT", "0").toInt()};
    if (server.dir.isEmpty() || server.port <= 0)
        bench::fail(QStringLiteral("run it through scripts/bench-reconnect"));
    const int pairs = bench::env("WG_BENCH_PAIRS", "7").toInt();

    bench::BenchPlant plant(QStringLiteral("bench_reconnect_"));
    {
        fb::Attachment a(plant.opt);
        fb::Transaction tr(a);
        fb::executeImmediate(
            a, tr,
            QStringLiteral(
                "create table BENCH_FLOOR (id integer, txt varchar(40), q numeric(15,4), d date)"));
        tr.commit();
    }
    StationContext station;
    station.DataDok = plant.today;
    station.Stnwsk = QStringLiteral("SW01");
    station.TypStnwsk = 1;
    Tdm& db = dm();
    const QString cold = QString::fromLatin1(trade::demo::kColdStore);
    const QString asort = db.ReadString(
        QStringLiteral("ASORT"), QStringLiteral("select first 1 asort from kartas") +
                                     QString::number(plant.today.year()) + QStringLiteral(" where mag=") +
                                     Q(cold) + QStringLiteral(" order by asort"));
    StationOps ops(db, station);
    TRekWaga& rw = station.RekWaga;
    Clock::time_point lastProbe{};
    const auto stationSave = [&] {
        // The connection watch of the main window, then the station's save.
        if (ms(lastProbe, Clock::now()) >= 100) {
            db.probe();
            lastProbe = Clock::now();
        }
        InitRW(rw, station.DataDok, station);
        rw.SKAD = cold;
        rw.DOKAD = QString::fromLatin1(trade::demo::kCutting);
        rw.ASORT = asort;
        rw.ILOSC = 1.5;
        rw.NR_TERM = 1;
        rw.JM = QStringLiteral("KG");
        rw.PARTIA = QString::number(station.DataDok.dayOfYear()).rightJustified(3, '0') + asort;
        // The station's save handler: its reads throw on a lost connection, ending the save as failed
        // (GuardSave in the program).
        try {
            ops.UstalTypy();
            return ops.ZapiszWazenie({true}).ok;
        } catch (const fb::Error&) {
            return false;
        }
    };
    if (!stationSave()) bench::fail(db.LastError);
    db.setBackgroundReconnect(true);

    // The raw client: its attachment, made again after every failure.
    std::unique_ptr<fb::Attachment> raw;
    int id = 0;
    const auto rawSave = [&] {
        try {
            if (!raw) raw = std::make_unique<fb::Attachment>(plant.opt);
            fb::Transaction tr(*raw);
            for (int i = 0; i < 6; ++i)
                fb::executeImmediate(
                    *raw, tr,
                    QStringLiteral("insert into BENCH_FLOOR (id,txt,q,d) values (%1,'floor %2',"
                                   "1.5,current_date)")
                        .arg(++id)
                        .arg(i));
            tr.commit();
            return true;
        } catch (const fb::Error&) {
            raw.reset();
            return false;
        }
    };
    if (!rawSave()) bench::fail(QStringLiteral("the raw client cannot write"));

    std::vector<double> stationMs, rawMs;
    std::printf("The first save after the server is back (kill -9, started again 1.5 s later), ms\n");
    std::printf("%-6s%-10s%12s%12s%8s\n", "pair", "first", "station", "raw", "ratio");
    for (int pair = 0; pair < pairs; ++pair) {
        const bool stationFirst = pair % 2 == 0;
        double s = 0, r = 0;
        for (int side = 0; side < 2; ++side) {
            if ((side == 0) == stationFirst)
                s = server.outage(stationSave);
            else
                r = server.outage(rawSave);
        }
        stationMs.push_back(s);
        rawMs.push_back(r);
        std::printf("%-6d%-10s%12.0f%12.0f%8.2f\n", pair + 1, stationFirst ? "station" : "raw", s, r,
                    s / std::max(1.0, r));
        std::fflush(stdout);
    }
    const double ms0 = median(stationMs), mr = median(rawMs);
    std::printf("median: station %.0f ms, raw client %.0f ms, ratio %.2f\n", ms0, mr,
                ms0 / std::max(1.0, mr));
    std::printf("goal, every station time under 2000 ms: %s (worst %.0f ms)\n",
                *std::max_element(stationMs.begin(), stationMs.end()) < 2000 ? "met" : "NOT met",
                *std::max_element(stationMs.begin(), stationMs.end()));
    db.setBackgroundReconnect(false);
    return 0;
}
