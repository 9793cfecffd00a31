// Batch stock operations: proposing a batch, its stock, new batch numbers, the batch last used
// at a station, and the stock check before an issue.
#include "core/Dates.h"
#include "core/Literals.h"
#include "core/Records.h"
#include "core/State.h"
#include "core/StationContext.h"
#include "db/Query.h"
#include "ops/Weighing.h"

namespace wg {

namespace {
// The trace routine is set only for the global dm() connection, not for other Tdm instances.
void trace(Tdm& db, const char* routine) {
    if (&db == &dm()) SetTraceRoutine(QString::fromLatin1(routine));
}
} // namespace

// vpartie 2 selects one fixed procedure; any other value selects the procedure named with the
// four-digit year of the document date.
QString Tdmu::partieProc(int vpartie) const {
    return vpartie == 2 ? QStringLiteral("PBL_PARTIE_7_1")
                        : QStringLiteral("PBL_PARTIE6N_") + QString::number(stn_.DataDok.year());
}

QString Tdmu::NrPartii() {
    trace(db_, "NrPartii");
    // With TypStnwsk 0, the number is dated the day before the record. For example, DATA on day 45
    // of its year with ASORT "123" gives "045123", or "044123" for TypStnwsk 0. Day 1 with
    // TypStnwsk 0 falls on the last day of the previous year.
    const QDate d = stn_.TypStnwsk == 0 ? rw_.DATA.addDays(-1) : rw_.DATA;
    return QString::number(d.dayOfYear()).rightJustified(3, '0') + rw_.ASORT;
}

// Finds the batch this station and terminal type stored for the assortment on the document date.
QString Tdmu::ReadPartia() {
    return db_.ReadString(QStringLiteral("PARTIA"),
                          QStringLiteral("select partia from WR_PARTIEL where  stnwsk=") + Q(stn_.Stnwsk) +
                              QStringLiteral(" and nr_term=") + IntLit(stn_.TypStnwsk) +
                              QStringLiteral(" and asort=") + Q(rw_.ASORT) +
                              QStringLiteral(" and cast(czas as date)=") + D(stn_.DataDok));
}

bool Tdmu::WritePartia(const QString& asort, const QString& partia) {
    return db_.RunSQL(
        QStringLiteral("update or insert into wr_partiel (stnwsk,nr_term,asort,partia,czas) values (") +
        QC(stn_.Stnwsk) + IntLitC(stn_.TypStnwsk) + QC(asort) + QC(partia) +
        StampLit(stn_.DataDok.startOfDay()) + ')');
}

// Unlike ReadPartia, the date is not checked, and the result is trimmed.
QString Tdmu::ReadPartiaL(const QString& asort) {
    return db_
        .ReadString(QStringLiteral("PARTIA"), QStringLiteral("select partia from wr_partiel  where stnwsk=") +
                                                  Q(stn_.Stnwsk) + QStringLiteral(" and nr_term=") +
                                                  IntLit(stn_.TypStnwsk) + QStringLiteral(" and asort=") +
                                                  Q(asort))
        .trimmed();
}

bool Tdmu::WritePartiaL(const QString& asort, const QString& partia) {
    // No time is written here, so ReadPartia, which filters on the date, does not match these
    // rows.
    return db_.RunSQL(
        QStringLiteral("update or insert into wr_partiel (stnwsk,nr_term,asort,partia) values (") +
        QC(stn_.Stnwsk) + IntLitC(stn_.TypStnwsk) + QC(asort) + Q(partia) + ')');
}

void Tdmu::StanPartii(const QString& asort, const QString& mag, const QString& partia) {
    trace(db_, "StanPartii");
    // Reset first, so an empty batch, a failed query or a missing row all leave a stock of 0.
    cur.stanPartii = 0;
    if (partia.isEmpty()) return;
    QString sql;
    // The PartiaProg procedure is used only when BatchMode is on and the assortment's vpartie is
    // 2.
    if (st().BatchMode && cur.vpartie == 2)
        sql = QStringLiteral("select stan from ") + partieProc(2) + '(' + QC(asort) + QC(mag) +
              D(stn_.DataDok) + QStringLiteral(",9,") + st().plant.PartiaProg +
              QStringLiteral(") where partia=") + Q(partia);
    else
        sql = QStringLiteral("select stan from ") + partieProc(0) + '(' + QC(asort) + QC(mag) +
              D(stn_.DataDok) + QStringLiteral(",1") + QStringLiteral(") where partia=") + Q(partia);
    // The batch procedures keep work rows in a table: they run in a transaction that may write.
    const std::optional<DataSet> ds = db_.OpenWrite(sql);
    // A failed open gives nullopt, which is treated like an empty result.
    cur.stanPartii = ds && !ds->isEmpty() ? ds->number(QStringLiteral("STAN")) : 0;
}

QString Tdmu::WezPartie() {
    trace(db_, "WezPartie");
    // A batch already stored for today wins, and only its stock is read.
    QString partia = ReadPartia();
    if (!partia.isEmpty()) {
        StanPartii(rw_.ASORT, cur.magPart, partia);
        return partia;
    }
    QString sql;
    // The vpartie 2 branch does not check BatchMode, unlike StanPartii. It reads every row, but
    // only the first, which has the oldest data_part, is used.
    if (cur.vpartie == 2)
        sql = QStringLiteral("select partia,stan from ") + partieProc(2) + '(' + QC(rw_.ASORT) +
              QC(cur.magPart) + D(stn_.DataDok) + QStringLiteral(",0,") + st().plant.PartiaProg +
              QStringLiteral(") order by data_part");
    else
        sql = QStringLiteral("select partia,stan from ") + partieProc(0) + '(' + QC(rw_.ASORT) +
              QC(cur.magPart) + D(stn_.DataDok) + QStringLiteral(",1) order by data_part rows 1");
    const std::optional<DataSet> ds = db_.OpenWrite(sql); // the procedure writes its work rows
    cur.stanPartii = 0;
    if (ds && !ds->isEmpty()) {
        partia = ds->str(QStringLiteral("PARTIA")).trimmed();
        cur.stanPartii = ds->number(QStringLiteral("STAN"));
    }
    // When no batch comes back, or it is blank, a new number from NrPartii is used together with
    // its stock. It is not stored through WritePartia here.
    if (partia.isEmpty()) {
        partia = NrPartii();
        StanPartii(rw_.ASORT, cur.magPart, partia);
    }
    return partia;
}

QString Tdmu::FPartia(const QString& asort, int kod) {
    trace(db_, "FPartia");
    // These record fields must be set before WezPartie, since ReadPartia, NrPartii and the stock
    // queries read ASORT and DATA.
    rw_.ASORT = asort;
    rw_.KOD = kod;
    rw_.DATA = stn_.DataDok;
    return WezPartie();
}

double Tdmu::UjemnyStan() {
    // The assortment's warehouse, filled by NazwaAsort, takes precedence over the record's own.
    const QString mag = cur.mag.isEmpty() ? rw_.MAGAZYN : cur.mag;
    // The quantity is sent with four decimals, so 12.5 is sent as 12.5000. A missing value reads
    // as 0.
    return db_.ReadFloat(QStringLiteral("STAN"),
                         QStringLiteral("select stan from PWR_ASTAN_") +
                             QString::number(stn_.DataDok.year()) + '(' + QC(rw_.ASORT) + QC(mag) +
                             QC(YearMonth(stn_.DataDok)) + QString::number(rw_.ILOSC, 'f', 4) + ')',
                         0);
}

} // namespace wg
