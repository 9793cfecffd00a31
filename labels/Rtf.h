#pragma once
// The rich-text body of the standard label: written to "t.txt" in the working folder and read back
// for printing. Square brackets in the body lines mark bold text; every character that the rich
// text treats specially ("\", "{", "}") is escaped, so no assortment or customer text can change
// the layout.
#include "labels/Layout.h"

#include <QByteArray>
#include <QStringList>

namespace wg::labels {

// The three lines of the body (header with the half-point size FONTSIZEETYS + 6, the body lines
// each followed by a blank, the closing brace) as bytes in code page 1250; characters outside
// the code page are written as Unicode escapes.
QByteArray RtfBody(const QStringList& lines, int smallFontSize);
// Writes RtfBody to `path`; false with `error` when the file cannot be written.
bool PrepareRTF(const QStringList& lines, int smallFontSize, const QString& path, QString* error = nullptr);

// The runs and font size (points) of a body written by RtfBody: bold on/off, the half-point size,
// escaped characters; other control words and groups such as the font table are skipped.
struct RtfText {
    QList<RichRun> runs;
    double points = 3;
};
RtfText ReadRtf(const QByteArray& rtf);

} // namespace wg::labels
