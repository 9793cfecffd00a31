#pragma once
// Reading labels back as a person's tools would: barcodes decoded by zbar, text by poppler.
#include "labels/Layout.h"
#include "labels/Render.h"

#include <QString>
#include <QStringList>

namespace wg::test {

// Output of a program (standard output), failing the test when it does not run or exits non-zero.
QString runTool(const QString& program, const QStringList& args, int* exitCode = nullptr);
// The texts zbarimg decodes from an image, one per symbol.
QStringList decodeBarcodes(const QString& imagePath, const QStringList& extra = {});
// The page text of a PDF as `pdftotext -layout` gives it.
QString pdfText(const QString& pdfPath);
// The PDF's first page rasterised to a PNG at `dpi` by pdftoppm; returns the PNG's path.
QString pdfToPng(const QString& pdfPath, int dpi = 300);
// The words of a PDF with their boxes in millimetres (pdftotext -bbox).
struct PdfWord {
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};
QList<PdfWord> pdfWords(const QString& pdfPath);
// The first word equal to `text`; a word with empty text when none.
PdfWord findWord(const QList<PdfWord>& words, const QString& text);
// The label as a PNG (offscreen renderer, 300 dpi, page size) written to `path`.
bool writeLabelPng(const labels::Label& label, const QString& path, labels::Rendered* out = nullptr);
// When WG_SHOT_DIR is set: copies the image there under `name` (the README pictures).
void keepScreenshot(const labels::Label& label, const QString& name);

} // namespace wg::test
