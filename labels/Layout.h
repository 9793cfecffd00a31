#pragma once
// A label layout as data: a page, margins and bands printed top-down, each band below the previous
// one and growing when one of its growing elements needs more room. Positions and sizes are in
// millimetres inside their band, fonts in points. One renderer (Render.h) draws every layout.
//
// A report (batch stock, carcass receipt card) is a layout of several pages: its bands flow down
// the pages, each page opening with the page-header bands, and a band that no longer fits above
// the bottom margin starts the next page.
#include "core/Barcode.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace wg::labels {

enum class ElementKind { Text, Barcode, RichText, Mark, Logo, Rule };

// Where text stands in an element of a given width.
enum class Align { Left, Center, Right };

// A run of the rich-text body: text in bold or regular.
struct RichRun {
    QString text;
    bool bold = false;
};

struct Element {
    ElementKind kind = ElementKind::Text;
    QString name;
    double left = 0, top = 0, width = 0, height = 0; // width 0: as wide as its text
    QString family = QStringLiteral("Arial");
    double points = 6;
    bool bold = false;
    bool grows = false; // stretches (with its band) to show all its lines, wrapped to its width
    QStringList lines;  // text: one entry per line
    Align align = Align::Left;
    bool frame = false; // a thin frame around the element (column headers of reports)
    // Barcode: symbology, data, turned by 90 degrees, narrow module width.
    BarcodeSymbology symbology = BarcodeSymbology::Ean128A;
    QString data;
    bool vertical = false;
    double moduleMm = 0.25;
    // Placed under the named element (a barcode) with a gap, instead of at `top`.
    QString below;
    double gapMm = 0;
    // Rich text: its runs and the font size in points; Mark/Logo: the picture file (empty: the
    // built-in drawing). Rule: a line across the element's width at its top.
    QList<RichRun> runs;
    QString picture;
};

struct Band {
    QString name;
    double height = 0;
    QList<Element> elements;
    bool keepWithNext = false; // a report's band never ends a page without the band after it
};

// In a report's page header, replaced by the number of the page.
inline const QString kPageNumber = QStringLiteral("[STRONA]");

struct Label {
    QString layout;              // TQEtykL, TQEtykl1, TQERtf2, TQEtykMat, TQEtykPrz
    QSizeF pageMm{210.0, 297.0}; // A4 unless the layout says otherwise
    double marginLeft = 0, marginTop = 0;
    QList<Band> bands;
    // What the identification mark shows when no picture file replaces it.
    QString markCountry = QStringLiteral("PL"), markNumber, markSuffix = QStringLiteral("WE");
    QString logoText; // the built-in logo's text

    // A report: the bands flow over pages with these bands at the top of each page.
    bool paged = false;
    QList<Band> pageHeader;
    double marginBottom = 10;
    // Copies: the whole layout printed this many times, one after another.
    int copies = 1;
};

// The element of that name in any band; nullptr when none.
const Element* findElement(const Label& label, const QString& name);

} // namespace wg::labels
