// What the labels say, composed from explicit inputs: templates, standard and simple labels,
// containers, margins, the rich-text body.
#include "labels/Content.h"
#include "labels/Rtf.h"

#include <QStringDecoder>
#include <gtest/gtest.h>

using namespace wg::labels;

namespace {

// A complete product for a country with German captions; dated 30.12.2024 with a 21-day shelf
// life, it gives a shelf date of 20.01.2025.
ProductInput product() {
    ProductInput in;
    in.asort = QStringLiteral("D403");
    in.quantity = 2.5;
    in.customer = 1011;
    in.batch = QStringLiteral("123D403");
    in.date = QDate(2024, 12, 30);
    in.asortName = QStringLiteral("Szynka gotowana");
    in.customerAsortName = QStringLiteral("  Kochschinken  ");
    in.unit = QStringLiteral("KG");
    in.country = QStringLiteral("DE");
    in.def.found = true;
    in.def.termin = 21;
    in.def.tempOd = QStringLiteral("0");
    in.def.tempDo = QStringLiteral("6");
    // The first line is read as [UWAGI]; the lines after it make up [SKLAD].
    in.def.lines = {QStringLiteral("Kühl lagern"),
                    QStringLiteral(" Schweinefleisch 90% "),
                    QString(),
                    QStringLiteral("Salz"),
                    QString(),
                    QString(),
                    QString(),
                    QString()};
    // Ten empty template lines; each case fills one of them.
    in.def.form = QStringList(10, QString());
    // A caption is looked up as the placeholder name plus "_DE" for country DE, so [PARTIA] reads
    // PARTIA_DE.
    in.captions = {{QStringLiteral("PARTIA_DE"), QStringLiteral("CHARGE")},
                   {QStringLiteral("MASA_DE"), QStringLiteral("NETTOGEWICHT")},
                   {QStringLiteral("KG_DE"), QStringLiteral("KG")},
                   {QStringLiteral("TERMIN_DE"), QStringLiteral("MINDESTENS HALTBAR BIS")},
                   {QStringLiteral("DATAPAKOWANIA_DE"), QStringLiteral("VERPACKT AM")},
                   {QStringLiteral("SKLAD_DE"), QStringLiteral("ZUTATEN")},
                   {QStringLiteral("TEMP_PRZECH_DE"), QStringLiteral("LAGERN BEI %1 BIS %2 (%1)")},
                   {QStringLiteral("VAC_DE"), QStringLiteral("VAKUUMVERPACKT")}};
    return in;
}

LabelSettings settings(int kind = 1) {
    LabelSettings s;
    s.stationKind = kind;
    s.weightDecimals = 1;
    // The firm text contains an empty CRLF line, which composeProduct drops, as the firma check
    // below shows.
    s.etFrma = QStringLiteral("ZM DEMO\r\n\r\nGniezno");
    return s;
}

} // namespace

TEST(LabelContent, TemplatePlaceholdersInTableOrderOncePerLine) {
    struct Case {
        QString line, expected;
    };
    // In [SKLAD], each non-empty line after the first is trimmed and followed by a space, and
    // empty lines are skipped, which gives "Schweinefleisch 90% Salz ". A placeholder with nothing
    // to fill, such as [DATAUBOJU], is removed.
    const std::vector<Case> cases = {
        {QStringLiteral("[PARTIA]"), QStringLiteral("CHARGE: 123D403")},
        {QStringLiteral("[MASA]"), QStringLiteral("NETTOGEWICHT: 2.5 KG")},
        // The date of the shelf life in the fixed format, whatever the system's settings.
        {QStringLiteral("[TERMIN]"), QStringLiteral("MINDESTENS HALTBAR BIS: 20.01.2025")},
        {QStringLiteral("[DATAPAKOWANIA]"), QStringLiteral("VERPACKT AM: 30.12.2024")},
        {QStringLiteral("[TEMP_PRZECH]"), QStringLiteral("LAGERN BEI 0°C BIS 6°C (%1)")},
        {QStringLiteral("[SKLAD]"), QStringLiteral("ZUTATEN: Schweinefleisch 90% Salz ")},
        {QStringLiteral("[UWAGI]"), QStringLiteral("Kühl lagern")},
        {QStringLiteral("[DATAUBOJU]x"), QStringLiteral("x")},
        {QStringLiteral("[MAP]"), QString()}, // a caption the country lacks reads as empty
        // Only the first placeholder of the table is replaced: [MASA] comes before [SKLAD].
        {QStringLiteral("[SKLAD] [MASA]"), QStringLiteral("[SKLAD] NETTOGEWICHT: 2.5 KG")},
        // Found in exact case, replaced at its first occurrence in any case.
        {QStringLiteral("[vac] / [VAC]"), QStringLiteral("VAKUUMVERPACKT / [VAC]")},
        {QStringLiteral("[vac] only"), QStringLiteral("[vac] only")},
        {QStringLiteral("plain text"), QStringLiteral("plain text")},
    };
    for (const Case& c : cases) {
        ProductInput in = product();
        in.def.form[2] = c.line; // Wiersz3 alone
        // fillTemplate returns only the filled line, because every other template line is empty.
        EXPECT_EQ(fillTemplate(in, settings()), QStringList{c.expected}) << c.line.toStdString();
        const ProductContent pc = composeProduct(in, settings());
        EXPECT_EQ(pc.kind, ProductKind::Material);
        // In each of these cases the content is of kind Material and is named by the trimmed
        // customer name instead of asortName.
        EXPECT_EQ(pc.name, QStringLiteral("Kochschinken"));
        EXPECT_EQ(pc.firma, (QStringList{QStringLiteral("ZM DEMO"), QStringLiteral("Gniezno")}));
    }
}

TEST(LabelContent, StandardLabelLinesAndMemo) {
    ProductInput in = product();
    in.def.lines = {QStringLiteral("Skład: [mięso wieprzowe] 85%,"),
                    QStringLiteral("sól, przyprawy naturalne i "),
                    QStringLiteral("Produkt-bezglutenowy-pakowany-w-atmosferze-ochronnej"),
                    QString(),
                    QString(),
                    QString(),
                    QString(),
                    QString()};
    // The memo prints the weight with two decimals (12.30) even though weightDecimals is 1.
    in.quantity = 12.3;
    struct Case {
        int kind;
        bool dfltTmpp;
        QString unit;
        int termin;
        QStringList memo;
        QString extraLine;
    };
    // Station kind 0 adds the shelf date (30.12.2024 + 30 = 29.01.2025, + 5 = 04.01.2025) and a
    // storage line chosen by the shelf life: frozen for 30 days, chilled for 5. Kind 1 adds
    // neither. SZT with dfltTmpp prints a whole count, 12.
    const std::vector<Case> cases = {
        {1,
         false,
         QStringLiteral("KG"),
         21,
         {QStringLiteral("Numer partii: 123D403"), QStringLiteral("Masa netto kg: 12.30")},
         {}},
        {1,
         true,
         QStringLiteral("SZT"),
         21,
         {QStringLiteral("Numer partii: 123D403"), QStringLiteral("Ilość szt: 12")},
         {}},
        {0,
         true,
         QStringLiteral("KG"),
         30,
         {QStringLiteral("Numer partii: 123D403"), QStringLiteral("Masa netto kg: 12.30"),
          QStringLiteral("Należy spożyć do : 29.01.2025")},
         QStringLiteral("Przech. w temp. min. -18 st.C")},
        {0,
         true,
         QStringLiteral("KG"),
         5,
         {QStringLiteral("Numer partii: 123D403"), QStringLiteral("Masa netto kg: 12.30"),
          QStringLiteral("Należy spożyć do : 04.01.2025")},
         QStringLiteral("Przech. w temp. od 0 do +7 st.C")},
    };
    for (const Case& c : cases) {
        ProductInput x = in;
        x.unit = c.unit;
        x.def.termin = c.termin;
        LabelSettings s = settings(c.kind);
        s.dfltTmpp = c.dfltTmpp;
        const ProductContent pc = composeProduct(x, s);
        ASSERT_EQ(pc.kind, ProductKind::Standard);
        EXPECT_EQ(pc.name, QStringLiteral("Szynka gotowana"));
        EXPECT_EQ(pc.leftMemo, c.memo) << c.kind;
        // Body lines lose their trailing spaces, the empty lines are dropped and the brackets
        // stay, with the storage line appended for kind 0.
        QStringList expected = {QStringLiteral("Skład: [mięso wieprzowe] 85%,"),
                                QStringLiteral("sól, przyprawy naturalne i"),
                                QStringLiteral("Produkt-bezglutenowy-pakowany-w-atmosferze-ochronnej")};
        if (!c.extraLine.isEmpty()) expected << c.extraLine;
        EXPECT_EQ(pc.body, expected);
    }
}

TEST(LabelContent, SimpleLabelAndReversals) {
    LabelSettings s = settings(8);
    ProductInput in = product();
    in.asort = QStringLiteral("AB");
    // The simple label right-aligns the assortment in five characters before the batch: "   AB"
    // followed by 123D403.
    EXPECT_EQ(composeProduct(in, s).barcodeText, QStringLiteral("   AB123D403"));
    // A longer assortment keeps its last five characters: ABCDEFG gives CDEFG.
    EXPECT_EQ(simpleBarcodeText(QStringLiteral("ABCDEFG"), QStringLiteral("1")), QStringLiteral("CDEFG1"));
    // A negative quantity yields no label, both for the simple kind and for the standard kind.
    in.quantity = -2;
    EXPECT_EQ(composeProduct(in, s).kind, ProductKind::None);
    EXPECT_EQ(composeProduct(in, settings(1)).kind, ProductKind::None);
}

TEST(LabelContent, ParamEtyMargins) {
    struct Case {
        QString text;
        double fallback, left, top, height;
    };
    // The fields are left, top and bar height, and a decimal comma is accepted. Cases with one or
    // two fields fall back to fallback for both margins and 13.2 for the height. Fields that
    // cannot be read become 0, 999 is cut to 100, -4 to 0, a height of 0 becomes 13.2, and the
    // oversized left value reads as 0.
    const std::vector<Case> cases = {
        {QStringLiteral("10;10;13,2"), 10, 10, 10, 13.2},
        {QStringLiteral("15;7;20.5"), 10, 15, 7, 20.5},
        {QStringLiteral("1;"), 5, 5, 5, 13.2},
        {QString(), 10, 10, 10, 13.2},
        {QStringLiteral("x;y;z"), 10, 0, 0, 13.2},
        {QStringLiteral("999;-4;0"), 10, 100, 0, 13.2},
        {QStringLiteral("99999999999;3;5"), 10, 0, 3, 5},
    };
    for (const Case& c : cases) {
        const Margins m = parseParamEty(c.text, c.fallback);
        EXPECT_EQ(m.left, c.left) << c.text.toStdString();
        EXPECT_EQ(m.top, c.top) << c.text.toStdString();
        EXPECT_DOUBLE_EQ(m.barHeight, c.height) << c.text.toStdString();
    }
}

TEST(LabelContent, ContainerTotalsSpeciesAndPositionText) {
    LabelSettings s = settings(0);
    s.grMWo = QStringLiteral("WOL");
    s.grMWp = QStringLiteral("WIE,PWI");
    s.grMWoTxt = QStringLiteral("Wołowina");
    s.grMWpTxt = QStringLiteral("Wieprzowina");
    ContainerInput in;
    in.ean = QStringLiteral("202412300007");
    in.position = 3;
    in.docDate = QDate(2024, 12, 30);
    in.groupFound = true;
    in.termp = 5;
    in.tempp = QStringLiteral("od 0 do 4 °C");
    // Rows carry assortment, group, name, a factor, then the quantity; the negative row adds
    // nothing to the total, the quantities or the names.
    in.rows = {{QStringLiteral("W101"), QStringLiteral("WIE"), QStringLiteral("Szynka"), 2, 5},
               {QStringLiteral("W102"), QStringLiteral("PWI"), QStringLiteral("Łopatka  b/k"), 0, 1.25},
               {QStringLiteral("W103"), QStringLiteral("WIE"), QStringLiteral("Zwrot"), 0, -3}};
    // Only the flagged batch has origin data; the empty batch appears in no list.
    in.batches = {
        {QStringLiteral("300W101"), true, QStringLiteral("Polska"), QStringLiteral("Polska"), QString()},
        {QStringLiteral("300W102"), false, {}, {}, {}},
        {QString(), false, {}, {}, {}}};

    ContainerContent c = composeContainer(in, s);
    EXPECT_TRUE(c.species);
    EXPECT_EQ(c.speciesText, QStringLiteral("Wieprzowina"));
    // 10 + 1.25 = 11.25, with the -3 row left out.
    EXPECT_DOUBLE_EQ(c.total, 11.25); // 5 kg at przelicz 2 count 10
    // One decimal, as set by weightDecimals: 1.25 is printed as 1.3.
    EXPECT_EQ(c.quantities, QStringLiteral("10.0; 1.3"));
    // The double space in the second name is reduced to one.
    EXPECT_EQ(c.names, QStringLiteral("Szynka, Łopatka b/k"));
    EXPECT_EQ(c.group, QStringLiteral("WIE"));
    EXPECT_EQ(c.positionText, QStringLiteral("POJ.3 Netto: 11.25"));
    EXPECT_EQ(c.barcodeText, QStringLiteral("202412300007 11.25"));
    EXPECT_EQ(c.plainBatches, QStringLiteral("300W102"));
    // The origin text joins the flagged batch's places with the species text; the unflagged batch
    // goes to plainBatches instead.
    EXPECT_EQ(c.origin,
              QStringLiteral("Nr partii: 300W101 Miejsce urodzenia - Polska Miejsce hodowli - Polska "
                             "Wieprzowina"));
    // 30.12.2024 plus termp 5 days gives 04.01.2025.
    EXPECT_EQ(c.shelfLine, QStringLiteral("Należy spożyć do: 04.01.2025"));
    EXPECT_EQ(c.storageLine, QStringLiteral("Przechowywać w temperaturze od 0 do 4 °C"));

    // One row of another group: no species, the EAN in the position text, every batch plain.
    in.rows << ContainerRow{QStringLiteral("D401"), QStringLiteral("WED"), QStringLiteral("Kiełbasa"), 0,
                            0.5};
    in.lastOfClosedOrder = true;
    in.orderNetKg = QStringLiteral("120.5");
    in.warehouse = QStringLiteral("01");
    c = composeContainer(in, s);
    EXPECT_FALSE(c.species);
    EXPECT_TRUE(c.speciesText.isEmpty());
    EXPECT_EQ(c.plainBatches, QStringLiteral("300W101, 300W102"));
    EXPECT_TRUE(c.origin.isEmpty());
    EXPECT_EQ(c.positionText, QStringLiteral("POJ.3 202412300007 Netto: 11.75 KONIEC ZAM.( 120.5 kg) 01"));

    // A container without goods still gets its label: total 0.00.
    in.rows.clear();
    in.batches.clear();
    c = composeContainer(in, s);
    EXPECT_EQ(c.barcodeText, QStringLiteral("202412300007 0.00"));
    EXPECT_TRUE(c.names.isEmpty());
    EXPECT_TRUE(c.quantities.isEmpty());
}

TEST(LabelContent, RichTextEscapesEverySpecialCharacter) {
    const QStringList lines = {QStringLiteral("Skład: [mięso] {x} C:\\dane"),
                               QStringLiteral("\\b0 }{\\par [Ω]")};
    // A size of 6 points is written as \fs12, because RTF counts font size in half-points.
    const QByteArray rtf = RtfBody(lines, 6);
    const QString text = QStringDecoder("windows-1250").decode(rtf);
    EXPECT_TRUE(text.startsWith(QStringLiteral("{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1045{\\fonttbl{"
                                               "\\f0\\fnil Arial;}}\\viewkind4\\uc1\\pard\\fs12\r\n")));
    // Bracketed text becomes bold and the brackets are removed; braces and backslashes are escaped
    // so they print as text.
    EXPECT_TRUE(text.contains(QStringLiteral("Skład: \\b mięso\\b0  \\{x\\} C:\\\\dane ")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n}\r\n")));
    // ReadRtf parses the bytes back into the point size and runs marked bold or plain.
    const RtfText back = ReadRtf(rtf);
    EXPECT_DOUBLE_EQ(back.points, 6);
    QString plain, bold;
    for (const RichRun& r : back.runs)
        (r.bold ? bold : plain) += r.text;
    // The escaped \b0, \par and braces come back as literal text, not as control words.
    EXPECT_EQ(plain, QStringLiteral("Skład:  {x} C:\\dane \\b0 }{\\par  "));
    EXPECT_EQ(bold, QStringLiteral("mięsoΩ"));
}
