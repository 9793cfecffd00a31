#pragma once
// SQL literals. Every value from outside the code that enters SQL text goes through these.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace wg {

// The text with every apostrophe replaced by a double-quote character, enclosed in apostrophes.
QString Q(const QString& text);
QString QC(const QString& text);

QString IntLit(qint32 n);
QString IntLitC(qint32 n);
QString SmallLit(qint16 n);
QString SmallLitC(qint16 n);
QString BoolLit(bool b); // "True" / "False"
QString BoolLitC(bool b);
// General decimal form, up to 15 significant digits, always "." as the point.
QString FloatLit(double x);
QString FloatLitC(double x);

// 'dd.MM.yyyy' or, with time, 'dd.MM.yyyy hh:mm:ss'. A null date is date 0, '30.12.1899'.
QString DateLit(bool withTime, const QDateTime& x);
QString DateLitC(bool withTime, const QDateTime& x);
QString D(const QDate& x);
QString DC(const QDate& x);
// 'dd.MM.yyyy hh:mm:ss'
QString StampLit(const QDateTime& x);
QString StampLitC(const QDateTime& x);

// The same values as bound parameters, stored exactly as their literals would store them: text
// with every apostrophe turned into a double-quote character, a null date as date 0, a timestamp
// to the second.
QVariant QV(const QString& text);
QVariant DV(const QDate& x);
QVariant SV(const QDateTime& x);

} // namespace wg
