/*
 * Builds the trade objects in a database from embedded SQL scripts. tradeScript loads a script,
 * expands its @catalogue lines and puts the year into it. splitScript cuts the text into
 * statements, each with its starting line. runScript runs each statement in its own transaction,
 * skipping creations of objects that already exist. createTradeObjects runs the role, the common
 * script and then each year's scripts in order, stopping at the first failure. commonTables and
 * yearTables name the tables the scripts create.
 */
#include "tools/demo/TradeDb.h"

#include "schema/Catalogue.h"

#include <QFile>
#include <QRegularExpression>

namespace wg::trade {

namespace {

// Does the statement create an object that exists already (or add a column that exists)?
bool objectExists(fb::Attachment& db, const QString& sql) {
    // Any kind other than TABLE, GENERATOR, SEQUENCE or ROLE, for example "UNIQUE DESC INDEX",
    // falls to the index lookup. Names are matched by \w+, so a quoted name does not match and
    // that statement is always run.
    static const QRegularExpression create(
        QStringLiteral(
            R"(^\s*CREATE\s+(TABLE|GENERATOR|SEQUENCE|ROLE|(?:UNIQUE\s+)?(?:ASC\w*\s+|DESC\w*\s+)?INDEX)\s+(\w+))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression addColumn(QStringLiteral(R"(^\s*ALTER\s+TABLE\s+(\w+)\s+ADD\s+(\w+))"),
                                              QRegularExpression::CaseInsensitiveOption);
    // Names are upper-cased because that is how unquoted identifiers are stored in the system
    // tables.
    QString query;
    fb::Params params;
    if (const auto m = create.match(sql); m.hasMatch()) {
        const QString kind = m.captured(1).toUpper();
        const QString name = m.captured(2).toUpper();
        params = {name};
        if (kind == QLatin1String("TABLE"))
            query = QStringLiteral("select 1 from rdb$relations where rdb$relation_name = ?");
        else if (kind == QLatin1String("GENERATOR") || kind == QLatin1String("SEQUENCE"))
            query = QStringLiteral("select 1 from rdb$generators where rdb$generator_name = ?");
        else if (kind == QLatin1String("ROLE"))
            query = QStringLiteral("select 1 from rdb$roles where rdb$role_name = ?");
        else
            query = QStringLiteral("select 1 from rdb$indices where rdb$index_name = ?");
    } else if (const auto a = addColumn.match(sql); a.hasMatch()) {
        query = QStringLiteral("select 1 from rdb$relation_fields where rdb$relation_name = ? "
                               "and rdb$field_name = ?");
        params = {a.captured(1).toUpper(), a.captured(2).toUpper()};
    } else {
        // Every other statement, such as a grant, view or procedure, is never treated as existing
        // and always runs.
        return false;
    }
    // The lookup has its own read-only transaction, committed only to end it; a single returned
    // row means the object is there.
    fb::Transaction tr(db, fb::Transaction::Kind::ReadOnly);
    fb::Statement st(tr, query);
    const bool found = !st.run(params).data.empty();
    tr.commit();
    return found;
}

QString firstLine(const QString& sql) {
    const QString line = sql.section(QLatin1Char('\n'), 0, 0).trimmed();
    // Keeps error messages short: a 130-character first line becomes its first 100 characters
    // followed by "...".
    return line.size() > 100 ? line.left(100) + QStringLiteral("...") : line;
}

} // namespace

QList<ScriptStatement> splitScript(const QString& text) {
    QList<ScriptStatement> out;
    static const QRegularExpression setTerm(QStringLiteral(R"(^\s*SET\s+TERM\s+(\S+)\s*(\S*)\s*$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString term = QStringLiteral(";");
    QString current;
    int startLine = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Drops the CR of CRLF files so the terminator test sees the real line end.
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const QString trimmed = line.trimmed();
        if (current.isEmpty()) {
            // Blank and "--" lines are dropped only between statements; inside a statement they
            // are kept as text.
            if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--"))) continue;
            if (const auto m = setTerm.match(trimmed); m.hasMatch()) {
                // "SET TERM ^ ;" ends with the old terminator; what remains is the new one.
                QString t = m.captured(1);
                // "SET TERM ^ ;" gives t="^". "SET TERM ^;" gives t="^;", which ends with the old
                // ";" and is cut to "^". A second token, when present, is ignored.
                if (m.captured(2).isEmpty() && t.endsWith(term) && t.size() > term.size())
                    t.chop(term.size());
                term = t;
                continue;
            }
            // A 1-based line number, used in error messages.
            startLine = i + 1;
        }
        if (trimmed.endsWith(term)) {
            // Keeps the text before the last terminator on the line, so "END ^" adds "END ". A
            // line holding only the terminator ends the statement; it is dropped at 84 if it is
            // empty.
            const QString last = line.left(line.lastIndexOf(term));
            current += last;
            const QString sql = current.trimmed();
            if (!sql.isEmpty()) out.append({sql, startLine});
            current.clear();
        } else {
            // Keeps the line break so multi-line statements keep their layout.
            current += line + QLatin1Char('\n');
        }
    }
    // A last statement without a terminator is still returned.
    if (!current.trimmed().isEmpty()) out.append({current.trimmed(), startLine});
    return out;
}

QString tradeScript(const QString& name, int year) {
    QFile f(QStringLiteral(":/trade/%1.sql").arg(name));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString text = QString::fromUtf8(f.readAll());
    // A table that the terminal's catalogue also defines is written once, there.
    static const QRegularExpression entry(QStringLiteral(R"(^@catalogue\s+(\w+)\s*$)"),
                                          QRegularExpression::MultilineOption);
    // Each pass matches from the start again, because the replacement changes the offsets. An
    // entry whose text holds another @catalogue line gets that line expanded too.
    for (QRegularExpressionMatch m = entry.match(text); m.hasMatch(); m = entry.match(text)) {
        const QStringList lines = schema::DajSkrypt(m.captured(1));
        // An empty result makes runScript report the script as empty or missing.
        if (lines.isEmpty()) return {}; // an unknown entry: the script is incomplete
        text.replace(m.capturedStart(), m.capturedLength(), lines.join(QLatin1Char('\n')));
    }
    // With the default year 0, "XXXX" stays in the text.
    if (year > 0) text.replace(QStringLiteral("XXXX"), QString::number(year));
    return text;
}

Result runScript(fb::Attachment& db, const QString& name, const QString& text, const Progress& progress) {
    Result r;
    const QList<ScriptStatement> statements = splitScript(text);
    // A missing resource or an unknown catalogue entry arrives here as empty text.
    if (statements.isEmpty()) {
        r.ok = false;
        r.error = QStringLiteral("Skrypt %1 jest pusty albo go brak").arg(name);
        return r;
    }
    for (const ScriptStatement& s : statements) {
        try {
            // An fb::Error thrown by the existence check is caught below like a failed statement.
            if (objectExists(db, s.sql)) {
                ++r.skipped;
                continue;
            }
            fb::Transaction tr(db);
            fb::executeImmediate(db, tr, s.sql);
            tr.commit(); // DDL is checked at commit: a failure here is a failed statement
            ++r.executed;
        } catch (const fb::Error& e) {
            r.ok = false;
            r.error =
                QStringLiteral("%1, wiersz %2: %3\n%4").arg(name).arg(s.line).arg(firstLine(s.sql), e.text());
            return r;
        }
    }
    // Reported once per script, and only when the whole script succeeded.
    if (progress)
        progress(QStringLiteral("%1: wykonano %2, pominięto istniejące %3")
                     .arg(name)
                     .arg(r.executed)
                     .arg(r.skipped));
    return r;
}

Result createTradeObjects(fb::Attachment& db, const QList<int>& years, State state,
                          const Progress& progress) {
    Result total;
    // Adds each result's counts to the total and keeps the failing result's error, so the total
    // shows the work done before a stop.
    const auto add = [&](const Result& r) {
        total.executed += r.executed;
        total.skipped += r.skipped;
        if (!r.ok) {
            total.ok = false;
            total.error = r.error;
        }
        return r.ok;
    };
    // The grants go to the role: without it they would silently go to a user of that name.
    if (!add(runScript(db, QStringLiteral("role"), QStringLiteral("CREATE ROLE ADMINISTRATOR;"), progress)))
        return total;
    // The common objects are created before any year's objects; if this fails, no year is
    // attempted.
    if (!add(runScript(db, QStringLiteral("common.sql"), tradeScript(QStringLiteral("common")), progress)))
        return total;
    for (int year : years) {
        // Keeps the year at four digits, so "XXXX" becomes a table suffix like MAGA2024. Years
        // handled before a bad one stay created.
        if (year < 1900 || year > 9999) {
            total.ok = false;
            total.error = QStringLiteral("Niepoprawny rok: %1").arg(year);
            return total;
        }
        if (!add(runScript(db, QStringLiteral("year.sql (%1)").arg(year),
                           tradeScript(QStringLiteral("year"), year), progress)))
            return total;
        // For each year, its refreshed script runs right after its year script.
        if (state == State::Refreshed &&
            !add(runScript(db, QStringLiteral("refreshed.sql (%1)").arg(year),
                           tradeScript(QStringLiteral("refreshed"), year), progress)))
            return total;
    }
    return total;
}

QStringList commonTables() {
    return {QStringLiteral("KIERUNKI"), QStringLiteral("LICZNIKDOK"), QStringLiteral("PARAMETRY"),
            QStringLiteral("REJMAG"),   QStringLiteral("REJZAK"),     QStringLiteral("REJESTRY"),
            QStringLiteral("KARTOD"),   QStringLiteral("OBCYAS"),     QStringLiteral("JM"),
            QStringLiteral("GRUPYAS"),  QStringLiteral("KRAJ"),       QStringLiteral("KODYPOJ"),    QStringLiteral("TRASY_LOG"),
            QStringLiteral("ZZAMSPRZ"), QStringLiteral("ZAMSPRZ"),    QStringLiteral("DYSPONENT"),
            QStringLiteral("MYUSERS"),  QStringLiteral("ETYKIETY"),   QStringLiteral("WAZENIA"),
            QStringLiteral("ZLEC_OBR")};
}

QStringList yearTables(int year) {
    const QString y = QString::number(year);
    return {QStringLiteral("MAGA") + y, QStringLiteral("KAMA") + y, QStringLiteral("KARTAS") + y};
}

} // namespace wg::trade
