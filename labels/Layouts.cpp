/*
 * Builds the Label layout of each printed label kind from its content and the plant's
 * LabelSettings. Small factories fill a few Element fields and leave the rest at their defaults,
 * baseLabel sets the layout name and the mark and logo texts, and each layout function then sets
 * page, margins and stacked bands. Band heights are starting heights; bands holding growing
 * elements stretch when laid out.
 */
#include "labels/Layouts.h"

#include "core/Barcode.h"
#include "core/Files.h"
#include "core/Text.h"

namespace wg::labels {

// Kind, family and alignment keep Element's defaults (Text, Arial, Left); callers change them
// afterwards, as barcodeLabel does with Courier New.
Element textElement(const QString& name, double l, double t, double w, double h, double points,
                    const QStringList& lines, bool grows, bool bold) {
    Element e;
    e.name = name;
    e.left = l;
    e.top = t;
    e.width = w;
    e.height = h;
    e.points = points;
    e.lines = lines;
    e.grows = grows;
    e.bold = bold;
    return e;
}

Element pictureElement(ElementKind kind, const QString& name, double l, double t, double w, double h,
                       const QString& file) {
    Element e;
    e.kind = kind;
    e.name = name;
    e.left = l;
    e.top = t;
    e.width = w;
    e.height = h;
    e.picture = file;
    return e;
}

// Module width keeps the default 0.25 mm.
Element barcodeElement(const QString& name, double l, double t, double w, double h, BarcodeSymbology sym,
                       const QString& data, bool vertical) {
    Element e;
    e.kind = ElementKind::Barcode;
    e.name = name;
    e.left = l;
    e.top = t;
    e.width = w;
    e.height = h;
    e.symbology = sym;
    e.data = data;
    e.vertical = vertical;
    return e;
}

// A picture file of the plant in `dir`, looked up without regard to case; empty when none.
Element cellElement(const QString& name, double left, double width, const QString& text, double points,
                    Align align, bool frame, bool bold) {
    // A one-line, non-growing cell at a fixed 0.4 mm from its band's top and 4.2 mm high, so cells
    // of a row line up whatever their left position.
    Element e = textElement(name, left, 0.4, width, 4.2, points, {text}, false, bold);
    e.align = align;
    e.frame = frame;
    return e;
}

// Left stays 0, so a rule starts at its band's left edge.
Element ruleElement(const QString& name, double width, double top) {
    Element e;
    e.kind = ElementKind::Rule;
    e.name = name;
    e.width = width;
    e.top = top;
    return e;
}

QString plantPicture(const QString& dir, const QString& name) {
    return dir.isEmpty() ? QString() : FindFileNoCase(dir, name);
}

// Page stays A4 and margins 0 until the caller sets them; the mark number is s.vetNumber and the
// logo text s.plantName.
Label baseLabel(const QString& layout, const LabelSettings& s) {
    Label l;
    l.layout = layout;
    l.markNumber = s.vetNumber;
    l.logoText = s.plantName;
    return l;
}

// Three stacked bands: bold name, barcode text, then the barcode with symbology from
// BarcodeKind(s.barcodeType) and height from the paramEty margins. Name and text grow, so long
// text pushes the barcode down.
Label barcodeLabel(const ProductContent& c, const LabelSettings& s) {
    Label l = baseLabel(QStringLiteral("TQEtykPrz"), s);
    const Margins m = parseParamEty(s.paramEty, 5);
    l.marginLeft = m.left;
    l.marginTop = m.top;
    Element nazwa =
        textElement(QStringLiteral("Nazwa"), 0.3, 0.3, 47.4, 3.2, s.mainFontSize(), {c.name}, true, true);
    nazwa.family = QStringLiteral("Courier New");
    Element label1 =
        textElement(QStringLiteral("QRLabel1"), 0.4, 0.2, 47.4, 2.3, s.mainFontSize(), {c.barcodeText}, true);
    label1.family = QStringLiteral("Courier New");
    l.bands = {Band{QStringLiteral("title"), 3.4, {nazwa}}, Band{QStringLiteral("child1"), 3.2, {label1}},
               Band{QStringLiteral("child2"),
                    11.6,
                    {barcodeElement(QStringLiteral("qrbr"), 0.3, 0.3, 9.5, m.barHeight,
                                    BarcodeKind(s.barcodeType), c.barcodeText, s.barcodeVertical)}}};
    return l;
}

// The template lines use fontSizeS when positive, else 6 points. Firma and template lines grow;
// the bold 8-point name does not stretch its band.
Label materialLabel(const ProductContent& c, const LabelSettings& s) {
    Label l = baseLabel(QStringLiteral("TQEtykMat"), s);
    l.pageMm = QSizeF(56.9, 95.0);
    l.marginLeft = 2;
    l.marginTop = 2;
    const double small = s.fontSizeS > 0 ? s.fontSizeS : 6;
    l.bands = {Band{QStringLiteral("title"),
                    15.6,
                    {pictureElement(ElementKind::Logo, QStringLiteral("QRImage2"), 1.1, 0.5, 32.5, 11.4,
                                    plantPicture(s.picturesDir, QStringLiteral("logo.png"))),
                     pictureElement(ElementKind::Mark, QStringLiteral("QRImage1"), 34.4, 0.5, 13.0, 10.6,
                                    plantPicture(s.picturesDir, QStringLiteral("znak.png"))),
                     textElement(QStringLiteral("m01"), 0.5, 12.2, 50.5, 3.2, 6,
                                 {QStringLiteral("WYPRODUKOWANO W POLSCE")})}},
               Band{QStringLiteral("child1"),
                    3.4,
                    {textElement(QStringLiteral("Firma"), 0.5, 0.3, 50.5, 3.2, 6, c.firma, true)}},
               Band{QStringLiteral("child2"),
                    4.5,
                    {textElement(QStringLiteral("Nazwa"), 0.5, 0.3, 50.3, 4.0, 8, {c.name}, false, true)}},
               Band{QStringLiteral("child3"),
                    4.2,
                    {textElement(QStringLiteral("ml"), 0.4, 0.2, 50.3, 3.5, small, c.templateLines, true)}}};
    return l;
}

Label standardLabel(const ProductContent& c, const LabelSettings& s, const RtfText& body) {
    Label l = baseLabel(QStringLiteral("TQERtf2"), s);
    l.marginLeft = 5;
    l.marginTop = 5;
    const double main = s.mainFontSize();
    // The mark comes from logo.bmp in workDir when found, else znak.png in picturesDir.
    QString mark = plantPicture(s.workDir, QStringLiteral("logo.bmp"));
    if (mark.isEmpty()) mark = plantPicture(s.picturesDir, QStringLiteral("znak.png"));
    l.bands << Band{
        QStringLiteral("title"),
        13.5,
        {pictureElement(ElementKind::Logo, QStringLiteral("QRImage2"), 1.1, 0.5, 32.5, 11.4,
                        plantPicture(s.picturesDir, QStringLiteral("logo.png"))),
         pictureElement(ElementKind::Mark, QStringLiteral("QRImage1"), 34.4, 0.5, 13.0, 10.6, mark)}};
    l.bands << Band{QStringLiteral("child1"),
                    4.5,
                    {textElement(QStringLiteral("Nazwa"), 0.5, 0.3, 47.4, 4.0, main, {c.name}, true, true)}};
    // The rich-text band is added only when the content has a body; bands stack, so without it the
    // memo and firm bands move up. Runs and size come from the parsed body argument, not c.body.
    if (!c.body.isEmpty()) {
        Element m;
        m.kind = ElementKind::RichText;
        m.name = QStringLiteral("M");
        m.left = 0.8;
        m.top = 0.3;
        m.width = 47.1;
        m.height = 2.9;
        m.grows = true;
        m.runs = body.runs;
        m.points = body.points;
        l.bands << Band{QStringLiteral("child2"), 3.4, {m}};
    }
    // m1 and m2 sit side by side (m2 from 64 mm); only m1 grows, so only the left memo can stretch
    // the band.
    l.bands << Band{QStringLiteral("child3"),
                    3.4,
                    {textElement(QStringLiteral("m1"), 0.8, 0.3, 47.1, 2.9, main, c.leftMemo, true),
                     textElement(QStringLiteral("m2"), 64.0, 0.3, 26.7, 2.9, main, c.rightMemo)}};
    l.bands << Band{QStringLiteral("child4"),
                    4.0,
                    {textElement(QStringLiteral("Firma"), 0.5, 0.3, 47.4, 3.2, main, c.firma, true)}};
    return l;
}

// Per-species content gets TQEtykl1, other content TQEtykL; both take margins and barcode height
// from paramEty and print an Ean128A barcode of c.barcodeText with the position text below it.
Label containerLabel(const ContainerContent& c, const ContainerInput& in, const LabelSettings& s) {
    const Margins m = parseParamEty(s.paramEty);
    const QString mark = plantPicture(s.picturesDir, QStringLiteral("znak.png"));
    if (c.species) {
        Label l = baseLabel(QStringLiteral("TQEtykl1"), s);
        l.marginLeft = m.left;
        l.marginTop = m.top;
        // All variable text goes into one growing memo: names and quantities wrapped at 62,
        // batches and species text only when batches exist, then origin, shelf and storage lines
        // when not empty, then the barcode text.
        QStringList mem = wrapWords(c.names, 62) + wrapWords(c.quantities, 62);
        if (!c.plainBatches.isEmpty()) {
            mem << wrapWords(QStringLiteral("Nr partii: ") + c.plainBatches, 62);
            mem << c.speciesText;
        }
        if (!c.origin.isEmpty()) mem << wrapWords(c.origin, 62);
        if (!c.shelfLine.isEmpty()) mem << c.shelfLine;
        if (!c.storageLine.isEmpty()) mem << c.storageLine;
        mem << c.barcodeText;
        l.bands = {
            Band{QStringLiteral("title"),
                 20.6,
                 {textElement(QStringLiteral("Nazwa"), 0.3, 0.3, 0, 4.0, 8, {in.customerName}),
                  textElement(QStringLiteral("qrFirma"), 0.3, 4.5, 47.6, 8.2, 6,
                              wrapWords(s.plantNameAddress, 30), true),
                  pictureElement(ElementKind::Mark, QStringLiteral("QRImage1"), 49.5, 5.0, 13.0, 10.6, mark),
                  textElement(QStringLiteral("NazwaSkr"), 0.3, 12.7, 47.9, 4.0, 8, {in.customerShort}, false,
                              true),
                  textElement(QStringLiteral("Mem"), 0.3, 17.2, 69.6, 2.9, 6, mem, true)}},
            Band{QStringLiteral("child"), 18.3, {}}};
        // Positioned through below and gapMm, 0.5 mm under qrbr, so its top of 0 is not used.
        Element info = textElement(QStringLiteral("Info"), 0.5, 0, 0, 3.4, 7, {c.positionText});
        info.below = QStringLiteral("qrbr");
        info.gapMm = 0.5;
        l.bands[1].elements = {barcodeElement(QStringLiteral("qrbr"), 0.3, 0.3, 12.2, m.barHeight,
                                              BarcodeSymbology::Ean128A, c.barcodeText, false),
                               info};
        return l;
    }
    Label l = baseLabel(QStringLiteral("TQEtykL"), s);
    l.marginLeft = m.left;
    l.marginTop = m.top;
    const double main = s.mainFontSize();
    QStringList partie;
    // Batch, shelf and storage lines share the growing Partie band, each added only when present.
    if (!c.plainBatches.isEmpty()) partie << wrapWords(QStringLiteral("Nr partii: ") + c.plainBatches, 62);
    if (!c.shelfLine.isEmpty()) partie << c.shelfLine;
    if (!c.storageLine.isEmpty()) partie << c.storageLine;
    Element eanText = textElement(QStringLiteral("EanTekst"), 0.3, 0, 0, 2.9, 6, {c.positionText});
    eanText.below = QStringLiteral("QRBr");
    eanText.gapMm = 0.8;
    // The title band is fixed; the name, quantity and batch bands grow with their wrapped lines
    // and push the 26.2 mm barcode band down.
    l.bands = {
        Band{QStringLiteral("title"),
             14.6,
             {textElement(QStringLiteral("Nazwa"), 0.3, 0.0, 0, 4.0, 8, {in.customerName}),
              textElement(QStringLiteral("qrFirma"), 0.3, 4.2, 33.1, 9.8, 6,
                          wrapWords(s.plantNameAddress, 25), true),
              pictureElement(ElementKind::Mark, QStringLiteral("QRImage1"), 34.9, 3.7, 13.0, 10.6, mark)}},
        Band{QStringLiteral("child1"),
             3.2,
             {textElement(QStringLiteral("Asort"), 0.3, 0, 0, 2.9, main, wrapWords(c.names, 62), true)}},
        Band{QStringLiteral("child2"),
             3.2,
             {textElement(QStringLiteral("Masa"), 0.3, 0, 0, 2.9, main, wrapWords(c.quantities, 62), true)}},
        Band{QStringLiteral("child3"),
             3.2,
             {textElement(QStringLiteral("Partie"), 0.3, 0, 0, 2.9, 6, partie, true)}},
        Band{QStringLiteral("child4"),
             26.2,
             {textElement(QStringLiteral("NazwaSkr"), 0.3, 0, 0, 4.0, 8, {in.customerShort}, false, true),
              barcodeElement(QStringLiteral("QRBr"), 0.5, 4.5, 12.2, m.barHeight, BarcodeSymbology::Ean128A,
                             c.barcodeText, false),
              eanText}}};
    return l;
}

} // namespace wg::labels
