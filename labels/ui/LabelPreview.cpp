#include "labels/ui/LabelPreview.h"

#include "labels/Output.h"
#include "labels/Render.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace wg::labels {

void installLabelPreview() {
    setLabelPreview([](const Label& label) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat); // a preview never reaches a printer
        QPrintPreviewDialog dialog(&printer, QApplication::activeWindow());
        dialog.setWindowTitle(QStringLiteral("Podgląd etykiety ") + label.layout);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                         [&label](QPrinter* p) { paintPage(*p, label); });
        dialog.exec();
        return true;
    });
}

} // namespace wg::labels
