/*
 * Tests LookupList, the list of dictionary rows from which a value is picked into a target field,
 * and SearchCondition, the SQL filter built from the search text. The tag chooses the dictionary
 * (directions, customers and assortments here), key names the column copied into the target on
 * pick, and the plant flag mKrtSzukPocz switches between matching at the start and matching
 * anywhere. LookupDbTest fills the direction, customer, assortment-card and stock tables for the
 * station's document year, so each test can check the listed rows one by one.
 */
#include "entry/Lookup.h"

#include "core/State.h"
#include "support/TradeDb.h"

#include <gtest/gtest.h>

namespace wg {
namespace {

// Each case gives tag, search text, fromStart and an extra condition. Customer numbers match kod
// or nip, letters search the name, and tag 202 with a dashed number matches nip alone. Tag 204
// appends the extra condition with and. Empty text, or a tag with no condition such as 105, gives
// an empty string.
TEST(SearchCondition, ByDictionaryAndSearchMode) {
    struct Case {
        int tag;
        QString text;
        bool fromStart;
        QString extra;
        QString expected;
    };
    const QList<Case> cases = {
        {100, "MR", true, {}, "(Upper(kierunek) like 'MR%'  or Upper(nazwa) like 'MR%' )"},
        {101, "MR", false, {}, "(Upper(kierunek) like '%MR%'  or Upper(nazwa) like '%MR%' )"},
        {102, "12", true, {}, "( kod  like '12%'  or nip  like '12%' )"},
        {202, "123-45", true, {}, " nip  like '123-45%' "},
        {102, "KOW", false, {}, " Upper(nazwa)  like '%KOW%' "},
        {104, "SZ", true, {}, "(Upper(asort) like 'SZ%'  or Upper(nazwa) like 'SZ%' )"},
        {204, "SZ", true, "grupa='01'",
         "(Upper(asort) like 'SZ%'  or Upper(nazwa) like 'SZ%'  and grupa='01')"},
        // An apostrophe cannot end the literal.
        {100, "O'R", true, {}, "(Upper(kierunek) like 'O\"R%'  or Upper(nazwa) like 'O\"R%' )"},
        {100, "", true, {}, ""},
        {105, "X", true, {}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SearchCondition(c.tag, c.text, c.fromStart, c.extra), c.expected)
            << c.tag << " " << c.text.toStdString();
}

class LookupDbTest : public test::TradeDbTest {
protected:
    void SetUp() override {
        test::TradeDbTest::SetUp();
        // If the base fixture failed fatally, there is no database to fill.
        if (HasFatalFailure()) return;
        // The card and stock table names end in the document year, so the rows land in the tables
        // for stn.DataDok's year.
        year = QString::number(stn.DataDok.year());
        exec("insert into kierunki (kierunek,nazwa,wsk) values ('M01','MAGAZYN SUROWCA','M')");
        exec("insert into kierunki (kierunek,nazwa,wsk) values ('M02','ROZBIOR MAGAZYN','M')");
        exec("insert into kierunki (kierunek,nazwa,wsk) values ('P01','PRODUKCJA WEDLIN','K')");
        exec("insert into kartod (kod,nazwa,nip,miejsce,ulica) values (7,'ZAKLAD "
             "MIESNY','123-456-78-90','Opole','Polna')");
        exec("insert into kartod (kod,nazwa,nip,miejsce,ulica) values (12,'ABC "
             "HURT','5551234567','Nysa','Krotka')");
        exec("insert into kartod (kod,nazwa,nip,miejsce,ulica) values "
             "(123,'PROBNY','9990001112','Brzeg','Dluga')");
        exec("insert into kartas" + year +
             " (asort,nazwa,jm,grupa,mag) values ('SZYNKA','SZYNKA WIEPRZOWA','KG','01','M01')");
        exec("insert into kartas" + year +
             " (asort,nazwa,jm,grupa,mag) values ('BOCZEK','BOCZEK SUROWY','KG','01','M01')");
        exec("insert into kartas" + year +
             " (asort,nazwa,jm,grupa,mag) values ('KIEL','KIELBASA SZYNKOWA','KG','02','M02')");
        // This single stock row puts KIEL in warehouse M02, and the assortment test relies on it.
        exec("insert into kama" + year + " (rokmc,typm,magazyn,asort,sp) values ('" + year +
             ".01',1,'M02','KIEL',5)");
        target = std::make_shared<PlainField>();
    }

    // Collects one field from every row of the list, in the order the list shows them.
    QStringList column(const LookupList& l, const QString& field) {
        QStringList out;
        for (int r = 0; r < l.rows().recordCount(); ++r)
            out << l.cell(r, field);
        return out;
    }

    QString year;
    std::shared_ptr<PlainField> target;
};

TEST_F(LookupDbTest, DirectionsFromTheTargetTextSortedByNameAndPicked) {
    // With the flag false the search matches anywhere in the name.
    st().plant.mKrtSzukPocz = false;
    LookupList l(q, stn);
    l.tag = 100;
    l.key = "kierunek";
    int names = 0;
    l.nameRoutine = [&] { ++names; };
    l.target = target;
    // The target's text becomes the initial search when the list is shown.
    target->setText("MAGAZYN");
    l.show();
    EXPECT_EQ(l.caption(), "Wykaz kierunków");
    EXPECT_EQ(l.search(), "MAGAZYN");
    // Anywhere in the name; sorted by name.
    EXPECT_EQ(column(l, "NAZWA"), QStringList({"MAGAZYN SUROWCA", "ROZBIOR MAGAZYN"}));
    // move(1) goes from the first row to ROZBIOR MAGAZYN; pick copies its kierunek into the target
    // and runs nameRoutine once.
    l.move(1);
    EXPECT_TRUE(l.pick());
    EXPECT_EQ(target->text(), "M02");
    EXPECT_EQ(names, 1);

    // From the beginning only.
    st().plant.mKrtSzukPocz = true;
    // setSearch runs the query again with the flag now true, so only names that begin with MAGAZYN
    // remain.
    l.setSearch("MAGAZYN");
    EXPECT_EQ(column(l, "KIERUNEK"), QStringList({"M01"}));
    l.setSearch("");
    // An empty search lists all three directions.
    EXPECT_EQ(l.rows().recordCount(), 3);
    l.move(-10); // clamps
    EXPECT_EQ(l.current(), 0);
    l.move(10);
    EXPECT_EQ(l.current(), 2);
}

TEST_F(LookupDbTest, CustomersByNumberByTaxNumberWithDashesAndByName) {
    st().plant.mKrtSzukPocz = true;
    LookupList l(q, stn);
    l.tag = 102;
    l.key = "kod";
    l.target = target;
    l.show();
    EXPECT_EQ(l.caption(), "Wykaz kontrahentów");
    EXPECT_EQ(column(l, "NAZWA"), QStringList({"ABC HURT", "PROBNY", "ZAKLAD MIESNY"}));
    l.setSearch("12");
    // The prefix 12 matches kod 12 and 123, and also kod 7 through its nip 123-456-78-90; the rows
    // follow name order: ABC HURT, PROBNY, ZAKLAD MIESNY.
    EXPECT_EQ(column(l, "KOD"), QStringList({"12", "123", "7"})); // kod or nip
    l.setSearch("123-");
    // Kod 123 is not listed even though it begins with 123, because the dash confines the match to
    // nip.
    EXPECT_EQ(column(l, "KOD"), QStringList({"7"})); // only the nip column
    l.setSearch("PRO");
    EXPECT_EQ(column(l, "KOD"), QStringList({"123"}));
    l.pick();
    EXPECT_EQ(target->text(), "123");
}

TEST_F(LookupDbTest, AssortmentsOutsideTheStationWarehouseFallBackToTheWholeCard) {
    st().plant.mKrtSzukPocz = true;
    // A station of type 0 with warehouse M02 lists only the assortments that have stock rows in
    // M02.
    stn.par.MMAGAZYN = "M02";
    stn.TypStnwsk = 0;
    LookupList l(q, stn);
    l.tag = 104;
    l.key = "asort";
    l.target = target;
    l.show();
    EXPECT_EQ(column(l, "ASORT"), QStringList({"KIEL"})); // held in M02
    EXPECT_TRUE(l.statement().contains("select asort from Kama" + year + " where magazyn='M02'"));
    l.setSearch("SZ"); // nothing in M02 begins with SZ: the whole card
    EXPECT_EQ(column(l, "ASORT"), QStringList({"SZYNKA"}));
    EXPECT_FALSE(l.statement().contains("Kama"));

    // The internal turnover station lists the whole card.
    stn.TypStnwsk = 1;
    // Clearing the search rebuilds the statement for the new station type.
    l.setSearch("");
    EXPECT_EQ(column(l, "ASORT"), QStringList({"BOCZEK", "KIEL", "SZYNKA"}));
    EXPECT_FALSE(l.statement().contains("Kama"));
}

TEST_F(LookupDbTest, TheTargetTextBecomesTheSearchAndTheGroupFilterNarrowsIt) {
    st().plant.mKrtSzukPocz = false;
    stn.TypStnwsk = 1;
    LookupList l(q, stn);
    l.tag = 104;
    l.key = "asort";
    l.target = target;
    target->setText("SZYNK");
    l.show();
    // SZYNK matches SZYNKA by code and KIEL through its name KIELBASA SZYNKOWA.
    EXPECT_EQ(column(l, "ASORT"), QStringList({"KIEL", "SZYNKA"}));
    exec("insert into grupyas (grupa,nazwa) values ('01','WIEPRZOWINA')");
    exec("insert into grupyas (grupa,nazwa) values ('2','DROB')");
    // groups() sees groups inserted after show(); each entry right-aligns the code in three
    // characters, so 01 becomes " 01" and 2 becomes "  2".
    const QStringList groups = l.groups();
    EXPECT_TRUE(groups.contains(" 01 WIEPRZOWINA"));
    EXPECT_TRUE(groups.contains("  2 DROB"));
    // BOCZEK, which does not contain SZYNK, is listed, so the group filter applies without the
    // earlier search text.
    l.filterGroup(" 01 WIEPRZOWINA");
    EXPECT_EQ(column(l, "ASORT"), QStringList({"BOCZEK", "SZYNKA"}));
    // resetGroup brings back all three assortments, again without the search text.
    l.resetGroup();
    EXPECT_EQ(l.rows().recordCount(), 3);
}

TEST_F(LookupDbTest, PickingWithoutATargetOnlyRunsTheNameRoutine) {
    LookupList l(q, stn);
    l.tag = 101;
    l.key = "kierunek";
    int names = 0;
    l.nameRoutine = [&] { ++names; };
    l.show();
    // With no target, pick still succeeds and only runs nameRoutine.
    EXPECT_TRUE(l.pick());
    EXPECT_EQ(names, 1);

    // An empty list picks nothing into the target.
    LookupList e(q, stn);
    e.tag = 101;
    e.key = "kierunek";
    e.target = target;
    // No direction matches NIEMA, so the list is empty.
    target->setText("NIEMA");
    e.show();
    // An empty list has current row -1, and pick leaves the target's text as it was.
    EXPECT_EQ(e.current(), -1);
    e.pick();
    EXPECT_EQ(target->text(), "NIEMA");
}

} // namespace
} // namespace wg
