/*
 * Reads and writes typed values of the table PARAMETRY through the shared connection dm(). key
 * builds the three key parameters in the order the SQL placeholders expect, read selects one value
 * column by that key, and write issues an update-or-insert on the same key. The public functions
 * choose the column (pString, pInteger or pFloat), convert the result and fall back to the
 * caller's default when no row exists. ReadParF and WriteParF take the scope before the section,
 * unlike the string and integer variants.
 */
#include "db/Params.h"

#include "core/State.h"
#include "db/Query.h"

namespace wg {

namespace {
// The order matches the columns LOKALIZACJA, SEKCJA, NAZWA of both statements. For example, ("
// speed ", "wrb", "global") gives {"GLOBAL", "WRB", "SPEED"}.
fb::Params key(const QString& name, const QString& section, const QString& scope) {
    return {scope.toUpper(), section.toUpper(), name.trimmed().toUpper()};
}

// The value column of a row, or nothing when no row exists.
std::optional<QVariant> read(const char* routine, const QString& column, const QString& name,
                             const QString& section, const QString& scope) {
    // The routine name is recorded before the query, so a failure is traced to the public function
    // that asked.
    SetTraceRoutine(QString::fromLatin1(routine));
    const DataSet ds =
        dm().Open(QStringLiteral("select ") + column +
                      QStringLiteral(" from PARAMETRY where LOKALIZACJA=? and Sekcja=? and NAZWA=?"),
                  key(name, section, scope));
    if (ds.isEmpty()) return std::nullopt;
    return ds.value(0);
}

bool write(const QString& column, const QString& name, const QString& section, const QString& scope,
           const QVariant& value) {
    fb::Params p = key(name, section, scope);
    p.push_back(value);
    // Without a MATCHING clause, Firebird's UPDATE OR INSERT finds the row by the table's primary
    // key. Only the named value column is set, so an existing row keeps its other typed values.
    return dm().RunSQL(QStringLiteral("update or insert into PARAMETRY (LOKALIZACJA,SEKCJA,NAZWA,") + column +
                           QStringLiteral(") Values(?,?,?,?) "),
                       p);
}
} // namespace

QString ReadParS(const QString& name, const QString& def, const QString& section, const QString& scope) {
    const auto v = read("ReadParS", QStringLiteral("pString"), name, section, scope);
    return v ? v->toString() : def;
}

int ReadParI(const QString& name, int def, const QString& section, const QString& scope) {
    const auto v = read("ReadParI", QStringLiteral("pInteger"), name, section, scope);
    return v ? v->toInt() : def;
}

// The argument order is scope, then section. Swapping them against the string and integer readers
// reads a different key.
double ReadParF(const QString& name, const QString& scope, const QString& section, double def) {
    const auto v = read("ReadParF", QStringLiteral("pFloat"), name, section, scope);
    return v ? v->toDouble() : def;
}

bool WriteParS(const QString& name, const QString& value, const QString& section, const QString& scope) {
    // The value is copied before replace, because replace changes the string in place and value is
    // const.
    return write(QStringLiteral("pSTRING"), name, section, scope, QString(value).replace('\'', '"'));
}

bool WriteParI(const QString& name, int value, const QString& section, const QString& scope) {
    return write(QStringLiteral("pINTEGER"), name, section, scope, value);
}

bool WriteParF(const QString& name, const QString& scope, const QString& section, double value) {
    return write(QStringLiteral("pFLOAT"), name, section, scope, value);
}

} // namespace wg
