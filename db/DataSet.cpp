/*
 * Typed readers over the current row of an in-memory result. Each named accessor goes through
 * value(), which finds the column by name and throws when it is missing. The QVariant is then
 * converted to the wanted type, with a default for nulls and for values that do not convert.
 */
#include "db/DataSet.h"

namespace wg {

QVariant DataSet::value(int column) const {
    // A cursor past the last row or a column out of range gives a null QVariant rather than an
    // exception; only a lookup by name throws.
    if (eof() || column < 0 || column >= rows_.names.size()) return {};
    return rows_.data[static_cast<size_t>(pos_)][static_cast<size_t>(column)];
}

QVariant DataSet::value(const QString& field) const {
    const int c = rows_.column(field);
    if (c < 0) throw fb::Error(QStringLiteral("Brak pola %1 w wyniku zapytania").arg(field));
    return value(c);
}

QString DataSet::str(const QString& field) const {
    const QVariant v = value(field);
    // Dates are shown in dd.MM.yyyy form; any other value uses QVariant's own string conversion.
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    return v.toString();
}

qint64 DataSet::integer(const QString& field, qint64 def) const {
    const QVariant v = value(field);
    if (v.isNull()) return def;
    // Doubles are rounded to the nearest integer, halves away from zero, so 2.5 becomes 3 and 2.4
    // becomes 2.
    if (v.typeId() == QMetaType::Double) return static_cast<qint64>(std::llround(v.toDouble()));
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    // A value that cannot be read as an integer, such as non-numeric text, returns def just as a
    // null does.
    return ok ? n : def;
}

double DataSet::number(const QString& field, double def) const {
    const QVariant v = value(field);
    if (v.isNull()) return def;
    bool ok = false;
    const double x = v.toDouble(&ok);
    return ok ? x : def;
}

QDate DataSet::date(const QString& field) const {
    const QVariant v = value(field);
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    return v.toDate();
}

QDateTime DataSet::stamp(const QString& field) const {
    const QVariant v = value(field);
    // A bare date becomes midnight of that day.
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    return v.toDateTime();
}

} // namespace wg
