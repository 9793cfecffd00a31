// The printouts of the batches, drawn by the labels' renderer to PDF and read back by poppler:
// the batch stock of a warehouse over several pages, the carcass receipt card of a station's day
// and the identification-mark labels.
#include "BatchesFixture.h"
#include "labels/LabelTools.h"

#include "batches/Receipt.h"
#include "batches/StockReport.h"
#include "core/State.h"
#include "labels/Render.h"
#include "tools/demo/DemoPlant.h"

using namespace wg;
using namespace wg::batches;

namespace {

// The extracted text has one piece per page, split at form feeds. A final form feed leaves an
// empty last piece, and dropping trailing blank pieces makes the size equal the pages printed, so
// a one-page report gives 1.
QStringList pagesOf(const QString& pdf) {
    QStringList pages = test::pdfText(pdf).split(u'\f');
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// One line of a page whose words, separated by runs of blanks, are `words`.
bool hasLine(const QString& page, const QStringList& words) {
    // simplified() trims the line and collapses every run of blanks to one space, so column
    // spacing from the PDF layout does not matter. The match is on the whole line, so a line with
    // an extra or missing word does not count.
    for (const QString& line : page.split(u'\n'))
        if (line.simplified() == words.join(u' ')) return true;
    return false;
}

TEST(StockReport, BatchesTotalsPerAssortmentAndUnitOverPages) {
    QTemporaryDir dir;
    const QDate day(2024, 5, 17);
    // The two false flags are nonZero and oneAsort, set by name in the next test, so the report
    // keeps every row of every assortment.
    const StockReportRequest req{QStringLiteral("01"), day, false, false, {}};
    // A1 and X9 have one batch each, A2 has two batches in kg, S1 has two batches in pieces with
    // fractional stock, and X9 has an empty unit.
    const QList<StockReportRow> rows = {
        {QStringLiteral("A1"), QStringLiteral("Łopatka"), QStringLiteral("kg"), QStringLiteral("120A1"),
         10.5},
        {QStringLiteral("A2"), QStringLiteral("Karkówka"), QStringLiteral("kg"), QStringLiteral("121A2"),
         2.125},
        {QStringLiteral("A2"), QStringLiteral("Karkówka"), QStringLiteral("kg"), QStringLiteral("130A2"), 3},
        {QStringLiteral("S1"), QStringLiteral("Kiełbasa"), QStringLiteral("szt"), QStringLiteral("131S1"),
         12.6},
        {QStringLiteral("S1"), QStringLiteral("Kiełbasa"), QStringLiteral("szt"), QStringLiteral("132S1"),
         7.4},
        {QStringLiteral("X9"), QStringLiteral("Bez jednostki"), QString(), QStringLiteral("133X9"), 1},
    };
    const QString pdf = dir.filePath(QStringLiteral("stan.pdf"));
    // The print time is passed in, not read from the clock, so the "Druk dn." line can be checked
    // exactly.
    ASSERT_TRUE(labels::writeLabelPdf(stockReport(rows, req, QDateTime(day, QTime(14, 5, 9))), pdf));
    const QStringList pages = pagesOf(pdf);
    ASSERT_EQ(pages.size(), 1);
    const QString& p = pages[0];
    EXPECT_TRUE(p.contains(QStringLiteral("Druk dn. 17.05.2024 14:05:09"))) << p.toStdString();
    EXPECT_TRUE(p.contains(QStringLiteral("Partie w magazynie 01 - stan na dzień 17.05.2024")));
    EXPECT_TRUE(p.contains(QStringLiteral("Strona nr 1")));
    EXPECT_TRUE(hasLine(p, {"Kod", "Nazwa", "JM", "Partia", "Stan"}));
    // Code, name and unit (upper case) on the first line of an assortment only.
    EXPECT_TRUE(hasLine(p, {"A2", "KARKÓWKA", "KG", "121A2", "2.125"}));
    // A later batch of the same assortment shows only its batch and stock, and kg stock is printed
    // with three decimals: 3 becomes "3.000".
    EXPECT_TRUE(hasLine(p, {"130A2", "3.000"}));
    // Pieces are whole, rounded before they are summed.
    EXPECT_TRUE(hasLine(p, {"S1", "KIEŁBASA", "SZT", "131S1", "13"}));
    EXPECT_TRUE(hasLine(p, {"132S1", "7"}));
    // A total for each assortment of more than one batch.
    EXPECT_TRUE(hasLine(p, {"Razem", "asort", "A2", "5.125"}));
    EXPECT_TRUE(hasLine(p, {"Razem", "asort", "S1", "20.000"}));
    // A1 and X9 have a single batch each, so only A2 and S1 get a total line.
    EXPECT_EQ(p.count(QStringLiteral("Razem asort")), 2) << "no total for a single batch";
    EXPECT_TRUE(p.contains(QStringLiteral("Razem magazyn")));
    EXPECT_TRUE(hasLine(p, {"Razem", "magazyn", "KG:", "15.625;", "SZT:", "20;", "??:", "1.000;"}))
        << p.toStdString();

    // Many batches run over pages, each with the page header and the column header.
    QList<StockReportRow> many;
    // Integer division i / 3 groups three batches per assortment, B000 to B043, and B043 gets only
    // the last one (i = 129). Batches are P0000 to P0129.
    for (int i = 0; i < 130; ++i)
        many << StockReportRow{QStringLiteral("B%1").arg(i / 3, 3, 10, QChar(u'0')), QStringLiteral("Boczek"),
                               QStringLiteral("kg"), QStringLiteral("P%1").arg(i, 4, 10, QChar(u'0')), 1};
    ASSERT_TRUE(labels::writeLabelPdf(stockReport(many, req, QDateTime(day, QTime(8, 0))), pdf));
    const QStringList long_ = pagesOf(pdf);
    // At least three pages, so a middle page also shows that the headers repeat.
    ASSERT_GE(long_.size(), 3);
    int batches = 0;
    for (int i = 0; i < long_.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(long_[i].contains(QStringLiteral("Strona nr %1").arg(i + 1)));
        EXPECT_TRUE(hasLine(long_[i], {"Kod", "Nazwa", "JM", "Partia", "Stan"}));
        // Every batch name starts with P0 or P1. The leading blank only counts names that follow a
        // column gap, and the sum over pages must be 130 for each batch to appear exactly once.
        batches += long_[i].count(QStringLiteral(" P0")) + long_[i].count(QStringLiteral(" P1"));
    }
    EXPECT_EQ(batches, 130) << "every batch printed once";
    // The warehouse total of 130 batches of 1 kg each appears on the last page only.
    EXPECT_TRUE(long_.last().contains(QStringLiteral("KG: 130.000;")));
}

class BatchReportsTest : public test::BatchesDbTest {
protected:
    // The settings come from the station's parameters and the plant, with output sent to the given
    // PDF file instead of the path in those settings.
    labels::LabelSettings settings(const QString& pdf) {
        labels::LabelSettings s = labels::labelSettingsFrom(stn.par, st().plant, 3, work.path());
        s.pdfPath = pdf;
        return s;
    }
    // Inserts one weighing row straight into WAZENIA with a fixed assortment and document. kind
    // goes to NR_TERM: kind 3 rows are the pork half-carcasses and kind 2 rows the beef quarters,
    // as the card test below relies on. kg is written with two decimals.
    void weigh(const QString& station, int kind, const QString& tatu, double kg, const QString& klasa) {
        exec(QStringLiteral(
                 "insert into WAZENIA (DATA, NR_TERM, NR_TATU, ILOSC, KLASAE, STANOWISKO, ASORT, NUMFAK) "
                 "values ('%1', %2, '%3', %4, '%5', '%6', 'W100', 'PZ/1')")
                 .arg(day.toString(QStringLiteral("dd.MM.yyyy")))
                 .arg(kind)
                 .arg(tatu, QString::number(kg, 'f', 2), klasa, station));
    }
};

TEST_F(BatchReportsTest, StockPrintoutOfTheDemoWarehouse) {
    const QString cold = QString::fromLatin1(trade::demo::kColdStore);
    StockReportRequest r{cold, day, false, false, {}};
    // The unfiltered request calls the year's stock function with the day and '01', and orders
    // rows by assortment and batch.
    EXPECT_EQ(stockReportSql(r), QStringLiteral("select * from pwr_mapar_%1('%2','01') order by asort,partia")
                                     .arg(y(), day.toString(QStringLiteral("dd.MM.yyyy"))));
    const QList<StockReportRow> all = readStockReport(q, r);
    ASSERT_FALSE(all.isEmpty());
    // Both filters are switched on, with the assortment taken from the first unfiltered row so the
    // filtered read cannot be empty.
    r.nonZero = true;
    r.oneAsort = true;
    r.asort = all.first().asort;
    // The single-assortment filter passes the assortment as a third argument and also repeats it
    // in the where clause, next to stan<>0.
    EXPECT_EQ(stockReportSql(r),
              QStringLiteral("select * from pwr_mapar_%1('%2','01','%3') where stan<>0  and  asort='%3' "
                             "order by asort,partia")
                  .arg(y(), day.toString(QStringLiteral("dd.MM.yyyy")), r.asort));
    const QList<StockReportRow> one = readStockReport(q, r);
    ASSERT_FALSE(one.isEmpty());
    // Every row of the filtered read keeps both filters.
    for (const StockReportRow& row : one) {
        EXPECT_EQ(row.asort, r.asort);
        EXPECT_NE(row.stock, 0);
    }
    const QString pdf = work.filePath(QStringLiteral("partie.pdf"));
    const labels::PrintResult res = printStock(q, r, settings(pdf), QDateTime(day, QTime(9, 30)));
    ASSERT_EQ(res.outcome, labels::Outcome::Saved) << res.message.toStdString();
    const QString text = test::pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Partie w magazynie 01 - stan na dzień ") +
                              day.toString(QStringLiteral("dd.MM.yyyy"))));
    EXPECT_TRUE(text.contains(one.first().name.toUpper()));
    // A warehouse without batches prints nothing.
    const labels::PrintResult none =
        printStock(q, {QStringLiteral("KOR"), day, false, false, {}}, settings(pdf), {});
    EXPECT_EQ(none.outcome, labels::Outcome::Nothing);
    EXPECT_EQ(none.message, kNoData);
}

// The card of station SW05's day: pork split in two columns, beef with its quarters and carcass,
// the class counts of exactly the pork rows above them; another station's weighing is on
// neither.
TEST_F(BatchReportsTest, CarcassReceiptCardOfTheStationsDay) {
    const QString st5 = QStringLiteral("SW05");
    // The five SW05 pork weighings are inserted out of order. The SW06 row must appear in neither
    // the body nor the class counts.
    weigh(st5, 3, QStringLiteral("PL105"), 88.4, QStringLiteral("U"));
    weigh(st5, 3, QStringLiteral("PL101"), 80.1, QStringLiteral("E"));
    weigh(st5, 3, QStringLiteral("PL104"), 86.2, QStringLiteral("R"));
    weigh(st5, 3, QStringLiteral("PL102"), 82.6, QStringLiteral("E"));
    weigh(st5, 3, QStringLiteral("PL103"), 84.3, QStringLiteral("U"));
    weigh(QStringLiteral("SW06"), 3, QStringLiteral("PL100"), 99.9, QStringLiteral("S"));
    // WO7 gets four quarters and WO8 only one.
    for (double kg : {61.2, 62.4, 58.1, 59.3})
        weigh(st5, 2, QStringLiteral("WO7"), kg, QString());
    weigh(st5, 2, QStringLiteral("WO8"), 70.5, QString());

    // A pork row (wsk 0) holds up to two carcasses, with lp2 non-zero when its right half is
    // filled. porkRows therefore counts carcasses, not rows.
    const QList<CarcassRow> rows = readCarcasses(q, st5, day, Carcasses::Both);
    const QList<ClassCount> classes = readClassCounts(q, st5, day);
    int porkRows = 0, counted = 0;
    for (const CarcassRow& r : rows)
        if (r.wsk == 0) porkRows += 1 + (r.lp2 != 0);
    for (const ClassCount& c : classes)
        counted += c.count;
    EXPECT_EQ(porkRows, 5);
    // E, R and U counts of 2 + 1 + 2 equal the five SW05 carcasses, so SW06's S is not counted.
    EXPECT_EQ(counted, porkRows) << "the footer counts the rows of the body";

    const QString pdf = work.filePath(QStringLiteral("karta.pdf"));
    labels::LabelSettings s = settings(pdf);
    const labels::PrintResult res = printCarcassCard(q, st5, day, Carcasses::Both, s);
    ASSERT_EQ(res.outcome, labels::Outcome::Saved) << res.message.toStdString();
    const QString p = test::pdfText(pdf);
    const QString date = day.toString(QStringLiteral("dd.MM.yyyy"));
    EXPECT_TRUE(p.contains(QStringLiteral("Księga HACCP"))) << p.toStdString();
    EXPECT_TRUE(p.contains(QStringLiteral("Karta przyjęcia wieprzowiny i wołowiny w dniu ") + date));
    EXPECT_TRUE(p.contains(s.plantName));
    EXPECT_TRUE(hasLine(p, {"WIEPRZOWINA"}));
    EXPECT_TRUE(hasLine(p, {"WOŁOWINA"}));
    EXPECT_TRUE(hasLine(
        p, {"Lp", "Waga", "tuszy", "Nr", "partii", "Klasa", "Lp", "Waga", "tuszy", "Nr", "partii", "Klasa"}));
    // Carcasses are numbered 1 to 5 by tag. The left column holds 1 to 3 and the right column 4 to
    // 5, so the first row pairs PL101 (80.1, E) with PL104 (86.2, R).
    EXPECT_TRUE(hasLine(p, {"1", "80.1", "PL101", "E", "4", "86.2", "PL104", "R"}));
    EXPECT_TRUE(hasLine(p, {"3", "84.3", "PL103", "U"})) << "the right half of the last row is blank";
    // E covers PL101 and PL102, R covers PL104, and U covers PL103 and PL105.
    EXPECT_TRUE(hasLine(p, {"E:", "2", "R:", "1", "U:", "2"}));
    EXPECT_FALSE(p.contains(QStringLiteral("PL100")));
    EXPECT_TRUE(hasLine(p, {"Lp", "Nr", "tuszy", "Waga", "1.ćw.", "Waga", "2.ćw.", "Waga", "3.ćw.", "Waga",
                            "4.ćw.", "Tusza"}));
    // The carcass weight is the sum of the quarters: 61.2 + 62.4 + 58.1 + 59.3 = 241.0.
    EXPECT_TRUE(hasLine(p, {"1", "WO7", "61.2", "62.4", "58.1", "59.3", "241.0"}));
    // Missing quarters print as 0.0, and the carcass weight is that of the one quarter weighed.
    EXPECT_TRUE(hasLine(p, {"2", "WO8", "70.5", "0.0", "0.0", "0.0", "70.5"}));
    EXPECT_TRUE(p.contains(QStringLiteral("Podpis ...............")));
    // The text has two blanks after "Data", so the whole text is simplified before the search.
    EXPECT_TRUE(p.simplified().contains(QStringLiteral("Data ..............."))); // "Data  ..."

    // Quarters alone: only the beef group.
    ASSERT_EQ(printCarcassCard(q, st5, day, Carcasses::Beef, s).outcome, labels::Outcome::Saved);
    const QString beef = test::pdfText(pdf);
    EXPECT_TRUE(beef.contains(QStringLiteral("Karta przyjęcia wołowiny w dniu ")));
    EXPECT_FALSE(beef.contains(QStringLiteral("WIEPRZOWINA")));
    // Half-carcasses on a day of only quarters: nothing to print.
    exec(QStringLiteral("delete from wazenia where nr_term=3"));
    const labels::PrintResult none = printCarcassCard(q, st5, day, Carcasses::Pork, s);
    EXPECT_EQ(none.outcome, labels::Outcome::Nothing);
    EXPECT_EQ(none.message, kNoData);
}

TEST_F(BatchReportsTest, IdentificationMarkLabelsInTheCopiesAsked) {
    const QString pdf = work.filePath(QStringLiteral("znak.pdf"));
    labels::LabelSettings s = settings(pdf);
    // The copy count is read from the digits in the text, so " 3 szt." gives three labels, one per
    // page.
    const labels::PrintResult res = printMarkLabels(s, QStringLiteral(" 3 szt."));
    ASSERT_EQ(res.outcome, labels::Outcome::Saved) << res.message.toStdString();
    const QStringList pages = pagesOf(pdf);
    ASSERT_EQ(pages.size(), 3);
    for (const QString& p : pages) {
        EXPECT_TRUE(hasLine(p, {"PL"})) << p.toStdString();
        EXPECT_TRUE(hasLine(p, {s.vetNumber}));
        EXPECT_TRUE(hasLine(p, {"WE"}));
    }
    // The element named QRImage1 in the returned label carries the mark, and its size is checked
    // in the label's own units.
    const labels::Element* mark = labels::findElement(res.label, QStringLiteral("QRImage1"));
    ASSERT_TRUE(mark);
    EXPECT_DOUBLE_EQ(mark->width, 40.8);
    EXPECT_DOUBLE_EQ(mark->height, 52.4);
    // No digits: no labels.
    EXPECT_EQ(printMarkLabels(s, QStringLiteral("")).outcome, labels::Outcome::Nothing);
}

} // namespace
