/*
 * Prepares each demo station test: SetUp builds on the trade database fixture, loads the demo
 * plant for the station's working day, refreshes it, captures the operator's notices and names the
 * station SW03. TearDown restores the notice presenter before the base cleanup. station() writes
 * SW03's parameter rows through param() and then loads them with InitZmienne4, so it must run
 * before a test reads station values. num and str read the first column of the first row, giving 0
 * or an empty string when the query returns no row.
 */
#include "production/KindsFixture.h"

#include "core/Records.h"
#include "core/State.h"
#include "db/Query.h"
#include "ops/Refresh.h"
#include "ops/StationParams.h"

namespace wg::test {

void DemoStationTest::SetUp() {
    TradeDbTest::SetUp();
    // A fatal failure in the base SetUp leaves no database to load into, so the rest is skipped.
    if (HasFatalFailure()) return;
    today = stn.DataDok;
    ASSERT_TRUE(loadDemo(today).ok);
    Refresh r(q, &stn);
    ASSERT_TRUE(r.UpdtBaza()) << r.problems().join('\n').toStdString();
    notices = std::make_shared<CapturedNotices>();
    setNoticePresenter(notices);
    st().DbUser = QStringLiteral("SYSDBA");
    stn.Stnwsk = QStringLiteral("SW03");
    stn.DataPracy = today;
}

void DemoStationTest::TearDown() {
    resetNotices();
    TradeDbTest::TearDown();
}

void DemoStationTest::param(int kind, const QString& pole, const QString& tp, const QString& pstring,
                            int pinteger) {
    ASSERT_TRUE(
        q.RunSQL(QStringLiteral("update or insert into wr_params4 (stnwsk,typ,pole,tp,pinteger,pfloat,"
                                "pstring,pblob) values ('SW03',?,?,?,?,0,?,'')"),
                 {kind, pole, tp, pinteger, pstring}))
        << q.LastError.toStdString();
}

void DemoStationTest::station(int kind, const QList<std::pair<QString, QString>>& strings) {
    param(-1, QStringLiteral("STNWSKOPIS"), QStringLiteral("S"), QStringLiteral("Zakup i rozbiór"));
    param(kind, QStringLiteral("MMAGAZYN"), QStringLiteral("S"), QStringLiteral("01"));
    param(kind, QStringLiteral("NRND"), QStringLiteral("I"), QString(), 2);
    param(kind, QStringLiteral("NBROUND"), QStringLiteral("I"), QString(), 1);
    param(kind, QStringLiteral("BEZWAGI"), QStringLiteral("L"), QString(), 1);
    for (const auto& [pole, value] : strings)
        param(kind, pole, QStringLiteral("S"), value);
    // The kind is set on stn before InitZmienne4, so the load reads the rows just written for that
    // kind.
    stn.TypStnwsk = kind;
    InitZmienne4(q, stn);
}

double DemoStationTest::num(const QString& sql) {
    const DataSet ds = q.Open(sql);
    return ds.isEmpty() ? 0 : ds.value(0).toDouble();
}

QString DemoStationTest::str(const QString& sql) {
    const DataSet ds = q.Open(sql);
    return ds.isEmpty() ? QString() : ds.value(0).toString().trimmed();
}

} // namespace wg::test
