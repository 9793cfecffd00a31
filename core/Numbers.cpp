/*
 * Turns text typed by operators or sent by devices into numbers, and formats numbers for display.
 * StrToNum and StrToNumAll share scan, which collects candidate characters and hands them to
 * readCollected; that tries a comma point first and then a dot point through the strict
 * readDecimal. LeadInt and DigitsInt read integers: LeadInt throws on a bad leading part,
 * DigitsInt falls back to 0.
 */
#include "core/Numbers.h"

#include <cmath>
#include <optional>

namespace wg {

ConversionError::ConversionError(const QString& message) : std::runtime_error(message.toStdString()) {}

namespace {

bool numChar(QChar c) {
    return c.isDigit() || c == u',' || c == u'-' || c == u'.';
}

// Strictly reads [-]digits[<point>digits] (at least one digit); nothing otherwise.
std::optional<double> readDecimal(const QString& s, QChar point) {
    qsizetype i = 0;
    QString norm;
    if (i < s.size() && s[i] == u'-') norm += s[i++];
    int digits = 0;
    bool seenPoint = false;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c >= u'0' && c <= u'9') {
            norm += c;
            ++digits;
        } else if (c == point && !seenPoint) {
            seenPoint = true;
            norm += u'.';
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0) return std::nullopt;
    bool ok = false;
    const double v = norm.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

double readCollected(const QString& collected) {
    // A comma result of 0 also falls through to the dot pass. "1,5" gives 1.5; "2.5" fails the
    // comma pass and gives 2.5; text that neither pass reads gives 0.
    if (const auto v = readDecimal(collected, u','); v && *v != 0) return *v;
    if (const auto v = readDecimal(collected, u'.')) return *v;
    return 0;
}

double scan(const QString& text, double dflt, bool skipOthers) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return dflt;
    QString collected;
    for (const QChar c : t) {
        // StrToNum stops at the first other character, so " 12,5 kg" gives 12.5; StrToNumAll skips
        // it, so "a1b2" gives 12.
        if (!numChar(c)) {
            if (skipOthers) continue;
            break;
        }
        // A minus after the first collected character is dropped, so "12-3" collects "123".
        if (c == u'-' && !collected.isEmpty()) continue;
        collected += c;
    }
    return readCollected(collected);
}

} // namespace

double StrToNum(const QString& text, double dflt) {
    return scan(text, dflt, false);
}
double StrToNumAll(const QString& text, double dflt) {
    return scan(text, dflt, true);
}

int LeadInt(const QString& text) {
    const QString t = text.trimmed();
    QString lead;
    for (const QChar c : t) {
        if (!(c.isDigit() || c == u'-')) break;
        lead += c;
    }
    if (lead.isEmpty()) return 0;
    bool ok = false;
    const int v = lead.toInt(&ok);
    // A leading part such as "12-3", or one beyond the int range, fails toInt and throws.
    if (!ok) throw ConversionError(QStringLiteral("\"%1\" nie jest poprawną liczbą całkowitą").arg(lead));
    return v;
}

int DigitsInt(const QString& text) {
    QString digits;
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9') digits += c;
    bool ok = false;
    const int v = digits.toInt(&ok);
    return ok ? v : 0;
}

double RoundTo(int n, double x) {
    const double f = std::pow(10.0, n);
    // The 0.00001 nudge lifts a product stored a hair under .5 so that it rounds away from zero.
    // With n=2 and x=-2.345, 234.5 plus the nudge rounds to 235, giving -2.35.
    const double r = std::round(std::fabs(x) * f + 0.00001) / f;
    return x < 0 ? -r : r;
}

QString FormatFixed(int n, double x) {
    return QString::number(x, 'f', n < 0 ? 0 : n);
}

QString FormatGrouped(int n, double x) {
    const QString plain = FormatFixed(n, std::fabs(x));
    const qsizetype point = plain.indexOf(u'.');
    const QString intPart = point < 0 ? plain : plain.left(point);
    QString grouped;
    for (qsizetype i = 0; i < intPart.size(); ++i) {
        // A blank goes before each position whose remaining length is a multiple of three, so
        // 1234567.891 with n=2 gives "1 234 567.89".
        if (i > 0 && (intPart.size() - i) % 3 == 0) grouped += u' ';
        grouped += intPart[i];
    }
    if (point >= 0) grouped += plain.mid(point);
    return x < 0 ? QStringLiteral("-") + grouped : grouped;
}

} // namespace wg
