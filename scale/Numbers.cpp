/*
 * Adapts the program's number readers to frame bytes, each byte taken as a Latin-1 character, and
 * applies the station's rounding to weights.
 */
#include "scale/Numbers.h"

#include "core/Numbers.h"

#include <QString>

namespace wg::scale {

double StrToNum(const QByteArray& text, double def) {
    return wg::StrToNum(QString::fromLatin1(text), def);
}
double StrToNumAll(const QByteArray& text, double def) {
    return wg::StrToNumAll(QString::fromLatin1(text), def);
}
double RoundTo(int n, double x) {
    return wg::RoundTo(n, x);
}

double RoundWeight(double x, int nbRound, int nrnd) {
    if (nbRound == 1) return wg::RoundTo(nrnd, x);
    if (nbRound == 2) {
        // The general decimal text cut after NRND places behind the point.
        const QString t = QString::number(x, 'g', 15);
        const qsizetype dot = t.indexOf(QLatin1Char('.'));
        if (dot < 0 || t.contains(QLatin1Char('e'))) return x;
        // For example, 12.3456 with NRND 2 gives the text "12.3456" with its point at index 2, and
        // its first five characters, "12.34", give 12.34.
        return t.left(dot + 1 + nrnd).toDouble();
    }
    return x;
}

} // namespace wg::scale
