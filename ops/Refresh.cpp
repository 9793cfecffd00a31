// The full refresh (UpdtBaza), step by step.
#include "ops/Refresh.h"

#include "core/Log.h"
#include "core/State.h"
#include "core/StationContext.h"
#include "db/History.h"
#include "schema/Catalogue.h"

namespace wg {

namespace {
// The name of the PARAMETRY row that lock() inserts without committing; a second refresh inserting
// the same row meets that row and is refused.
const QString kLockName = QStringLiteral("ODSWIEZANIE_BAZY");
}

// The refresh year is the station's document year when a station with a valid date is given,
// otherwise the current year; setRefreshYear can replace it. The schema engine's reports are
// forwarded: each change goes to the change callback when one is set, and each error becomes a
// problem, which marks the refresh failed.
Refresh::Refresh(Tdm& q, const StationContext* station)
    : q_(q), station_(station),
      year_(station && station->DataDok.isValid() ? station->DataDok.year() : QDate::currentDate().year()),
      schema_(q, &schema::DajSkrypt) {
    schema_.onChange = [this](const QString& s) {
        if (change) change(s);
    };
    schema_.onError = [this](const QString& e) { problem(e); };
}

Refresh::~Refresh() = default;

QString Refresh::interruptedText() {
    return QStringLiteral("Odświeżanie bazy zostało przerwane: utracono połączenie z bazą danych. Uruchom je "
                          "ponownie po przywróceniu połączenia - dokończy to, czego nie zrobiło.");
}

// Nested calls, such as TestProcedur and ProcRoczne run from inside updtBaza, see depth_ above
// zero and run their body directly. So only the outermost public call reconnects, takes the hold
// and reports an interruption. Example: UpdtBaza raises depth_ from 0 to 1, then TestProcedur
// finds 1 and calls testProcedur straight away.
bool Refresh::guarded(const std::function<bool()>& body) {
    if (depth_ > 0) return body();
    // Interrupted once, this refresh does nothing more: the next one, whole on its own, completes it.
    if (interruptSaid_) return false;
    // A connection lost before the step is attached again now; from here on, a loss ends it. The
    // hold lasts while the step runs: afterwards the program's connection comes back as usual.
    q_.reconnect();
    // The loss count is taken after the reconnect, so interrupted() reports only a loss that
    // happens while the body runs.
    losses_ = q_.connectionLosses();
    // Keeps depth_ raised and the reconnect held for the rest of this scope, also when the body
    // throws. In the constructor, `d(++d)` increments the caller's counter through the parameter,
    // which shadows the member.
    struct Running {
        int& d;
        Tdm::ReconnectHold hold;
        Running(int& d, Tdm& q) : d(++d), hold(q) {}
        ~Running() { --d; }
    } running{depth_, q_};
    bool ok = false;
    try {
        ok = body();
    } catch (const fb::Error& e) {
        if (!e.isConnectionLost()) throw;
    }
    // The interruption is judged by the loss counter, not by the exception, so a loss that the
    // body caught by itself is still reported here.
    if (!interrupted()) return ok;
    // The interruption is recorded once. Its text goes to problems, the message callback and the
    // log, and every later guarded call returns false without running.
    interruptSaid_ = true;
    failed_ = true;
    problems_ << interruptedText();
    if (message) message(interruptedText());
    WriteLog(interruptedText());
    return false;
}

// The decision rests on the connected user's name alone: "SYSDBA" after trimming, compared without
// case, so " sysdba " also counts.
bool Refresh::isAdministrator() {
    return st().DbUser.trimmed().compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0;
}

// Steps 1 to 13 add a mark to the trace; later steps pass an empty mark. A refresh reaching the
// end therefore leaves "1,2,3,...,13" for the history.
void Refresh::step(const QString& trace, const QString& text) {
    // After the loss no step is reached: the refresh only runs out to its end.
    if (interrupted()) return;
    trace_ += trace;
    if (progress) progress(text);
}

// failed_ is set even after an interruption, so the refresh result is false in either case.
void Refresh::problem(const QString& text) {
    failed_ = true;
    // After the loss every step fails the same way: the interruption is said once instead.
    if (interrupted()) return;
    problems_ << text;
    if (message) message(text);
}

// In a dry run no history is written. With a station, the row carries that station's data; without
// one, the plain form is used.
void Refresh::hist(const QString& text) {
    if (dryRun()) return;
    if (station_)
        WriteHist(q_, *station_, text);
    else
        WriteHist(q_, text);
}

// Without the ADMINISTRATOR role, as found in preflight, no grant is attempted and the result is
// false.
bool Refresh::grant(const QString& table) {
    if (!roleOk_) return false;
    return schema_.GrantAll(table);
}

// An existing table gets the columns of the script named with a "C_" prefix, so WR_HST uses
// C_WR_HST. A missing table is created, and a negative result from DopiszTabele counts as failure.
bool Refresh::extendOrCreate(const QString& table) {
    if (schema_.JestTabela(table)) return schema_.DopiszPola(QStringLiteral("C_") + table, table);
    return schema_.DopiszTabele(table) >= 0;
}

// Statements are collected only for tables that exist and still lack the column, then run together
// as one script.
void Refresh::addColumns(const QList<QStringList>& wanted) {
    QStringList statements;
    for (const QStringList& w : wanted) {
        if (!schema_.JestTabela(w[0])) continue; // reported by the preflight
        if (!schema_.JestPole(w[0], w[1])) statements << w[2];
    }
    schema_.RunScr(statements, QStringLiteral("UpdtBaza"));
}

void Refresh::uniqueFazy() {
    // One row per combination of station, station kind, directions and assortment: rows that
    // repeat a combination (left by stations that appended at once before the key existed) go,
    // the oldest row of each stays, then the unique key keeps it so.
    const QString table = QStringLiteral("ASORT_FAZY"), index = QStringLiteral("ASORT_FAZY1");
    // Once ASORT_FAZY1 exists, the cleanup is skipped: duplicates are deleted only until the
    // unique index has been made.
    if (schema_.JestIndeks(table, index)) return;
    // Only the lines of the index script that mention ASORT_FAZY1 are used. When none are found,
    // nothing is deleted either.
    const QStringList idx = schema_.script(QStringLiteral("C_ASORT_FAZY_IDX")).filter(index);
    if (idx.isEmpty()) return;
    QString same;
    // "is not distinct from" counts two nulls as equal, so rows that both lack, say, NR_TERM still
    // count as the same combination.
    for (const char* c : {"STANOWISKO", "NR_TERM", "SKAD", "DOKAD", "ASORT"})
        same += QStringLiteral(" and b.%1 is not distinct from a.%1").arg(QLatin1String(c));
    // A row goes when an older row (smaller ID) has the same five values. Of duplicates with IDs
    // 5, 8 and 9, only 5 stays. The index is created only if the delete succeeded.
    if (schema_.exec(QStringLiteral("delete from ASORT_FAZY a where exists (select 1 from ASORT_FAZY b where "
                                    "b.ID<a.ID") +
                         same + ')',
                     QStringLiteral("UpdtBaza")))
        schema_.RunScr(idx, QStringLiteral("UpdtBaza"));
}

bool Refresh::preflight() {
    // Without a connection even a dry run stops, since nothing could be inspected.
    if (!q_.ensureConnected()) {
        problem(QStringLiteral("Brak połączenia z bazą danych"));
        return false;
    }
    // A read-only database or a missing WAZENIA or PARAMETRY stops the refresh. Missing secondary
    // tables and a missing role only warn, and a dry run goes on despite everything, so the check
    // still lists what it would do.
    bool ok = true;
    if (schema_.isReadOnly()) {
        problem(QStringLiteral("Baza danych jest tylko do odczytu - odświeżenie bazy niemożliwe"));
        ok = false;
    }
    QStringList missing;
    for (const QString& t : {QStringLiteral("WAZENIA"), QStringLiteral("PARAMETRY")})
        if (!schema_.JestTabela(t)) missing << t;
    if (!missing.isEmpty()) {
        problem(QStringLiteral("To nie jest baza programu handlowego - brak tabel: ") +
                missing.join(QStringLiteral(", ")) + QStringLiteral(". Nic nie zostało zmienione."));
        ok = false;
    }
    QStringList other;
    for (const QString& t :
         {QStringLiteral("DYSPONENT"), QStringLiteral("GRUPYAS"), QStringLiteral("MYUSERS")})
        if (!schema_.JestTabela(t)) other << t;
    if (!other.isEmpty())
        problem(QStringLiteral("Brak tabel programu handlowego: ") + other.join(QStringLiteral(", ")) +
                QStringLiteral(" - ich kolumny nie zostaną dodane"));
    // roleOk_ gates every later grant of tables, generators, exceptions and procedures.
    roleOk_ = schema_.JestRola(QStringLiteral("ADMINISTRATOR"));
    if (!roleOk_)
        problem(QStringLiteral(
            "Brak roli ADMINISTRATOR w bazie - uprawnienia do tabel i procedur nie zostaną nadane"));
    return ok || dryRun();
}

bool Refresh::lock() {
    if (dryRun()) return true;
    // An uncommitted row held by a transaction of its own: a second refresh meets it within a
    // second. It is rolled back at the end, so nothing stays in the table.
    try {
        lock_ = std::make_unique<fb::Transaction>(q_.attachment(), fb::Transaction::Kind::ReadWrite, 1);
        fb::Statement s(*lock_,
                        QStringLiteral("insert into PARAMETRY (LOKALIZACJA,SEKCJA,NAZWA) values (?,?,?)"));
        s.run({QStringLiteral("GLOBAL"), QStringLiteral("WRB"), kLockName});
        return true;
    } catch (const fb::Error& e) {
        lock_.reset();
        if (e.isConflict() || e.isUniqueViolation()) {
            problem(
                QStringLiteral("Odświeżanie bazy jest już uruchomione w innym połączeniu - spróbuj później"));
            return false;
        }
        WriteLog(QStringLiteral("UpdtBaza: bez blokady odświeżania :: ") + e.text());
        return true;
    }
}

// Rolling back removes the inserted row; a rollback error is ignored, and the transaction is
// released in either case.
void Refresh::unlock() {
    if (!lock_) return;
    try {
        lock_->rollback();
    } catch (const fb::Error&) {
    }
    lock_.reset();
}

// The count covers the schema's changes: those done, or those planned in a dry run. An
// interruption is reported in place of the problem count.
QString Refresh::summary() const {
    const int n = static_cast<int>(schema_.changes().size());
    QString s = dryRun() ? QStringLiteral("Sprawdzenie bazy: do zmiany %1").arg(n)
                         : QStringLiteral("Odświeżanie bazy: wykonano zmian %1").arg(n);
    if (interruptSaid_)
        return s + QStringLiteral(", PRZERWANE - utracono połączenie z bazą danych; uruchom je ponownie");
    if (problems_.isEmpty()) return s + QStringLiteral(", bez problemów");
    return s + QStringLiteral(", problemów %1").arg(problems_.size());
}

bool Refresh::UpdtBaza() {
    return guarded([this] { return updtBaza(); });
}

// State from an earlier run on the same object is cleared first, so problems, changes and the
// trace describe this run only.
bool Refresh::updtBaza() {
    SetTraceRoutine(QStringLiteral("UpdtBaza"));
    problems_.clear();
    schema_.clearReport();
    trace_.clear();
    failed_ = false;
    // The history gets the trace of the steps reached whatever happens: a refused start, an early
    // end, an error.
    struct HistAtEnd {
        Refresh* r;
        ~HistAtEnd() {
            try {
                r->hist(QStringLiteral("UpdtBaza-") + r->trace_);
            } catch (...) {
            }
        }
    } histAtEnd{this};
    if (!preflight()) return false;
    if (!lock()) return false;
    // The lock taken above is released on every later path, including the early return for a
    // missing KARTAS table and any exception.
    struct Unlock {
        Refresh* r;
        ~Unlock() { r->unlock(); }
    } unlockAtEnd{this};
    QStringList missingTables;
    // A table still missing after its step is remembered for one combined problem; an existing one
    // gets its grant.
    const auto need = [&](const QString& t) {
        if (!schema_.JestTabela(t))
            missingTables << t;
        else
            grant(t);
    };

    if (schema_.JestTabela(QStringLiteral("PARAMETRY"))) grant(QStringLiteral("PARAMETRY"));
    extendOrCreate(QStringLiteral("WR_HST"));
    step(QStringLiteral("1"), QStringLiteral("1: historia zdarzeń WR_HST"));
    // The trigger of WR_HST draws from G_ID_WR: the generator must exist before the trigger.
    schema_.DopiszGenerator(QStringLiteral("G_ID_WR"));
    // The usage grant is attempted only with the role present and the generator actually there,
    // which in a dry run means already in the database.
    if (roleOk_ && schema_.JestGenerator(QStringLiteral("G_ID_WR")))
        schema_.GrantUsage(QStringLiteral("G_ID_WR"));
    if (schema_.JestTabela(QStringLiteral("WR_HST"))) {
        grant(QStringLiteral("WR_HST"));
        schema_.DopiszTrigger(QStringLiteral("T_WR_HST"));
    } else {
        missingTables << QStringLiteral("WR_HST");
    }
    // History rows are written only now, once WR_HST, its generator and its trigger have been
    // made.
    hist(QStringLiteral("UpdtBaza"));
    step(QStringLiteral(",2"), QStringLiteral("2: początek odświeżania"));
    hist(QStringLiteral("Testowanie bazy"));
    step(QStringLiteral(",3"), QStringLiteral("3: rok odświeżania %1").arg(refreshYear()));
    const int year = refreshYear();

    if (schema_.JestTabela(QStringLiteral("WAZENIA")))
        schema_.DopiszPola(QStringLiteral("C_WAZENIA"), QStringLiteral("WAZENIA"));
    step(QStringLiteral(",4"), QStringLiteral("4: kolumny tabeli WAZENIA"));

    // In a dry run, a table only planned in this run has no index to inspect, so its index columns
    // are read only when it existed before.
    const bool fazyExisted = schema_.JestTabela(QStringLiteral("ASORT_FAZY"));
    extendOrCreate(QStringLiteral("ASORT_FAZY"));
    if (schema_.JestTabela(QStringLiteral("ASORT_FAZY"))) {
        // An index ASORT_FAZY0 that lacks NR_TERM is dropped if it exists, then rebuilt from the
        // first line of the index script.
        if ((fazyExisted || !dryRun()) &&
            !schema_.ListaPolIdnx(QStringLiteral("ASORT_FAZY0")).contains(QLatin1String("NR_TERM"))) {
            if (schema_.JestIndeks(QStringLiteral("ASORT_FAZY"), QStringLiteral("ASORT_FAZY0")))
                schema_.exec(QStringLiteral("drop index ASORT_FAZY0"), QStringLiteral("UpdtBaza"));
            schema_.RunScr(schema_.script(QStringLiteral("C_ASORT_FAZY_IDX")).mid(0, 1),
                           QStringLiteral("UpdtBaza"));
        }
        schema_.DopiszTrigger(QStringLiteral("T_ASORT_FAZY"));
        uniqueFazy();
    }
    step(QStringLiteral(",5"), QStringLiteral("5: tabela ASORT_FAZY"));

    schema_.DopiszTabele(QStringLiteral("PARTIE_FAKTUR"));
    step(QStringLiteral(",6"), QStringLiteral("6: tabela PARTIE_FAKTUR"));

    addColumns({{"DYSPONENT", "MAGAZYN", "alter table dysponent add magazyn varchar(3);"},
                {"DYSPONENT", "TYPM", "alter table dysponent add typm smallint;"},
                {"WAZENIA", "IDW", "alter table wazenia add idw integer;"},
                {"WAZENIA", "NR_ZLEC", "alter table wazenia add nr_zlec varchar(20);"},
                {"WAZENIA", "DATA_OBTE", "alter table wazenia add data_obte Date;"}});
    // The three WAZENIA indexes are checked one by one by name, so an index already present is
    // left as it is.
    for (const auto& [name, sql] :
         {std::pair{"IDX_SKAN_WR0", "CREATE INDEX IDX_SKAN_WR0 ON WAZENIA(STANOWISKO,NR_TERM,DATA)"},
          std::pair{"IDX_SKAN_WR1", "CREATE INDEX IDX_SKAN_WR1 ON WAZENIA(DATA,ASORT,PARTIA)"},
          std::pair{"IDX_SKAN_WR2", "CREATE INDEX IDX_SKAN_WR2 ON WAZENIA(DATA,NR_ZAMOW,KOD)"}})
        if (schema_.JestTabela(QStringLiteral("WAZENIA")) &&
            !schema_.JestIndeks(QStringLiteral("WAZENIA"), QString::fromLatin1(name)))
            schema_.exec(QString::fromLatin1(sql), QStringLiteral("UpdtBaza"));
    step(QStringLiteral(",7"), QStringLiteral("7: kolumny i indeksy WAZENIA, DYSPONENT"));

    schema_.DopiszTabele(QStringLiteral("WR_KAMPART"));
    need(QStringLiteral("WR_KAMPART"));
    schema_.DopiszTabele(QStringLiteral("WR_KAMPART1"));
    if (schema_.JestTabela(QStringLiteral("WR_KAMPART1"))) {
        grant(QStringLiteral("WR_KAMPART1"));
        if (!schema_.JestIndeks(QStringLiteral("WR_KAMPART1"), QStringLiteral("WR_KAMPART1")))
            schema_.exec(QStringLiteral("create INDEX WR_KAMPART1 ON WR_KAMPART1(ID)"),
                         QStringLiteral("UpdtBaza"));
    } else {
        missingTables << QStringLiteral("WR_KAMPART1");
    }
    step(QStringLiteral(",8"), QStringLiteral("8: tabele stanów partii WR_KAMPART, WR_KAMPART1"));

    schema_.DopiszTabele(QStringLiteral("TMPV"));
    need(QStringLiteral("TMPV"));
    extendOrCreate(QStringLiteral("WR_PARTIEL"));
    need(QStringLiteral("WR_PARTIEL"));
    step(QStringLiteral(",9"), QStringLiteral("9: tabele TMPV, WR_PARTIEL"));
    need(QStringLiteral("ASORT_FAZY"));
    step(QStringLiteral(",10"), QStringLiteral("10: uprawnienia ASORT_FAZY"));
    need(QStringLiteral("PARTIE_FAKTUR"));
    step(QStringLiteral(",11"), QStringLiteral("11: uprawnienia PARTIE_FAKTUR"));

    schema_.DopiszGenerator(QStringLiteral("G_ID_WR"));
    // An existing WR_PARAMS is extended. A newly created one, where DopiszTabele returns 0, is
    // seeded by initParams.
    if (schema_.JestTabela(QStringLiteral("WR_PARAMS"))) {
        schema_.DopiszPola(QStringLiteral("C_WR_PARAMS"), QStringLiteral("WR_PARAMS"));
    } else if (schema_.DopiszTabele(QStringLiteral("WR_PARAMS")) == 0) {
        initParams();
    }
    if (!schema_.JestTabela(QStringLiteral("WR_PARAMS"))) {
        missingTables << QStringLiteral("WR_PARAMS");
    } else {
        // Every refresh checks the grant: one made without the role gets it once the role exists.
        grant(QStringLiteral("WR_PARAMS"));
        // WR_PARAMS4 is handled only when WR_PARAMS exists. Creating it (result 0) triggers the
        // migration of the old wide rows into it.
        if (schema_.JestTabela(QStringLiteral("WR_PARAMS4"))) {
            schema_.DopiszPola(QStringLiteral("C_WR_PARAMS4"), QStringLiteral("WR_PARAMS4"));
        } else if (schema_.DopiszTabele(QStringLiteral("WR_PARAMS4")) == 0) {
            migrateParams();
        }
        need(QStringLiteral("WR_PARAMS4"));
    }
    step(QStringLiteral(",12"), QStringLiteral("12: parametry stanowisk WR_PARAMS, WR_PARAMS4"));
    extendOrCreate(QStringLiteral("WR_RP01"));
    need(QStringLiteral("WR_RP01"));
    extendOrCreate(QStringLiteral("WR_PARTIE"));
    need(QStringLiteral("WR_PARTIE"));
    step(QStringLiteral(",13"), QStringLiteral("13: tabele WR_RP01, WR_PARTIE"));

    // All missing tables become one problem, one line each; trimming removes the final line break.
    if (!missingTables.isEmpty()) {
        QString list;
        for (const QString& t : missingTables)
            list += QStringLiteral("Brak tabeli ") + t + QStringLiteral("\r\n");
        problem(list.trimmed());
    }
    const QString kartas = QStringLiteral("KARTAS") + QString::number(year);
    // Without the year's KARTAS table the refresh ends with false here. The PARTIA_WE columns, the
    // procedures and MYUSERS.WR are then not reached.
    if (!schema_.JestTabela(kartas)) {
        problem(QStringLiteral("W bazie nie ma kartoteki asortymentów na rok ") + QString::number(year));
        return false;
    }
    QList<QStringList> cols;
    // MAGA tables of the current year and of the refresh year get PARTIA_WE. The check on the last
    // entry lists MAGA of a year only once when both years are the same.
    for (const int y : {QDate::currentDate().year(), year}) {
        const QString maga = QStringLiteral("MAGA") + QString::number(y);
        if (schema_.JestTabela(maga) && (cols.isEmpty() || cols.last()[0] != maga))
            cols.append(
                {maga, QStringLiteral("PARTIA_WE"),
                 QStringLiteral("alter table ") + maga + QStringLiteral(" add partia_we varchar(20);")});
    }
    cols.append({QStringLiteral("WAZENIA"), QStringLiteral("PARTIA_WE"),
                 QStringLiteral("alter table wazenia add partia_we varchar(20);")});
    cols.append({QStringLiteral("ASORT_FAZY"), QStringLiteral("PARTIA_WE"),
                 QStringLiteral("alter table asort_fazy add partia_we varchar(20);")});
    addColumns(cols);
    step(QString(), QStringLiteral("14: kolumny PARTIA_WE"));

    // These four tables come before seedCountries, which needs WR_MSC to exist.
    for (const QString& t : {QStringLiteral("WR_KAMPARTK"), QStringLiteral("WR_MSC"),
                             QStringLiteral("WR_MSCPART"), QStringLiteral("WR_EANPOJ")}) {
        extendOrCreate(t);
        if (schema_.JestTabela(t)) grant(t);
    }
    seedCountries();
    step(QString(), QStringLiteral("15: tabele WR_KAMPARTK, WR_MSC, WR_MSCPART"));

    // DATA_OBTE appears again here; addColumns skips any column that JestPole finds present.
    addColumns({{"GRUPYAS", "TEMPP", "alter table grupyas add tempp varchar(20)"},
                {"GRUPYAS", "TERMP", "alter table grupyas add termp integer"},
                {"WAZENIA", "DATA_OBTE", "alter table wazenia add Data_obte date"}});
    step(QString(), QStringLiteral("16: kolumny GRUPYAS"));

    // Both run nested, so guarded passes them straight through. Their results are ignored, but any
    // problem they report sets failed_.
    TestProcedur();
    ProcRoczne(year);

    // Every row is set to 0 only when adding the column succeeded, so existing users start with a
    // defined value.
    if (schema_.JestTabela(QStringLiteral("MYUSERS")) &&
        !schema_.JestPole(QStringLiteral("MYUSERS"), QStringLiteral("WR"))) {
        if (schema_.RunScr({QStringLiteral("alter table myusers add wr integer;")},
                           QStringLiteral("UpdtBaza")))
            schema_.exec(QStringLiteral("update myusers set wr=0"), QStringLiteral("UpdtBaza"));
    }
    step(QString(), QStringLiteral("19: kolumna MYUSERS.WR"));
    // False when any problem was reported in this run, including the warnings from preflight about
    // missing secondary tables or the role.
    return !failed_;
}

} // namespace wg
