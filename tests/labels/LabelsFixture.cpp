/*
 * Prepares the demo plant for label tests and provides the helpers they share. SetUp runs the base
 * setup, loads the demo, runs the refresh and loads the plant-wide parameters. It also names the
 * station SW02 and routes notices into a NoticeLog that the tests inspect. settings overrides
 * margins and font sizes on a copy of the station parameters; order looks up an order of the
 * station's day by country; weigh saves one weighing between the two container-state calls.
 */
#include "LabelsFixture.h"

#include "core/Records.h"
#include "core/State.h"
#include "ops/Refresh.h"
#include "ops/StationParams.h"
#include "ops/Weighing.h"

namespace wg::test {

void LabelsDbTest::SetUp() {
    TradeDbTest::SetUp();
    // Nothing more is prepared when the base setup failed fatally.
    if (HasFatalFailure()) return;
    loadDemo();
    Refresh r(q, &stn);
    QStringList problems;
    // The refresh messages are collected to explain a failed UpdtBaza.
    r.message = [&](const QString& m) { problems << m; };
    ASSERT_TRUE(r.UpdtBaza()) << problems.join('\n').toStdString();
    InitParamOg();
    stn.Stnwsk = QStringLiteral("SW02");
    notices = std::make_shared<NoticeLog>();
    setNoticePresenter(notices);
}

void LabelsDbTest::TearDown() {
    resetNotices();
    TradeDbTest::TearDown();
}

labels::LabelSettings LabelsDbTest::settings(int kind, const QString& pdf) {
    // Working on a copy keeps the overrides out of stn.par.
    StationParams p = stn.par;
    p.PARAMETY = QStringLiteral("15;12;13,2");
    p.FONTSIZEETY = 7;
    p.FONTSIZEETYS = 6;
    labels::LabelSettings s = labels::labelSettingsFrom(p, st().plant, kind, work.path());
    s.pdfPath = pdf;
    return s;
}

LabelsDbTest::Order LabelsDbTest::order(const QString& country) {
    const DataSet ds =
        q.Open(QStringLiteral("select first 1 z.nr_zamow, z.kod from zzamsprz z join kartod k on "
                              "k.kod=z.kod where z.termin_dostawy=? and k.kod_kraju=? order by 1"),
               {stn.DataDok, country});
    EXPECT_FALSE(ds.isEmpty()) << "no order of the day for " << country.toStdString();
    // With no matching order, an empty Order with customer 0 is returned; EXPECT is used instead
    // of ASSERT because the helper returns a value.
    if (ds.isEmpty()) return {};
    return {ds.str(QStringLiteral("NR_ZAMOW")), static_cast<int>(ds.integer(QStringLiteral("KOD")))};
}

void LabelsDbTest::weigh(labels::ContainerState& cs, const Order& o, const QString& asort, double qty,
                         const QString& batch) {
    TRekWaga rw;
    InitRW(rw, stn.DataDok, stn);
    rw.KOD = o.customer;
    rw.NR_ZAMOW = o.nr;
    rw.ASORT = asort;
    rw.ILOSC = qty;
    rw.PARTIA = batch;
    rw.STANOWISKO = stn.Stnwsk;
    rw.NR_TERM = 2;
    // stampWeighing must come before the save, and afterSave after it.
    labels::stampWeighing(cs, rw);
    Tdmu ops(q, stn, rw);
    ASSERT_TRUE(ops.ZapisWazenia()) << q.LastError.toStdString();
    labels::afterSave(cs);
}

} // namespace wg::test
