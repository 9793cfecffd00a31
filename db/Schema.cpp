// Existence tests and column lists of the schema engine. Every test compares the name as stored
// (upper case) with the system column directly, so that the system tables' indexes serve it.
#include "db/Schema.h"

#include "core/Log.h"

namespace wg {

// The catalogue function is moved in and kept. The connection is held by reference, so it must
// outlive this object.
Schema::Schema(Tdm& q, ScriptSource catalogue) : q_(q), catalogue_(std::move(catalogue)) {}

// Clearing planned_ matters as well as the lists: it holds what earlier dry-run statements would
// have created, and once it is empty the existence tests go back to the server.
void Schema::clearReport() {
    changes_.clear();
    errors_.clear();
    planned_.clear();
    lastError.clear();
}

// Each message is kept in errors() and also passed to onError when a handler is set. lastError is
// not touched here.
void Schema::reportError(const QString& message) {
    errors_ << message;
    if (onError) onError(message);
}

// Every test that goes through here answers false, meaning absent, when there is no connection.
// Otherwise the answer comes from Jest for the query and its parameters.
bool Schema::exists(const QString& sql, const fb::Params& params) {
    if (!q_.isConnected()) return false;
    return q_.Jest(sql, params);
}

// The name is trimmed and upper-cased before both the planned lookup and the query. A table that a
// dry-run CREATE TABLE would make counts as present. On the server, only rows whose rdb$flags
// equals 1 match.
bool Schema::JestTabela(const QString& table) {
    const QString t = table.trimmed().toUpper();
    if (planned(QStringLiteral("T:") + t)) return true;
    return exists(
        QStringLiteral("select rdb$relation_name from rdb$relations where rdb$relation_name = ? and "
                       "rdb$flags = 1"),
        {t});
}

// The key "C:TABLE.COLUMN" is the form notePlanned records for each ADD of a dry-run ALTER TABLE.
// For example, "alter table x add y int" makes JestPole("x", "y") true without any query.
bool Schema::JestPole(const QString& table, const QString& column) {
    const QString t = table.trimmed().toUpper(), c = column.trimmed().toUpper();
    if (planned(QStringLiteral("C:") + t + '.' + c)) return true;
    return exists(
        QStringLiteral("select rdb$field_name from rdb$relation_fields where rdb$relation_name = ? and "
                       "rdb$field_name = ?"),
        {t, c});
}

bool Schema::JestProcedura(const QString& name) {
    const QString n = name.trimmed().toUpper();
    if (planned(QStringLiteral("P:") + n)) return true;
    return exists(
        QStringLiteral("select rdb$procedure_name from rdb$procedures where rdb$procedure_name = ?"), {n});
}

// Triggers are keyed "TR:", so their keys cannot collide with the "T:" keys of tables.
bool Schema::JestTrigger(const QString& name) {
    const QString n = name.trimmed().toUpper();
    if (planned(QStringLiteral("TR:") + n)) return true;
    return exists(QStringLiteral("select rdb$trigger_name from rdb$triggers where rdb$trigger_name = ?"),
                  {n});
}

// notePlanned records both GENERATOR and SEQUENCE statements under "G:", so either form satisfies
// this test in a dry run.
bool Schema::JestGenerator(const QString& name) {
    const QString n = name.trimmed().toUpper();
    if (planned(QStringLiteral("G:") + n)) return true;
    return exists(
        QStringLiteral("select rdb$generator_name from rdb$generators where rdb$generator_name = ?"), {n});
}

// Only the index name forms the planned key, so a planned index counts for any table. A blank
// table name drops the table condition from the query.
bool Schema::JestIndeks(const QString& table, const QString& index) {
    const QString i = index.trimmed().toUpper();
    if (planned(QStringLiteral("I:") + i)) return true;
    if (table.trimmed().isEmpty())
        return exists(QStringLiteral("select rdb$index_name from rdb$indices where rdb$index_name = ?"), {i});
    return exists(QStringLiteral("select rdb$index_name from rdb$indices where rdb$index_name = ? and "
                                 "rdb$relation_name = ?"),
                  {i, table.trimmed().toUpper()});
}

// There is no planned lookup here, so even in a dry run the role is looked up on the server.
bool Schema::JestRola(const QString& role) {
    return exists(QStringLiteral("select rdb$role_name from rdb$roles where rdb$role_name = ?"),
                  {role.trimmed().toUpper()});
}

// The "E:" keys come from dry-run CREATE or ALTER EXCEPTION statements.
bool Schema::JestWyjatek(const QString& name) {
    const QString n = name.trimmed().toUpper();
    if (planned(QStringLiteral("E:") + n)) return true;
    return exists(
        QStringLiteral("select rdb$exception_name from rdb$exceptions where rdb$exception_name = ?"), {n});
}

// Names are upper-cased but not trimmed. The planned key uses privileges as passed, which matches
// the keys GrantAll, GrantExecute and GrantUsage insert ("SIUDR", "X", "G").
bool Schema::MaPrawa(const QString& grantee, const QString& object, const QString& privileges,
                     bool grantOption) {
    const QString g = grantee.toUpper(), o = object.toUpper();
    if (planned(QStringLiteral("GR:") + o + ':' + g + ':' + privileges)) return true;
    if (!q_.isConnected()) return false;
    try {
        const DataSet ds =
            q_.Open(QStringLiteral("select distinct trim(rdb$privilege) as p from rdb$user_privileges "
                                   "where rdb$relation_name = ? and rdb$user = ? and "
                                   "rdb$grant_option >= ?"),
                    {o, g, grantOption ? 1 : 0});
        // The distinct trimmed privilege letters of all matching rows are concatenated, and every
        // letter asked for must occur in the result. For example, rows S, I, U, D, R give "SIUDR",
        // so "SIUDR" passes; a grantee holding only S fails. An empty privileges string returns
        // true. With grantOption, only rows whose rdb$grant_option is 1 or more count.
        QString held;
        for (const auto& row : ds.rows().data)
            held += row[0].toString();
        for (const QChar c : privileges)
            if (!held.contains(c)) return false;
        return true;
    } catch (const fb::Error& e) {
        lastError = e.text();
        return false;
    }
}

// The result is true only when mon$read_only equals 1. Any fb::Error gives false. There is no
// connection check here, unlike the other tests.
bool Schema::isReadOnly() {
    try {
        return q_.ReadInteger(QStringLiteral("R"),
                              QStringLiteral("select mon$read_only as r from mon$database"), 0) == 1;
    } catch (const fb::Error&) {
        return false;
    }
}

// Columns come in declared order, with name as the tiebreak. sorted replaces this with
// alphabetical order, which is what SpStru uses. A server error is logged and gives whatever was
// collected before it, normally nothing.
QStringList Schema::ListaPol(const QString& table, bool sorted) {
    QStringList out;
    if (!q_.isConnected()) return out;
    try {
        const DataSet ds = q_.Open(QStringLiteral("select trim(rdb$field_name) as f from rdb$relation_fields "
                                                  "where rdb$relation_name = ? order by rdb$field_position, "
                                                  "rdb$field_name"),
                                   {table.trimmed().toUpper()});
        for (const auto& row : ds.rows().data)
            out << row[0].toString();
    } catch (const fb::Error& e) {
        lastError = e.text();
        WriteLog(QStringLiteral("ListaPol ") + table + QStringLiteral(" :: ") + e.text());
    }
    if (sorted) out.sort();
    return out;
}

// The segment columns are returned in key order, joined by ", ", for example "A, B". An unknown
// index, no connection or an error all give an empty string.
QString Schema::ListaPolIdnx(const QString& index) {
    QStringList out;
    if (!q_.isConnected()) return {};
    try {
        const DataSet ds = q_.Open(QStringLiteral("select trim(rdb$field_name) as f from rdb$index_segments "
                                                  "where rdb$index_name = ? order by rdb$field_position"),
                                   {index.trimmed().toUpper()});
        for (const auto& row : ds.rows().data)
            out << row[0].toString();
    } catch (const fb::Error& e) {
        lastError = e.text();
    }
    return out.join(QStringLiteral(", "));
}

} // namespace wg
