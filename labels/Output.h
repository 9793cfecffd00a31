#pragma once
// Where a finished label goes: a PDF file (tests, exports), the preview window when "ViewEty.dat"
// is in the working folder, or the installed printer named by PRINTERETY, never another one. A
// label that was delivered is also kept as a PDF in the archive folder when one is set.
// Reports (several pages) are always shown in the preview window, from which they print on the
// label printer when it is installed.
#include "labels/Content.h"
#include "labels/Layout.h"

#include <functional>

namespace wg::labels {

enum class Outcome {
    Printed,      // handed to the printer
    Previewed,    // shown in the preview window
    Saved,        // written to the PDF file of the settings
    Nothing,      // nothing to print (a reversal)
    NoPrinter,    // PRINTERETY empty
    NotInstalled, // PRINTERETY names no installed printer
    Failed,       // the label could not be made or printed (message says why)
};

struct PrintResult {
    Outcome outcome = Outcome::Nothing;
    QString message; // shown to the operator; empty when all went well
    Label label;     // the label made (also when it was not printed)
    bool delivered() const {
        return outcome == Outcome::Printed || outcome == Outcome::Previewed || outcome == Outcome::Saved;
    }
};

inline const QString kNoPrinter = QStringLiteral("Nieustalona drukarka etykiet");
inline const QString kPrinterMissing =
    QStringLiteral("Brak w systemie drukarki etykiet ustalonej w parametrach");

// Names of the printers installed on this machine.
QStringList installedPrinters();
// The preview window (labels/ui sets it); `printer` is the installed printer the preview may print
// on (empty: none). Returns false when it could not be shown.
void setLabelPreview(std::function<bool(const Label&, const QString& printer)> preview);
// Is "ViewEty.dat" in the working folder?
bool previewWanted(const LabelSettings& s);
// Before composing: can a label go anywhere? Outcome::Printed when it can, else the refusal.
PrintResult checkOutput(const LabelSettings& s);
// Delivers a finished label (all its copies; none when it has 0 copies).
PrintResult deliver(const Label& label, const LabelSettings& s);
// Shows a finished report in the preview window, printable on the label printer when that is
// installed; with the settings' PDF file the report is written there instead.
PrintResult showReport(const Label& report, const LabelSettings& s);

} // namespace wg::labels
