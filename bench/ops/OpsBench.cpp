// Saves of weighings on the demo plant against the commit floor of the raw client library (6 plain
// INSERTs and a commit on the same server), measured in the same run, alternating pair by pair:
// - latency (p50, p95) of an appended save, the first save of a new document and a transfer, the
//   messages each sends, counted on the client's sockets (data segments sent, TCP_INFO), and the
//   pages the server writes for it (its attachment's I/O statistics);
// - the appended save's rows written by the raw client in the same pairs, its commit timed apart:
//   what the server's work on those tables costs whatever the program does;
// - 8 stations appending to documents of their own at once, against the rate of 8 raw
//   connections doing the floor's transaction, and 8 raw connections writing the same rows;
// - 8, 16, 24 and 32 stations opening new documents of one series at once: rounds per save,
//   failed saves, and whether the numbers drawn have gaps or duplicates.
// The figures go to standard output as a table; scripts/bench-ops runs it.
#include "core/Dates.h"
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
#include <memory>
#include <mutex>
#include <optional>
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

// The appended save's own rows written by the raw client in one transaction, 6 statements sent as
// text (no prepare kept) and a commit: a copy of the last weighing with its movement line, the
// stock card and register additions, the history line and the book price read. It shows what the
// server's work on those tables costs (their indexes are written at the commit), apart from the
// program's.
struct SameWrites {
    // After the document's first save: `rw` holds what it stored.
    SameWrites(const TRekWaga& rw, const QDate& docDate)
        : numfak(rw.NUMFAK), rokmc(YearMonth(docDate)), mag(rw.MAGAZYN), asort(rw.ASORT),
          year(QString::number(docDate.year())), package(rw.NR_PACZKI), klucz(rw.KLUCZ) {}
    fb::Attachment a{plant().opt};
    const QString numfak, rokmc, mag, asort, year;
    const int package;
    const qint64 klucz;
    double commitUs = 0; // the last run's commit
    void once() {
        const QString w = QStringLiteral(
            "ASORT,CENA,CZAS,DATA,DOKAD,EAN,EAN_POJ,EAN_POJ2,IDW,NR_PACZKI,ILOSC,KLASAE,KOD,KOD_OP,KOD_POJ,"
            "MAGAZYN,NR_TATU,NR_TERM,NR_ZAMOW,NUMFAK,OPERATOR,DATA_PART,PARTIA,ROBR,SKAD,STANOWISKO,STATUS,"
            "SZTUKI,TARA_FOLIA,TARA_POJ,TERMIN_P,TRASA,TYPM,UPUST,NR_ZLEC,DATA_OBTE,PARTIA_WE");
        fb::Transaction tr(a);
        fb::executeImmediate(a, tr,
                             QStringLiteral("insert into wazenia (%1) select %1 from wazenia where klucz=%2")
                                 .arg(w)
                                 .arg(klucz));
        fb::executeImmediateInt(
            a, tr, QStringLiteral("select first 1 cena_1 from kartas%1 where asort='%2'").arg(year, asort));
        fb::executeImmediate(
            a, tr,
            QStringLiteral(
                "insert into maga%1 (asort,cena,data_dwp,data_faktury,data_wplywu,fv,grupa_as,ilosc,"
                "jm,kierunek,kod,magazyn,nr_dok,nr_paczki,nr_tatu,numfak,operator,partia,robr,rodz_dok,"
                "rokmc,typm,wartosc,data_wpisu) select first 1 asort,cena,data_dwp,data_faktury,"
                "data_wplywu,fv,grupa_as,ilosc,jm,kierunek,kod,magazyn,nr_dok,nr_paczki,nr_tatu,"
                "numfak,operator,partia,robr,rodz_dok,rokmc,typm,wartosc,current_timestamp from "
                "maga%1 where nr_paczki=%2")
                .arg(year)
                .arg(package));
        fb::executeImmediate(a, tr,
                             QStringLiteral("update kama%1 set przychody=przychody+0,rozchody=rozchody+1.5 "
                                            "where rokmc='%2' and typm=1 and magazyn='%3' and asort='%4'")
                                 .arg(year, rokmc, mag, asort));
        fb::executeImmediate(
            a, tr,
            QStringLiteral("insert into WR_Hst (czas,operator,stnwsk,vrs,typ,protok_wagi,opis) values "
                           "(current_timestamp,'SYSDBA','SW01','1',0,0,'UpdtKama %1')")
                .arg(numfak));
        fb::executeImmediate(
            a, tr, QStringLiteral("update RejMag set ilosc=ilosc+1.5 where nr_Paczki=%1").arg(package));
        const auto t0 = Clock::now();
        tr.commit();
        commitUs = since(t0);
    }
};

// Pages the server has written for an attachment (its I/O statistics), read on a connection of
// its own.
struct PageWrites {
    fb::Attachment mon{plant().opt};
    long of(qint64 id) {
        fb::Transaction tr(mon, fb::Transaction::Kind::ReadOnly);
        return fb::executeImmediateInt(
                   mon, tr,
                   QStringLiteral("select s.mon$page_writes from mon$attachments t join mon$io_stats s on "
                                  "s.mon$stat_id=t.mon$stat_id where t.mon$attachment_id=%1")
                       .arg(id))
            .toLongLong();
    }
};

enum class Kind { Appended, NewDocument, Transfer };
const char* name(Kind k) {
    return k == Kind::Appended ? "appended" : k == Kind::NewDocument ? "new document" : "transfer";
}

struct Latency {
    Samples save, floor, same, sameCommit;
    double messages = 0, floorMessages = 0;
    long rounds = 0;
    long pages = 0, floorPages = 0, samePages = 0; // pages written, all pairs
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
    const bool withSame = kind == Kind::Appended;
    std::optional<SameWrites> same;
    if (withSame) same.emplace(rw, stn.DataDok);
    PageWrites pw;
    const qint64 saver = dm().ReadInteger(
        QStringLiteral("ID"), QStringLiteral("select current_connection as id from rdb$database"), 0);
    const qint64 floorer = floor.a.id(), samer = withSame ? same->a.id() : 0;
    Latency out;
    long msgs = 0, floorMsgs = 0;
    for (int i = -20; i < pairs; ++i) { // the first rounds warm both up and are not counted
        fill(rw, stn, dokad, asort, 1.5);
        ops.UstalTypy(); // the station does this when the document opens, not per save
        if (kind != Kind::NewDocument) {
            rw.NUMFAK = numfak;
            rw.NR_PACZKI = package;
        }
        const bool count = i >= 0 && i < 20; // pages written, on the first 20 counted pairs
        const long p0 = count ? pw.of(saver) : 0;
        const long m0 = bench::messagesSent();
        auto t0 = Clock::now();
        const SaveResult r = ops.ZapiszWazenie({kind == Kind::NewDocument});
        const double us = since(t0);
        const long m1 = bench::messagesSent();
        if (!r.ok) fail(r.error);
        const long p1 = count ? pw.of(floorer) : 0;
        const long m1b = bench::messagesSent();
        t0 = Clock::now();
        floor.once();
        const double fus = since(t0);
        const long m2 = bench::messagesSent();
        if (count) {
            out.pages += pw.of(saver) - p0;
            out.floorPages += pw.of(floorer) - p1;
        }
        double sus = 0;
        if (withSame) {
            const long p2 = count ? pw.of(samer) : 0;
            t0 = Clock::now();
            same->once();
            sus = since(t0);
            if (count) out.samePages += pw.of(samer) - p2;
        }
        if (i < 0) continue;
        out.save.us.push_back(us);
        out.floor.us.push_back(fus);
        if (withSame) {
            out.same.us.push_back(sus);
            out.sameCommit.us.push_back(same->commitUs);
        }
        msgs += m1 - m0;
        floorMsgs += m2 - m1b;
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

// The raw client writing the appended save's rows on one connection per document at once
// (transactions per second).
double sameRate(const std::vector<std::shared_ptr<SameWrites>>& docs, int perConnection) {
    std::vector<std::thread> threads;
    std::atomic<bool> go{false};
    for (const auto& d : docs)
        threads.emplace_back([&, d] {
            while (!go.load())
                std::this_thread::yield();
            for (int k = 0; k < perConnection; ++k)
                d->once();
        });
    const auto t0 = Clock::now();
    go = true;
    for (auto& t : threads)
        t.join();
    return docs.size() * perConnection / (since(t0) / 1e6);
}

struct Load {
    std::vector<std::shared_ptr<SameWrites>>
        same; // appending: each station's document, for the raw client's side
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
    std::vector<std::shared_ptr<SameWrites>> same;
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
                auto sw = std::make_shared<SameWrites>(rw, station.DataDok);
                std::lock_guard<std::mutex> lock(mutex);
                same.push_back(sw);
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
    l.same = same;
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
    std::printf("%-14s%9s%9s%11s%11s%8s%8s%10s%10s%8s%8s%9s\n", "save", "p50 us", "p95 us", "floor p50",
                "floor p95", "x p50", "x p95", "messages", "floor msg", "rounds", "pages", "floor pg");
    Latency appended;
    for (Kind k : {Kind::Appended, Kind::NewDocument, Kind::Transfer}) {
        Latency l = latency(k, pairs);
        const double s50 = l.save.pct(50), s95 = l.save.pct(95), f50 = l.floor.pct(50), f95 = l.floor.pct(95);
        std::printf("%-14s%9.0f%9.0f%11.0f%11.0f%8.2f%8.2f%10.1f%10.1f%8.2f%8.1f%9.1f\n", name(k), s50, s95,
                    f50, f95, s50 / f50, s95 / f95, l.messages, l.floorMessages, double(l.rounds) / pairs,
                    l.pages / 20.0, l.floorPages / 20.0);
        if (k == Kind::Appended) appended = std::move(l);
    }
    std::printf("goals: appended x p50 <= 2.0, new document and transfer <= 2.5, messages <= 12\n");
    if (!appended.same.us.empty()) {
        // The same rows by the raw client, in the same pairs: the server's share of the appended save.
        const double a50 = appended.save.pct(50), s50 = appended.same.pct(50), f50 = appended.floor.pct(50);
        const double c50 = appended.sameCommit.pct(50);
        std::printf(
            "the appended save's rows written by the raw client (6 statements as text + commit): p50 %.0f "
            "us, "
            "%.2f x floor, %.1f pages written per commit; the save is %.2f x that\n"
            "its commit alone: p50 %.0f us (%.2f x floor); a counter held from its draw to the commit\n"
            "lets one series open at most %.0f documents/s\n",
            s50, s50 / f50, appended.samePages / 20.0, a50 / s50, c50, c50 / f50, 1e6 / c50);
    }
    std::printf("\n");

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
        if (!l.same.empty()) {
            const double f1 = floorRate();
            const double r = sameRate(l.same, perStation);
            const double fr = (f1 + floorRate()) / 2;
            std::printf("%-30s%10.0f%12.0f%8.2f   (the same rows, raw client, a connection per document)\n",
                        "  raw, the save's rows", r, fr, r / fr);
        }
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
