// Zeroing and correcting batches on the demo plant: MM pairs through the corrections warehouse,
// the stock afterwards where the browser reads it for each kind of batch keeping, the history,
// the refusals, and nothing left behind by a failure.
#include "BatchesFixture.h"

#include "batches/Changes.h"
#include "core/State.h"
#include "tools/demo/DemoPlant.h"

#include <chrono>
#include <thread>

using namespace wg;
using namespace wg::batches;

namespace {

const QString kCold = QString::fromLatin1(trade::demo::kColdStore);   // batches in its movement lines
const QString kCured = QString::fromLatin1(trade::demo::kCuredStore); // batches on its stock card
const QString kKor = QString::fromLatin1(trade::demo::kCorrections);

class BatchChangesTest : public test::BatchesDbTest {
protected:
    ZeroRequest zeroOf(const QString& mag, const QString& asort, const QString& batch) {
        Browser b(q, stn, env());
        b.show(day);
        for (int i = 0; i < b.warehouses().size(); ++i)
            if (b.warehouses()[i].code == mag) b.chooseWarehouse(i);
        for (int i = 0; i < b.assortments().size(); ++i)
            if (b.assortments()[i].asort == asort) b.chooseAssortment(i);
        for (int i = 0; i < b.batches().size(); ++i)
            if (b.batches()[i].batch == batch) b.chooseBatch(i);
        const std::optional<ZeroRequest> r = b.zeroRequest();
        EXPECT_TRUE(r && r->batch == batch) << "the browser does not list batch " << batch.toStdString();
        return r.value_or(ZeroRequest{});
    }
    int mmLines() {
        return count(QStringLiteral("MAGA") + y(),
                     QStringLiteral("RODZ_DOK='MM' and (MAGAZYN='%1' or KIERUNEK='%1')").arg(kKor));
    }
    // Everything a change could leave behind: movement lines, register rows, stock cards, counters.
    QStringList footprint() {
        QStringList out;
        for (const QString& sql :
             {QStringLiteral("select count(*), coalesce(sum(ilosc), 0) from maga%1").arg(y()),
              QStringLiteral("select count(*), coalesce(sum(ilosc), 0) from rejmag"),
              QStringLiteral("select count(*), coalesce(sum(przychody - rozchody), 0) from kama%1").arg(y()),
              QStringLiteral("select count(*), coalesce(sum(licznik), 0) from licznikdok")}) {
            const DataSet ds = q.Open(sql);
            out << ds.value(0).toString() + '/' + ds.value(1).toString();
        }
        return out;
    }
};

// A batch of 12.5 kg zeroed into the corrections warehouse, in each kind of batch keeping: two MM
// lines with their own packages, cross-referenced in the register, numbered each for its own
// warehouse; the batch at 0 in the browser afterwards; "Wyzerowana" in the history.
TEST_F(BatchChangesTest, ZeroingTakesTheWholeBatchIntoTheCorrectionsWarehouse) {
    for (const QString& mag : {kCold, kCured}) {
        SCOPED_TRACE(mag.toStdString());
        const QString asort = stockedAsort(mag);
        const QString batch = QStringLiteral("Z") + mag + QStringLiteral("125");
        receive(mag, asort, batch, 12.5);
        ASSERT_DOUBLE_EQ(shown(mag, asort).value(batch), 12.5);

        // The station's document date is elsewhere: the change keeps to its own date.
        const QDate stationDate = day.addMonths(-1);
        stn.DataDok = stationDate;
        ZeroRequest r = zeroOf(mag, asort, batch);
        ASSERT_DOUBLE_EQ(r.stock, 12.5);
        EXPECT_EQ(zeroQuestion(r), r.asort.name + QStringLiteral("\r\nMag: ") + mag +
                                       QStringLiteral(" Asort: ") + asort + QStringLiteral(" Partia ") +
                                       batch +
                                       QStringLiteral(" Stan: 12.500\r\n\r\nCzy naprawdę wyzerować partię?"));
        const ChangeResult res = zeroBatch(q, stn, r);
        ASSERT_TRUE(res.ok) << res.error.toStdString();
        EXPECT_EQ(stn.DataDok, stationDate);

        DataSet lines =
            q.Open(QStringLiteral("select * from maga%1 where rodz_dok='MM' and partia=? order by robr desc")
                       .arg(y()),
                   {batch});
        ASSERT_EQ(lines.recordCount(), 2);
        const int out = int(lines.integer(QStringLiteral("NR_PACZKI")));
        EXPECT_EQ(lines.integer(QStringLiteral("ROBR")), 2);
        EXPECT_EQ(lines.str(QStringLiteral("MAGAZYN")), mag);
        EXPECT_EQ(lines.str(QStringLiteral("KIERUNEK")), kKor);
        EXPECT_DOUBLE_EQ(lines.number(QStringLiteral("ILOSC")), 12.5);
        EXPECT_EQ(lines.date(QStringLiteral("DATA_DWP")), day);
        EXPECT_EQ(lines.str(QStringLiteral("ROKMC")), mk());
        EXPECT_TRUE(lines.str(QStringLiteral("NUMFAK")).startsWith(QStringLiteral("MM/") + mag + '/'))
            << lines.str(QStringLiteral("NUMFAK")).toStdString();
        lines.next();
        const int in = int(lines.integer(QStringLiteral("NR_PACZKI")));
        EXPECT_EQ(lines.integer(QStringLiteral("ROBR")), 1);
        EXPECT_EQ(lines.str(QStringLiteral("MAGAZYN")), kKor);
        EXPECT_EQ(lines.str(QStringLiteral("KIERUNEK")), mag);
        EXPECT_DOUBLE_EQ(lines.number(QStringLiteral("ILOSC")), 12.5);
        EXPECT_TRUE(lines.str(QStringLiteral("NUMFAK")).startsWith(QStringLiteral("MM/KOR/")))
            << lines.str(QStringLiteral("NUMFAK")).toStdString();
        EXPECT_NE(out, in);
        EXPECT_GT(out, 0);
        EXPECT_GT(in, 0);
        // The register pairs the two packages.
        EXPECT_EQ(q.ReadInteger(QStringLiteral("NR_PACZKI2"),
                                QStringLiteral("select nr_paczki2 from rejmag where nr_paczki=?"), -1, {out}),
                  in);
        EXPECT_EQ(q.ReadInteger(QStringLiteral("NR_PACZKI2"),
                                QStringLiteral("select nr_paczki2 from rejmag where nr_paczki=?"), -1, {in}),
                  out);

        EXPECT_FALSE(shown(mag, asort).contains(batch)) << "the zeroed batch still shows stock";
        EXPECT_DOUBLE_EQ(shown(kKor, asort).value(batch), 12.5);
        EXPECT_EQ(historyRows(QStringLiteral("Wyzerowana Mag: ") + mag + QStringLiteral(" Asort: ") + asort +
                              QStringLiteral(" Partia ") + batch + QStringLiteral(" Stan: 12.500%")),
                  1);
        EXPECT_EQ(res.history, QStringLiteral("Wyzerowana ") + zeroDetails(r));
        stn.DataDok = day;
    }
    // The batch row of the card that keeps batches carries the issue.
    EXPECT_DOUBLE_EQ(
        q.ReadFloat(
            QStringLiteral("S"),
            QStringLiteral("select sp + przychody - rozchody as s from kama%1 where rokmc=? and typm=3 "
                           "and magazyn=? and partia=?")
                .arg(y()),
            -1, {mk(), kCured, QStringLiteral("Z02125")}),
        0);
}

// A correction with both fields moves exactly the quantity from one batch to the other, in each
// kind of batch keeping; the corrections warehouse ends where it started.
TEST_F(BatchChangesTest, CorrectionMovesExactlyTheQuantityBetweenTwoBatches) {
    for (const QString& mag : {kCold, kCured}) {
        SCOPED_TRACE(mag.toStdString());
        const QString asort = stockedAsort(mag);
        const QString a = QStringLiteral("KA") + mag, b = QStringLiteral("KB") + mag;
        receive(mag, asort, a, 12.5);
        receive(mag, asort, b, 3);
        const QMap<QString, double> before = shown(mag, asort);
        const auto counted = [&] {
            return q.ReadInteger(QStringLiteral("N"),
                                 QStringLiteral("select sum(licznik) as n from licznikdok"), 0);
        };
        const int counters = counted();

        CorrectionRequest r{mag, card(asort), a, b, 4.25, day, st().plant.MagKPart};
        const ChangeResult res = correctBatch(q, stn, r);
        ASSERT_TRUE(res.ok) << res.error.toStdString();
        const QMap<QString, double> after = shown(mag, asort);
        EXPECT_NEAR(after.value(a), before.value(a) - 4.25, 1e-9);
        EXPECT_NEAR(after.value(b), before.value(b) + 4.25, 1e-9);
        EXPECT_NEAR(net(mag, asort, a), 12.5 - 4.25, 1e-9);
        EXPECT_NEAR(net(mag, asort, b), 3 + 4.25, 1e-9);
        EXPECT_NEAR(net(kKor, asort, a), 4.25, 1e-9);
        EXPECT_NEAR(net(kKor, asort, b), -4.25, 1e-9);
        // Two MM pairs, each numbered for the warehouse it leaves, four packages.
        ASSERT_EQ(res.halves.size(), 4);
        EXPECT_EQ(res.halves[0].number, res.halves[1].number);
        EXPECT_EQ(res.halves[2].number, res.halves[3].number);
        EXPECT_TRUE(res.halves[0].number.startsWith(QStringLiteral("MM/") + mag + '/'));
        EXPECT_TRUE(res.halves[2].number.startsWith(QStringLiteral("MM/KOR/")));
        QSet<int> packages;
        for (const HalfWritten& h : res.halves)
            packages << h.package;
        EXPECT_EQ(packages.size(), 4);
        EXPECT_EQ(res.halves[0].package2, res.halves[1].package);
        EXPECT_EQ(counted(), counters + 2) << "one number drawn per MM pair";
        EXPECT_EQ(historyRows(QStringLiteral("Korekta partii Magazyn ") + mag + QStringLiteral("%Partia ") +
                              a + QStringLiteral(" -> ") + b + QStringLiteral(" 4.250")),
                  1);
    }
}

// "Dopisz do partii" alone adds stock to a batch and takes it from the corrections warehouse.
TEST_F(BatchChangesTest, AddingToABatchTakesItFromTheCorrectionsWarehouse) {
    const QString asort = stockedAsort(kCold);
    const ChangeResult res =
        correctBatch(q, stn, {kCold, card(asort), {}, QStringLiteral("NOWA1"), 2, day, st().plant.MagKPart});
    ASSERT_TRUE(res.ok) << res.error.toStdString();
    EXPECT_DOUBLE_EQ(shown(kCold, asort).value(QStringLiteral("NOWA1")), 2);
    EXPECT_DOUBLE_EQ(net(kKor, asort, QStringLiteral("NOWA1")), -2);
    ASSERT_EQ(res.halves.size(), 2);
    EXPECT_EQ(res.halves[0].warehouse, kKor);
    EXPECT_EQ(res.halves[0].robr, 2);
    EXPECT_EQ(res.halves[1].warehouse, kCold);
    EXPECT_EQ(historyRows(QStringLiteral("Korekta partii %Partia  -> NOWA1 2.000")), 1);
}

// Without a corrections warehouse neither change writes anything; a change without batch or
// quantity, or one through the corrections warehouse itself, is refused too.
TEST_F(BatchChangesTest, RefusalsWriteNothing) {
    const QString asort = stockedAsort(kCold);
    receive(kCold, asort, QStringLiteral("R1"), 5);
    ZeroRequest z = zeroOf(kCold, asort, QStringLiteral("R1"));
    const QStringList before = footprint();
    struct Case {
        const char* what;
        std::function<ChangeResult()> run;
        QString message;
    };
    const AsortInfo c = card(asort);
    const std::vector<Case> cases = {
        {"zeroing without MagKPart",
         [&] {
             ZeroRequest r = z;
             r.magKPart.clear();
             return zeroBatch(q, stn, r);
         },
         kNoCorrectionsWarehouse},
        {"correction without MagKPart",
         [&] {
             return correctBatch(q, stn, {kCold, c, QStringLiteral("R1"), {}, 1, day, QString()});
         },
         kNoCorrectionsWarehouse},
        {"correction without batches",
         [&] {
             return correctBatch(q, stn, {kCold, c, {}, {}, 1, day, kKor});
         },
         kNoCorrectionParams},
        {"correction of no quantity",
         [&] {
             return correctBatch(q, stn, {kCold, c, QStringLiteral("R1"), {}, 0, day, kKor});
         },
         kNoCorrectionParams},
        {"zeroing in the corrections warehouse",
         [&] {
             ZeroRequest r = z;
             r.warehouse = kKor;
             return zeroBatch(q, stn, r);
         },
         QStringLiteral("Magazyn korekt nie może być korygowany przez samego siebie")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const ChangeResult r = k.run();
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.notice);
        EXPECT_EQ(r.error, k.message);
    }
    EXPECT_EQ(footprint(), before);
    EXPECT_EQ(historyRows(QStringLiteral("Wyzerowana%")), 0);
    EXPECT_EQ(historyRows(QStringLiteral("Korekta partii%")), 0);
}

// A statement refused by the database at any step of a change — the receipt's register row, the
// corrections warehouse's stock card, the history line — leaves nothing of it: no movement line,
// register row, stock-card change or counter step, and no "Wyzerowana"; the error is shown and
// goes to the history as "fmPartie: ".
TEST_F(BatchChangesTest, AFailureInjectedByATriggerLeavesNothing) {
    const QString asort = stockedAsort(kCold);
    receive(kCold, asort, QStringLiteral("F1"), 7);
    const ZeroRequest z = zeroOf(kCold, asort, QStringLiteral("F1"));
    exec(QStringLiteral("create exception E_TEST 'wstrzyknięty błąd'"));
    const QStringList triggers = {
        QStringLiteral(
            "create trigger T_TEST for rejmag before insert as begin if (new.magazyn = 'KOR') then "
            "exception E_TEST; end"),
        QStringLiteral(
            "create trigger T_TEST for kama%1 before insert as begin if (new.magazyn = 'KOR') then exception "
            "E_TEST; end")
            .arg(y()),
        QStringLiteral("create trigger T_TEST for wr_hst before insert as begin if (new.opis starting with "
                       "'Wyzerowana' or "
                       "new.opis starting with 'Korekta') then exception E_TEST; end"),
    };
    for (const QString& trigger : triggers) {
        SCOPED_TRACE(trigger.toStdString());
        exec(trigger);
        const QStringList before = footprint();
        const int failures = historyRows(QStringLiteral("fmPartie: %wstrzyknięty błąd%"));
        const ChangeResult zr = zeroBatch(q, stn, z);
        EXPECT_FALSE(zr.ok);
        EXPECT_FALSE(zr.notice);
        EXPECT_TRUE(zr.error.contains(QStringLiteral("wstrzyknięty błąd")) ||
                    zr.error.contains(QStringLiteral("WR_HST")))
            << zr.error.toStdString();
        const ChangeResult cr =
            correctBatch(q, stn, {kCold, z.asort, QStringLiteral("F1"), QStringLiteral("F2"), 1, day, kKor});
        EXPECT_FALSE(cr.ok);
        EXPECT_EQ(footprint(), before);
        EXPECT_EQ(historyRows(QStringLiteral("Wyzerowana%")), 0);
        EXPECT_EQ(historyRows(QStringLiteral("Korekta partii%")), 0);
        if (!trigger.contains(QStringLiteral("wr_hst"))) {
            EXPECT_EQ(historyRows(QStringLiteral("fmPartie: %wstrzyknięty błąd%")), failures + 2);
        }
        EXPECT_DOUBLE_EQ(shown(kCold, asort).value(QStringLiteral("F1")), 7);
        exec(QStringLiteral("drop trigger T_TEST"));
    }
    // Without the fault the same zeroing goes through.
    EXPECT_TRUE(zeroBatch(q, stn, z).ok);
    EXPECT_FALSE(shown(kCold, asort).contains(QStringLiteral("F1")));
}

} // namespace

namespace {

// Another station holds the warehouse's stock card row while a zeroing writes it: the zeroing's
// card statement waits for the other's commit and writes the row again in the same round (no
// rerun of the whole change) — one MM pair, one history line, and the other's change kept.
TEST_F(BatchChangesTest, AChangeThatMeetsAnotherStationsWriteWaitsForItAndKeepsBoth) {
    const QString asort = stockedAsort(kCold);
    receive(kCold, asort, QStringLiteral("L1"), 6);
    const ZeroRequest z = zeroOf(kCold, asort, QStringLiteral("L1"));
    const QString receipts = QStringLiteral("select przychody from kama%1 where rokmc=? and typm=1 and "
                                            "magazyn=? and asort=?")
                                 .arg(y());
    const double before = q.ReadFloat(QStringLiteral("PRZYCHODY"), receipts, -1, {mk(), kCold, asort});
    Tdm other;
    ASSERT_TRUE(other.connectWith(db->options())) << other.LastError.toStdString();
    other.StartSQLA();
    ASSERT_TRUE(
        other.RunSQL(QStringLiteral("update kama%1 set przychody=przychody+1 where rokmc='%2' and typm=1 and "
                                    "magazyn='%3' and asort='%4'")
                         .arg(y(), mk(), kCold, asort)));
    std::thread station([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        other.EndSQLA(true);
    });
    const ChangeResult r = zeroBatch(q, stn, z);
    station.join();
    other.disconnect();
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.attempts, 1);
    EXPECT_DOUBLE_EQ(q.ReadFloat(QStringLiteral("PRZYCHODY"), receipts, -1, {mk(), kCold, asort}),
                     before + 1);
    EXPECT_EQ(count(QStringLiteral("MAGA") + y(), QStringLiteral("RODZ_DOK='MM' and PARTIA='L1'")), 2);
    EXPECT_EQ(historyRows(QStringLiteral("Wyzerowana%L1%")), 1);
    EXPECT_FALSE(shown(kCold, asort).contains(QStringLiteral("L1")));
}

} // namespace
