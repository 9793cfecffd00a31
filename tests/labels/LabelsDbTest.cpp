// Labels made from the demo plant, written to PDF and read back: barcodes by zbar, text and
// positions by poppler.
#include "LabelTools.h"
#include "LabelsFixture.h"
#include "core/Literals.h"
#include "core/State.h"
#include "db/Query.h"
#include "labels/Print.h"
#include "labels/Rtf.h"
#include "ops/StationParams.h"
#include "ops/Weighing.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <gtest/gtest.h>

using namespace wg;
using namespace wg::labels;
using wg::test::LabelsDbTest;

namespace {

// Net weight of one container, read from the database to check the label against. The weighings of
// the EAN are joined to the kartas table of the day's year, so a day in 2024 reads kartas2024.
// Each row counts ilosc times przelicz when przelicz is positive, and plain ilosc otherwise. Rows
// whose asort equals their kod_poj are left out.
double netOfContainer(Tdm& q, const QDate& day, const QString& ean) {
    return q.ReadFloat(
        QStringLiteral("S"),
        QStringLiteral("select sum(case when k.przelicz>0 then w.ilosc*k.przelicz else w.ilosc end) "
                       "as s from wazenia w join kartas") +
            QString::number(day.year()) +
            QStringLiteral(" k on k.asort=w.asort where w.ean_poj=? and w.asort<>w.kod_poj"),
        0, {ean});
}

// The customer's name as stored in kartod, with the kod written into the SQL through IntLit.
QString customerName(Tdm& q, int kod) {
    return q.ReadString(QStringLiteral("NAZWA"),
                        QStringLiteral("select nazwa from kartod where kod=") + IntLit(kod));
}

// The words of a text as pdftotext -layout spaces them: compare with blanks collapsed.
QString squeezed(QString s) {
    // Newlines become blanks, then double blanks are halved until none is left. The loop is needed
    // because one replace pass only halves a run: "a    b\nc" is "a  b c" after the first pass and
    // "a b c" after the second.
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    while (s.contains(QLatin1String("  ")))
        s.replace(QLatin1String("  "), QLatin1String(" "));
    return s;
}

} // namespace

TEST_F(LabelsDbTest, ContainerLabelOfMixedGoodsIsThePlainLayout) {
    const Order o = order(QStringLiteral("PL"));
    ContainerState cs;
    cs.mode = 1;
    Tdmu ops(q, stn);
    // NextEanPoj for the station's day is handed to startContainer as its source of container
    // numbers.
    startContainer(cs, QStringLiteral("E2"), [&] { return ops.NextEanPoj(stn.DataDok); });
    weigh(cs, o, QStringLiteral("W101"), 12.4, QStringLiteral("300W101"));
    weigh(cs, o, QStringLiteral("D408"), 4, QStringLiteral("301D408")); // 4 pieces of 0.5 kg
    weigh(cs, o, QStringLiteral("W101"), 3.1, QStringLiteral("300W101"));
    // All three weighings went into this one container.
    const QString ean = cs.currentEan;

    const QString pdf = file(QStringLiteral("container.pdf"));
    // The container request uses the order's customer and number and the EAN's position in cs. The
    // false and the two empty strings differ from the species test, which passes true, a weight
    // and a code.
    ContainerRequest r{o.customer, o.nr, stn.DataDok, ean, cs.position(ean), false, {}, {}};
    // Kind 0 with a PDF path; the outcome expected for a written file is Saved.
    const PrintResult res = DrukEtykL(q, r, settings(0, pdf));
    ASSERT_EQ(res.outcome, Outcome::Saved) << res.message.toStdString();
    EXPECT_EQ(res.label.layout, QStringLiteral("TQEtykL"));
    EXPECT_TRUE(notices->shown.isEmpty());

    // 17.5 is 12.4 + 3.1 from the W101 rows plus 4 × 0.5 = 2.0 from D408; the 1e-9 tolerance
    // allows for the floating-point sum.
    const double total = netOfContainer(q, stn.DataDok, ean);
    EXPECT_NEAR(total, 17.5, 1e-9);
    // The barcode text is the EAN, a blank and the net weight with two decimals.
    const QString expected = ean + QStringLiteral(" 17.50");
    // Decoded twice: once from the PDF rasterised by pdftoppm and once from the offscreen
    // renderer's own PNG, so both output paths must give the same single symbol.
    EXPECT_EQ(test::decodeBarcodes(test::pdfToPng(pdf)), QStringList{expected});
    const QString png = file(QStringLiteral("container.png"));
    ASSERT_TRUE(test::writeLabelPng(res.label, png));
    EXPECT_EQ(test::decodeBarcodes(png), QStringList{expected});

    const QString text = squeezed(test::pdfText(pdf));
    EXPECT_TRUE(text.contains(QStringLiteral("POJ.1 ") + ean + QStringLiteral(" Netto: 17.50")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(squeezed(customerName(q, o.customer)))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Pasztet pieczony 500 g, Szynka wieprzowa b/k")))
        << text.toStdString();
    // The weights 2.0 and 15.5 follow the order of the batch list checked next, with D408 before
    // W101.
    EXPECT_TRUE(text.contains(QStringLiteral("2.0; 15.5"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Nr partii: 301D408, 300W101"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Zakłady Mięsne"))) << text.toStdString();
    test::keepScreenshot(res.label, QStringLiteral("label-container.png"));

    // Positions follow PARAMETY: left 15 mm, top 12 mm.
    const QList<test::PdfWord> words = test::pdfWords(pdf);
    // QList::value gives a default word with a zero box when pdftotext finds no words, so the
    // checks below fail instead of reading past the list.
    const test::PdfWord first = words.value(0);
    // The first word should sit at the 15 mm left margin, within 0.6 mm of 15.3. Its top should
    // lie between 11.9 and 13.5 mm, just at or below the 12 mm top margin.
    EXPECT_NEAR(first.xMin, 15.3, 0.6) << first.text.toStdString();
    EXPECT_GE(first.yMin, 11.9);
    EXPECT_LT(first.yMin, 13.5);
    // No word may start left of the margin.
    for (const test::PdfWord& w : words)
        EXPECT_GE(w.xMin, 15.0) << w.text.toStdString();
}

TEST_F(LabelsDbTest, ContainerOfOneSpeciesCarriesTheOriginOfItsBatches) {
    // "update or insert" adds the countries or overwrites rows with the same key, so the test
    // works whether or not the demo already holds them.
    ASSERT_TRUE(q.RunSQL(QStringLiteral("update or insert into wr_msc (kod,nazwa) values ('PL','Polska')")))
        << q.LastError.toStdString();
    ASSERT_TRUE(q.RunSQL(QStringLiteral("update or insert into wr_msc (kod,nazwa) values ('DK','Dania')")));
    // Batch 305W102 gets DK, PL, PL and an empty fourth code; the label text checked below shows
    // these as the names stored in wr_msc.
    ASSERT_TRUE(q.RunSQL(QStringLiteral(
        "insert into wr_mscpart (partia,mur,mho,mub,mpo) values ('305W102','DK','PL','PL','')")));
    const Order o = order(QStringLiteral("PL"));
    ContainerState cs;
    cs.mode = 3;
    Tdmu ops(q, stn);
    const auto next = [&] { return ops.NextEanPoj(stn.DataDok); };
    startContainer(cs, QStringLiteral("E2"), next);
    weigh(cs, o, QStringLiteral("D401"), 4, QStringLiteral("301D401"));
    // A second container for the same order holds W102 and W104. Its position is therefore 2, and
    // the D401 weighing stays out of its net.
    startContainer(cs, QStringLiteral("H1"), next);
    weigh(cs, o, QStringLiteral("W102"), 8.25, QStringLiteral("305W102"));
    weigh(cs, o, QStringLiteral("W104"), 2, QStringLiteral("305W104"));
    const QString ean = cs.currentEan;
    ASSERT_EQ(cs.position(ean), 2);

    const QString pdf = file(QStringLiteral("species.pdf"));
    // true, "14.25" and "01" lead to the text "KONIEC ZAM.( 14.25 kg) 01" checked below, and to
    // the TQEtykl1 layout.
    ContainerRequest r{
        o.customer,          o.nr, stn.DataDok, ean, cs.position(ean), true, QStringLiteral("14.25"),
        QStringLiteral("01")};
    const PrintResult res = DrukEtykL(q, r, settings(0, pdf));
    ASSERT_EQ(res.outcome, Outcome::Saved) << res.message.toStdString();
    EXPECT_EQ(res.label.layout, QStringLiteral("TQEtykl1"));
    // 10.25 is 8.25 + 2, the two weighings of this container only.
    EXPECT_EQ(test::decodeBarcodes(test::pdfToPng(pdf)), QStringList{ean + QStringLiteral(" 10.25")});
    const QString text = squeezed(test::pdfText(pdf));
    // With a species the position text carries no EAN.
    EXPECT_TRUE(text.contains(QStringLiteral("POJ.2 Netto: 10.25 KONIEC ZAM.( 14.25 kg) 01")))
        << text.toStdString();
    EXPECT_TRUE(
        text.contains(QStringLiteral("Nr partii: 305W102 Miejsce urodzenia - Dania Miejsce hodowli - Polska "
                                     "Miejsce uboju - Polska Wieprzowina")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Nr partii: 305W104"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Przechowywać w temperaturze od 0 do 4 °C")))
        << text.toStdString();
    // The best-before date is five days after the station's day, written as dd.MM.yyyy.
    EXPECT_TRUE(text.contains(QStringLiteral("Należy spożyć do: ") +
                              stn.DataDok.addDays(5).toString(QStringLiteral("dd.MM.yyyy"))))
        << text.toStdString();
}

TEST_F(LabelsDbTest, ForeignCustomerGetsTheMaterialLabelInItsLanguage) {
    // The lowest kod of a customer with kod_kraju DE; the assertion needs a positive kod, so the
    // demo must hold such a customer.
    const int kod = q.ReadInteger(QStringLiteral("KOD"),
                                  QStringLiteral("select min(kod) as kod from kartod where "
                                                 "kod_kraju='DE'"),
                                  0);
    ASSERT_GT(kod, 0);
    const QString pdf = file(QStringLiteral("material.pdf"));
    // 2.456 of D403 with batch 120D403 on the station's day.
    const ProductRequest r{QStringLiteral("D403"), 2.456, kod, QStringLiteral("120D403"), stn.DataDok};
    const PrintResult res = DrukEty_Mat(q, r, settings(1, pdf));
    ASSERT_EQ(res.outcome, Outcome::Saved) << res.message.toStdString();
    EXPECT_EQ(res.label.layout, QStringLiteral("TQEtykMat"));
    const QString text = squeezed(test::pdfText(pdf));
    // The captions come in German for the DE customer, while the country-of-production line stays
    // in Polish. The weight 2.456 appears with one decimal as 2.5, and the best-before date is 21
    // days after the day.
    for (const QString& s :
         {QStringLiteral("CHARGE: 120D403"), QStringLiteral("NETTOGEWICHT: 2.5 KG"),
          QStringLiteral("MINDESTENS HALTBAR BIS: ") +
              stn.DataDok.addDays(21).toString(QStringLiteral("dd.MM.yyyy")),
          QStringLiteral("LAGERN BEI 0°C BIS 6°C"),
          QStringLiteral("ZUTATEN: Schweinefleisch 90%, Salz, Gewürze"),
          QStringLiteral("UNTER SCHUTZATMOSPHÄRE VERPACKT"), QStringLiteral("WYPRODUKOWANO W POLSCE"),
          QStringLiteral("Szynka gotowana"), QStringLiteral("ZM DEMO Gniezno")})
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
}

TEST_F(LabelsDbTest, StandardLabelOfAPolishCustomerThroughItsRichTextFile) {
    const Order o = order(QStringLiteral("PL"));
    const QString pdf = file(QStringLiteral("standard.pdf"));
    const ProductRequest r{QStringLiteral("D402"), 1.25, o.customer, QStringLiteral("118D402"), stn.DataDok};
    const PrintResult res = DrukEty_Mat(q, r, settings(1, pdf));
    ASSERT_EQ(res.outcome, Outcome::Saved) << res.message.toStdString();
    EXPECT_EQ(res.label.layout, QStringLiteral("TQERtf2"));
    // t.txt in the working folder is the rich-text file composed for this label; it is decoded as
    // Windows-1250.
    QFile t(file(QStringLiteral("t.txt")));
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    const QString rtf = QStringDecoder("windows-1250").decode(t.readAll());
    // In RTF the blank after \b0 only ends the control word, so the PDF text reads "wieprzowe,
    // sól" with no blank before the comma.
    EXPECT_TRUE(
        rtf.contains(QStringLiteral("\\fs12\r\nSkład: \\b mięso wieprzowe\\b0 , sól, przyprawy Produkt")))
        << rtf.toStdString();
    const QString text = squeezed(test::pdfText(pdf));
    for (const QString& s :
         {QStringLiteral("Kiełbasa podwawelska"), QStringLiteral("Skład: mięso wieprzowe, sól"),
          QStringLiteral("Numer partii: 118D402"), QStringLiteral("Masa netto kg: 1.25"),
          QStringLiteral("ZM DEMO Gniezno")})
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
    // The body's bold run is drawn bold.
    const Element* body = findElement(res.label, QStringLiteral("M"));
    ASSERT_TRUE(body);
    bool bold = false;
    // Only a bold run whose text is exactly "mięso wieprzowe" counts.
    for (const RichRun& run : body->runs)
        bold = bold || (run.bold && run.text == QStringLiteral("mięso wieprzowe"));
    EXPECT_TRUE(bold);
    test::keepScreenshot(res.label, QStringLiteral("label-standard.png"));
}

TEST_F(LabelsDbTest, SimpleLabelOfKind8InEverySymbology) {
    // The symbology names serve only the failure message; types 1 and 2 both expect CODE-128.
    const std::vector<std::pair<int, QString>> kinds = {
        {0, QStringLiteral("CODE-93")}, {1, QStringLiteral("CODE-128")}, {2, QStringLiteral("CODE-128")}};
    for (const auto& [type, name] : kinds)
        for (bool vertical : {false, true}) {
            // Every pass writes simple.pdf anew, so each decode reads the label of that pass.
            LabelSettings s = settings(8, file(QStringLiteral("simple.pdf")));
            s.barcodeType = type;
            s.barcodeVertical = vertical;
            // Customer 0 and batch "045". The decoded text is a blank, the assortment and the
            // batch: " D401045".
            const PrintResult res =
                DrukEty_Mat(q, {QStringLiteral("D401"), 3, 0, QStringLiteral("045"), stn.DataDok}, s);
            ASSERT_EQ(res.outcome, Outcome::Saved) << res.message.toStdString();
            EXPECT_EQ(res.label.layout, QStringLiteral("TQEtykPrz"));
            EXPECT_EQ(test::decodeBarcodes(test::pdfToPng(s.pdfPath)),
                      QStringList{QStringLiteral(" D401045")})
                << name.toStdString() << vertical;
            EXPECT_TRUE(test::pdfText(s.pdfPath).contains(QStringLiteral("Kiełbasa śląska")));
        }
    // Interleaved 2 of 5 takes digits only: an assortment code with letters is refused, nothing printed.
    LabelSettings s = settings(8, file(QStringLiteral("i25.pdf")));
    s.barcodeType = 3;
    const PrintResult res =
        DrukEty_Mat(q, {QStringLiteral("D401"), 3, 0, QStringLiteral("045"), stn.DataDok}, s);
    EXPECT_EQ(res.outcome, Outcome::Failed);
    EXPECT_FALSE(QFile::exists(s.pdfPath));
    // The refusal message is the only notice shown.
    EXPECT_EQ(notices->shown, QStringList{res.message});
}

TEST_F(LabelsDbTest, APrinterThatIsMissingPrintsNothing) {
    const QString archive = file(QStringLiteral("archiwum"));
    // settings(1) is given no PDF path, so the named printer decides the outcome.
    LabelSettings s = settings(1);
    s.archiveDir = archive;
    s.printer = QStringLiteral("Etykieciarka-której-nie-ma");
    // Guards against a machine that happens to have a printer of that name.
    ASSERT_FALSE(installedPrinters().contains(s.printer));
    const ProductRequest r{QStringLiteral("D402"), 1.25, 0, QStringLiteral("118D402"), stn.DataDok};
    PrintResult res = DrukEty_Mat(q, r, s);
    EXPECT_EQ(res.outcome, Outcome::NotInstalled);
    EXPECT_EQ(res.message, kPrinterMissing);
    // With no printer named at all, the outcome is NoPrinter, which has its own message.
    s.printer.clear();
    res = DrukEtykL(
        q, {1001, QStringLiteral("X"), stn.DataDok, QStringLiteral("202401010001"), 1, false, {}, {}}, s);
    EXPECT_EQ(res.outcome, Outcome::NoPrinter);
    // Each refusal left one notice, in call order.
    EXPECT_EQ(notices->shown, (QStringList{kPrinterMissing, kNoPrinter}));
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("t.txt")))); // nothing was even composed
    EXPECT_TRUE(QDir(archive).isEmpty());
    // A reversal gets no label and no message.
    res = DrukEty_Mat(q, {QStringLiteral("D402"), -1.25, 0, QString(), stn.DataDok},
                      settings(1, file(QStringLiteral("x.pdf"))));
    EXPECT_EQ(res.outcome, Outcome::Nothing);
    // Still two notices: the reversal added none.
    EXPECT_EQ(notices->shown.size(), 2);
}

TEST_F(LabelsDbTest, PreviewMarkerShowsTheLabelAndKeepsItInTheArchive) {
    // An empty file is enough as the marker.
    QFile marker(file(QStringLiteral("viewety.dat")));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    QStringList previewed;
    // The hook records the layout it receives and reports success.
    setLabelPreview([&](const Label& l, const QString&) {
        previewed << l.layout;
        return true;
    });
    LabelSettings s = settings(1);
    s.archiveDir = file(QStringLiteral("archiwum"));
    const PrintResult res =
        DrukEty_Mat(q, {QStringLiteral("D402"), 1.25, 0, QStringLiteral("118D402"), stn.DataDok}, s);
    // The hook is cleared before the checks, so a failing assertion cannot leave it set for later
    // tests.
    setLabelPreview({});
    EXPECT_EQ(res.outcome, Outcome::Previewed);
    EXPECT_EQ(previewed, QStringList{QStringLiteral("TQERtf2")});
    // Exactly one file is kept, and it is the PDF of the previewed label.
    const QStringList kept = QDir(s.archiveDir).entryList(QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(
        test::pdfText(QDir(s.archiveDir).filePath(kept[0])).contains(QStringLiteral("Kiełbasa podwawelska")));
}

TEST_F(LabelsDbTest, TheStationsArchiveFolderKeepsEveryDeliveredLabel) {
    stn.TypStnwsk = 1;
    // UstalParam loads the station's parameters after the type is set.
    UstalParam(q, stn);
    EXPECT_TRUE(labelSettingsFrom(stn.par, st().plant, 1, work.path()).archiveDir.isEmpty()); // none set
    // ARCHETY, a folder relative to the working folder, created with the first label.
    ASSERT_TRUE(WriteStnParS(q, stn, QStringLiteral("ARCHETY"), QStringLiteral(" archiwum/etykiety ")));
    UstalParam(q, stn);
    EXPECT_EQ(stn.par.ARCHETY, QStringLiteral(" archiwum/etykiety "));
    LabelSettings s = labelSettingsFrom(stn.par, st().plant, 1, work.path());
    const QString folder = file(QStringLiteral("archiwum/etykiety"));
    EXPECT_EQ(s.archiveDir, folder);
    // Each label is written to label.pdf and is also kept in the archive folder.
    s.pdfPath = file(QStringLiteral("label.pdf"));
    for (const char* batch : {"118D402", "119D402"}) {
        const PrintResult r =
            DrukEty_Mat(q, {QStringLiteral("D402"), 1.25, 0, QString::fromLatin1(batch), stn.DataDok}, s);
        ASSERT_EQ(r.outcome, Outcome::Saved) << r.message.toStdString();
    }
    // Sorted by name; two labels must leave two files.
    const QStringList kept = QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    ASSERT_EQ(kept.size(), 2);
    QStringList batches;
    for (const QString& f : kept) {
        const QString text = test::pdfText(QDir(folder).filePath(f));
        EXPECT_TRUE(text.contains(QStringLiteral("Kiełbasa podwawelska"))) << text.toStdString();
        // Each batch is collected from the file that contains it. The sorted list must hold both
        // batches once, so no label was kept twice or lost.
        for (const QString& b : {QStringLiteral("118D402"), QStringLiteral("119D402")})
            if (text.contains(b)) batches << b;
    }
    batches.sort();
    EXPECT_EQ(batches, (QStringList{"118D402", "119D402"})); // each label once
    // A refused label is not kept.
    s.printer = QStringLiteral("Etykieciarka-której-nie-ma");
    // The PDF path is cleared so that the missing printer refuses the label.
    s.pdfPath.clear();
    EXPECT_EQ(DrukEty_Mat(q, {QStringLiteral("D402"), 1, 0, QStringLiteral("120D402"), stn.DataDok}, s).outcome,
              Outcome::NotInstalled);
    // The archive still holds only the two earlier files.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
}
