/*
 * Prepares the demo trade database for the batch tests and offers helpers that write and read
 * batch stock on one day. SetUp loads the demo plant on the station's document date, runs the
 * refresh, loads plant parameters and routes notices to a recorder that TearDown resets. receive
 * writes a receipt line, and a monthly batch card row for mode-2 warehouses. shown reads the
 * batches through readBatches, and net sums the raw movement lines, so tests can compare both
 * views of the same batch.
 */
#include "BatchesFixture.h"

#include "core/State.h"
#include "ops/Refresh.h"
#include "ops/StationParams.h"

namespace wg::test {

void BatchesDbTest::SetUp() {
    TradeDbTest::SetUp();
    // A fatal failure in the base setup leaves no usable connection, so nothing further may run.
    if (HasFatalFailure()) return;
    // The day is taken before loadDemo, so the demo data and every helper share one date.
    day = stn.DataDok;
    loadDemo(day);
    Refresh r(q, &stn);
    QStringList problems;
    // Collects the refresh's messages so that a failed UpdtBaza reports why.
    r.message = [&](const QString& m) { problems << m; };
    ASSERT_TRUE(r.UpdtBaza()) << problems.join('\n').toStdString();
    InitParamOg();
    stn.Stnwsk = QStringLiteral("SW02");
    stn.TypStnwsk = 1;
    // Notices are recorded instead of shown; TearDown resets them before the base teardown runs.
    notices = std::make_shared<NoticeRecorder>();
    setNoticePresenter(notices);
}

void BatchesDbTest::TearDown() {
    resetNotices();
    TradeDbTest::TearDown();
}

batches::BrowserEnv BatchesDbTest::env() const {
    return batches::BrowserEnv{st().plant.MagKPart, st().BatchMode};
}

// Returns the first assortment, in asort order and outside group OPK, whose stock on the day
// exceeds 1. It runs one stock query per row. ADD_FAILURE is not fatal, so the empty result goes
// back to the caller.
QString BatchesDbTest::stockedAsort(const QString& mag) {
    DataSet ds = q.Open(
        QStringLiteral("select asort from kartas%1 where mag=? and grupa<>'OPK' order by asort").arg(y()),
        {mag});
    for (ds.first(); !ds.eof(); ds.next()) {
        const QString a = ds.str(QStringLiteral("ASORT"));
        const double stan =
            q.ReadFloat(QStringLiteral("STAN"), QStringLiteral("select stan from PBL_PRT_STANA_7(?, ?, ?)"),
                        0, {a, mag, day});
        if (stan > 1) return a;
    }
    ADD_FAILURE() << "no assortment with stock in " << mag.toStdString();
    return {};
}

void BatchesDbTest::receive(const QString& mag, const QString& asort, const QString& batch, double qty) {
    // The quantity is written with four decimals (12.5 gives "12.5000"), and both DATA_DWP and
    // DATA_PART are the day. ROBR 1 makes the line count as an inflow in net.
    exec(QStringLiteral(
             "insert into MAGA%1 (ROKMC, MAGAZYN, KIERUNEK, ASORT, TYPM, ROBR, ILOSC, PARTIA, DATA_DWP, "
             "DATA_PART, RODZ_DOK, NUMFAK, NR_PACZKI, FANO, WARTOSC) values ('%2', '%3', 'R10', '%4', 1, 1, "
             "%5, '%6', '%7', '%7', 'PW', 'PW/TEST', 0, 0, 0)")
             .arg(y(), mk(), mag, asort, QString::number(qty, 'f', 4), batch,
                  day.toString(QStringLiteral("dd.MM.yyyy"))));
    // Only warehouses of mode 2 also get a TYPM 3 card row for the period, carrying the quantity
    // as receipts.
    if (batches::warehouseMode(q, mag) == 2)
        exec(QStringLiteral(
                 "insert into KAMA%1 (ROKMC, TYPM, MAGAZYN, ASORT, SP, PRZYCHODY, ROZCHODY, DATA, CENA, "
                 "PARTIA) values ('%2', 3, '%3', '%4', 0, %5, 0, '%6', 0, '%7')")
                 .arg(y(), mk(), mag, asort, QString::number(qty, 'f', 4),
                      day.toString(QStringLiteral("dd.MM.yyyy")), batch));
}

QMap<QString, double> BatchesDbTest::shown(const QString& mag, const QString& asort) {
    const batches::StockSource src = batches::sourceOf(batches::warehouseMode(q, mag), st().BatchMode);
    QMap<QString, double> out;
    // Stock is summed per batch name, so several rows of one batch merge into one entry.
    for (const batches::BatchRow& r : batches::readBatches(q, src, asort, mag, day))
        out[r.batch] += r.stock;
    return out;
}

double BatchesDbTest::net(const QString& mag, const QString& asort, const QString& batch) {
    // (3 - 2*robr) gives +1 for robr 1 and -1 for robr 2. For example, 12.5 received and 4.25
    // issued give 8.25. Only the period mk() counts, and no lines give 0.
    return q.ReadFloat(
        QStringLiteral("N"),
        QStringLiteral("select coalesce(sum((3 - 2 * robr) * ilosc), 0) as n from maga%1 where rokmc=? "
                       "and magazyn=? and asort=? and partia=?")
            .arg(y()),
        0, {mk(), mag, asort, batch});
}

batches::AsortInfo BatchesDbTest::card(const QString& asort) {
    DataSet ds =
        q.Open(QStringLiteral("select asort,nazwa,grupa,jm from kartas%1 where asort=?").arg(y()), {asort});
    return {asort, ds.str(QStringLiteral("NAZWA")), ds.str(QStringLiteral("GRUPA")),
            ds.str(QStringLiteral("JM"))};
}

int BatchesDbTest::historyRows(const QString& like) {
    // -1 is the value returned if the count cannot be read; the pattern may contain % wildcards.
    return q.ReadInteger(QStringLiteral("N"),
                         QStringLiteral("select count(*) as n from wr_hst where opis like ?"), -1, {like});
}

} // namespace wg::test
