/*
 * Builds SQL text literals for strings, numbers, booleans, dates and timestamps, and the matching
 * QVariant values for bound parameters. Each variant ending in C appends a comma, so a value list
 * can be built by concatenation. Date and time literals go through DateText style 0 and are
 * wrapped by the same quoting helper as strings.
 */
#include "core/Literals.h"

#include "core/Dates.h"

namespace wg {

namespace {
const QString kComma = QStringLiteral(",");
QString quoted(const QString& s) {
    // Wraps the text without escaping anything; callers that take outside text go through Q, which
    // removes apostrophes first.
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}
} // namespace

QString Q(const QString& text) {
    QString s = text;
    // Apostrophes become double-quote characters, so it's gives 'it"s' and the literal cannot end
    // early.
    s.replace(QLatin1Char('\''), QLatin1Char('"'));
    return quoted(s);
}
QString QC(const QString& text) {
    return Q(text) + kComma;
}

QString IntLit(qint32 n) {
    return QString::number(n);
}
QString IntLitC(qint32 n) {
    return IntLit(n) + kComma;
}
QString SmallLit(qint16 n) {
    return QString::number(n);
}
QString SmallLitC(qint16 n) {
    return SmallLit(n) + kComma;
}
QString BoolLit(bool b) {
    return b ? QStringLiteral("True") : QStringLiteral("False");
}
QString BoolLitC(bool b) {
    return BoolLit(b) + kComma;
}

QString FloatLit(double x) {
    // QString::number never follows the locale, so the point is always ".".
    QString s = QString::number(x, 'g', 15);
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    return s;
}
QString FloatLitC(double x) {
    return FloatLit(x) + kComma;
}

QString DateLit(bool withTime, const QDateTime& x) {
    // An invalid date-time becomes date 0 at midnight: '30.12.1899' without time, '30.12.1899
    // 00:00:00' with it.
    const QDate d = x.isValid() ? x.date() : kDate0;
    if (!withTime) return quoted(DateText(0, d));
    const QTime t = x.isValid() ? x.time() : QTime(0, 0);
    return quoted(DateText(0, d) + QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss")));
}
QString DateLitC(bool withTime, const QDateTime& x) {
    return DateLit(withTime, x) + kComma;
}
QString D(const QDate& x) {
    return quoted(DateText(0, x));
}
QString DC(const QDate& x) {
    return D(x) + kComma;
}
QString StampLit(const QDateTime& x) {
    return DateLit(true, x);
}
QString StampLitC(const QDateTime& x) {
    return StampLit(x) + kComma;
}

QVariant QV(const QString& text) {
    QString s = text;
    return s.replace(QLatin1Char('\''), QLatin1Char('"'));
}
QVariant DV(const QDate& x) {
    return x.isValid() ? x : QDate(1899, 12, 30);
}
QVariant SV(const QDateTime& x) {
    const QTime t = x.time();
    // Rebuilding the time from hours, minutes and seconds drops the milliseconds, so the bound
    // value matches the to-the-second text of StampLit.
    return QDateTime(x.date(), QTime(t.hour(), t.minute(), t.second()));
}

} // namespace wg
