// The main window's test-mode override panel and the administrator's functions page.
#include "core/Config.h"
#include "core/Dates.h"
#include "core/Literals.h"
#include "core/Log.h"
#include "core/Notice.h"
#include "core/State.h"
#include "core/Station.h"
#include "db/Query.h"
#include "ops/Refresh.h"
#include "shell/MainControl.h"

namespace wg {

// Lists the warehouses marked "M", sorted by code, and preselects the station's own MMAGAZYN by
// counting the codes that sort below it. With codes A01, B02, C03 and own B02, below is 1, which
// selects B02. An own code absent from the list selects the next code up, or the last entry when
// every code is below.
void MainControl::fillWarehouses() {
    const StationContext& s = *choice_;
    warehouses.clear();
    warehouseIndex = -1;
    DataSet ds = dm().Open(QStringLiteral("select kierunek,nazwa from kierunki where wsk=") +
                           Q(QStringLiteral("M")) + QStringLiteral(" order by 1"));
    int below = 0;
    const QString own = s.par.MMAGAZYN.trimmed().toUpper();
    for (; !ds.eof(); ds.next()) {
        const QString code = ds.str(QStringLiteral("kierunek")).trimmed().toUpper();
        warehouses << code + QStringLiteral("    ") + ds.str(QStringLiteral("nazwa")).trimmed().toLower();
        if (code < own) ++below;
    }
    if (!warehouses.isEmpty()) warehouseIndex = qMin(below, int(warehouses.size()) - 1);
}

void MainControl::fill30() {
    const StationContext& s = *choice_;
    days.clear();
    dayIndex = -1;
    // Kind 0 takes dates from dysponent for the warehouse; other kinds take them from wazenia for
    // the station and kind. Either way these are the newest 30 distinct dates, and the newest is
    // preselected.
    const QString sql = s.TypStnwsk == 0
                            ? QStringLiteral("select distinct data from dysponent where magazyn=") +
                                  Q(s.par.MMAGAZYN) + QStringLiteral(" order by 1 desc rows 30")
                            : QStringLiteral("select distinct data from wazenia where stanowisko=") +
                                  Q(s.Stnwsk) + QStringLiteral(" and nr_term=") + IntLit(s.TypStnwsk) +
                                  QStringLiteral(" order by 1 desc rows 30");
    DataSet ds = dm().Open(sql);
    for (; !ds.eof(); ds.next())
        days << DateText(0, ds.date(QStringLiteral("data")));
    if (!days.isEmpty()) dayIndex = 0;
}

void MainControl::pickDay(int index) {
    // An out-of-range index keeps the previous pick, but the override is applied anyway.
    if (index >= 0 && index < days.size()) dayIndex = index;
    applyOverride();
}

void MainControl::pickWarehouse(int index) {
    if (index >= 0 && index < warehouses.size()) warehouseIndex = index;
    applyOverride();
}

void MainControl::applyOverride() {
    StationContext& s = *choice_;
    // Only a picked day changes the dates; with none picked they stay as they are.
    if (dayIndex >= 0 && dayIndex < days.size()) {
        const QDate d = DateFromText(days[dayIndex]);
        s.DataPracy = d;
        s.DataDok = d;
    }
    if (warehouseIndex >= 0 && warehouseIndex < warehouses.size())
        s.par.MMAGAZYN = warehouses[warehouseIndex].left(3).trimmed();
}

void MainControl::resetDate() {
    StationContext& s = *choice_;
    s.DataPracy = WorkingDateAtStart();
    s.DataDok = s.DataPracy;
    // Clearing dayIndex keeps a later applyOverride from putting the picked day back.
    dayIndex = -1;
}

QString MainControl::testFazy() {
    SetTrace(QStringLiteral("Tmf"), QStringLiteral("Test FAZY"));
    // On failure the server's error is shown and its text is also returned as the result.
    if (dm().RunSQL(QStringLiteral("execute procedure PWR_RET1"))) return QStringLiteral("PWR_RET1: OK");
    // The procedure's own refusal ("Tylko administrator ...") is in the server's text.
    ShowDbError(QStringLiteral("Procedura PWR_RET1 nie została wykonana."), dm().LastError);
    return dm().LastError;
}

namespace {
// Messages raised during body are collected and shown once afterwards, red when body returned
// false; the result is the refresh's summary.
QString runRefresh(const StationContext& station, const std::function<void(const QString&)>& progress,
                   const std::function<bool(Refresh&)>& body) {
    // The history rows carry the chosen station; the year procedures are its document year's.
    Refresh r(dm(), &station);
    r.progress = progress;
    QStringList messages;
    r.message = [&messages](const QString& m) { messages << m; };
    const bool ok = body(r);
    // The operator's messages, in one notice (red when something is missing or failed).
    if (!messages.isEmpty()) ShowNotice(messages.join(QStringLiteral("\r\n")), ok ? 0 : kRed);
    return r.summary();
}
} // namespace

QString MainControl::testProcedures(const std::function<void(const QString&)>& progress) {
    SetTrace(QStringLiteral("Tmf"), QStringLiteral("Testowanie procedur"));
    const int y = year;
    return runRefresh(*choice_, progress, [y](Refresh& r) {
        // Both steps always run, because their results are combined only afterwards.
        const bool a = r.TestProcedur();
        const bool b = r.ProcRoczne(y);
        return a && b;
    });
}

QString MainControl::testWholeDatabase(const std::function<void(const QString&)>& progress) {
    SetTrace(QStringLiteral("Tmf"), QStringLiteral("Testowanie całej bazy"));
    QString migrated;
    int migratedKind = -1;
    const QString summary = runRefresh(*choice_, progress, [&](Refresh& r) {
        const bool ok = r.UpdtBaza();
        migrated = r.migratedStation();
        migratedKind = r.migratedKind();
        return ok;
    });
    // Old station parameters moved to one row each: the last station migrated is the choice.
    if (!migrated.isEmpty()) {
        // The migrated station and the kind reported with it replace the choice.
        choice_->Stnwsk = migrated;
        choice_->TypStnwsk = migratedKind;
        choiceChanged();
    }
    return summary;
}

} // namespace wg
