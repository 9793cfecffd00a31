// The dispatch station on the demo plant against the raw client library, in the same run,
// alternating pair by pair (the order swapped every pair):
// - opening a route of 500 orders (the orders list, with the first order's note) against the raw
//   client fetching the same orders;
// - opening an order of 40 lines with 200 weighings (its lines through the order-lines procedure
//   and its weighings) against the raw client fetching the same rows with the same statements;
// - one dispatch save (the order read inside the save, the row inserted returning its key, the
//   commit) against the commit floor of its row (the same row inserted by the raw client with its
//   values written in the statement, and the commit), with the messages each sends to the server,
//   counted on the client's sockets;
// - closing an order of 500 weighings into the buffer warehouse (status, header totals, the
//   transfer's two lines per weighing, the stock cards of both warehouses, the order moved)
//   against the raw client making the same inserts and updates (the same lines inserted with their
//   values in the statements, the same stock-card rows updated, the same orders and weighings
//   updated) and committing, each pair on orders of its own made alike.
// The figures go to standard output as a table; scripts/bench-dispatch runs it.
#include "core/Dates.h"
#include "core/Literals.h"
#include "core/Records.h"
#include "core/State.h"
#include "core/StationContext.h"
#include "db/Query.h"
#include "dispatch/DispatchData.h"
#include "ops/Weighing.h"
#include "support/BenchPlant.h"
#include "support/Raw.h"
#include "tools/demo/DemoPlant.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace wg;
using Clock = std::chrono::steady_clock;

namespace {

using bench::env;
using bench::fail;

constexpr int kRoute = 9001;      // the route of 500 orders
constexpr int kOrderRoute = 9002; // the route of the orders weighed here
constexpr int kRouteOrders = 500, kLines = 40, kWeighingsPerLine = 5, kClosedWeighings = 500;

double since(Clock::time_point t0) {
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

double pct(std::vector<double> v, int p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, v.size() * p / 100)];
}

// The demo plant with a dispatch station at the cold store, a route of 500 orders, an order of 40
// lines with 200 weighings and an order the saves go to.
struct Plant : bench::BenchPlant {
    StationContext station;
    const QString cold = QString::fromLatin1(trade::demo::kColdStore);
    QStringList asorts; // the big order's assortments, one per line
    int kod = 0;        // the customer of the weighed orders
    const QString bigOrder = QStringLiteral("BENCH/40"), saveOrder = QStringLiteral("BENCH/S");

    Plant() : BenchPlant(QStringLiteral("bench_dispatch_")) {
        station.Stnwsk = QStringLiteral("SW05");
        station.TypStnwsk = 0;
        station.DataPracy = station.DataDok = today;
        station.KartasCurrent = QStringLiteral("KARTAS%1").arg(today.year());
        station.par.MMAGAZYN = cold;
        station.par.NRND = 2;
        station.par.NBROUND = 1;
        QList<int> customers;
        DataSet c = dm().Open(QStringLiteral("select kod from kartod order by kod"));
        for (c.first(); !c.eof(); c.next())
            customers << int(c.integer(QStringLiteral("KOD")));
        // Goods of the card (containers aside, as the order's lines leave them out).
        const QString containers = st().plant.KodyPojemSql;
        DataSet a = dm().Open(QStringLiteral("select first %1 asort from kartas%2%3 order by asort")
                                  .arg(kLines)
                                  .arg(today.year())
                                  .arg(containers.isEmpty()
                                           ? QString()
                                           : QStringLiteral(" where asort not in (") + containers + ')'));
        for (a.first(); !a.eof(); a.next())
            asorts << a.str(QStringLiteral("ASORT"));
        if (customers.isEmpty() || asorts.size() < kLines) fail(QStringLiteral("demo plant too small"));
        kod = customers.first();

        dm().StartSQLA();
        const QString dysponent = QStringLiteral(
            "insert into dysponent (nr_paczki,data,trasa,nr_kol_tra,kod,nr_zamow,szt_zam,ilosc_zam,szt_wyd,"
            "ilosc_wyd,status,priorytet,magazyn) values (?,?,?,?,?,?,0,?,0,0,0,?,?)");
        for (int i = 1; i <= kRouteOrders; ++i)
            dm().RunSQL(dysponent, {900000 + i, today, kRoute, i, customers[i % customers.size()],
                                    QStringLiteral("BENCH/R%1").arg(i), 100.0, i % 50 == 0 ? 1 : 0, cold});
        for (const QString& nr : {bigOrder, saveOrder}) {
            const int package = nr == bigOrder ? 899998 : 899999;
            dm().RunSQL(dysponent, {package, today, kOrderRoute, 1, kod, nr, 1000.0, 0, cold});
            dm().RunSQL(
                QStringLiteral("insert into zzamsprz (nr_zamow,kod,data,termin_dostawy,info1,awizacja,"
                               "magazyn,nr_paczki) values (?,?,?,?,?,'',?,?)"),
                {nr, kod, today.addDays(-1), today, QStringLiteral("Dostawa do 6:00"), cold, package});
            const int lines = nr == bigOrder ? kLines : 1;
            for (int lp = 1; lp <= lines; ++lp)
                dm().RunSQL(
                    QStringLiteral("insert into zamsprz (nr_zamow,lp,kod,termin_dostawy,data,asort,ilosc,"
                                   "ilosc2jm,cena,procent_upustu,info1,wsk,nr_paczki,magazyn) values "
                                   "(?,?,?,?,?,?,100,0,?,0,?,0,?,?)"),
                    {nr, lp, kod, today, today.addDays(-1), asorts[lp - 1], lp % 2 ? 12.5 : 0.0,
                     lp == 3 ? QStringLiteral("Krojone w plastry") : QString(), package, cold});
        }
        if (!dm().EndSQLA(true)) fail(QStringLiteral("orders: ") + dm().LastError);

        TdmWD wd(dm(), station);
        for (int lp = 1; lp <= kLines; ++lp)
            for (int k = 0; k < kWeighingsPerLine; ++k) {
                fill(bigOrder, asorts[lp - 1], 10 + k);
                station.RekWaga.CENA = lp % 2 ? 12.5 : 0;
                const SaveResult r = wd.ZapisWagaWyd(WydSaveOptions{false, true, cold});
                if (!r.ok) fail(QStringLiteral("weighings: ") + r.error);
            }
    }

    void fill(const QString& order, const QString& asort, double q) {
        TRekWaga& rw = station.RekWaga;
        InitRW(rw, today, station);
        rw.KOD = kod;
        rw.NR_ZAMOW = order;
        rw.TRASA = kOrderRoute;
        rw.ASORT = asort;
        rw.ILOSC = q;
        rw.PARTIA = QString::number(today.dayOfYear()).rightJustified(3, '0') + asort;
        rw.MAGWYD = cold;
    }
};

Plant& plant() {
    static Plant p;
    return p;
}

// A value as an SQL literal of the raw statements.
QString literal(const QVariant& v) {
    if (v.isNull()) return QStringLiteral("null");
    switch (v.typeId()) {
    case QMetaType::QString:
        return Q(v.toString());
    case QMetaType::QDate:
        return D(v.toDate());
    case QMetaType::QDateTime:
        return StampLit(v.toDateTime());
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatLit(v.toDouble());
    default:
        return v.toString();
    }
}

// Orders to close: each a copy of a template of 500 weighings (40 assortments, their batches and
// prices) under a number and package of its own, made before it is measured.
struct Closing {
    Plant& p = plant();
    int next = 0;
    const QString year = QString::number(p.today.year());

    Closing() {
        dm().StartSQLA();
        for (int i = 0; i < kClosedWeighings; ++i) {
            const QString asort = p.asorts[i % kLines];
            dm().RunSQL(
                QStringLiteral("insert into wazenia (data,kod,trasa,nr_zamow,magazyn,asort,ilosc,sztuki,"
                               "cena,upust,status,stanowisko,kod_op,nr_term,operator,czas,partia) values "
                               "(?,?,?,'BENCH/TPL',?,?,?,0,?,0,3,'SW05','',0,'SYSDBA',current_timestamp,?)"),
                {p.today, p.kod, kOrderRoute, p.cold, asort, 1.0 + (i % 17) * 0.125, (i % 3) * 4.5,
                 QString::number(p.today.dayOfYear()).rightJustified(3, '0') + asort});
        }
        if (!dm().EndSQLA(true)) fail(QStringLiteral("closing template: ") + dm().LastError);
    }
    // A new order of 500 weighings: its number.
    QString make() {
        const QString nr = QStringLiteral("BENCH/C%1").arg(++next);
        const int package = 700000 + next;
        dm().StartSQLA();
        dm().RunSQL(
            QStringLiteral("insert into dysponent (nr_paczki,data,trasa,nr_kol_tra,kod,nr_zamow,szt_zam,"
                           "ilosc_zam,szt_wyd,ilosc_wyd,status,priorytet,magazyn) values "
                           "(?,?,?,1,?,?,0,1000,0,0,2,0,?)"),
            {package, p.today, kOrderRoute, p.kod, nr, p.cold});
        dm().RunSQL(
            QStringLiteral("insert into wazenia (data,kod,trasa,nr_zamow,magazyn,asort,ilosc,sztuki,cena,"
                           "upust,status,stanowisko,kod_op,nr_term,operator,czas,partia) select data,kod,"
                           "trasa,?,magazyn,asort,ilosc,sztuki,cena,upust,status,stanowisko,kod_op,nr_term,"
                           "operator,czas,partia from wazenia where nr_zamow='BENCH/TPL'"),
            {nr});
        if (!dm().EndSQLA(true)) fail(QStringLiteral("order to close: ") + dm().LastError);
        return nr;
    }
    // The program's closing of an order: "Zamówienie zakończone" with the transfer.
    bool close(TdmWD& wd, const QString& nr) {
        TRekWaga& rw = p.station.RekWaga;
        InitRW(rw, p.today, p.station);
        rw.NR_ZAMOW = nr;
        rw.KOD = p.kod;
        rw.TRASA = kOrderRoute;
        rw.STATUS = 2;
        CloseRequest q;
        q.choice = kCloseCompleted;
        q.transfer = true;
        const CloseResult r = wd.CLoseDokEnd(q);
        if (!r.ok) std::fprintf(stderr, "closing: %s\n", qPrintable(r.error));
        return r.ok;
    }
    // The same inserts and updates for another order, from the rows a closing wrote for `closed`:
    // statements with {ORDER} for the order number and {PACKAGE} for its package.
    QStringList rawWrites(const QString& closed) {
        QStringList out;
        const QString maga = QStringLiteral("MAGA") + year;
        DataSet m = dm().Open(QStringLiteral("select * from ") + maga +
                              QStringLiteral(" where rodz_dok='MM' and nr_zamow=") + Q(closed));
        if (m.recordCount() != 2 * kClosedWeighings)
            fail(QStringLiteral("closing wrote %1 lines").arg(m.recordCount()));
        struct Card {
            QString mag, asort, partia;
            double cena = 0, q = 0;
            int robr = 0;
        };
        QList<Card> cards;
        const QString cols = m.fields().join(u',');
        for (m.first(); !m.eof(); m.next()) {
            QStringList values;
            for (int c = 0; c < m.fields().size(); ++c) {
                const QString f = m.fields()[c].toUpper();
                values << (f == QLatin1String("NR_ZAMOW") ? QStringLiteral("'{ORDER}'")
                           : f == QLatin1String("ID") || f == QLatin1String("KLUCZ") ? QStringLiteral("null")
                                                                                     : literal(m.value(c)));
            }
            out << QStringLiteral("insert into ") + maga + QStringLiteral(" (") + cols +
                       QStringLiteral(") values (") + values.join(u',') + u')';
            const Card c{m.str(QStringLiteral("MAGAZYN")),  m.str(QStringLiteral("ASORT")),
                         m.str(QStringLiteral("PARTIA")),   m.number(QStringLiteral("CENA_BRUTTO")),
                         m.number(QStringLiteral("ILOSC")), int(m.integer(QStringLiteral("ROBR")))};
            auto it = std::find_if(cards.begin(), cards.end(), [&](const Card& k) {
                return k.mag == c.mag && k.asort == c.asort && k.partia == c.partia && k.cena == c.cena &&
                       k.robr == c.robr;
            });
            if (it == cards.end())
                cards << c;
            else
                it->q += c.q;
        }
        const QString rokmc = YearMonth(p.today), buf = QString::fromLatin1(trade::demo::kBuffer);
        for (const Card& c : cards) {
            const QString add = c.robr == 1 ? QStringLiteral(" SET PRZYCHODY=PRZYCHODY+%1").arg(c.q)
                                            : QStringLiteral(" SET ROZCHODY=ROZCHODY+%1").arg(c.q);
            out << QStringLiteral("UPDATE KAMA") + year + add + QStringLiteral(" WHERE ROKMC=") + Q(rokmc) +
                       QStringLiteral(" AND TYPM=1 and MAGAZYN=") + Q(c.mag) + QStringLiteral(" and ASORT=") +
                       Q(c.asort);
            if (c.mag == buf)
                out << QStringLiteral("UPDATE KAMA") + year + add + QStringLiteral(" WHERE ROKMC=") +
                           Q(rokmc) + QStringLiteral(" AND TYPM=2 and MAGAZYN=") + Q(c.mag) +
                           QStringLiteral(" and ASORT=") + Q(c.asort) + QStringLiteral(" AND PARTIA=") +
                           Q(c.partia) + QStringLiteral(" AND CENA=") + FloatLit(c.cena);
        }
        const QString where = QStringLiteral(" where nr_zamow='{ORDER}' and data=") + D(p.today) +
                              QStringLiteral(" and kod=") + QString::number(p.kod);
        out << QStringLiteral("update dysponent set status=3, typm=0") + where
            << QStringLiteral("update wazenia set status=3, typm=0") + where
            << QStringLiteral("update LICZNIKDOK set licznik=licznik+1 where rok=0")
            << QStringLiteral("update LICZNIKDOK set licznik=licznik+1 where rok=0")
            << QStringLiteral("update dysponent set magazyn='BUF' where nr_paczki={PACKAGE}")
            << QStringLiteral("update zamsprz set magazyn='BUF' where nr_paczki={PACKAGE}")
            << QStringLiteral("update zzamsprz set magazyn='BUF' where nr_paczki={PACKAGE}")
            << QStringLiteral("update wazenia set magazyn='BUF' where data=") + D(p.today) +
                   QStringLiteral(" and nr_zamow='{ORDER}' and kod=") + QString::number(p.kod);
        return out;
    }
};

struct Pair {
    std::vector<double> a, b;
    long aMsgs = 0, bMsgs = 0;
};

// `program` and `raw` alternately, the order swapped every pair; the first rounds warm both up.
// `before` runs untimed ahead of each pair.
Pair alternate(int pairs, const std::function<void()>& program, const std::function<void()>& raw,
               const std::function<void()>& before = {}, int warmup = 10) {
    Pair out;
    const auto timed = [](const std::function<void()>& f, std::vector<double>* into, long* msgs) {
        const long m0 = bench::messagesSent();
        const auto t0 = Clock::now();
        f();
        const double us = since(t0);
        if (into) {
            into->push_back(us);
            *msgs += bench::messagesSent() - m0;
        }
    };
    for (int i = -warmup; i < pairs; ++i) {
        const bool warm = i < 0;
        if (before) before();
        if (i % 2 == 0) {
            timed(program, warm ? nullptr : &out.a, &out.aMsgs);
            timed(raw, warm ? nullptr : &out.b, &out.bMsgs);
        } else {
            timed(raw, warm ? nullptr : &out.b, &out.bMsgs);
            timed(program, warm ? nullptr : &out.a, &out.aMsgs);
        }
    }
    return out;
}

void print(const char* what, Pair& p, int pairs) {
    const double a50 = pct(p.a, 50), a95 = pct(p.a, 95), b50 = pct(p.b, 50), b95 = pct(p.b, 95);
    std::printf("%-34s%9.0f%9.0f%9.0f%9.0f%8.2f%8.2f%10.1f%10.1f\n", what, a50, a95, b50, b95, a50 / b50,
                a95 / b95, double(p.aMsgs) / pairs, double(p.bMsgs) / pairs);
}

} // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Plant& p = plant();
    const int pairs = env("WG_BENCH_PAIRS", "200").toInt();
    TdmWD wd(dm(), p.station);
    std::printf("Dispatch on the demo plant against the raw client library, alternating pair by pair in "
                "this run.\n\n");
    std::printf("%-34s%9s%9s%9s%9s%8s%8s%10s%10s\n", "", "p50 us", "p95 us", "raw p50", "raw p95", "x p50",
                "x p95", "messages", "raw msg");

    // The route: the program's orders list against the same rows fetched by the raw client.
    bench::RawQuery routeRaw(
        p.opt,
        QStringLiteral(
            "select z.nr_zamow, z.kod, k.nazwa, z.status, z.numfak, z.nr_paczki, iif( z.priorytet=1,"
            "'PRIORYTET', '') as wazne from DYSPONENT z left join kartod k on k.kod=z.kod where "
            "z.data=") +
            D(p.today) + QStringLiteral(" and z.trasa=") + QString::number(kRoute) +
            QStringLiteral(" and z.magazyn=") + Q(p.cold) + QStringLiteral(" and z.status<>9 order by kod"),
        bench::RawQuery::Tx::Kept);
    int rows = 0;
    Pair route = alternate(
        pairs, [&] { wd.OpenZamow(kRoute, p.today); }, [&] { rows = routeRaw.once(); });
    if (wd.zamow().recordCount() != kRouteOrders || rows != kRouteOrders)
        fail(QStringLiteral("route: %1 orders, raw %2").arg(wd.zamow().recordCount()).arg(rows));
    print("route of 500 orders", route, pairs);

    // The order: its lines and weighings against the same statements on the raw client.
    p.fill(p.bigOrder, p.asorts.first(), 1);
    wd.OpenWaga(true);
    bench::RawQuery linesRaw(p.opt, wd.wagaSql(), bench::RawQuery::Tx::Kept);
    bench::RawQuery weighingsRaw(
        p.opt,
        QStringLiteral("select w.czas,w.klucz,w.asort,w.cena,w.upust,w.ean_poj,w.kod_poj,w.ilosc,w.sztuki,"
                       "w.partia,k.jm,k.nazwa,j.czy_kg from Wazenia w  left join kartas") +
            QString::number(p.today.year()) +
            QStringLiteral(" k on w.asort=k.asort  left join jm j  on k.jm=j.kod  where w.nr_zamow=") +
            Q(p.bigOrder) + QStringLiteral("and w.data=") + D(p.today) + QStringLiteral(" and w.kod=") +
            QString::number(p.kod) + QStringLiteral(" and w.asort<>w.kod_poj order by czas desc, klucz desc"),
        bench::RawQuery::Tx::Kept);
    int lines = 0, weighings = 0;
    Pair order = alternate(
        pairs, [&] { wd.OpenWaga(true); },
        [&] {
            lines = linesRaw.once();
            weighings = weighingsRaw.once();
        });
    if (wd.waga().recordCount() != kLines || wd.wazenia().recordCount() != kLines * kWeighingsPerLine ||
        lines != kLines || weighings != kLines * kWeighingsPerLine)
        fail(QStringLiteral("order: %1 lines and %2 weighings, raw %3 and %4")
                 .arg(wd.waga().recordCount())
                 .arg(wd.wazenia().recordCount())
                 .arg(lines)
                 .arg(weighings));
    print("order of 40 lines, 200 weighings", order, pairs);
    std::printf("goal: x p50 <= 1.5\n\n");

    // The save against the commit floor of its row.
    fb::Attachment floorDb(p.opt);
    int n = 0;
    int failed = 0;
    Pair save = alternate(
        pairs,
        [&] {
            p.fill(p.saveOrder, p.asorts.first(), 2.5);
            p.station.RekWaga.CENA = 12.5;
            if (!wd.ZapisWagaWyd(WydSaveOptions{false, true, p.cold}).ok) ++failed;
        },
        [&] {
            fb::Transaction tr(floorDb);
            fb::executeImmediate(
                floorDb, tr,
                QStringLiteral(
                    "insert into wazenia (data,kod,trasa,nr_zamow,magazyn,asort,ilosc,sztuki,cena,upust,"
                    "status,stanowisko,kod_op,nr_term,operator,czas,partia) values (") +
                    D(p.today) + ',' + QString::number(p.kod) + ',' + QString::number(kOrderRoute) + ',' +
                    Q(QStringLiteral("RAW/%1").arg(++n)) + ',' + Q(p.cold) + ',' + Q(p.asorts.first()) +
                    QStringLiteral(",2.5,0,12.5,0,3,'SW05','',0,'SYSDBA',current_timestamp,") +
                    Q(p.station.RekWaga.PARTIA) + ')');
            tr.commit();
        });
    if (failed) fail(QStringLiteral("%1 dispatch saves failed").arg(failed));
    print("dispatch save / its row's floor", save, pairs);
    std::printf("goal: x p50 <= 2.0, messages <= 12\n\n");

    // Closing an order of 500 weighings with its transfer, against the raw client's same writes.
    const int closePairs = env("WG_BENCH_CLOSE_PAIRS", "10").toInt();
    Closing closing;
    const QString first = closing.make();
    if (!closing.close(wd, first)) fail(QStringLiteral("closing failed"));
    const QStringList raw = closing.rawWrites(first);
    QString nextProgram, nextRaw;
    int nextPackage = 0, closeFailed = 0;
    Pair close = alternate(
        closePairs, [&] { closeFailed += closing.close(wd, nextProgram) ? 0 : 1; },
        [&] {
            fb::Transaction tr(floorDb);
            for (const QString& sql : raw)
                fb::executeImmediate(floorDb, tr,
                                     QString(sql)
                                         .replace(QLatin1String("{ORDER}"), nextRaw)
                                         .replace(QLatin1String("{PACKAGE}"), QString::number(nextPackage)));
            tr.commit();
        },
        [&] {
            nextProgram = closing.make();
            nextRaw = closing.make();
            nextPackage = 700000 + closing.next;
        },
        2);
    if (closeFailed) fail(QStringLiteral("%1 closings failed").arg(closeFailed));
    std::printf("(%lld raw statements per closing)\n", static_cast<long long>(raw.size()));
    print("closing 500 weighings + transfer", close, closePairs);
    std::printf("goal: x p50 <= 2.0\n");
    return 0;
}
