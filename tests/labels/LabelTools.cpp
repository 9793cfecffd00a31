/*
 * Runs command-line tools (zbarimg, pdftotext, pdftoppm) through QProcess and turns their output
 * into lists, text, word boxes or image paths for label tests. runTool is the one path every tool
 * call takes: it starts the program, waits, reports a failure and hands back standard output as
 * UTF-8. keepScreenshot writes only when WG_SHOT_DIR is set.
 */
#include "LabelTools.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace wg::test {

QString runTool(const QString& program, const QStringList& args, int* exitCode) {
    QProcess p;
    p.start(program, args);
    // The wait is capped at 60 seconds; a timeout fails the test but the function still returns
    // whatever output was read.
    const bool done = p.waitForFinished(60000);
    EXPECT_TRUE(done) << program.toStdString() << " did not finish";
    // Given exitCode, the caller judges the result; without it, a nonzero exit fails the test and
    // prints the arguments and standard error.
    if (exitCode)
        *exitCode = p.exitCode();
    else
        EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << " " << args.join(' ').toStdString() << "\n"
                                   << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList decodeBarcodes(const QString& imagePath, const QStringList& extra) {
    // Passing rc keeps a nonzero zbarimg exit from failing the test by itself; the caller judges
    // the returned lines instead.
    int rc = 0;
    const QString out = runTool(
        QStringLiteral("zbarimg"),
        QStringList{QStringLiteral("--raw"), QStringLiteral("-q")} + extra + QStringList{imagePath}, &rc);
    QStringList lines = out.split(u'\n');
    // The final newline leaves empty trailing entries, so "A\nB\n" gives {"A", "B"} and empty
    // output gives an empty list.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString pdfText(const QString& pdfPath) {
    return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
}

QString pdfToPng(const QString& pdfPath, int dpi) {
    const QString base = pdfPath + QStringLiteral("-page");
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                         QStringLiteral("-singlefile"), pdfPath, base});
    return base + QStringLiteral(".png");
}

QList<PdfWord> pdfWords(const QString& pdfPath) {
    const QString html =
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfPath, QStringLiteral("-")});
    static const QRegularExpression re(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<PdfWord> words;
    // pdftotext reports boxes in points, 1/72 inch, so each is scaled to millimetres: 72 pt
    // becomes 25.4 mm.
    const double mm = 25.4 / 72.0;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        QString t = m.captured(5);
        // Only the &amp; and &quot; entities are turned back into characters.
        t.replace(QLatin1String("&amp;"), QLatin1String("&"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""));
        words << PdfWord{t, m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm,
                         m.captured(3).toDouble() * mm, m.captured(4).toDouble() * mm};
    }
    return words;
}

PdfWord findWord(const QList<PdfWord>& words, const QString& text) {
    for (const PdfWord& w : words)
        if (w.text == text) return w;
    // A default PdfWord comes back when no word matches the whole text exactly.
    return {};
}

bool writeLabelPng(const labels::Label& label, const QString& path, labels::Rendered* out) {
    return labels::labelImage(label, 300, false, out).save(path);
}

void keepScreenshot(const labels::Label& label, const QString& name) {
    const QString dir = qEnvironmentVariable("WG_SHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    EXPECT_TRUE(labels::labelImage(label, 200, true).save(QDir(dir).filePath(name)));
}

} // namespace wg::test
