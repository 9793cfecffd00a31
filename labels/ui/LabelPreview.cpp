#include "labels/ui/LabelPreview.h"

#include "labels/Output.h"
#include "labels/Render.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace wg::labels {

void installLabelPreview() {
    setLabelPreview([](const Label& label, const QString& printerName) {
        QPrinter printer(QPrinter::HighResolution);
        // Only the installed printer the caller names; without one a preview never reaches a
        // printer (Qt would fall back to the default one).
        if (!printerName.isEmpty()) printer.setPrinterName(printerName);
        if (printerName.isEmpty() || printer.printerName() != printerName || !printer.isValid())
            printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setFullPage(true);
        QPrintPreviewDialog dialog(&printer, QApplication::activeWindow());
        dialog.setWindowTitle(
            (label.paged ? QStringLiteral("Podgląd wydruku ") : QStringLiteral("Podgląd etykiety ")) +
            label.layout);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                         [&label](QPrinter* p) { paintPage(*p, label); });
        dialog.exec();
        return true;
    });
}

} // namespace wg::labels
