#pragma once
// Barcode symbols as runs of modules: Code 93, Code 128, EAN-128 (Code 128 starting in set A with
// FNC1) and Interleaved 2 of 5. zint encodes Code 93, Code 128 and Interleaved 2 of 5; the
// EAN-128 text of a container ("yyyymmddNNNN 12.34") carries no application identifiers, which
// zint's GS1 mode refuses, so that symbol is built here from the Code 128 character table.
#include "core/Barcode.h"

#include <QList>
#include <QString>

namespace wg::labels {

struct BarcodePattern {
    QList<int> runs; // widths in narrow modules, alternately bar and space, starting with a bar
    QString error;   // why the text cannot be encoded (Polish); empty when it can
    bool ok() const { return error.isEmpty() && !runs.isEmpty(); }
    int modules() const;
};

// The symbol of `text` in the symbology. Interleaved 2 of 5 takes digits only (an odd count gets
// a leading 0) and is drawn with a wide-to-narrow ratio of 2; the others take ASCII.
BarcodePattern encodeBarcode(BarcodeSymbology symbology, const QString& text);

// Code 128 values of a text in set A after FNC1 (start A, FNC1, data with a shift to set B before
// each lower-case letter or other set B character, check character, stop). Empty for a character
// outside ASCII.
QList<int> code128Fnc1Values(const QString& text);

} // namespace wg::labels
