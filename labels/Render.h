#pragma once
// The one renderer of every label layout, and its outputs: a PDF file, an image, any paged device
// (the printer). Bands go top-down from the top margin; a band is as high as its design or as its
// lowest element, whichever is more; growing text wraps at its element's width, other text is cut
// with an ellipsis at its element's edge and never runs into its neighbours.
#include "labels/Layout.h"

#include <QImage>
#include <QList>
#include <QRectF>

class QPainter;
class QPagedPaintDevice;

namespace wg::labels {

// Where an element went on the page (millimetres from the page's top-left corner) and the lines
// it shows there.
struct Placed {
    QString name;
    QRectF mm;
    QStringList lines;
    int page = 0; // of a report, from 0
};

struct Rendered {
    QList<Placed> placed;
    QRectF contentMm; // the union of the placed elements
    int pages = 1;    // pages of one copy
    const Placed* find(const QString& name) const;
};

// The first reason the label cannot be drawn as designed (a barcode text its symbology refuses);
// empty when it can. Outputs refuse such a label.
QString checkLabel(const Label& label);

// Draws the label (of a report: its page `page`, from 0) with the painter on its device (fonts and
// millimetres follow the device's resolution).
Rendered paintLabel(QPainter& painter, const Label& label, int page = 0);
// The label on pages of its size on a paged device (printer or PDF writer): every page of a report,
// and every copy.
bool paintPage(QPagedPaintDevice& device, const Label& label, QString* error = nullptr,
               Rendered* out = nullptr);

bool writeLabelPdf(const Label& label, const QString& path, QString* error = nullptr);
// The page as an image at `dpi`; with `crop` only the used part and a white border of 4 mm.
QImage labelImage(const Label& label, int dpi, bool crop = false, Rendered* out = nullptr);

} // namespace wg::labels
