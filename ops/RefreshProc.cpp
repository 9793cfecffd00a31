// The procedures of the refresh: those that do not depend on the year, and the year's copies of
// the templates.
#include "ops/Refresh.h"

#include "core/State.h"
#include "db/History.h"

namespace wg {

// The order in this list is the order in which testProcedur handles them and numbers its trace.
const QStringList& Refresh::yearIndependent() {
    // PWR_RP01 (the carcass receipt report's data) goes with them, so that the report finds it.
    static const QStringList names = {QStringLiteral("PBL_PISZ_DY_ZAM"),  QStringLiteral("PWM_BILANS_Z_W2"),
                                      QStringLiteral("PWR_CLOSE_DOK"),    QStringLiteral("PWR_RET1"),
                                      QStringLiteral("PWR_OPEN_WAZENIA"), QStringLiteral("PBL_PARTIE_7_1"),
                                      QStringLiteral("PBL_PRT_STANA_7"),  QStringLiteral("PWR_RP01")};
    return names;
}

// Each XXXX is replaced by the digits of the refresh year to give the procedure's name.
const QStringList& Refresh::yearTemplates() {
    static const QStringList names = {
        QStringLiteral("PBL_SUMA_KG_XXXX"),  QStringLiteral("PBL_SUMA_KG_PXXXX"),
        QStringLiteral("PBL_DAJ_ZAM0_XXXX"), QStringLiteral("PBL_DAJ_ZAM1_XXXX"),
        QStringLiteral("PBL_SUMA_KG_MXXXX"), QStringLiteral("PBL_PARTIE8_XXXX"),
        QStringLiteral("PBL_PARTIE5_XXXX"),  QStringLiteral("PBL_PARTIE5N_XXXX"),
        QStringLiteral("PBL_PARTIE6N_XXXX"), QStringLiteral("PBL_PRT_KORE1_XXXX"),
        QStringLiteral("PWR_ASTAN_XXXX"),    QStringLiteral("PBL_PWA_XXXX"),
        QStringLiteral("PWR_MAPAR_XXXX")};
    return names;
}

bool Refresh::TestProcedur() {
    return guarded([this] { return testProcedur(); });
}

bool Refresh::testProcedur() {
    SetTraceRoutine(QStringLiteral("TestProcedur"));
    step(QString(), QStringLiteral("17: procedury niezależne od roku"));
    QString trace;
    QStringList missing, outdated;
    // Only the administrator creates the exception and replaces procedures; other users only have
    // them checked.
    const bool admin = isAdministrator();
    if (admin) schema_.DopiszWyjatek(QStringLiteral("E_WR_TYLKO_ADMIN"));
    // Procedures run with the caller's rights: without the usage of its exception a refused caller
    // of PWR_RET1 would read "no permission" instead of the procedure's own message.
    if (roleOk_ && schema_.JestWyjatek(QStringLiteral("E_WR_TYLKO_ADMIN")))
        schema_.GrantUsage(QStringLiteral("E_WR_TYLKO_ADMIN"), QStringLiteral("EXCEPTION"));
    // The trace numbers the procedures handled, "1,2,...,8", and goes to the history at the end.
    int n = 0;
    for (const QString& name : yearIndependent()) {
        if (n > 0) trace += ',';
        trace += QString::number(++n);
        const QStringList text = schema_.script(name);
        if (!admin) {
            // Only the administrator replaces procedures; other users are told what is missing.
            const auto state = schema_.stanProcedury(name, text);
            if (state == Schema::ProcState::Missing)
                missing << name;
            else if (state == Schema::ProcState::Outdated)
                outdated << name;
            continue;
        }
        // PWR_RET1 rewrites document numbers: no grant, only its owner, the administrator, runs it.
        schema_.Procedura(name, text, roleOk_ && name != QLatin1String("PWR_RET1"));
    }
    if (!missing.isEmpty()) {
        const QString text =
            QStringLiteral("Brakujące procedury: \r\n") + missing.join(QStringLiteral("\r\n"));
        hist(text);
        problem(text + QStringLiteral("\r\n\r\nPowiadom administratora systemu"));
    }
    if (!outdated.isEmpty())
        problem(QStringLiteral("Procedury do odświeżenia przez administratora: ") +
                outdated.join(QStringLiteral(", ")));
    hist(QStringLiteral("TestProcedur ") + trace);
    // Always true; missing or outdated procedures are reported only through problem(), which still
    // fails an enclosing refresh.
    return true;
}

bool Refresh::ProcRoczne(int year) {
    return guarded([this, year] { return procRoczne(year); });
}

bool Refresh::procRoczne(int year) {
    SetTraceRoutine(QStringLiteral("ProcRoczne"));
    const QString y = QString::number(year);
    step(QString(), QStringLiteral("18: procedury roku ") + y);
    QStringList missingTables;
    // Any of the year's three tables missing ends this step with false before anything is made.
    for (const QString& t : {QStringLiteral("Kartas"), QStringLiteral("Kama"), QStringLiteral("Maga")})
        if (!schema_.JestTabela(t + y)) missingTables << t + y;
    if (!missingTables.isEmpty()) {
        problem((missingTables.size() == 1 ? QStringLiteral("Brak tabeli rocznej \r\n\r\n")
                                           : QStringLiteral("Brak tabel rocznych \r\n\r\n")) +
                missingTables.join(QStringLiteral(",")) +
                QStringLiteral("\r\n\r\nPowiadom administratora systemu"));
        return false;
    }
    // MAGA of the year gets DATA_OBTE when it lacks it; this runs for any user.
    if (!schema_.JestPole(QStringLiteral("MAGA") + y, QStringLiteral("DATA_OBTE")))
        schema_.RunScr({QStringLiteral("alter table MAGA") + y + QStringLiteral(" add Data_obte date;")},
                       QStringLiteral("ProcRoczne"));
    // Templates that read the year before: say once which of its tables are missing.
    QStringList prevMissing;
    // A missing table of the previous year only warns, and the templates are still attempted.
    for (const QString& t : {QStringLiteral("MAGA"), QStringLiteral("KAMA")})
        if (!schema_.JestTabela(t + QString::number(year - 1))) prevMissing << t + QString::number(year - 1);
    if (!prevMissing.isEmpty())
        problem(QStringLiteral("Brak tabel roku poprzedniego: ") + prevMissing.join(QStringLiteral(", ")) +
                QStringLiteral(" - procedury, które z nich korzystają, nie zostaną utworzone"));

    QStringList missing;
    const bool admin = isAdministrator();
    // The administrator creates each year's procedure from its template, and a failed creation
    // counts as missing. Other users only check that the named procedure exists.
    for (const QString& templ : yearTemplates()) {
        const QString name = QString(templ).replace(QLatin1String("XXXX"), y);
        if (admin) {
            if (!schema_.ProcNaRok(templ, year, roleOk_)) missing << name;
        } else if (!schema_.JestProcedura(name)) {
            missing << name;
        }
    }
    if (!missing.isEmpty()) {
        const QString text =
            QStringLiteral("Brakujące procedury: \r\n") + missing.join(QStringLiteral("\r\n"));
        hist(text);
        problem(text + QStringLiteral("\r\n\r\nPowiadom administratora systemu"));
    }
    hist(QStringLiteral("Procedury roczne"));
    // True only when every year procedure exists or was made; a warning about the previous year
    // does not change this result.
    return missing.isEmpty();
}

} // namespace wg
