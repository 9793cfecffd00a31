/*
 * Converts dates between QDate and the program's fixed text formats, and formats a file's
 * modification time. Each date formatter passes its date through orZero first, so a null or
 * invalid date prints as date 0 rather than as an empty string.
 */
#include "core/Dates.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace wg {

namespace {
// Maps any invalid date, the null date included, to date 0, so the formatters below always have a
// valid date to print.
QDate orZero(const QDate& d) {
    return d.isValid() ? d : kDate0;
}
} // namespace

QDate DateFromText(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return kDate0;
    // QDate takes year, month and day, so the captures are used in reverse order: "5.3.2024" gives
    // year 2024, month 3, day 5.
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    // A well-formed but impossible date such as "31.2.2024" is invalid in QDate and also becomes
    // date 0.
    return d.isValid() ? d : kDate0;
}

QString DateText(int style, const QDate& x) {
    const QDate d = orZero(x);
    switch (style) {
    case 0:
        return d.toString(QStringLiteral("dd.MM.yyyy"));
    case 1:
        return d.toString(QStringLiteral("dd.MM.yy"));
    default:
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    }
}

QString YearMonth(const QDate& x) {
    return orZero(x).toString(QStringLiteral("yyyy.MM"));
}
QString Ymd(const QDate& x) {
    return orZero(x).toString(QStringLiteral("yyyyMMdd"));
}
QString Dmy(const QDate& x) {
    return orZero(x).toString(QStringLiteral("ddMMyyyy"));
}

QString WeekdayName(int form, const QDate& x) {
    // Sunday first; the Friday name is written without its diacritic.
    static const char16_t* full[] = {u"niedziela", u"poniedziałek", u"wtorek", u"środa",
                                     u"czwartek",  u"piatek",       u"sobota"};
    static const char16_t* shortForm[] = {u"Nd", u"Pn", u"Wt", u"Śr", u"Cz", u"Pt", u"So"};
    // Taking the Qt weekday modulo 7 turns Sunday 7 into 0 and leaves Monday 1 to Saturday 6,
    // matching the Sunday-first tables.
    const int i = orZero(x).dayOfWeek() % 7; // Qt: Monday 1 .. Sunday 7
    return QString::fromUtf16(form == 0 ? full[i] : shortForm[i]);
}

QString FileStamp(const QString& path) {
    const QFileInfo fi(path);
    if (!fi.exists()) return {};
    return fi.lastModified().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

} // namespace wg
