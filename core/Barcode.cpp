/*
 * Cuts a scanned weight barcode into assortment code, batch and weight using the 1-based positions
 * of a layout. The layout is chosen per code between the plant's BC and BC29 layouts in the
 * working state. Layouts are also converted to and from their stored tagged text. Validity checks
 * the length against DL and the last character against the EAN-13 check digit.
 */
#include "core/Barcode.h"

#include "core/Numbers.h"
#include "core/State.h"
#include "core/Text.h"

#include <cmath>

namespace wg {

namespace {

int tagValue(const QString& text, const QString& tag) {
    // Only the first occurrence of the tag counts.
    const qsizetype i = text.indexOf(tag);
    if (i < 0) return 0;
    const QString two = text.mid(i + tag.size(), 2);
    QString lead;
    for (qsizetype k = 0; k < two.size(); ++k) {
        const QChar c = two[k];
        // A minus is kept only as the first character, and reading stops at the first other
        // character: "DL:1x" gives 1, "MP:-3" gives -3, "AP:x1" gives 0, and a lone "-" fails to
        // convert and gives 0.
        if ((c == u'-' && k == 0) || (c >= u'0' && c <= u'9'))
            lead += c;
        else
            break;
    }
    bool ok = false;
    const int v = lead.toInt(&ok);
    return ok ? v : 0;
}

// Characters p..k (1-based, inclusive).
QString part(const QString& code, int p, int k) {
    // A start below 1 is raised to 1 and an end before the start gives an empty part, so an unset
    // pair 0,0 yields an empty string.
    if (p < 1) p = 1;
    if (k < p) return {};
    // For example, p 2 and k 6 take five characters starting at index 1.
    return code.mid(p - 1, k - p + 1);
}

const BarcodeLayout& layoutFor(const QString& code) {
    return IsCode29(code) ? st().plant.BC29 : st().plant.BC;
}

QString two(int n) {
    return PadLeft(QString::number(n), 2, u'0');
}

} // namespace

BarcodeLayout ParseBarcodeLayout(const QString& text) {
    BarcodeLayout l;
    l.DL = tagValue(text, QStringLiteral("DL:"));
    l.MP = tagValue(text, QStringLiteral("MP:"));
    l.AP = tagValue(text, QStringLiteral("AP:"));
    l.AK = tagValue(text, QStringLiteral("AK:"));
    l.PP = tagValue(text, QStringLiteral("PP:"));
    l.PK = tagValue(text, QStringLiteral("PK:"));
    l.CP = tagValue(text, QStringLiteral("CP:"));
    l.CK = tagValue(text, QStringLiteral("CK:"));
    return l;
}

QString BarcodeLayoutText(const BarcodeLayout& l, bool withBatch) {
    QString s = QStringLiteral("DL:") + two(l.DL) + QStringLiteral("MP:") + two(l.MP) +
                QStringLiteral("AP:") + two(l.AP) + QStringLiteral("AK:") + two(l.AK);
    if (withBatch) s += QStringLiteral("PP:") + two(l.PP) + QStringLiteral("PK:") + two(l.PK);
    return s + QStringLiteral("CP:") + two(l.CP) + QStringLiteral("CK:") + two(l.CK);
}

BarcodeSymbology BarcodeKind(int type) {
    switch (type) {
    case 0:
        return BarcodeSymbology::Code93;
    case 1:
        return BarcodeSymbology::Code128A;
    case 2:
        return BarcodeSymbology::Ean128A;
    default:
        return BarcodeSymbology::Interleaved2of5;
    }
}

bool IsCode29(const QString& code) {
    return st().plant.BB29 && code.startsWith(QStringLiteral("29"));
}

QString BarcodeCode(const QString& code) {
    const BarcodeLayout& l = layoutFor(code);
    // Leading zeros are dropped from the assortment code, so "000123" gives "123".
    return DropLeading(part(code, l.AP, l.AK), u'0');
}

double BarcodeWeight(const QString& code) {
    const BarcodeLayout& l = layoutFor(code);
    // An MP of 0 or below still divides by 10; with MP 3 the weight digits "01250" read as 1250 /
    // 1000 = 1.25.
    const double divisor = l.MP <= 0 ? 10.0 : std::pow(10.0, l.MP);
    return RoundTo(l.MP, StrToNum(part(code, l.CP, l.CK), 0) / divisor);
}

QString BarcodeBatch(const QString& code) {
    // A 29 code never has a batch; other codes take the batch from BC, which needs both PP and PK
    // set.
    if (IsCode29(code)) return {};
    const BarcodeLayout& l = st().plant.BC;
    if (l.PP == 0 || l.PK == 0) return {};
    return part(code, l.PP, l.PK);
}

bool BarcodeValid(const QString& code) {
    const BarcodeLayout& l = layoutFor(code);
    if (code.isEmpty() || code.size() != l.DL) return false;
    // Ean13Check's result is turned into a digit character and compared with the code's last
    // character.
    return code.back() == QChar(u'0' + Ean13Check(code));
}

WeightFormat BarcodeFormat() {
    // Only the BC layout is consulted here, never BC29.
    const int mp = st().plant.BC.MP;
    WeightFormat f;
    if (mp <= 1) return f;
    // For example, MP 3 gives divisor 1000, 3 decimals and "0.000".
    f.divisor = std::pow(10.0, mp);
    f.decimals = mp;
    f.format = QStringLiteral("0.0") + QString(mp - 1, u'0');
    return f;
}

} // namespace wg
