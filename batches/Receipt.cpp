/*
 * Builds the carcass receipt card and the identification-mark labels as label layouts.
 * readCarcasses runs pwr_rp01 for a station and day, optionally filtered on wsk, and
 * readClassCounts counts that day's terminal-3 weighings per class. carcassCard lays these out: a
 * title band, then for each wsk group present a group header, column header and detail rows, with
 * a class footer for pork only, and a closing signature band. printCarcassCard returns kNoData
 * without reading classes when there are no carcasses. markLabels makes one picture band repeated
 * `copies` times, and printMarkLabels parses that count from text.
 */
#include "batches/Receipt.h"

#include "batches/StockReport.h"
#include "core/Literals.h"
#include "core/Numbers.h"
#include "db/Query.h"
#include "labels/Layouts.h"

namespace wg::batches {

using labels::Align;
using labels::Band;
using labels::Element;
using labels::textElement;

namespace {

// kPt is the cell font size, kRow the height of each detail band and kWidth the width used by the
// title, group header, rule and class line.
constexpr double kPt = 9, kRow = 4.8, kWidth = 190;

// The frame flag is passed both as the frame and as the bold argument, so header cells come out
// framed and bold while detail cells are plain.
Element cell(const QString& name, double left, double width, const QString& text, Align align, bool frame) {
    return labels::cellElement(name, left, width, text, kPt, align, frame, frame);
}

// Weights print with one decimal, for example 87.26 becomes "87.3".
QString weight(double x) {
    return QString::number(x, 'f', 1);
}

QString count(int n) {
    return QString::number(n);
}

// Pork: "Lp", "Waga tuszy", "Nr partii", "Klasa" twice side by side.
constexpr double kPorkHalf = 95;
// Each entry is {left offset, width} within one half. The last column ends at 89, inside the half
// width of 95, so the right half starts at 95 and ends at 184.
const double kPorkCols[4][2] = {{0, 10}, {10, 22}, {36, 36}, {74, 15}};

// Elements are named prefix plus column number, for example "hL1" to "hL4". texts.value gives an
// empty string for a missing text, and only column 1, the weight, is right-aligned.
QList<Element> porkCells(const QString& prefix, double x0, const QStringList& texts, bool header) {
    QList<Element> out;
    for (int c = 0; c < 4; ++c)
        out << cell(prefix + QString::number(c + 1), x0 + kPorkCols[c][0], kPorkCols[c][1], texts.value(c),
                    c == 1 ? Align::Right : Align::Left, header);
    return out;
}

// Beef: "Lp", "Nr tuszy", four quarters and the carcass.
const double kBeefCols[7][2] = {{0, 12}, {12, 40}, {52, 26}, {78, 26}, {104, 26}, {130, 26}, {156, 30}};

// Beef rows take the whole width in one block, so there is no x offset. The last column ends at
// 186, and every column from the third on, the weights, is right-aligned.
QList<Element> beefCells(const QString& prefix, const QStringList& texts, bool header) {
    QList<Element> out;
    for (int c = 0; c < 7; ++c)
        out << cell(prefix + QString::number(c + 1), kBeefCols[c][0], kBeefCols[c][1], texts.value(c),
                    c >= 2 ? Align::Right : Align::Left, header);
    return out;
}

} // namespace

// Both adds no filter and lists both kinds. Pork is wsk 0 and Beef is wsk 1, and the rows always
// come ordered by wsk and then id.
QString carcassSql(const QString& station, const QDate& day, Carcasses which) {
    QString filter;
    if (which == Carcasses::Pork) filter = QStringLiteral(" where wsk=0 ");
    if (which == Carcasses::Beef) filter = QStringLiteral(" where wsk=1 ");
    return QStringLiteral("select * from pwr_rp01(") + Q(station) + ',' + D(day) + QStringLiteral(") ") +
           filter + QStringLiteral(" order by wsk,id");
}

QList<CarcassRow> readCarcasses(Tdm& db, const QString& station, const QDate& day, Carcasses which) {
    // The procedure builds its rows in a work table.
    std::optional<DataSet> ds = db.OpenWrite(carcassSql(station, day, which));
    // The procedure is opened for writing; if it cannot be opened, fb::Error is thrown with the
    // connection's last error.
    if (!ds) throw fb::Error(db.LastError);
    QList<CarcassRow> out;
    for (ds->first(); !ds->eof(); ds->next()) {
        CarcassRow r;
        r.wsk = int(ds->integer(QStringLiteral("WSK")));
        r.id = int(ds->integer(QStringLiteral("ID")));
        r.lp1 = int(ds->integer(QStringLiteral("LP1")));
        r.lp2 = int(ds->integer(QStringLiteral("LP2")));
        // Tattoo numbers and classes are trimmed, while the five quantities are read as numbers as
        // they stand.
        r.tatu1 = ds->str(QStringLiteral("NR_TATU1")).trimmed();
        r.tatu2 = ds->str(QStringLiteral("NR_TATU2")).trimmed();
        r.klasa1 = ds->str(QStringLiteral("KLASAE1")).trimmed();
        r.klasa2 = ds->str(QStringLiteral("KLASAE2")).trimmed();
        r.ilosc1 = ds->number(QStringLiteral("ILOSC1"));
        r.ilosc2 = ds->number(QStringLiteral("ILOSC2"));
        r.ilosc3 = ds->number(QStringLiteral("ILOSC3"));
        r.ilosc4 = ds->number(QStringLiteral("ILOSC4"));
        r.ilosc5 = ds->number(QStringLiteral("ILOSC5"));
        out << r;
    }
    return out;
}

QList<ClassCount> readClassCounts(Tdm& db, const QString& station, const QDate& day) {
    // The counts are not filtered by carcass kind; the footer shows them only under the pork
    // group. Rows are grouped and ordered by class.
    DataSet ds = db.Open(QStringLiteral("select klasae,count(*) as ile from wazenia where Data=") + D(day) +
                         QStringLiteral(" and stanowisko=") + Q(station) +
                         QStringLiteral(" and nr_term=3 group by 1 order by 1"));
    QList<ClassCount> out;
    for (ds.first(); !ds.eof(); ds.next())
        out << ClassCount{ds.str(QStringLiteral("KLASAE")).trimmed(), int(ds.integer(QStringLiteral("ILE")))};
    return out;
}

labels::Label carcassCard(const QList<CarcassRow>& rows, const QList<ClassCount>& classes, Carcasses which,
                          const QDate& day, const QString& plantName) {
    labels::Label l;
    // A paged layout with 10 mm margins; the renderer breaks the bands into pages.
    l.layout = QStringLiteral("TqrPPC");
    l.paged = true;
    l.marginLeft = l.marginTop = 10;
    l.marginBottom = 10;
    // This word completes the title, so the Both choice reads "wieprzowiny i wołowiny".
    const QString what = which == Carcasses::Pork   ? QStringLiteral("wieprzowiny")
                         : which == Carcasses::Beef ? QStringLiteral("wołowiny")
                                                    : QStringLiteral("wieprzowiny i wołowiny");
    // The plant name is right-aligned in a 90-wide box starting at 100, so it ends at kWidth
    // across from "Księga HACCP".
    Element plant = textElement(QStringLiteral("Firma"), 100, 0, 90, 5, 10, {plantName}, false, true);
    plant.align = Align::Right;
    l.bands << Band{QStringLiteral("Title"),
                    16,
                    {textElement(QStringLiteral("Ksiega"), 0, 0, 90, 5, 10, {QStringLiteral("Księga HACCP")},
                                 false, true),
                     plant,
                     textElement(QStringLiteral("Tytul"), 0, 7, kWidth, 7, 13,
                                 {QStringLiteral("Karta przyjęcia ") + what + QStringLiteral(" w dniu ") +
                                  day.toString(QStringLiteral("dd.MM.yyyy"))},
                                 false, true)}};
    // The groups are walked in a fixed order of 0 then 1, so pork always comes before beef
    // whatever the row order. A group with no rows is skipped entirely, header included.
    for (int wsk : {0, 1}) {
        // The pointers refer to the caller's list and are used only inside this call.
        QList<const CarcassRow*> group;
        for (const CarcassRow& r : rows)
            if (r.wsk == wsk) group << &r;
        if (group.isEmpty()) continue;
        Element header =
            textElement(QStringLiteral("Grupa"), 0, 1, kWidth, 6, 12,
                        {wsk == 0 ? QStringLiteral("WIEPRZOWINA") : QStringLiteral("WOŁOWINA")}, false, true);
        header.align = Align::Center;
        l.bands << Band{QStringLiteral("GroupHeader"), 8, {header}, true};
        if (wsk == 0) {
            const QStringList h = {QStringLiteral("Lp"), QStringLiteral("Waga tuszy"),
                                   QStringLiteral("Nr partii"), QStringLiteral("Klasa")};
            l.bands << Band{QStringLiteral("ColumnHeader"), 5.4,
                            porkCells(QStringLiteral("hL"), 0, h, true) +
                                porkCells(QStringLiteral("hP"), kPorkHalf, h, true),
                            true};
            for (const CarcassRow* r : group) {
                QList<Element> cells = porkCells(
                    QStringLiteral("L"), 0, {count(r->lp1), weight(r->ilosc1), r->tatu1, r->klasa1}, false);
                // A left half is always printed, but the right half only when lp2 is non-zero, so
                // an odd last row leaves the right half blank.
                if (r->lp2 != 0)
                    cells << porkCells(QStringLiteral("P"), kPorkHalf,
                                       {count(r->lp2), weight(r->ilosc2), r->tatu2, r->klasa2}, false);
                l.bands << Band{QStringLiteral("Detail"), kRow, cells};
            }
            // For example, classes E with 3 and U with 2 give "E: 3   U: 2" once trimmed.
            QString line;
            for (const ClassCount& c : classes)
                line += c.klasa + QStringLiteral(": ") + QString::number(c.count) + QStringLiteral("   ");
            QList<Element> footer;
            // The rule is drawn only when there are class counts; the class text band is added
            // either way, possibly empty.
            if (!line.isEmpty()) footer << labels::ruleElement(QStringLiteral("Kreska"), kWidth, 0.5);
            footer << textElement(QStringLiteral("Klasy"), 0, 1.5, kWidth, 4.2, kPt, {line.trimmed()}, true);
            l.bands << Band{QStringLiteral("GroupFooter"), 6.5, footer};
        } else {
            l.bands << Band{
                QStringLiteral("ColumnHeader"), 5.4,
                beefCells(QStringLiteral("h"),
                          {QStringLiteral("Lp"), QStringLiteral("Nr tuszy"), QStringLiteral("Waga 1.ćw."),
                           QStringLiteral("Waga 2.ćw."), QStringLiteral("Waga 3.ćw."),
                           QStringLiteral("Waga 4.ćw."), QStringLiteral("Tusza")},
                          true),
                true};
            // Each beef carcass is one row: lp1, tatu1, four quarter weights and ilosc5 under
            // "Tusza".
            for (const CarcassRow* r : group)
                l.bands << Band{QStringLiteral("Detail"), kRow,
                                beefCells(QStringLiteral("B"),
                                          {count(r->lp1), r->tatu1, weight(r->ilosc1), weight(r->ilosc2),
                                           weight(r->ilosc3), weight(r->ilosc4), weight(r->ilosc5)},
                                          false)};
        }
    }
    // The summary ends the card with a signature line on the left and a date line right-aligned at
    // 120 to 190.
    Element date =
        textElement(QStringLiteral("Data"), 120, 6, 70, 5, 10, {QStringLiteral("Data  ...............")});
    date.align = Align::Right;
    l.bands << Band{
        QStringLiteral("Summary"),
        14,
        {textElement(QStringLiteral("Podpis"), 0, 6, 70, 5, 10, {QStringLiteral("Podpis ...............")}),
         date}};
    return l;
}

labels::Label markLabels(const labels::LabelSettings& s, int copies) {
    // The base layout comes from the settings; only the margins, the copy count and one Title band
    // holding the mark picture are set here.
    labels::Label l = labels::baseLabel(QStringLiteral("Tqr"), s);
    l.marginLeft = l.marginTop = 10;
    l.copies = copies;
    l.bands << Band{
        QStringLiteral("Title"),
        63.2,
        {labels::pictureElement(labels::ElementKind::Mark, QStringLiteral("QRImage1"), 1.1, 8.5, 40.8, 52.4,
                                labels::plantPicture(s.picturesDir, QStringLiteral("znak.png")))}};
    return l;
}

labels::PrintResult printCarcassCard(Tdm& db, const QString& station, const QDate& day, Carcasses which,
                                     const labels::LabelSettings& s) {
    const QList<CarcassRow> rows = readCarcasses(db, station, day, which);
    // With no carcasses the card is not built and the class counts are not read; the result
    // carries only the kNoData message.
    if (rows.isEmpty()) {
        labels::PrintResult none;
        none.message = kNoData;
        return none;
    }
    const QList<ClassCount> classes = readClassCounts(db, station, day);
    return labels::showReport(carcassCard(rows, classes, which, day, s.plantName), s);
}

labels::PrintResult printMarkLabels(const labels::LabelSettings& s, const QString& copies) {
    // The copy count is parsed from the field's text with DigitsInt.
    return labels::deliver(markLabels(s, DigitsInt(copies)), s);
}

} // namespace wg::batches
