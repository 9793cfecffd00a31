/*
 * Turns label settings and explicit inputs into label text. labelSettingsFrom copies station and
 * plant parameters into LabelSettings. composeProduct picks one of three product layouts, by
 * station kind and by whether the definition has template lines. composeContainer sums a
 * container's rows, checks whether all of them fall in one species group list, and builds its
 * position, origin and barcode texts.
 */
#include "labels/Content.h"

#include "core/Config.h"
#include "core/Numbers.h"
#include "core/Params.h"
#include "core/Text.h"

#include <QDir>
#include <algorithm>

namespace wg::labels {

namespace {

QString dateText(const QDate& d) {
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

// A ConversionError from LeadInt becomes 0, so an unreadable margin part ends up as 0 mm after
// clamping.
int leadInt(const QString& text) {
    try {
        return LeadInt(text);
    } catch (const ConversionError&) {
        return 0;
    }
}

QString collapseBlanks(QString s) {
    // One replace pass can leave doubles behind (four blanks become two), so it loops until no
    // double blank remains.
    while (s.contains(QLatin1String("  ")))
        s.replace(QLatin1String("  "), QLatin1String(" "));
    return s;
}

// Trimmed, without its last character, double blanks collapsed.
QString finishList(const QString& s) {
    // Drops the trailing separator: "a; b; " trims to "a; b;" and losing the last character gives
    // "a; b".
    return collapseBlanks(DropLast(s.trimmed(), 1));
}

QStringList firmaLines(const QString& etFrma) {
    QStringList out;
    for (const QString& l : etFrma.split(QStringLiteral("\r\n")))
        if (!l.isEmpty()) out << l;
    return out;
}

} // namespace

LabelSettings labelSettingsFrom(const StationParams& par, const PlantParams& plant, int stationKind,
                                const QString& workDir) {
    LabelSettings s;
    s.stationKind = stationKind;
    s.printer = par.PRINTERETY;
    s.fontSize = par.FONTSIZEETY;
    s.fontSizeS = par.FONTSIZEETYS;
    s.barcodeVertical = par.BARKODVERT;
    s.barcodeType = par.NBARKODTYP;
    s.paramEty = par.PARAMETY;
    s.etFrma = plant.EtFrma;
    s.dfltTmpp = plant.DfltTmpp;
    s.grMWo = plant.GrMWo;
    s.grMWp = plant.GrMWp;
    s.grMDr = plant.GrMDr;
    s.grMWoTxt = plant.GrMWoTxt;
    s.grMWpTxt = plant.GrMWpTxt;
    s.grMDrTxt = plant.GrMDrTxt;
    s.weightDecimals = std::max(0, par.NRND);
    s.containerCodesSql = plant.KodyPojemSql;
    s.plantName = kPlantName;
    s.plantNameAddress = kPlantNameAddress;
    s.vetNumber = kVetNumber;
    s.workDir = workDir;
    s.picturesDir = workDir;
    // A relative archive folder lies in the working folder.
    if (!par.ARCHETY.trimmed().isEmpty()) s.archiveDir = QDir(workDir).absoluteFilePath(par.ARCHETY.trimmed());
    return s;
}

Margins parseParamEty(const QString& text, double fallback) {
    Margins m;
    // Short text gives the fallback for left and top while barHeight keeps 13.2. For "10;10;13,2"
    // the parts give 10, 10 and 13.2; a height outside 0 < h <= 100 keeps 13.2.
    if (text.size() < 3) {
        m.left = m.top = fallback;
        return m;
    }
    const QStringList parts = text.split(u';');
    m.left = std::clamp(leadInt(parts.value(0)), 0, 100);
    m.top = std::clamp(leadInt(parts.value(1)), 0, 100);
    const double h = StrToNum(parts.value(2), 0);
    if (h > 0 && h <= 100) m.barHeight = h;
    return m;
}

QString simpleBarcodeText(const QString& asort, const QString& batch) {
    return PadLeft(asort, 5) + batch;
}

QStringList fillTemplate(const ProductInput& in, const LabelSettings& s) {
    // Captions are keyed by name plus country, e.g. "PARTIA_" + "DE"; a missing key yields an
    // empty caption.
    const auto P = [&](const QString& key) { return in.captions.value(key + in.country); };
    const Definition& d = in.def;
    QString sklad = P(QStringLiteral("SKLAD_")) + QStringLiteral(": ");
    for (int i = 1; i < d.lines.size(); ++i) {
        const QString l = d.lines[i].trimmed();
        if (!l.isEmpty()) sklad += l + u' ';
    }
    QString temp = P(QStringLiteral("TEMP_PRZECH_"));
    // Only the first %1 and the first %2 are replaced, each with its temperature plus "°C".
    const qsizetype p1 = temp.indexOf(QLatin1String("%1"));
    if (p1 >= 0) temp.replace(p1, 2, d.tempOd + QStringLiteral("°C"));
    const qsizetype p2 = temp.indexOf(QLatin1String("%2"));
    if (p2 >= 0) temp.replace(p2, 2, d.tempDo + QStringLiteral("°C"));
    const QList<std::pair<QString, QString>> table = {
        {QStringLiteral("[DATAUBOJU]"), QString()},
        {QStringLiteral("[DATAPAKOWANIA]"),
         P(QStringLiteral("DATAPAKOWANIA_")) + QStringLiteral(": ") + dateText(in.date)},
        {QStringLiteral("[PARTIA]"), P(QStringLiteral("PARTIA_")) + QStringLiteral(": ") + in.batch},
        {QStringLiteral("[VAC]"), P(QStringLiteral("VAC_"))},
        {QStringLiteral("[MAP]"), P(QStringLiteral("MAP_"))},
        {QStringLiteral("[MASA]"), P(QStringLiteral("MASA_")) + QStringLiteral(": ") +
                                       FormatFixed(s.weightDecimals, in.quantity) + u' ' + P(in.unit + u'_')},
        {QStringLiteral("[TERMIN]"),
         P(QStringLiteral("TERMIN_")) + QStringLiteral(": ") + dateText(in.date.addDays(d.termin))},
        {QStringLiteral("[TEMP_PRZECH]"), temp},
        {QStringLiteral("[SKLAD]"), sklad},
        {QStringLiteral("[UWAGI]"), d.lines.value(0)},
    };
    QStringList out;
    for (const QString& line : d.form) {
        if (line.isEmpty()) continue;
        QString l = line;
        // Each template line gets at most one placeholder replaced, the first one found in table
        // order, and only one occurrence of it.
        for (const auto& [ph, value] : table) {
            if (!l.contains(ph, Qt::CaseSensitive)) continue;
            const qsizetype at = l.indexOf(ph, 0, Qt::CaseInsensitive);
            l.replace(at, ph.size(), value);
            break;
        }
        out << l;
    }
    return out;
}

ProductContent composeProduct(const ProductInput& in, const LabelSettings& s) {
    ProductContent c;
    if (in.quantity < 0) return c; // a reversal gets no label
    c.firma = firmaLines(s.etFrma);
    // Station kind 8 always gets the barcode label, whatever the definition holds.
    if (s.stationKind == 8) {
        c.kind = ProductKind::Barcode;
        c.name = in.asortName;
        c.barcodeText = simpleBarcodeText(in.asort, in.batch);
        return c;
    }
    const Definition& d = in.def;
    // Any non-blank Wiersz line makes a material label, named after the customer's name for the
    // assortment.
    const bool templ =
        std::any_of(d.form.begin(), d.form.end(), [](const QString& l) { return !l.isEmpty(); });
    if (templ) {
        c.kind = ProductKind::Material;
        c.name = in.customerAsortName.trimmed();
        c.templateLines = fillTemplate(in, s);
        return c;
    }
    c.kind = ProductKind::Standard;
    c.name = in.asortName;
    QStringList parts;
    for (const QString& l : d.lines)
        if (!l.trimmed().isEmpty()) parts << l.trimmed();
    c.body = wrapWords(parts.join(u' '), 34);
    // The storage line goes by shelf life: termin 45 gives the -18 line, termin 7 the 0 to +7
    // line.
    if (s.stationKind == 0 && s.dfltTmpp)
        c.body << (d.termin >= 30 ? QStringLiteral("Przech. w temp. min. -18 st.C")
                                  : QStringLiteral("Przech. w temp. od 0 do +7 st.C"));
    if (!in.batch.isEmpty()) c.leftMemo << QStringLiteral("Numer partii: ") + in.batch;
    // A zero quantity adds no quantity line; KG shows two decimals, any other unit a whole count.
    if (in.quantity != 0) {
        if (in.unit == QLatin1String("KG"))
            c.leftMemo << QStringLiteral("Masa netto kg: ") + FormatFixed(2, in.quantity);
        else
            c.leftMemo << QStringLiteral("Ilość szt: ") + FormatFixed(0, in.quantity);
    }
    if (s.stationKind == 0)
        c.leftMemo << QStringLiteral("Należy spożyć do : ") + dateText(in.date.addDays(d.termin));
    return c;
}

QStringList wrapWords(const QString& text, int width) {
    QStringList out;
    for (const QString& l : WordWrap(text, width))
        if (!l.isEmpty()) out << l;
    return out;
}

bool groupListed(const QString& group, const QString& list) {
    // Wrapping both in commas matches whole entries only: group "1" against list "12,3" looks for
    // ",1," in ",12,3," and fails.
    return (u',' + list + u',').contains(u',' + group + u',');
}

ContainerContent composeContainer(const ContainerInput& in, const LabelSettings& s) {
    ContainerContent c;
    // Each flag stays true only while every counted row's group is in that list. With no counted
    // rows all three stay true.
    bool beef = true, pork = true, poultry = true, first = true;
    QString names, quantities;
    for (const ContainerRow& r : in.rows) {
        if (r.quantity <= 0) continue;
        // Rows with quantity 0 or less never reach this point. A positive przelicz scales the
        // rest, e.g. 4 × 2.5 = 10.
        const double q = r.przelicz > 0 ? r.quantity * r.przelicz : r.quantity;
        quantities += FormatFixed(s.weightDecimals, q) + QStringLiteral("; ");
        names += r.name + QStringLiteral(", ");
        if (first) c.group = r.group;
        first = false;
        c.total += q;
        beef = beef && groupListed(r.group, s.grMWo);
        pork = pork && groupListed(r.group, s.grMWp);
        poultry = poultry && groupListed(r.group, s.grMDr);
    }
    c.names = finishList(names);
    c.quantities = finishList(quantities);
    c.species = beef || pork || poultry;
    // When several lists match, beef wins over pork and pork over poultry.
    if (c.species) c.speciesText = beef ? s.grMWoTxt : pork ? s.grMWpTxt : s.grMDrTxt;

    const QString total = FormatFixed(2, c.total);
    c.positionText = QStringLiteral("POJ.") + QString::number(in.position);
    if (!c.species) c.positionText += u' ' + in.ean;
    c.positionText += QStringLiteral(" Netto: ") + total;
    if (in.lastOfClosedOrder)
        c.positionText +=
            QStringLiteral(" KONIEC ZAM.( ") + in.orderNetKg + QStringLiteral(" kg) ") + in.warehouse;

    QString plain;
    for (const BatchOrigin& b : in.batches) {
        if (b.batch.isEmpty()) continue;
        // A mixed container, or a batch without an origin row, puts the batch in the plain list;
        // otherwise the batch adds its places and the species text.
        if (!c.species || !b.found) {
            plain += b.batch + QStringLiteral(", ");
            continue;
        }
        c.origin += QStringLiteral(" Nr partii: ") + b.batch;
        if (!b.birth.isEmpty()) c.origin += QStringLiteral(" Miejsce urodzenia - ") + b.birth;
        if (!b.rearing.isEmpty()) c.origin += QStringLiteral(" Miejsce hodowli - ") + b.rearing;
        if (!b.slaughter.isEmpty()) c.origin += QStringLiteral(" Miejsce uboju - ") + b.slaughter;
        if (!c.speciesText.isEmpty()) c.origin += u' ' + c.speciesText;
    }
    c.plainBatches = DropLast(plain, 2);
    c.origin = c.origin.trimmed();
    // Both lines need the group row. The shelf date is termp days after docDate.
    if (in.groupFound && in.termp > 0)
        c.shelfLine = QStringLiteral("Należy spożyć do: ") + dateText(in.docDate.addDays(in.termp));
    if (in.groupFound && !in.tempp.trimmed().isEmpty())
        c.storageLine = QStringLiteral("Przechowywać w temperaturze ") + in.tempp.trimmed();
    // The total here always has two decimals, whatever NRND sets for the per-row quantities.
    c.barcodeText = in.ean + u' ' + total;
    return c;
}

} // namespace wg::labels
