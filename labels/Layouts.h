#pragma once
// The five label layouts as data, filled with their content: the simple barcode label
// (TQEtykPrz, station kind 8), the material label (TQEtykMat), the standard label (TQERtf2), and
// the container labels without (TQEtykL) and with (TQEtykl1) a meat species.
#include "labels/Content.h"
#include "labels/Layout.h"
#include "labels/Rtf.h"

namespace wg::labels {

Label barcodeLabel(const ProductContent& c, const LabelSettings& s);
Label materialLabel(const ProductContent& c, const LabelSettings& s);
// `body`: the rich text read back from "t.txt".
Label standardLabel(const ProductContent& c, const LabelSettings& s, const RtfText& body);
// TQEtykl1 when the container has a species, else TQEtykL.
Label containerLabel(const ContainerContent& c, const ContainerInput& in, const LabelSettings& s);

} // namespace wg::labels
