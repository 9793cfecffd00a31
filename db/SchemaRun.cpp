// The script runners of the schema engine and the one place where its changes are made.
// A change counts only when its transaction committed: the commit result is checked.
#include "core/Log.h"
#include "db/Schema.h"

#include <QRegularExpression>

namespace wg {

namespace {
// The name is captured after an optional opening quote and stored upper-cased under "T:".
const QRegularExpression& reCreateTable() {
    static const QRegularExpression re(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+\"?(\\w+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}
const QRegularExpression& reAlterTable() {
    static const QRegularExpression re(QStringLiteral("^\\s*ALTER\\s+TABLE\\s+(\\w+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}
// Every ADD after the start, a comma or whitespace yields one column. "ALTER TABLE T ADD A
// INT,\r\nADD B CHAR(10)" gives A and B, the form SpStru builds.
const QRegularExpression& reAdd() {
    static const QRegularExpression re(QStringLiteral("(?:^|,|\\s)ADD\\s+(\\w+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}
// Optional UNIQUE and ASC/DESC words let index statements match. notePlanned keys GENERATOR and
// SEQUENCE both as "G:".
const QRegularExpression& reObject() {
    static const QRegularExpression re(
        QStringLiteral("^\\s*(?:CREATE\\s+OR\\s+ALTER|CREATE|ALTER|RECREATE)\\s+(?:UNIQUE\\s+)?(?:ASC\\w*\\s+"
                       "|DESC\\w*\\s+)?"
                       "(INDEX|GENERATOR|SEQUENCE|TRIGGER|PROCEDURE|EXCEPTION)\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Any line containing COMMIT anywhere, in any case, is dropped by both runners, because each
// runner handles its own transaction.
bool isCommitLine(const QString& line) {
    return line.toUpper().contains(QLatin1String("COMMIT"));
}
} // namespace

// The first matching pattern decides the key. A CREATE TABLE records only the table, not its
// columns.
void Schema::notePlanned(const QString& sql) {
    if (const auto m = reCreateTable().match(sql); m.hasMatch()) {
        planned_.insert(QStringLiteral("T:") + m.captured(1).toUpper());
        return;
    }
    if (const auto m = reAlterTable().match(sql); m.hasMatch()) {
        const QString t = m.captured(1).toUpper();
        for (auto it = reAdd().globalMatch(sql); it.hasNext();)
            planned_.insert(QStringLiteral("C:") + t + '.' + it.next().captured(1).toUpper());
        return;
    }
    if (const auto m = reObject().match(sql); m.hasMatch()) {
        const QString kind = m.captured(1).toUpper();
        const QString prefix = kind == QLatin1String("INDEX")       ? QStringLiteral("I:")
                               : kind == QLatin1String("TRIGGER")   ? QStringLiteral("TR:")
                               : kind == QLatin1String("PROCEDURE") ? QStringLiteral("P:")
                               : kind == QLatin1String("EXCEPTION") ? QStringLiteral("E:")
                                                                    : QStringLiteral("G:");
        planned_.insert(prefix + m.captured(2).toUpper());
    }
}

bool Schema::exec(const QString& sql, const QString& title) {
    // A dry run sends nothing. It records the statement, notes what it would create and reports
    // it, then counts it as done.
    if (dryRun_) {
        changes_ << sql;
        notePlanned(sql);
        if (onChange) onChange(sql);
        return true;
    }
    // Statements the connection keeps prepared would hold up the change of what they use.
    q_.releaseStatements();
    // A transaction is opened only when none is open, and its end result is combined into ok, so a
    // statement whose commit fails counts as failed. Inside the caller's transaction, committing
    // is left to the caller.
    const bool own = !q_.inTransaction();
    if (own) q_.StartSQLA();
    bool ok = q_.RunSQL(sql);
    if (own) ok = q_.EndSQLA(ok) && ok;
    // A failed statement is logged and reported with the statement, the title and the server's
    // error. It is not added to changes().
    if (!ok) {
        lastError = q_.LastError;
        const QString msg = sql + '\n' + title + '\n' + lastError;
        WriteLog(msg + QStringLiteral(" :: ") + sql);
        reportError(msg);
        return false;
    }
    changes_ << sql;
    if (onChange) onChange(sql);
    return true;
}

// Each line is one statement. A trailing '#' and then ';' are stripped, so "INSERT ...;#" becomes
// "INSERT ...".
bool Schema::RunScr(const QStringList& script, const QString& title, bool quiet) {
    if (script.isEmpty()) {
        WriteLog(QStringLiteral("Pusta listaScr  ") + title);
        return true;
    }
    QStringList statements;
    for (const QString& raw : script) {
        QString t = raw.trimmed();
        if (t.isEmpty() || isCommitLine(t)) continue;
        if (t.endsWith('#')) t.chop(1);
        if (t.endsWith(';')) t.chop(1);
        if (!t.trimmed().isEmpty()) statements << t;
    }
    // In a dry run each statement goes through exec, and the result is true.
    if (dryRun_) {
        for (const QString& s : statements)
            exec(s, title);
        return true;
    }
    // All statements share one transaction. The first failure ends that transaction with false
    // when this call opened it, so nothing of the script is kept.
    q_.releaseStatements();
    const bool own = !q_.inTransaction();
    if (own) q_.StartSQLA();
    for (const QString& s : statements) {
        if (!q_.RunSQL(s)) {
            if (own) q_.EndSQLA(false);
            lastError = q_.LastError;
            const QString msg = s + '\n' + title + '\n' + lastError;
            WriteLog(msg + QStringLiteral(" :: ") + s);
            if (!quiet) ShowDbMessage(msg);
            reportError(msg);
            return false;
        }
    }
    // A refused commit fails the whole script even though every statement ran.
    if (own && !q_.EndSQLA(true)) {
        lastError = q_.LastError;
        const QString msg = QStringLiteral("COMMIT\n") + title + '\n' + lastError;
        WriteLog(msg);
        if (!quiet) ShowDbMessage(msg);
        reportError(msg);
        return false;
    }
    // Changes are reported only after the commit succeeds, one per statement.
    for (const QString& s : statements) {
        changes_ << s;
        if (onChange) onChange(s);
    }
    return true;
}

// Lines are collected into one block until a line ends in '#', after trailing blanks are trimmed.
// The last line closes the block even without '#'.
bool Schema::RunScript(const QStringList& script, const QString& title) {
    if (script.isEmpty()) {
        WriteLog(QStringLiteral("Pusta listaScr  ") + title);
        return true;
    }
    bool ok = true;
    QString block;
    for (int i = 0; i < script.size(); ++i) {
        QString line = script[i];
        const QString t = line.trimmed();
        // A blank or commit line in the middle is skipped without closing the block. On the last
        // line it falls through so the block is still run.
        if (t.isEmpty() || isCommitLine(t)) {
            if (i + 1 < script.size()) continue;
        } else {
            bool end = false;
            while (line.endsWith(' ') || line.endsWith('\t'))
                line.chop(1);
            if (line.endsWith('#')) {
                line.chop(1);
                end = true;
            }
            block += line + QStringLiteral("\r\n");
            if (!end && i + 1 < script.size()) continue;
        }
        if (block.trimmed().isEmpty()) continue;
        QString sql = block.trimmed();
        block.clear();
        // Each block goes through exec. A failing block makes the result false, but later blocks
        // still run.
        if (!exec(sql, title)) ok = false;
    }
    return ok;
}

} // namespace wg
