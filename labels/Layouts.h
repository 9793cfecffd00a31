#pragma once
// The five label layouts as data, filled with their content: the simple barcode label
// (TQEtykPrz, station kind 8), the material label (TQEtykMat), the standard label (TQERtf2), and
// the container labels without (TQEtykL) and with (TQEtykl1) a meat species.
#include "labels/Content.h"
#include "labels/Layout.h"
#include "labels/Rtf.h"

namespace wg::labels {

// Building blocks of layouts, also for the reports of other folders.
Element textElement(const QString& name, double l, double t, double w, double h, double points,
                    const QStringList& lines, bool grows = false, bool bold = false);
Element pictureElement(ElementKind kind, const QString& name, double l, double t, double w, double h,
                       const QString& file);
Element barcodeElement(const QString& name, double l, double t, double w, double h, BarcodeSymbology sym,
                       const QString& data, bool vertical);
// A report's cell: one line of text in a column of a row band, placed, framed and weighted.
Element cellElement(const QString& name, double left, double width, const QString& text, double points,
                    Align align = Align::Left, bool frame = false, bool bold = false);
// A thin line across `width` at `top`.
Element ruleElement(const QString& name, double width, double top);
// A picture file of the plant in `dir`, looked up without regard to case; empty when none.
QString plantPicture(const QString& dir, const QString& name);
// A layout of the plant: its identification mark's number and its logo's text.
Label baseLabel(const QString& layout, const LabelSettings& s);

Label barcodeLabel(const ProductContent& c, const LabelSettings& s);
Label materialLabel(const ProductContent& c, const LabelSettings& s);
// `body`: the rich text read back from "t.txt".
Label standardLabel(const ProductContent& c, const LabelSettings& s, const RtfText& body);
// TQEtykl1 when the container has a species, else TQEtykL.
Label containerLabel(const ContainerContent& c, const ContainerInput& in, const LabelSettings& s);

} // namespace wg::labels
