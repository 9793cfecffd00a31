// Creators of the schema engine: tables, columns, generators, triggers, rights and procedures.
#include "core/Log.h"
#include "db/Schema.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace wg {

namespace {
// Every grant in this file names this role and first checks that it holds the right and that the
// role exists.
const QString kAdminRole = QStringLiteral("ADMINISTRATOR");

// The value that fills a new NOT NULL column in rows that already exist.
QString fillValue(const QString& line) {
    // A DEFAULT value is used as written when it is a quoted literal (doubled quotes allowed
    // inside) or a plain number. For example, "QTY INTEGER DEFAULT 5 NOT NULL" gives 5.
    static const QRegularExpression def(QStringLiteral("\\bDEFAULT\\s+('(?:[^']|'')*'|[-+]?[0-9.]+)"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (const auto m = def.match(line); m.hasMatch()) return m.captured(1);
    // Without a usable DEFAULT, the type words decide: text and blob types get an empty string,
    // timestamp and date columns get a fixed literal, and anything else gets 0. The leading space
    // in " DATE" means a clause like "XDATE INTEGER" gets 0.
    const QString up = line.toUpper();
    if (up.contains(QLatin1String("CHAR")) || up.contains(QLatin1String("BLOB"))) return QStringLiteral("''");
    if (up.contains(QLatin1String("TIMESTAMP"))) return QStringLiteral("'30.12.1899 00:00:00'");
    if (up.contains(QLatin1String(" DATE"))) return QStringLiteral("'30.12.1899'");
    return QStringLiteral("0");
}

// The body is compared with the stored source only after both sides are passed through
// simplified(). A text with no line that is just "AS" gives an empty string.
QString procedureBody(const QStringList& text) {
    // The stored source is what follows the line "AS".
    for (int i = 0; i < text.size(); ++i)
        if (text[i].trimmed().compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0) {
            QString body = text.mid(i + 1).join('\n').trimmed();
            // The runner's block terminator is not part of the stored source, so it is dropped
            // before comparing.
            if (body.endsWith('#')) body.chop(1);
            return body.simplified();
        }
    return {};
}
} // namespace

// The catalogue entry "C_<TABLE>" creates the table. After it, "C_<TABLE>_IDX" is run for the
// table's indexes.
int Schema::DopiszTabele(const QString& table) {
    const QString t = table.trimmed().toUpper();
    if (JestTabela(t)) return 1;
    const QStringList s = script(QStringLiteral("C_") + t);
    // A table with no catalogue entry is reported and gives -1 without touching the server.
    if (s.isEmpty()) {
        reportError(QStringLiteral("Brak skryptu tabeli ") + t);
        return -1;
    }
    if (!RunScript(s, QStringLiteral("DopiszTabele ") + t)) return -1;
    // The index script's result is not checked: a failure there still returns 0, and an empty
    // entry is only logged.
    RunScr(script(QStringLiteral("C_") + t + QStringLiteral("_IDX")), QStringLiteral("DopiszTabele ") + t);
    return 0;
}

// The entry has the generator's upper-cased name. RunScr runs it in one transaction and returns
// true on an empty entry, so a missing entry also counts as success and is logged as created.
bool Schema::DopiszGenerator(const QString& name) {
    if (JestGenerator(name)) return true;
    if (!RunScr(script(name.toUpper()), QStringLiteral("DopiszGenerator ") + name)) return false;
    WriteLog(QStringLiteral("Stworzony generator ") + name);
    return true;
}

// Triggers go through RunScript because a body spans several lines, up to one ending in '#'.
bool Schema::DopiszTrigger(const QString& name) {
    if (JestTrigger(name)) return true;
    if (!RunScript(script(name.toUpper()), QStringLiteral("DopiszTrigger ") + name)) return false;
    WriteLog(QStringLiteral("Stworzony trigger ") + name);
    return true;
}

bool Schema::DopiszWyjatek(const QString& name) {
    if (JestWyjatek(name)) return true;
    return RunScr(script(name.toUpper()), QStringLiteral("DopiszWyjatek ") + name);
}

// With no table given, the table name comes from the entry: "C_ABC" gives "ABC", and other names
// are used unchanged. Entries containing "_IDX" hold indexes, not columns, so they are skipped
// with success.
bool Schema::DopiszPola(const QString& entry, QString table) {
    if (table.isEmpty()) {
        if (entry.contains(QLatin1String("_IDX"), Qt::CaseInsensitive)) return true;
        table = entry.mid(entry.startsWith(QLatin1String("C_"), Qt::CaseInsensitive) ? 2 : 0);
    }
    return SpStru(table, script(entry));
}

bool Schema::SpStru(const QString& table, const QStringList& definition) {
    const QString t = table.trimmed().toUpper();
    // A missing table gives success with nothing added, so this can be called for any entry.
    if (!JestTabela(t)) return true;
    QStringList live = ListaPol(t, true);
    QStringList plain;   // nullable columns: one statement
    QStringList notNull; // NOT NULL columns: one by one
    static const QRegularExpression nn(QStringLiteral("\\s+NOT\\s+NULL\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    for (int i = 1; i < definition.size(); ++i) {
        const QString& line = definition[i];
        if (line.contains(QLatin1String("PRIMARY KEY"), Qt::CaseInsensitive) || line.contains(';')) break;
        QString clause = line.trimmed();
        if (clause.isEmpty()) continue;
        if (clause.endsWith(',')) clause.chop(1);
        // The column name is the first space-separated word. A column already on the server, or
        // planned in a dry run, is skipped, so only missing columns are added.
        const QString column = clause.section(' ', 0, 0).toUpper();
        if (column.isEmpty() || live.contains(column) || JestPole(t, column)) continue;
        (clause.contains(nn) ? notNull : plain) << clause;
    }
    bool ok = true;
    if (!plain.isEmpty()) {
        QStringList adds;
        for (const QString& c : plain)
            adds << QStringLiteral("ADD ") + c;
        // The statement is built like "ALTER TABLE T ADD A INT,\r\nADD B CHAR(10);" and runs as
        // one block, so a refusal rejects all the nullable additions together.
        ok = RunScript({QStringLiteral("ALTER TABLE ") + t + ' ' + adds.join(QStringLiteral(",\r\n")) + ';'},
                       QStringLiteral("zmiana struktury ")) &&
             ok;
    }
    for (const QString& c : notNull) {
        const QString column = c.section(' ', 0, 0).toUpper();
        bool empty = true;
        // In a dry run, a table that is itself only planned is taken as empty without a query. An
        // error while checking counts as having rows, which picks the three-step path.
        if (!dryRun_ || !planned_.contains(QStringLiteral("T:") + t)) {
            try {
                empty = q_.EmptyTable(t);
            } catch (const fb::Error& e) {
                lastError = e.text();
                empty = false;
            }
        }
        if (empty) {
            // Adding a NOT NULL column to an empty table needs no fill, so one statement is
            // enough.
            ok = exec(QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ADD ") + c,
                      QStringLiteral("zmiana struktury ")) &&
                 ok;
            continue;
        }
        // Rows exist: a NOT NULL column would be refused at commit. Add it empty, fill, then
        // make it NOT NULL.
        QString nullable = c;
        // NOT NULL is removed from the clause: "QTY INTEGER DEFAULT 0 NOT NULL" becomes "QTY
        // INTEGER DEFAULT 0".
        nullable.replace(nn, QString());
        if (!exec(QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ADD ") + nullable,
                  QStringLiteral("zmiana struktury "))) {
            ok = false;
            // A refused ADD skips the fill and the SET NOT NULL for this column only. The loop
            // goes on with the next column.
            continue;
        }
        // Only rows still NULL are filled, with the value fillValue picks from the full clause, so
        // DEFAULT 0 gives "UPDATE T SET QTY = 0 WHERE QTY IS NULL".
        const bool filled =
            exec(QStringLiteral("UPDATE ") + t + QStringLiteral(" SET ") + column + QStringLiteral(" = ") +
                     fillValue(c) + QStringLiteral(" WHERE ") + column + QStringLiteral(" IS NULL"),
                 QStringLiteral("zmiana struktury "));
        // SET NOT NULL is tried only after a successful fill. Either failure makes the result
        // false but leaves later columns to run. Each exec commits on its own unless the caller's
        // transaction is open.
        ok = filled &&
             exec(QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ALTER COLUMN ") + column +
                      QStringLiteral(" SET NOT NULL"),
                  QStringLiteral("zmiana struktury ")) &&
             ok;
    }
    return ok;
}

bool Schema::GrantAll(const QString& table) {
    const QString t = table.trimmed().toUpper();
    // The check asks for all five letters with grant option. The key inserted after a dry-run
    // grant matches this check, so a second call in the same run plans nothing more.
    if (MaPrawa(kAdminRole, t, QStringLiteral("SIUDR"), true)) return true;
    // Without the role the grant would fail on the server, so this is reported as an error
    // instead.
    if (!JestRola(kAdminRole)) {
        reportError(QStringLiteral("Brak roli ") + kAdminRole +
                    QStringLiteral(" - nie nadano uprawnień do ") + t);
        return false;
    }
    if (!exec(QStringLiteral("GRANT ALL ON ") + t + QStringLiteral(" TO ") + kAdminRole +
                  QStringLiteral(" WITH GRANT OPTION"),
              QStringLiteral("GRANT ") + t))
        return false;
    if (dryRun_) planned_.insert(QStringLiteral("GR:") + t + ':' + kAdminRole + QStringLiteral(":SIUDR"));
    return true;
}

bool Schema::GrantExecute(const QString& procedure) {
    const QString p = procedure.trimmed().toUpper();
    // EXECUTE is asked for without grant option, which matches the GRANT statement issued below.
    if (MaPrawa(kAdminRole, p, QStringLiteral("X"), false)) return true;
    if (!JestRola(kAdminRole)) {
        reportError(QStringLiteral("Brak roli ") + kAdminRole +
                    QStringLiteral(" - nie nadano prawa wykonania ") + p);
        return false;
    }
    if (!exec(QStringLiteral("GRANT EXECUTE ON PROCEDURE ") + p + QStringLiteral(" TO ") + kAdminRole,
              QStringLiteral("GRANT ") + p))
        return false;
    if (dryRun_) planned_.insert(QStringLiteral("GR:") + p + ':' + kAdminRole + QStringLiteral(":X"));
    return true;
}

// kind is put into the statement as given. A missing role returns false without a report, unlike
// GrantAll and GrantExecute.
bool Schema::GrantUsage(const QString& name, const QString& kind) {
    const QString g = name.trimmed().toUpper();
    if (MaPrawa(kAdminRole, g, QStringLiteral("G"), false)) return true;
    if (!JestRola(kAdminRole)) return false;
    if (!exec(QStringLiteral("GRANT USAGE ON ") + kind + u' ' + g + QStringLiteral(" TO ") + kAdminRole,
              QStringLiteral("GRANT ") + g))
        return false;
    if (dryRun_) planned_.insert(QStringLiteral("GR:") + g + ':' + kAdminRole + QStringLiteral(":G"));
    return true;
}

// Every occurrence is replaced. With year 1234, "MAGAXXXX" becomes "MAGA1234" and "KAMAYYYY"
// becomes "KAMA1233".
QStringList Schema::instantiate(const QStringList& text, int year) {
    QStringList out;
    out.reserve(text.size());
    for (QString line : text) {
        line.replace(QLatin1String("XXXX"), QString::number(year));
        line.replace(QLatin1String("YYYY"), QString::number(year - 1));
        out << line;
    }
    return out;
}

namespace {
// The marker is "WG:" plus the first 20 hex digits of the SHA-1 of the joined text. Any change to
// the text, header included, changes it. Procedura stores it as the procedure's description.
QString procedureMarker(const QStringList& text) {
    return QStringLiteral("WG:") +
           QString::fromLatin1(
               QCryptographicHash::hash(text.join('\n').toUtf8(), QCryptographicHash::Sha1).toHex().left(20));
}
} // namespace

// Current requires both the marker and the body to match. A procedure changed on the server with
// its description left alone is therefore Outdated. No connection or a query error gives Missing,
// which leads Procedura to run the text unchanged.
Schema::ProcState Schema::stanProcedury(const QString& name, const QStringList& text) {
    const QString n = name.trimmed().toUpper();
    if (planned(QStringLiteral("P:") + n)) return ProcState::Current;
    if (!q_.isConnected()) return ProcState::Missing;
    try {
        const DataSet ds = q_.Open(
            QStringLiteral("select rdb$procedure_source as src, rdb$description as opis from rdb$procedures "
                           "where rdb$procedure_name = ?"),
            {n});
        if (ds.isEmpty()) return ProcState::Missing;
        // The description holds a digest of the whole text (header included); the stored source
        // must still be the body of that text.
        if (ds.str(QStringLiteral("OPIS")).trimmed() == procedureMarker(text) &&
            ds.str(QStringLiteral("SRC")).simplified() == procedureBody(text))
            return ProcState::Current;
        return ProcState::Outdated;
    } catch (const fb::Error& e) {
        lastError = e.text();
        return ProcState::Missing;
    }
}

// text is taken by value because its first line may be rewritten below.
bool Schema::Procedura(const QString& name, QStringList text, bool grant) {
    const QString n = name.trimmed().toUpper();
    if (text.isEmpty()) {
        reportError(QStringLiteral("Brak skryptu procedury ") + n);
        return false;
    }
    const QString marker = procedureMarker(text);
    const ProcState state = stanProcedury(n, text);
    if (state == ProcState::Current) return !grant || GrantExecute(n);
    // An existing procedure whose first line does not mention ALTER has its first CREATE changed
    // to ALTER: "CREATE PROCEDURE P" becomes "ALTER PROCEDURE P". A "CREATE OR ALTER" line already
    // contains ALTER and is kept.
    if (state == ProcState::Outdated && !text[0].contains(QLatin1String("ALTER"), Qt::CaseInsensitive)) {
        const qsizetype at = text[0].indexOf(QLatin1String("CREATE"), 0, Qt::CaseInsensitive);
        if (at >= 0) text[0].replace(at, 6, QStringLiteral("ALTER"));
    }
    if (!RunScript(text, QStringLiteral("Procedura ") + n)) return false;
    // The marker is written only after the script succeeds. If writing it fails, the procedure
    // keeps an old or empty marker and the next check finds it Outdated.
    if (!exec(QStringLiteral("COMMENT ON PROCEDURE ") + n + QStringLiteral(" IS '") + marker + '\'',
              QStringLiteral("Procedura ") + n))
        return false;
    // The "P:" key makes stanProcedury answer Current for the rest of the dry run.
    if (dryRun_) planned_.insert(QStringLiteral("P:") + n);
    return !grant || GrantExecute(n);
}

// Matches are four-digit names, upper-cased and kept once each, in order of first appearance.
// Tables planned in a dry run count as present, through JestTabela.
QStringList Schema::brakTabelRocznych(const QStringList& text) {
    static const QRegularExpression yearTable(QStringLiteral("\\b(MAGA|KAMA|KARTAS)([0-9]{4})\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    QStringList missing;
    for (auto it = yearTable.globalMatch(text.join('\n')); it.hasNext();) {
        const QString t = it.next().captured(0).toUpper();
        if (!missing.contains(t) && !JestTabela(t)) missing << t;
    }
    return missing;
}

bool Schema::ProcNaRok(const QString& templ, int year, bool grant) {
    const QStringList text = instantiate(script(templ), year);
    // Only "XXXX" is replaced in the name, while the text also gets "YYYY" replaced.
    const QString name = QString(templ).replace(QLatin1String("XXXX"), QString::number(year));
    if (text.isEmpty()) {
        reportError(QStringLiteral("Brak skryptu procedury ") + templ);
        return false;
    }
    // The year tables the text names (this year's and the year before) must exist: report the
    // missing ones instead of failing inside the server.
    const QStringList missing = brakTabelRocznych(text);
    if (!missing.isEmpty()) {
        reportError(QStringLiteral("Procedura ") + name + QStringLiteral(": brak tabel ") +
                    missing.join(QStringLiteral(", ")));
        return false;
    }
    return Procedura(name, text, grant);
}

} // namespace wg
