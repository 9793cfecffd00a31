/*
 * String helpers over QString for fixed-width layout and parsing: padding and blanking to a width,
 * cutting around a substring or at a 1-based position, splitting into tokens or fields, and
 * wrapping words into lines. WordWrap builds on Token and IntPadLeft builds on PadLeft; the other
 * helpers stand alone and keep no state. Ean13Check computes a barcode check digit, and
 * LineHeightForFontSize maps a font size through a fixed table.
 */
#include "core/Text.h"

namespace wg {

QString PadLeft(const QString& text, int width, QChar pad) {
    // A width of zero or less gives an empty string instead of reaching right() with a
    // non-positive count.
    if (width <= 0) return {};
    // Prepending width pad characters makes the string at least width long, so right(width) both
    // pads and cuts: PadLeft("42", 5, '0') takes the last 5 of "0000042", giving "00042", while
    // "123456" keeps "23456".
    return (QString(width, pad) + text).right(width);
}

QString PadRight(const QString& text, int width, QChar pad) {
    if (width <= 0) return {};
    // Mirror of PadLeft: PadRight("ab", 4) gives "ab  ", and a text longer than width loses its
    // tail.
    return (text + QString(width, pad)).left(width);
}

QString IntPadLeft(quint32 n, int width, QChar pad) {
    return PadLeft(QString::number(n), width, pad);
}

QString Blanks(int n) {
    return n > 0 ? QString(n, u' ') : QString();
}

QString After(const QString& part, const QString& text) {
    const qsizetype i = text.indexOf(part);
    // The cut starts after the whole match, so After("=", "a=b=c") gives "b=c"; a part that does
    // not occur leaves the text unchanged rather than empty.
    return i < 0 ? text : text.mid(i + part.size());
}

QString Before(const QString& part, const QString& text) {
    const qsizetype i = text.indexOf(part);
    return i < 0 ? text : text.left(i);
}

QString FromPos(const QString& text, int n) {
    // n is 1-based: FromPos("abcd", 3) gives "cd", and any n of 1 or less returns the full text.
    return n <= 1 ? text : text.mid(n - 1);
}

QString DropLast(const QString& text, int n) {
    if (n <= 0) return text;
    // qMax stops the count going negative when n exceeds the length, so such a call gives an empty
    // string.
    return text.left(qMax<qsizetype>(0, text.size() - n));
}

QString DropLeading(const QString& text, QChar c) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == c)
        ++i;
    return text.mid(i);
}

QString Token(const QString& text, int n, const QString& sep) {
    // With no usable separator the whole text counts as the single first token; any other n,
    // including non-positive ones, gives empty.
    if (n < 1 || sep.isEmpty()) return n == 1 ? text : QString();
    QStringList parts;
    qsizetype pos = 0;
    // A text opening with the separator gets its empty first part here, because the loop below
    // skips separator runs and would never produce it.
    if (text.startsWith(sep)) parts << QString();
    while (pos < text.size()) {
        // A whole run of separators is skipped so adjacent separators make no empty tokens:
        // Token("a  b", 2, " ") gives "b".
        while (text.mid(pos, sep.size()) == sep)
            pos += sep.size();
        // Trailing separators end the scan without adding an empty part.
        if (pos >= text.size()) break;
        qsizetype end = text.indexOf(sep, pos);
        if (end < 0) end = text.size();
        parts << text.mid(pos, end - pos);
        pos = end;
    }
    return n <= parts.size() ? parts[n - 1] : QString();
}

// Unlike Token, each separator character closes a part even when it is empty: Field("a,,b", 2,
// ",") gives "" and Field("a,,b", 3, ",") gives "b".
QString Field(const QString& text, int n, const QString& separators) {
    if (n < 1) return {};
    int part = 1;
    QString cur;
    for (const QChar c : text) {
        if (separators.contains(c)) {
            // Returns as soon as the n-th part is closed, leaving the rest of the text unscanned.
            if (part == n) return cur;
            ++part;
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last part has no closing separator and is returned only when it is the one asked for; a
    // larger n gives empty.
    return part == n ? cur : QString();
}

QString Capitalize(const QString& text) {
    QString s = text.toLower();
    // The whole text is lowered first, so only the first character ends up upper case: "hELLO"
    // becomes "Hello".
    if (!s.isEmpty()) s[0] = s[0].toUpper();
    return s;
}

bool IsBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

bool StartsWithDigit(const QString& text) {
    return !text.isEmpty() && text[0] >= u'0' && text[0] <= u'9';
}

int IndexOfPrefix(const QStringList& list, const QString& text) {
    for (int i = 0; i < list.size(); ++i)
        if (list[i].startsWith(text)) return i;
    return -1;
}

QString ComboText(const QStringList& list, int index) {
    return index >= 0 && index < list.size() ? list[index] : QString();
}

QString Hex2(quint8 b) {
    // Two upper-case hex digits with a leading zero: 10 gives "0A".
    return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
}

// Words are collected into a line while the line plus the next word stays shorter than
// width - 1; otherwise the trimmed line is closed and the word starts the next one. A first word
// that is itself too long closes an empty first line.
QStringList WordWrap(const QString& text, int width, const QString& sep) {
    QStringList lines;
    QString line;
    for (int n = 1;; ++n) {
        const QString word = Token(text, n, sep);
        // An empty token ends the words, except for n == 1 on a text starting with the separator,
        // where Token's empty first part is skipped and n = 2 gives the first real word.
        if (word.isEmpty()) {
            if (n == 1 && text.startsWith(sep) && !sep.isEmpty()) continue; // leading separator
            break;
        }
        // Strictly below width - 1 leaves room for the blank each word adds: with width 10, "abc "
        // (4) plus "defg" (4) fits since 8 < 9, but a further 2-letter word after "abc defg " (9)
        // starts a new line.
        if (line.size() + word.size() < width - 1) {
            line += word + u' ';
        } else {
            lines << line.trimmed();
            line = word + u' ';
        }
    }
    // The open line is always added, so an empty text gives one empty line.
    lines << line.trimmed();
    return lines;
}

int Ean13Check(const QString& code) {
    int sum = 0;
    for (int i = 0; i < 12 && i < code.size(); ++i) {
        const QChar c = code[i];
        // Non-digits and characters past the end count as 0 rather than failing.
        const int d = (c >= u'0' && c <= u'9') ? c.unicode() - u'0' : 0;
        // Weights alternate 1, 3 from the first character; for "000000000001" only position 12
        // counts, with weight 3, so the sum is 3 and the check digit is (10 - 3) % 10 = 7.
        sum += d * (i % 2 == 0 ? 1 : 3);
    }
    // The outer % 10 turns a sum that is already a multiple of 10 into 0 instead of 10.
    return (10 - sum % 10) % 10;
}

int LineHeightForFontSize(int size) {
    static const int heights[] = {11, 13, 15, 16, 17, 18, 19, 22, 23};
    // Sizes 6 to 14 index the nine entries, size 6 reading the first; any other size returns 0.
    return size >= 6 && size <= 14 ? heights[size - 6] : 0;
}

} // namespace wg
