/*
 * Sends a finished label to one destination, picked in this order: the settings' PDF file, the
 * preview callback when "ViewEty.dat" is found in the working folder, or the printer named in the
 * settings. checkOutput is the quick test made before a label is composed, and deliver repeats it
 * before validating the label's barcodes with checkLabel. The preview callback lives in a
 * function-local static that setLabelPreview fills; until it is set, every preview attempt reports
 * failure. After a successful deliver, the label is also written as a PDF into the archive folder,
 * while showReport never archives and never prints directly.
 */
#include "labels/Output.h"

#include "core/Files.h"
#include "core/Log.h"
#include "labels/Render.h"

#include <QDateTime>
#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>

namespace wg::labels {

namespace {

// A function-local static, so the hook exists on first use; it stays empty until setLabelPreview
// is called, and the empty checks in deliver and showReport then report Failed.
std::function<bool(const Label&, const QString&)>& previewHook() {
    static std::function<bool(const Label&, const QString&)> hook;
    return hook;
}

// Fills only outcome and message; despite the name it also builds the passing result of
// checkOutput (Outcome::Printed with no message).
PrintResult refused(Outcome o, const QString& message) {
    PrintResult r;
    r.outcome = o;
    r.message = message;
    return r;
}

// Reached only at the end of a successful deliver; any failure here is only logged and never
// changes the delivery's result.
void archive(const Label& label, const LabelSettings& s) {
    if (s.archiveDir.isEmpty()) return;
    if (!ForceDir(s.archiveDir)) {
        WriteLog(QStringLiteral("Archiwum etykiet: nie można utworzyć folderu ") + s.archiveDir);
        return;
    }
    const QString name =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz-")) + label.layout;
    QString path = QDir(s.archiveDir).filePath(name + QStringLiteral(".pdf"));
    // When the millisecond-stamped name already exists, suffixes "-2", "-3" and so on are tried
    // until a free file name is found.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(s.archiveDir).filePath(name + QStringLiteral("-%1.pdf").arg(n));
    QString error;
    if (!writeLabelPdf(label, path, &error)) WriteLog(QStringLiteral("Archiwum etykiet: ") + error);
}

} // namespace

QStringList installedPrinters() {
    return QPrinterInfo::availablePrinterNames();
}

void setLabelPreview(std::function<bool(const Label&, const QString&)> preview) {
    previewHook() = std::move(preview);
}

// Looked up on every call, so adding or removing the file takes effect with the next label.
bool previewWanted(const LabelSettings& s) {
    return !FindFileNoCase(s.workDir, QStringLiteral("ViewEty.dat")).isEmpty();
}

PrintResult checkOutput(const LabelSettings& s) {
    // A PDF path or a wanted preview needs no printer, so these pass even when PRINTERETY is
    // empty; Outcome::Printed here only means that output is possible.
    if (!s.pdfPath.isEmpty() || previewWanted(s)) return refused(Outcome::Printed, {});
    if (s.printer.trimmed().isEmpty()) return refused(Outcome::NoPrinter, kNoPrinter);
    if (!installedPrinters().contains(s.printer)) return refused(Outcome::NotInstalled, kPrinterMissing);
    return refused(Outcome::Printed, {});
}

PrintResult deliver(const Label& label, const LabelSettings& s) {
    // With zero or negative copies nothing is output or archived, but the label is still returned
    // to the caller.
    if (label.copies <= 0) {
        PrintResult none = refused(Outcome::Nothing, {});
        none.label = label;
        return none;
    }
    // Repeats the output check, so deliver is safe to call without a prior checkOutput.
    PrintResult r = checkOutput(s);
    r.label = label;
    if (r.outcome != Outcome::Printed) return r;
    const QString bad = checkLabel(label);
    if (!bad.isEmpty()) {
        r.outcome = Outcome::Failed;
        r.message = bad;
        return r;
    }
    QString error;
    if (!s.pdfPath.isEmpty()) {
        if (!writeLabelPdf(label, s.pdfPath, &error)) {
            r.outcome = Outcome::Failed;
            r.message = error;
            return r;
        }
        r.outcome = Outcome::Saved;
    } else if (previewWanted(s)) {
        // The preview gets an empty printer name here, so it is offered no printer to print on.
        if (!previewHook() || !previewHook()(label, QString())) {
            r.outcome = Outcome::Failed;
            r.message = QStringLiteral("Nie można pokazać podglądu etykiety");
            return r;
        }
        r.outcome = Outcome::Previewed;
    } else {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(s.printer);
        printer.setFullPage(true);
        printer.setDocName(label.layout);
        // paintPage draws each copy as its own pages, so a copy count above 1 would multiply the
        // copies.
        printer.setCopyCount(1); // the copies are pages of their own
        // Never another printer: Qt falls back to the default one for an unknown name.
        if (printer.printerName() != s.printer || !printer.isValid()) {
            r.outcome = Outcome::NotInstalled;
            r.message = kPrinterMissing;
            return r;
        }
        if (!paintPage(printer, label, &error)) {
            r.outcome = Outcome::Failed;
            r.message = QStringLiteral("Błąd wydruku etykiety: ") + error;
            return r;
        }
        r.outcome = Outcome::Printed;
    }
    archive(label, s);
    return r;
}

PrintResult showReport(const Label& report, const LabelSettings& s) {
    PrintResult r;
    r.label = report;
    const QString bad = checkLabel(report);
    if (!bad.isEmpty()) {
        r.outcome = Outcome::Failed;
        r.message = bad;
        return r;
    }
    if (!s.pdfPath.isEmpty()) {
        QString error;
        r.outcome = writeLabelPdf(report, s.pdfPath, &error) ? Outcome::Saved : Outcome::Failed;
        r.message = error;
        return r;
    }
    // The report preview may print only on an installed label printer; otherwise it gets an empty
    // name.
    const QString printer = installedPrinters().contains(s.printer) ? s.printer : QString();
    if (!previewHook() || !previewHook()(report, printer)) {
        r.outcome = Outcome::Failed;
        r.message = QStringLiteral("Nie można pokazać podglądu wydruku");
        return r;
    }
    r.outcome = Outcome::Previewed;
    return r;
}

} // namespace wg::labels
