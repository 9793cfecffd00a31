#pragma once
// Dates in the program's fixed formats, never following the regional settings.
#include <QDate>
#include <QString>

namespace wg {

// Date 0 of the trade database: 30 December 1899. A null QDate counts as date 0.
inline const QDate kDate0{1899, 12, 30};
inline bool IsDate0(const QDate& d) {
    return !d.isValid() || d == kDate0;
}

// A date written "dd.MM.yyyy" (day and month may have one digit); date 0 when the text is not one.
QDate DateFromText(const QString& text);
// Style 0 "dd.MM.yyyy", 1 "dd.MM.yy", any other "yyyy-MM-dd". Date 0 for a null date.
QString DateText(int style, const QDate& x);
QString YearMonth(const QDate& x); // "2024.05"
QString Ymd(const QDate& x);       // "20240531"
QString Dmy(const QDate& x);       // "31052024"
// Form 0 the full, form 1 the short Polish weekday name.
QString WeekdayName(int form, const QDate& x);
// Last modification of a file as "dd.MM.yyyy hh:mm:ss"; empty when the file does not exist.
QString FileStamp(const QString& path);

} // namespace wg
