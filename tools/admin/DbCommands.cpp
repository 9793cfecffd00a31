// wagorinal-admin refresh / check: the database refresh of the administrator's function page, and
// a dry run of it that only reports; the shared reading of the connection.
#include "AdminCommand.h"

#include "core/Config.h"
#include "core/State.h"
#include "db/Query.h"
#include "ops/Refresh.h"

#include <QDir>
#include <QRegularExpression>

namespace wg::admin {

// Rejects a "--password" token outright, then fills State either from the folder's configuration
// or from --database/--user with ISC_PASSWORD, and only then connects; every failure prints a
// message prefixed with the command and returns false.
bool connectDatabase(const QStringList& args, const QString& command) {
    if (args.contains(QStringLiteral("--password"))) {
        err(command +
            QStringLiteral(": hasło podaje się w zmiennej środowiska ISC_PASSWORD, nie w wierszu poleceń"));
        return false;
    }
    State& s = st();
    const QString dir = option(args, QStringLiteral("--dir"));
    if (!dir.isEmpty()) {
        if (!QDir(dir).exists()) {
            err(command + QStringLiteral(": nie ma folderu programu ") + dir);
            return false;
        }
        // InitConfig reads the folder's configuration into State; an empty DbPath afterwards means
        // the configuration names no database.
        InitConfig(dir);
        if (s.DbPath.isEmpty()) {
            err(command + QStringLiteral(": plik konfiguracji w ") + dir +
                QStringLiteral(" nie wskazuje bazy danych"));
            return false;
        }
    } else {
        const QString database = option(args, QStringLiteral("--database"));
        const QString user = option(args, QStringLiteral("--user"), QStringLiteral("SYSDBA"));
        if (database.isEmpty()) {
            err(command + QStringLiteral(": podaj --dir FOLDER_PROGRAMU albo --database SERWER:PLIK"));
            return false;
        }
        // A letter followed by at most 30 letters, digits, "_" or "$" (1 to 31 characters), so a
        // name with quotes, spaces or dots is refused before it reaches the server.
        if (!QRegularExpression(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,30}$")).match(user).hasMatch()) {
            err(command + QStringLiteral(": niepoprawna nazwa użytkownika: ") + user);
            return false;
        }
        const QString password = qEnvironmentVariable("ISC_PASSWORD");
        if (password.isEmpty()) {
            err(command + QStringLiteral(": ustaw hasło w zmiennej środowiska ISC_PASSWORD"));
            return false;
        }
        // Fills State as the configuration would; ConfigProblem is cleared because no
        // configuration file was read on this path.
        s.DbPath = database;
        // Stored upper-cased; checkLogin leaves case to its caller.
        s.DbUser = user.toUpper();
        s.DbPass = password;
        s.ConfigProblem.clear();
    }
    // The terminal's login: the configuration, the server's check of user and password, then the
    // connection; its messages go to standard error.
    setDbMessageSink([command](const QString& m) {
        // Server messages come with CRLF line ends; they are turned into LF before printing.
        err(command + QStringLiteral(": ") + QString(m).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    });
    if (!dm().BazaConnect()) {
        err(command + QStringLiteral(": nie można połączyć z bazą ") + s.DbPath);
        return false;
    }
    return true;
}

// Sets State from the arguments as given, rejects a path that pathProblem objects to before
// contacting the server, then checks user and password alone; nothing upper-cases the user here.
bool checkLogin(const QString& command, const QString& database, const QString& user,
                const QString& password) {
    State& s = st();
    s.DbPath = database;
    s.DbUser = user;
    s.DbPass = password;
    setDbMessageSink([command](const QString& m) { err(command + QStringLiteral(": ") + m); });
    if (const QString problem = Tdm::pathProblem(database); !problem.isEmpty()) {
        err(command + QStringLiteral(": ") + problem);
        return false;
    }
    return dm().TestSeSeUser(user, password);
}

namespace {

// The year of the year procedures: "--year YYYY" or this year.
bool documentYear(const QStringList& args, const QString& command, int* year) {
    // No --year gives the current year; "abc", 1900 or 10000 are refused.
    const QString y = option(args, QStringLiteral("--year"));
    if (y.isEmpty()) {
        *year = QDate::currentDate().year();
        return true;
    }
    bool ok = false;
    *year = y.toInt(&ok);
    if (!ok || *year < 1901 || *year > 9999) {
        err(command + QStringLiteral(": niepoprawny rok --year ") + y);
        return false;
    }
    return true;
}

// Exit codes: 2 for a bad year or no connection, 1 when the refresh fails, 3 when a check finds
// changes, 0 otherwise; the year is validated before connecting, so a bad year never opens the
// database.
int run(const QStringList& args, bool dryRun) {
    const QString command = dryRun ? QStringLiteral("check") : QStringLiteral("refresh");
    int year = 0;
    if (!documentYear(args, command, &year) || !connectDatabase(args, command)) return 2;
    Refresh r(dm());
    r.setRefreshYear(year);
    r.setDryRun(dryRun);
    const bool verbose = flag(args, QStringLiteral("--verbose"));
    r.progress = [](const QString& step) { out(step); };
    // Captures dryRun and verbose by reference; r lives only inside run, so the references outlive
    // every call.
    r.change = [&](const QString& sql) {
        // A check lists every change; a refresh only when asked.
        if (!dryRun && !verbose) return;
        QString line = sql.simplified();
        // Without --verbose a line is cut to 157 characters plus "...", 160 in all; --verbose
        // prints it whole.
        if (!verbose && line.size() > 160) line = line.left(157) + QStringLiteral("...");
        out((dryRun ? QStringLiteral("  do zmiany: ") : QStringLiteral("  wykonano: ")) + line);
    };
    // Every line of a multi-line message gets its own "! " prefix.
    r.message = [](const QString& m) {
        err(QStringLiteral("! ") + QString(m).replace(QLatin1String("\r\n"), QLatin1String("\n! ")));
    };
    const bool ok = r.UpdtBaza();
    out(r.summary());
    // Summary first, then disconnect, on failure as well as success.
    dm().disconnect();
    if (!ok) return 1;
    // A check reports 3 when it listed changes, so a script can tell "up to date" (0) from "needs
    // refresh".
    return dryRun && !r.changes().isEmpty() ? 3 : 0;
}

// Static objects at namespace scope, so construction registers both subcommands before main runs.
const AdminCommand
    refresh("refresh",
            "refresh (--dir FOLDER | --database SERWER:PLIK [--user U]) [--year RRRR] [--verbose]  "
            "odświeża bazę (hasło w ISC_PASSWORD); kod 0 gdy bez problemów",
            [](const QStringList& a) { return run(a, false); });
const AdminCommand check("check",
                         "check (--dir FOLDER | --database SERWER:PLIK [--user U]) [--year RRRR]  "
                         "pokazuje, co zmieniłoby odświeżanie; kod 0 aktualna, 3 są zmiany, 1 problemy",
                         [](const QStringList& a) { return run(a, true); });

} // namespace

} // namespace wg::admin
