/*
 * Sets up the fixture for the dispatch tests. `SetUp` resets global state, points history files at
 * a fresh temporary directory, and takes a database from `copyOfPrepared` with
 * `prepareDispatchDay` as the builder. It then connects `q`, loads parameters, installs a notice
 * recorder and makes `stn` station SW05. The helpers all read or write through `q`: row counts,
 * single numbers or texts, statements that must succeed, and station records filled for a given
 * order. `TearDown` releases these in reverse.
 */
#include "dispatch/DispatchFixture.h"

#include "core/Cp1250.h"
#include "core/Records.h"
#include "core/State.h"
#include "ops/Refresh.h"
#include "ops/StationParams.h"
#include "ops/Weighing.h"
#include "support/PreparedDb.h"
#include "support/TempDir.h"
#include "tools/demo/DemoPlant.h"
#include "tools/demo/TradeDb.h"

#include <QFile>

namespace wg::test {

namespace {
// The demo plant of the day with the program's refresh for the day's year.
bool prepareDispatchDay(const fb::ConnectOptions& o, QString& error) {
    {
        // Each preparation step opens its own attachment in its own scope, so that attachment is
        // closed before the next step opens another.
        fb::Attachment a(o);
        const int y = kDispatchDay.year();
        // Trade objects are created for the day's year and the year before.
        const trade::Result t = trade::createTradeObjects(a, {y - 1, y}, trade::State::Refreshed);
        if (!t.ok) {
            error = t.error;
            return false;
        }
    }
    {
        fb::Attachment a(o);
        trade::DemoOptions d;
        d.today = kDispatchDay;
        const trade::DemoSummary s = trade::generateDemo(a, d);
        if (!s.ok) {
            error = s.error;
            return false;
        }
    }
    // The program's refresh runs through a full `Tdm` connection with a station context dated to
    // the dispatch day.
    Tdm t;
    if (!t.connectWith(o)) {
        error = t.LastError;
        return false;
    }
    StationContext s;
    s.DataDok = kDispatchDay;
    Refresh r(t, &s);
    // Refresh messages are discarded. Only its collected problems become the error text.
    r.message = [](const QString&) {};
    const bool ok = r.UpdtBaza();
    if (!ok) error = r.problems().join(u'\n');
    t.disconnect();
    return ok;
}
} // namespace

// The history paths are set before the database exists. `localLog()` later reads `HistFile`, so
// tests can inspect what the code logged.
void DispatchDbTest::SetUp() {
    resetState();
    dir = makeTempDir(QStringLiteral("dispatch"));
    st().ExeDir = dir;
    st().HistDir = dir + QStringLiteral("Hist/");
    st().HistFile = dir + QStringLiteral("log.txt");
    QString error;
    // An ASSERT failing inside `SetUp` stops the test before its body runs.
    db = copyOfPrepared(QStringLiteral("dispatch"), prepareDispatchDay, error);
    ASSERT_TRUE(db) << "no dispatch day: " << error.toStdString();
    st().DbPath = db->path();
    st().DbUser = TestServer::user();
    st().DbPass = TestServer::password();
    ASSERT_TRUE(q.connectWith(db->options())) << q.LastError.toStdString();
    // Parameters are loaded only after `q` is connected.
    InitParamOg();
    notices = std::make_shared<NoticeRecorder>();
    setNoticePresenter(notices);
    setUpStation(stn, QStringLiteral("SW05"));
}

// The fixture connection is closed before the database object is released. Only then is the
// temporary directory removed.
void DispatchDbTest::TearDown() {
    resetNotices();
    q.disconnect();
    db.reset();
    removeTempDir(dir);
}

// Gives a station the dispatch day as both its working and document date, the cold store as its
// warehouse, and fixed rounding and weight format.
void DispatchDbTest::setUpStation(StationContext& s, const QString& key) {
    s.Stnwsk = key;
    s.TypStnwsk = 0;
    s.RodzajPracy = QStringLiteral(" 0.Wydawka detal.");
    s.DataPracy = s.DataDok = kDispatchDay;
    // The stock-card name follows the day's year, for example KARTAS2024.
    s.KartasCurrent = QStringLiteral("KARTAS%1").arg(kDispatchDay.year());
    s.par.MMAGAZYN = QString::fromLatin1(trade::demo::kColdStore);
    s.par.NRND = 2;
    s.par.NBROUND = 1;
    s.par.WagaFormat = QStringLiteral("0.00");
}

// Picks a day's order that has a line of the demo's unpriced assortment. With no such order it
// records a failure and returns an empty `Order`.
DispatchDbTest::Order DispatchDbTest::tourOrder() {
    const DataSet d =
        q.Open(QStringLiteral("select d.nr_zamow, d.kod, d.trasa from dysponent d where d.data = ? and "
                              "exists (select 1 from zamsprz z where z.nr_zamow = d.nr_zamow and "
                              "z.asort = ?)"),
               {kDispatchDay, QString::fromLatin1(trade::demo::kUnpricedAsort)});
    EXPECT_FALSE(d.isEmpty()) << "no tour order";
    if (d.isEmpty()) return {};
    return {d.str(QStringLiteral("NR_ZAMOW")), int(d.integer(QStringLiteral("KOD"))),
            int(d.integer(QStringLiteral("TRASA")))};
}

// Takes the first open order (status 0) of the given customer on the dispatch day, or an empty
// `Order` with a recorded failure.
DispatchDbTest::Order DispatchDbTest::orderOf(int customer) {
    const DataSet d = q.Open(
        QStringLiteral(
            "select first 1 nr_zamow, kod, trasa from dysponent where data = ? and kod = ? and status = 0"),
        {kDispatchDay, customer});
    EXPECT_FALSE(d.isEmpty()) << "no order of " << customer;
    if (d.isEmpty()) return {};
    return {d.str(QStringLiteral("NR_ZAMOW")), int(d.integer(QStringLiteral("KOD"))),
            int(d.integer(QStringLiteral("TRASA")))};
}

// `InitRW` resets the record first, so nothing from an earlier weighing carries over. The issuing
// warehouse is always set to 01.
void DispatchDbTest::fill(StationContext& s, const Order& o, const QString& asort, double ilosc,
                          const QString& partia) {
    TRekWaga& rw = s.RekWaga;
    InitRW(rw, kDispatchDay, s);
    rw.KOD = o.kod;
    rw.NR_ZAMOW = o.nr;
    rw.TRASA = o.route;
    rw.ASORT = asort;
    rw.ILOSC = ilosc;
    rw.PARTIA = partia;
    rw.MAGWYD = QStringLiteral("01");
}

// −1 is passed to `ReadInteger` as its default, so a failed count cannot pass for a real count of
// 0.
int DispatchDbTest::count(const QString& table, const QString& where) {
    return q.ReadInteger(QStringLiteral("N"),
                         QStringLiteral("select count(*) as n from ") + table +
                             (where.isEmpty() ? QString() : QStringLiteral(" where ") + where),
                         -1);
}

// An empty result or a NULL first column gives 0. For example, `sum()` over no rows returns NULL,
// so it reads as 0.
double DispatchDbTest::num(const QString& sql) {
    const DataSet d = q.Open(sql);
    return d.isEmpty() || d.value(0).isNull() ? 0 : d.value(0).toDouble();
}

// The first column is trimmed, so padded character fields compare as plain text.
QString DispatchDbTest::text(const QString& sql) {
    const DataSet d = q.Open(sql);
    return d.isEmpty() ? QString() : d.value(0).toString().trimmed();
}

// A fatal assertion in this void helper returns only from `exec`, not from the calling test. The
// calling test keeps running, though the test is marked failed.
void DispatchDbTest::exec(const QString& sql) {
    ASSERT_TRUE(q.RunSQL(sql)) << sql.toStdString() << "\n" << q.LastError.toStdString();
}

// The history file is decoded from code page 1250. A file that cannot be opened reads as an empty
// string.
QString DispatchDbTest::localLog() const {
    QFile f(st().HistFile);
    return f.open(QIODevice::ReadOnly) ? fromCp1250(f.readAll()) : QString();
}

} // namespace wg::test
