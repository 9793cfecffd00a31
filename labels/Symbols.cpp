/*
 * Turns a barcode text into alternating bar and space widths. Each symbology first has its
 * characters checked, and a failure leaves a Polish message in error. zint encodes Code 93, Code
 * 128 and Interleaved 2 of 5, and the widths are read back from the first row of the symbol.
 * EAN-128 is assembled here from code128Fnc1Values and the width table.
 */
#include "labels/Symbols.h"

#include <zint.h>

#include <memory>

namespace wg::labels {

namespace {

// Bar and space widths of the Code 128 characters 0..105 and the stop character.
const char* const kCode128[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

// Code 128 symbol values from the standard, also used as indices into kCode128.
constexpr int kShift = 98, kFnc1 = 102, kStartA = 103, kStop = 106;

// Returns the first character whose code lies outside lo..hi, as a one-character string. Returns
// an empty string when every character is inside, and also for empty text.
QString firstOutside(const QString& text, char16_t lo, char16_t hi) {
    for (const QChar c : text)
        if (c.unicode() < lo || c.unicode() > hi) return QString(c);
    return {};
}

struct ZintDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

BarcodePattern withZint(int symbology, const QString& text) {
    BarcodePattern p;
    // The unique_ptr frees the symbol through ZBarcode_Delete on every return path.
    std::unique_ptr<zint_symbol, ZintDeleter> sym(ZBarcode_Create());
    if (!sym) {
        p.error = QStringLiteral("Brak pamięci na kod kreskowy");
        return p;
    }
    sym->symbology = symbology;
    // DATA_MODE passes the bytes on unprocessed. The callers have already restricted the text to
    // ASCII or digits, so toLatin1 loses nothing.
    sym->input_mode = DATA_MODE;
    sym->show_hrt = 0;
    const QByteArray data = text.toLatin1();
    const int rc = ZBarcode_Encode(sym.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                                   static_cast<int>(data.size()));
    // Return codes below ZINT_ERROR are warnings, and the symbol is still used.
    if (rc >= ZINT_ERROR) {
        p.error = QStringLiteral("Nie można utworzyć kodu kreskowego z tekstu \"%1\": %2")
                      .arg(text, QString::fromLatin1(sym->errtxt));
        return p;
    }
    // Row 0 of the symbol, one bit per module (packed eight to a byte, lowest bit first).
    const auto dark = [&](int x) { return (sym->encoded_data[0][x >> 3] >> (x & 7)) & 1; };
    int run = 0;
    bool bar = true;
    // Run-length encodes the modules, starting with a bar: dark, dark, light, dark gives runs 2,
    // 1, 1.
    for (int x = 0; x < sym->width; ++x) {
        if (bool(dark(x)) == bar) {
            ++run;
        } else {
            if (run > 0) p.runs << run;
            run = 1;
            bar = !bar;
        }
    }
    if (run > 0) p.runs << run;
    return p;
}

} // namespace

// Total width in narrow modules; runs 2, 1, 1 give 4.
int BarcodePattern::modules() const {
    int n = 0;
    for (int r : runs)
        n += r;
    return n;
}

QList<int> code128Fnc1Values(const QString& text) {
    // Any character above 127 makes the result empty, which encodeBarcode reports as an error.
    if (!firstOutside(text, 0, 127).isEmpty()) return {};
    QList<int> v = {kStartA, kFnc1};
    for (const QChar ch : text) {
        const int c = ch.unicode();
        // Set A puts control characters after the upper-case range: code 0 becomes 64 and code 31
        // becomes 95. Codes 32..95 map to 0..63. Codes 96 and above go through a one-character
        // shift to set B, so 'a' (97) adds 98 and then 65.
        if (c < 32) {
            v << c + 64;
        } else if (c < 96) {
            v << c - 32;
        } else {
            v << kShift << c - 32; // set B for this one character
        }
    }
    // The start value counts once and each later value is weighted by its position. For text "1",
    // the values 103, 102 and 17 sum to 103 + 102 + 34 = 239, and 239 % 103 = 33.
    int sum = v[0];
    for (int i = 1; i < v.size(); ++i)
        sum += i * v[i];
    v << sum % 103 << kStop;
    return v;
}

BarcodePattern encodeBarcode(BarcodeSymbology symbology, const QString& text) {
    BarcodePattern p;
    if (text.isEmpty()) {
        p.error = QStringLiteral("Pusty tekst kodu kreskowego");
        return p;
    }
    switch (symbology) {
    case BarcodeSymbology::Interleaved2of5: {
        const QString bad = firstOutside(text, u'0', u'9');
        if (!bad.isEmpty()) {
            p.error = QStringLiteral("Kod 2 z 5 przyjmuje tylko cyfry, a tekst \"%1\" zawiera \"%2\"")
                          .arg(text, bad);
            return p;
        }
        p = withZint(BARCODE_C25INTER, text);
        // Every run wider than one module is set to exactly 2, whatever width zint gave it.
        for (int& r : p.runs)
            if (r > 1) r = 2; // wide elements twice the narrow one
        return p;
    }
    case BarcodeSymbology::Ean128A: {
        const QList<int> values = code128Fnc1Values(text);
        if (values.isEmpty()) {
            p.error = QStringLiteral("Znak \"%1\" nie należy do kodu EAN-128 (tekst \"%2\")")
                          .arg(firstOutside(text, 0, 127), text);
            return p;
        }
        // The table pattern of each value is read digit by digit into runs.
        for (int v : values)
            for (const char* w = kCode128[v]; *w; ++w)
                p.runs << (*w - '0');
        return p;
    }
    case BarcodeSymbology::Code93:
    case BarcodeSymbology::Code128A: {
        const QString bad = firstOutside(text, 0, 127);
        if (!bad.isEmpty()) {
            p.error = QStringLiteral("Znak \"%1\" nie należy do zestawu kodu kreskowego (tekst \"%2\")")
                          .arg(bad, text);
            return p;
        }
        // Code128A goes to zint's general Code 128 encoder after the same ASCII check as Code 93.
        return withZint(symbology == BarcodeSymbology::Code93 ? BARCODE_CODE93 : BARCODE_CODE128, text);
    }
    }
    // A symbology value not listed above leaves runs and error empty, so ok() is false.
    return p;
}

} // namespace wg::labels
