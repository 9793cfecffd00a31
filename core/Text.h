#pragma once
// Text routines: padding, cutting, splitting, wrapping and the EAN-13 check digit.
// Positions and counts are in characters, 1-based where a position is meant.
#include <QString>
#include <QStringList>

namespace wg {

// `pad` repeated `width` times, then the text, and of that the last `width` characters.
QString PadLeft(const QString& text, int width, QChar pad = u' ');
// The text followed by `pad` repeated `width` times, and of that the first `width` characters.
QString PadRight(const QString& text, int width, QChar pad = u' ');
QString IntPadLeft(quint32 n, int width, QChar pad = u'0');
QString Blanks(int n);
// The text after / before the first occurrence of `part`; the whole text when it does not occur.
QString After(const QString& part, const QString& text);
QString Before(const QString& part, const QString& text);
QString FromPos(const QString& text, int n);
QString DropLast(const QString& text, int n);
QString DropLeading(const QString& text, QChar c);
// The n-th part of the text split at `sep`, runs of `sep` counting as one (a leading `sep`
// makes the first part empty); empty when there are fewer parts.
QString Token(const QString& text, int n, const QString& sep);
// The n-th part of the text split at any of the separator characters, empty parts counted.
QString Field(const QString& text, int n, const QString& separators);
QString Capitalize(const QString& text);
bool IsBlank(const QString& text);
bool StartsWithDigit(const QString& text);
int IndexOfPrefix(const QStringList& list, const QString& text);
// The text of the selected item of a list; empty when none (index out of range) is selected.
QString ComboText(const QStringList& list, int index);
QString Hex2(quint8 b);
// Whole words of the text (split with Token at `sep`) gathered into lines shorter than `width`.
QStringList WordWrap(const QString& text, int width, const QString& sep = QStringLiteral(" "));
// The EAN-13 check digit of the first 12 characters (non-digits and missing characters count 0).
int Ean13Check(const QString& code);
// Line height in pixels of the notice text by font size; 0 for sizes outside 6..14.
int LineHeightForFontSize(int size);

} // namespace wg
