// wagorinal-admin create-trade-db: the trade program's test database, optionally with the demo plant.
#include "AdminCommand.h"

#include "tools/demo/DemoPlant.h"
#include "tools/demo/TradeDb.h"

#include <QDate>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <ibase.h>

namespace wg::admin {

namespace {

// Validates every argument (exit 2) before checkLogin (exit 1), then attaches or creates the
// database, builds the objects of year-1 and year, grants the role and, with --demo, fills in the
// demo plant.
int createTradeDb(const QStringList& args) {
    const QString database = option(args, QStringLiteral("--database"));
    const QString user = option(args, QStringLiteral("--user"), QStringLiteral("SYSDBA"));
    if (database.isEmpty()) {
        err(QStringLiteral("create-trade-db: brak --database SERWER:PLIK"));
        return 2;
    }
    if (!QRegularExpression(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,30}$")).match(user).hasMatch()) {
        err(QStringLiteral("create-trade-db: niepoprawna nazwa użytkownika: %1").arg(user));
        return 2;
    }
    if (args.contains(QStringLiteral("--password"))) {
        err(QStringLiteral(
            "create-trade-db: hasło podaje się w zmiennej środowiska ISC_PASSWORD, nie w wierszu "
            "poleceń"));
        return 2;
    }
    const QString password = qEnvironmentVariable("ISC_PASSWORD");
    if (password.isEmpty()) {
        err(QStringLiteral("create-trade-db: ustaw hasło w zmiennej środowiska ISC_PASSWORD"));
        return 2;
    }
    const QDate today = QDate::currentDate();
    bool okYear = true;
    // The default is the current year's text, so toInt still runs and okYear is set by it.
    const int year = option(args, QStringLiteral("--year"), QString::number(today.year())).toInt(&okYear);
    if (!okYear || year < 1901 || year > 9999) {
        err(QStringLiteral("create-trade-db: niepoprawny rok --year"));
        return 2;
    }
    bool okSize = true;
    // --size defaults to 0; a negative or non-numeric value is refused.
    const qint64 size = option(args, QStringLiteral("--size"), QStringLiteral("0")).toLongLong(&okSize);
    if (!okSize || size < 0) {
        err(QStringLiteral("create-trade-db: niepoprawny rozmiar --size"));
        return 2;
    }
    // For another year the same month is kept with the day capped at 28, so every month exists: on
    // 31 March with --year 2020 this gives 28.03.2020; the current year uses today itself.
    QDate day = QDate(year, today.month(), std::min(today.day(), 28));
    if (year == today.year()) day = today;
    // --date overrides the day but must parse as dd.MM.yyyy and fall in --year.
    if (const QString d = option(args, QStringLiteral("--date")); !d.isEmpty()) {
        day = QDate::fromString(d, QStringLiteral("dd.MM.yyyy"));
        if (!day.isValid() || day.year() != year) {
            err(QStringLiteral("create-trade-db: --date dd.MM.rrrr musi leżeć w roku %1").arg(year));
            return 2;
        }
    }

    // The server checks user and password before any attach or create is attempted.
    if (!checkLogin(QStringLiteral("create-trade-db"), database, user.toUpper(), password)) return 1;

    fb::ConnectOptions o;
    o.path = database;
    o.user = user;
    o.password = password;
    QElapsedTimer clock;
    clock.start();
    try {
        fb::Attachment db;
        try {
            db = fb::Attachment(o);
            out(QStringLiteral("Baza %1 istnieje").arg(database));
        } catch (const fb::Error& e) {
            // Only an I/O error is read as "file does not exist" and leads to creation; any other
            // error goes to the outer catch.
            if (!e.has(isc_io_error)) throw;
            fb::ConnectOptions c = o;
            c.role.clear(); // the role is created with the objects
            db = fb::Attachment::create(c);
            out(QStringLiteral("Utworzono bazę %1 (dialekt 3, WIN1250)").arg(database));
        }
        const trade::State state =
            flag(args, QStringLiteral("--refreshed")) ? trade::State::Refreshed : trade::State::Old;
        // Objects for two years, year-1 and year; --refreshed selects the Refreshed state instead
        // of Old.
        const trade::Result r =
            trade::createTradeObjects(db, {year - 1, year}, state, [](const QString& s) { out(s); });
        if (!r.ok) {
            err(QStringLiteral("Błąd: %1").arg(r.error));
            return 1;
        }
        // The user connects with the role (SYSDBA too: a role not granted reads as NONE).
        {
            // The GRANT runs in its own transaction, committed inside this block.
            fb::Transaction tr(db);
            // Granted to the upper-cased name, the same form checkLogin was given.
            fb::executeImmediate(db, tr, QStringLiteral("GRANT ADMINISTRATOR TO %1").arg(user.toUpper()));
            tr.commit();
        }
        out(QStringLiteral("Obiekty programu handlowego dla lat %1 i %2 gotowe").arg(year - 1).arg(year));
        if (flag(args, QStringLiteral("--demo"))) {
            trade::DemoOptions d;
            d.today = day;
            d.size = size;
            out(QStringLiteral("Zakład demonstracyjny na dzień %1")
                    .arg(day.toString(QStringLiteral("dd.MM.yyyy"))));
            const trade::DemoSummary s = trade::generateDemo(db, d, [](const QString& line) { out(line); });
            if (!s.ok) {
                err(QStringLiteral("Błąd: %1").arg(s.error));
                return 1;
            }
            for (const auto& [table, n] : s.rows)
                out(QStringLiteral("  %1: %2").arg(table, -12).arg(n));
            // The checksum is printed as 16 zero-padded hex digits.
            out(QStringLiteral("Razem %1 wierszy, suma kontrolna %2")
                    .arg(s.total())
                    .arg(s.checksum, 16, 16, QLatin1Char('0')));
        }
    } catch (const fb::Error& e) {
        // Catches any fb::Error raised while attaching, creating or granting, as well as the one
        // rethrown above.
        err(QStringLiteral("Błąd: %1").arg(e.text()));
        return 1;
    }
    // Elapsed milliseconds divided by 1000, shown with one decimal.
    out(QStringLiteral("Gotowe w %1 s").arg(clock.elapsed() / 1000.0, 0, 'f', 1));
    return 0;
}

const AdminCommand
    kCreateTradeDb("create-trade-db",
                   "create-trade-db --database SERWER:PLIK [--user U] [--year R] [--refreshed] "
                   "[--demo [--size N] [--date dd.MM.rrrr]]"
                   "  (hasło: ISC_PASSWORD)",
                   createTradeDb);

} // namespace

} // namespace wg::admin
