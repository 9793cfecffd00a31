// Every symbology drawn by the renderer, upright and turned, decoded by zbar to exactly its text.
#include "labels/Symbols.h"
#include "LabelTools.h"
#include <QTemporaryDir>

#include <QDir>
#include <gtest/gtest.h>

using namespace wg;
using namespace wg::labels;

namespace {

// Builds a 120 by 120 mm page with 10 mm margins, holding one barcode element 13.2 mm high in a 20
// mm band.
Label oneBarcode(BarcodeSymbology sym, const QString& data, bool vertical) {
    Label l;
    l.layout = QStringLiteral("test");
    l.pageMm = QSizeF(120, 120);
    l.marginLeft = 10;
    l.marginTop = 10;
    Element e;
    e.kind = ElementKind::Barcode;
    e.name = QStringLiteral("bc");
    e.height = 13.2;
    e.symbology = sym;
    e.data = data;
    e.vertical = vertical;
    l.bands << Band{QStringLiteral("b"), 20, {e}};
    return l;
}

struct Case {
    BarcodeSymbology sym;
    const char* text;
    const char* expected;
    QStringList zbarArgs;
};

} // namespace

TEST(LabelBarcodes, EachSymbologyDecodesToItsText) {
    QTemporaryDir dir;
    // Interleaved 2 of 5 encodes digits in pairs, so "12345" is expected to decode with a leading
    // zero as "012345". For "42", the extra argument lowers zbar's minimum length for that
    // symbology to 2.
    const std::vector<Case> cases = {
        {BarcodeSymbology::Code93, "ABC-123 4.5", "ABC-123 4.5", {}},
        {BarcodeSymbology::Code128A, "  D40104501", "  D40104501", {}},
        {BarcodeSymbology::Code128A, "Ab12 x.", "Ab12 x.", {}},
        {BarcodeSymbology::Ean128A, "202405170001 12.34", "202405170001 12.34", {}},
        {BarcodeSymbology::Ean128A, "20240517 abc", "20240517 abc", {}},
        {BarcodeSymbology::Interleaved2of5, "12345678", "12345678", {}},
        {BarcodeSymbology::Interleaved2of5, "12345", "012345", {}},
        {BarcodeSymbology::Interleaved2of5, "42", "42", {QStringLiteral("-Si25.min-length=2")}},
    };
    int n = 0;
    for (const Case& c : cases)
        for (bool vertical : {false, true}) {
            // Each file gets its own number: 16 in all, for eight cases drawn upright and turned.
            const QString png = QDir(dir.path()).filePath(QStringLiteral("bc%1.png").arg(++n));
            ASSERT_TRUE(test::writeLabelPng(oneBarcode(c.sym, QString::fromLatin1(c.text), vertical), png));
            EXPECT_EQ(test::decodeBarcodes(png, c.zbarArgs), QStringList{QString::fromLatin1(c.expected)})
                << c.text << (vertical ? " turned" : " upright");
        }
}

TEST(LabelBarcodes, TurnedBarcodeRunsDownThePage) {
    labels::Rendered upright, turned;
    labelImage(oneBarcode(BarcodeSymbology::Code128A, QStringLiteral("12345"), false), 100, false, &upright);
    labelImage(oneBarcode(BarcodeSymbology::Code128A, QStringLiteral("12345"), true), 100, false, &turned);
    // Turning swaps the box: the 13.2 mm height becomes the width, and the length becomes the
    // height.
    const QRectF a = upright.find(QStringLiteral("bc"))->mm, b = turned.find(QStringLiteral("bc"))->mm;
    EXPECT_NEAR(a.height(), 13.2, 0.05);
    EXPECT_NEAR(b.width(), 13.2, 0.05);
    EXPECT_NEAR(a.width(), b.height(), 0.05);
}

TEST(LabelBarcodes, Ean128StartsWithFnc1InSetA) {
    // The result is a list of symbol values, not bars.
    const QList<int> v = code128Fnc1Values(QStringLiteral("12 a"));
    // start A, FNC1, '1', '2', ' ', shift, 'a', check, stop
    ASSERT_EQ(v.size(), 9);
    EXPECT_EQ(v[0], 103);
    EXPECT_EQ(v[1], 102);
    // '1' is 17 in set A (character code 49 minus 32); '2' is 18 and the blank is 0.
    EXPECT_EQ(v[2], 17);
    // 'a' is not in set A, so a shift (98) precedes it and 'a' takes its set B value, 65.
    EXPECT_EQ(v[5], 98);
    EXPECT_EQ(v[6], 65);
    // The start value has weight 1 and each later value its position: 103 + 102 + 34 + 54 + 0 +
    // 490 + 390 = 1173, and 1173 mod 103 = 40.
    EXPECT_EQ(v[7], (103 + 1 * 102 + 2 * 17 + 3 * 18 + 4 * 0 + 5 * 98 + 6 * 65) % 103);
    EXPECT_EQ(v[8], 106);
}

TEST(LabelBarcodes, TextsASymbologyRefusesGiveAMessageAndNoLabel) {
    QTemporaryDir dir;
    // The Polish letters lie outside each symbology's character set; Interleaved 2 of 5 refuses
    // any letter; an empty text is refused too.
    const std::vector<std::pair<BarcodeSymbology, QString>> bad = {
        {BarcodeSymbology::Code93, QStringLiteral("Łopatka")},
        {BarcodeSymbology::Code128A, QStringLiteral("żeberka")},
        {BarcodeSymbology::Ean128A, QStringLiteral("20240517 ś")},
        {BarcodeSymbology::Interleaved2of5, QStringLiteral("12A4")},
        {BarcodeSymbology::Code128A, QString()},
    };
    for (const auto& [sym, text] : bad) {
        const BarcodePattern p = encodeBarcode(sym, text);
        EXPECT_FALSE(p.ok()) << text.toStdString();
        EXPECT_FALSE(p.error.isEmpty());
        const Label l = oneBarcode(sym, text, false);
        // checkLabel must report the same error as encodeBarcode, and writeLabelPdf must fail with
        // that error and leave no file.
        EXPECT_EQ(checkLabel(l), p.error);
        QString error;
        const QString pdf = QDir(dir.path()).filePath(QStringLiteral("bad.pdf"));
        EXPECT_FALSE(writeLabelPdf(l, pdf, &error));
        EXPECT_EQ(error, p.error);
        EXPECT_FALSE(QFileInfo::exists(pdf));
    }
}
