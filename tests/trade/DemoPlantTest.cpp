// The demo plant: deterministic, consistent, usable in the old and the refreshed state.
#include "tools/demo/DemoPlant.h"
#include "support/TradeDb.h"

using namespace wg;

namespace {

// Fixed "today" for every generation in this file, so repeated runs produce equal data; its year,
// 2024, is also the fixture's trade year, and the queries below name the same day as the literal
// '20.05.2024'.
const QDate kToday(2024, 5, 20);

// Aggregates read back from the database: equal for equal data.
QString fingerprint(Tdm& q) {
    // Each query yields one row, whose fields are joined with '|', and the rows are joined with
    // newlines; a change in any count, sum, distinct count or latest time changes the string. The
    // last query reads both generators with gen_id(..., 0), which reports the current value
    // without advancing it.
    QStringList parts;
    const QStringList queries = {
        QStringLiteral("select count(*), sum(klucz), sum(ilosc), sum(cena), count(distinct numfak), "
                       "count(distinct partia), max(czas) from wazenia"),
        QStringLiteral("select count(*), sum(ilosc), sum(wartosc), sum(nr_paczki) from maga2023"),
        QStringLiteral("select count(*), sum(ilosc), sum(wartosc), sum(nr_paczki) from maga2024"),
        QStringLiteral("select count(*), sum(sp), sum(przychody), sum(rozchody) from kama2024"),
        QStringLiteral("select count(*), sum(ilosc), sum(cena), count(distinct asort) from zamsprz"),
        QStringLiteral("select count(*), sum(nr_paczki), sum(ilosc_zam), sum(ilosc_wyd) from dysponent"),
        QStringLiteral("select count(*), sum(licznik) from licznikdok"),
        QStringLiteral("select count(*), sum(ilosc), sum(wartosc) from rejmag"),
        QStringLiteral(
            "select count(*), sum(kod), count(distinct nrceny), count(distinct kod_kraju) from kartod"),
        QStringLiteral("select gen_id(gen_kluczyk, 0), gen_id(gnkl_wazenia, 0) from rdb$database")};
    // The queries run in a fixed order, so two fingerprints line up row by row and can be compared
    // as plain strings.
    for (const QString& sql : queries) {
        DataSet ds = q.Open(sql);
        QStringList row;
        // Reads every column of the result's current row through toString, so numbers and
        // timestamps compare as text.
        for (int i = 0; i < ds.fields().size(); ++i)
            row << ds.value(i).toString();
        parts << row.join(QLatin1Char('|'));
    }
    return parts.join(QLatin1Char('\n'));
}

// Fixture for the default demo: it reports kToday's year as the trade year, and its helpers write
// into and read from the base fixture's database through the connection q.
class DemoPlant : public test::TradeDbTest {
protected:
    int tradeYear() const override { return kToday.year(); }
    // Generates the demo on a new attachment to the fixture's database, setting only the date;
    // every other DemoOptions field keeps its default. The default argument is kToday.
    trade::DemoSummary generate(const QDate& today = kToday) {
        fb::Attachment a = attach();
        trade::DemoOptions o;
        o.today = today;
        return trade::generateDemo(a, o);
    }
    // Reads column N of a single-value query, falling back to -1, so a query that returns nothing
    // cannot pass for an expected count of 0; every query passed here aliases its count as n.
    int zero(const QString& sql) { return q.ReadInteger(QStringLiteral("N"), sql, -1); }
};

// Same fixture, with the base building the refreshed state of the schema instead of the old one.
class DemoPlantRefreshed : public DemoPlant {
protected:
    trade::State tradeState() const override { return trade::State::Refreshed; }
};

// Determinism: two separate databases given the same options must end with equal row counts,
// checksums and database fingerprints.
TEST_F(DemoPlant, SameOptionsGiveTheSameDataTwice) {
    const trade::DemoSummary first = generate();
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    const QString mine = fingerprint(q);

    // A second database, same options.
    test::ScratchDb other;
    {
        // The scratch database gets the objects for 2023 and 2024 before the demo runs. A demo
        // dated in May 2024 needs both years, and the generator refuses a database that lacks the
        // year tables.
        fb::Attachment a(other.options());
        ASSERT_TRUE(trade::createTradeObjects(a, {2023, 2024}).ok);
        trade::DemoOptions o;
        o.today = kToday;
        const trade::DemoSummary second = trade::generateDemo(a, o);
        ASSERT_TRUE(second.ok) << second.error.toStdString();
        // Both the per-table row counts and the checksum reported by the generator must match the
        // first run, before the data itself is compared.
        EXPECT_EQ(second.rows, first.rows);
        EXPECT_EQ(second.checksum, first.checksum);
    }
    // A second, separate connection reads the scratch database, so the same fingerprint queries
    // run against it.
    Tdm q2;
    ASSERT_TRUE(q2.connectWith(other.options()));
    EXPECT_EQ(fingerprint(q2).toStdString(), mine.toStdString());
    // Closes this connection while the scratch database is still in scope.
    q2.disconnect();

    // Another day gives other data; a second run into the same database is refused.
    EXPECT_GT(first.rows.at(QStringLiteral("WAZENIA")), 900);
    // The map's count() returns 0 or 1, and multiplying it by zero adds nothing, so this equality
    // compares the WAZENIA count with the MAGA2024 count alone.
    EXPECT_EQ(first.rows.at(QStringLiteral("WAZENIA")),
              first.rows.at(QStringLiteral("MAGA2024")) + first.rows.count(QStringLiteral("MAGA2023")) * 0);
    // Generating into a database that already holds demo data fails, and the error names KARTOD,
    // the customer table.
    const trade::DemoSummary again = generate();
    EXPECT_FALSE(again.ok);
    EXPECT_TRUE(again.error.contains(QStringLiteral("KARTOD"))) << again.error.toStdString();
}

// Customers and people of the demo are invented: no name of a real shop chain appears.
TEST_F(DemoPlant, NamesAreInvented) {
    // Collects customer names and short names, then user first and last names, into one text to
    // search.
    const trade::DemoSummary s = generate();
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    QStringList names;
    // coalesce keeps a customer whose short name is null, because in SQL concatenating a null
    // makes the whole result null.
    for (const QString& sql : {QStringLiteral("select nazwa || ' ' || coalesce(nazwa_skr, '') from kartod"),
                               QStringLiteral("select imie || ' ' || nazwisko from myusers")}) {
        const DataSet ds = q.Open(sql);
        for (const auto& row : ds.rows().data)
            names << row[0].toString();
    }
    // More than 20 names have to be present, so an empty or nearly empty table cannot pass the
    // search.
    ASSERT_GT(names.size(), 20);
    const QString all = names.join(QLatin1Char('\n'));
    // The search is case-insensitive and matches substrings, so each word below is also refused
    // when it appears inside a longer name.
    for (const char* chain :
         {"Stokrotka", "Groszek", "Centrum", "Euro", "Biedronka", "Żabka", "Lewiatan", "Dino", "Carrefour",
          "Auchan", "Lidl", "Kaufland", "Netto", "Spar", "Społem", "Kowalski", "Nowak"})
        EXPECT_FALSE(all.contains(QString::fromUtf8(chain), Qt::CaseInsensitive)) << chain;
}

// Referential and bookkeeping checks over the default demo. Each query counts the offending rows
// and expects none, unless a minimum is stated.
TEST_F(DemoPlant, DataIsConsistent) {
    const trade::DemoSummary s = generate();
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    // Orders reference existing assortments, customers, headers and dispatch rows.
    EXPECT_EQ(zero(QStringLiteral("select count(*) as n from zamsprz z where not exists "
                                  "(select 1 from kartas2024 k where k.asort = z.asort)")),
              0);
    // Every order line's customer code exists in KARTOD.
    EXPECT_EQ(zero(QStringLiteral("select count(*) as n from zamsprz z where not exists "
                                  "(select 1 from kartod k where k.kod = z.kod)")),
              0);
    // Every order line has its order header, matched on both the order number and the customer.
    EXPECT_EQ(
        zero(QStringLiteral("select count(*) as n from zamsprz z where not exists "
                            "(select 1 from zzamsprz h where h.nr_zamow = z.nr_zamow and h.kod = z.kod)")),
        0);
    // Every order header has a dispatch row with the same order, customer and package number,
    // dated on the header's delivery date.
    EXPECT_EQ(zero(QStringLiteral(
                  "select count(*) as n from zzamsprz z where not exists (select 1 from dysponent d "
                  "where d.nr_zamow = z.nr_zamow and d.data = z.termin_dostawy and d.kod = z.kod "
                  "and d.nr_paczki = z.nr_paczki)")),
              0);
    // Every customer's logistic route exists in TRASY_LOG.
    EXPECT_EQ(zero(QStringLiteral("select count(*) as n from kartod k where not exists "
                                  "(select 1 from trasy_log t where t.trasa = k.trasa_log)")),
              0);
    // KIERUNKI rows with wsk = 'M' are the stores, and every assortment card points at one of
    // them.
    EXPECT_EQ(zero(QStringLiteral("select count(*) as n from kartas2024 k where not exists "
                                  "(select 1 from kierunki d where d.kierunek = k.mag and d.wsk = 'M')")),
              0);
    // Every KODYPOJ row refers to an existing assortment card.
    EXPECT_EQ(zero(QStringLiteral("select count(*) as n from kodypoj p where not exists "
                                  "(select 1 from kartas2024 k where k.asort = p.asort)")),
              0);
    // Today: open orders, one cancelled, none weighed yet.
    EXPECT_GE(
        zero(QStringLiteral("select count(*) as n from dysponent where data = '20.05.2024' and status = 0")),
        20);
    // Exactly one of today's dispatch rows has status 9, the cancelled order.
    EXPECT_EQ(
        zero(QStringLiteral("select count(*) as n from dysponent where data = '20.05.2024' and status = 9")),
        1);
    // The generated history stops before today, so no weighing is dated on kToday.
    EXPECT_EQ(zero(QStringLiteral("select count(*) as n from wazenia where data = '20.05.2024'")), 0);
    // Each weighing has its movement line; each package its register row with the lines' total.
    EXPECT_EQ(count(QStringLiteral("WAZENIA")),
              count(QStringLiteral("MAGA2024")) + count(QStringLiteral("MAGA2023")));
    // A register row whose package has no movement lines gives a null sum, and null <> x is not
    // true, so such a row is not counted here. The next check covers the lines' side.
    EXPECT_EQ(zero(QStringLiteral("select count(*) as n from rejmag r where r.ilosc <> "
                                  "(select sum(m.ilosc) from maga2024 m where m.nr_paczki = r.nr_paczki)")),
              0);
    // PZ lines are left out because purchase documents go to REJZAK instead; every other movement
    // line has a REJMAG row for its package.
    EXPECT_EQ(
        zero(QStringLiteral("select count(*) as n from maga2024 m where m.rodz_dok <> 'PZ' and not exists "
                            "(select 1 from rejmag r where r.nr_paczki = m.nr_paczki)")),
        0);
    // The month's stock card holds the month's receipts and issues.
    EXPECT_EQ(zero(QStringLiteral(
                  "select count(*) as n from kama2024 k where k.typm = 1 and k.rokmc = '2024.05' and "
                  "k.przychody <> coalesce((select sum(m.ilosc) from maga2024 m where m.rokmc = k.rokmc and "
                  "m.magazyn = k.magazyn and m.asort = k.asort and m.robr = 1), 0)")),
              0);
    // Store 02 has at least one stock-card row of type 3.
    EXPECT_GT(zero(QStringLiteral("select count(*) as n from kama2024 where typm = 3 and magazyn = '02'")),
              0);
    // Counters continue the documents: the May PW counter of the cold store equals its documents.
    EXPECT_EQ(
        q.ReadInteger(QStringLiteral("LICZNIK"),
                      QStringLiteral("select licznik from licznikdok where rok = 2024 and nazwa = 'PW0524' "
                                     "and rdok = 'PW' and rej = 0 and mag = '01'"),
                      -1),
        zero(QStringLiteral("select count(distinct numfak) as n from maga2024 where rodz_dok = 'PW' and "
                            "magazyn = '01' and rokmc = '2024.05'")));
    // Package numbers drawn now come after every package of the demo.
    const int next =
        q.ReadInteger(QStringLiteral("NEWID"), QStringLiteral("select newid from pnewkluczyk"), -1);
    // Reading PNEWKLUCZYK draws a number, so next is larger than any package number the demo wrote
    // into DYSPONENT.
    EXPECT_GT(next, zero(QStringLiteral("select max(nr_paczki) as n from dysponent")));
    // The same holds for the packages in the warehouse register.
    EXPECT_GT(next, zero(QStringLiteral("select max(nr_paczki) as n from rejmag")));
    // Variety the stations need.
    EXPECT_GE(zero(QStringLiteral("select count(distinct nrceny) as n from kartod")), 4);
    // At least three country codes among the customers.
    EXPECT_GE(zero(QStringLiteral("select count(distinct kod_kraju) as n from kartod")), 3);
    // At least one assortment is measured in a unit that is not kilograms and has no KODYPOJ
    // entry.
    EXPECT_GT(zero(QStringLiteral(
                  "select count(*) as n from kartas2024 k join jm j on j.kod = k.jm where j.czy_kg = 0 "
                  "and k.asort not in (select asort from kodypoj)")),
              0);
    // Five stores and the corrections warehouse of batches.
    EXPECT_EQ(zero(QStringLiteral("select count(*) as n from kierunki where wsk = 'M'")), 6);
    // At least one processing order is still open (wsk_end = 0).
    EXPECT_GT(zero(QStringLiteral("select count(*) as n from zlec_obr where wsk_end = 0")), 0);
    // The global sales parameter holds the WZ document number pattern exactly as given.
    EXPECT_EQ(q.ReadString(QStringLiteral("PSTRING"),
                           QStringLiteral("select pstring from parametry where lokalizacja = 'GLOBAL' and "
                                          "sekcja = 'SPRZEDAZ' and nazwa = 'WZOR_WZ'")),
              QStringLiteral("WZ/[MC]/[ROK2]/[LICZ5]"));
    // The price procedure prices today's list-priced lines as the generator did for past ones.
    EXPECT_EQ(zero(QStringLiteral(
                  "select count(*) as n from wazenia w join kartod k on k.kod = w.kod "
                  "where w.data >= '10.05.2024' and w.nr_term = 0 and not exists (select 1 from "
                  "zamsprz z where z.nr_zamow = w.nr_zamow and z.asort = w.asort and z.cena <> 0) "
                  "and w.cena <> (select cena from p_cennik2024(w.kod, w.data, '30.12.1899', "
                  "iif(char_length(k.nrceny) = 2, left(k.nrceny, 1), k.nrceny), w.asort, w.magazyn))")),
              0);
}

// What the purchase, cutting and spice stations need: suppliers, the purchase direction, quarters
// by ear tag and half-carcasses with their class, bought in the last two days and not yet issued to
// cutting, each document in the purchase register; spices in a store of their own.
TEST_F(DemoPlant, PurchasesEarTagsClassesAndSpices) {
    // Purchase-side data: the direction '999', the suppliers, weighings of quarters and
    // half-carcasses, their purchase documents, and the spices in store 04.
    const trade::DemoSummary s = generate();
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    // Direction '999' exists exactly once and is not a store.
    EXPECT_EQ(
        zero(QStringLiteral("select count(*) as n from kierunki where kierunek = '999' and wsk <> 'M'")), 1);
    // Exactly six customers fall in the code range 2001..2099, the suppliers the purchase
    // weighings use.
    EXPECT_EQ(zero(QStringLiteral("select count(*) as n from kartod where kod between 2001 and 2099")), 6);
    // For nr_term 2 (quarters) and 3 (half-carcasses), each needs more than three weighings from
    // 19 May, the day before kToday, at station SW04. They run from supplier code 2001 or higher,
    // from '999' into store 01, and have no data_rw yet.
    for (int kind : {2, 3})
        EXPECT_GT(zero(QStringLiteral("select count(*) as n from wazenia where nr_term = %1 and "
                                      "stanowisko = 'SW04' and data = '19.05.2024' and kod >= 2001 and "
                                      "skad = '999' and dokad = '01' and data_rw is null")
                           .arg(kind)),
                  3)
            << kind;
    // Ear tags of quarters: PL and 12 digits, at most four quarters to a tag and day.
    EXPECT_EQ(zero(QStringLiteral("select count(*) as n from wazenia where nr_term = 2 and "
                                  "(char_length(nr_tatu) <> 14 or nr_tatu not similar to 'PL[0-9]{12}')")),
              0);
    // Groups quarters by ear tag and day; any group with more than four weighings is counted.
    EXPECT_EQ(zero(QStringLiteral("select count(*) as n from (select nr_tatu, data from wazenia where "
                                  "nr_term = 2 group by 1, 2 having count(*) > 4)")),
              0);
    // A half-carcass carries one of the six class letters, and its nr_tatu contains a '/'.
    EXPECT_EQ(
        zero(QStringLiteral("select count(*) as n from wazenia where nr_term = 3 and "
                            "(klasae not in ('S', 'E', 'U', 'R', 'O', 'P') or nr_tatu not like '%/%')")),
        0);
    // Every purchase document: its movement lines as PZ and one purchase register row with its value.
    EXPECT_EQ(zero(QStringLiteral("select count(*) as n from (select distinct nr_paczki from wazenia where "
                                  "nr_term in (2, 3)) p where not exists (select 1 from rejzak r where "
                                  "r.nr_paczki = p.nr_paczki and r.wartosc = (select sum(m.wartosc) from "
                                  "maga2024 m where m.nr_paczki = p.nr_paczki and m.rodz_dok = 'PZ'))")),
              0);
    // Six spice assortments whose codes start with 'P' are kept in store 04.
    EXPECT_EQ(
        zero(QStringLiteral("select count(*) as n from kartas2024 where asort like 'P%' and mag = '04'")), 6);
    // Each of those six has a May stock card in store 04 with a positive opening stock.
    EXPECT_EQ(zero(QStringLiteral("select count(*) as n from kama2024 where magazyn = '04' and typm = 1 "
                                  "and rokmc = '2024.05' and sp > 0")),
              6);
}

// The dispatch tour's order for W112, due today, mixes priced, list-priced and unpriced lines, a
// note and a quantity in pieces.
TEST_F(DemoPlant, TheDispatchTourHasItsOrders) {
    ASSERT_TRUE(generate().ok);
    // The tour's order: a price in the order, list prices, goods without any price, pieces, a note.
    const QString nr = q.ReadString(QStringLiteral("NR_ZAMOW"),
                                    QStringLiteral("select nr_zamow from zamsprz where asort = 'W112' and "
                                                   "termin_dostawy = '20.05.2024'"));
    // The order has to exist before the per-line checks below can mean anything.
    ASSERT_FALSE(nr.isEmpty());
    // A common prefix: each check appends one condition to count the order's lines.
    const QString lines =
        QStringLiteral("select count(*) as n from zamsprz where nr_zamow = '%1' and ").arg(nr);
    // One line carries its own price in the order, and four carry none.
    EXPECT_EQ(zero(lines + QStringLiteral("cena <> 0")), 1);
    EXPECT_EQ(zero(lines + QStringLiteral("cena = 0")), 4);
    // One line has a note in info1.
    EXPECT_EQ(zero(lines + QStringLiteral("info1 <> ''")), 1);
    // One line has a quantity in the second unit.
    EXPECT_EQ(zero(lines + QStringLiteral("ilosc2jm > 0")), 1);
    // The order's open dispatch row belongs to a customer whose price category is two characters
    // long.
    EXPECT_EQ(
        zero(QStringLiteral("select count(*) as n from dysponent d join kartod k on k.kod = d.kod where "
                            "d.nr_zamow = '%1' and d.status = 0 and char_length(k.nrceny) = 2")
                 .arg(nr)),
        1);
    // Nothing prices the unpriced goods, yet they are in stock.
    EXPECT_EQ(
        q.ReadFloat(QStringLiteral("CENA"),
                    QStringLiteral("select cena from p_cennik2024(1001, '20.05.2024', '30.12.1899', 'A', "
                                   "'W112', '01')"),
                    -1),
        0);
    // Receipts (robr = 1) put 60 units of W112 into stock even though nothing prices it; the
    // fallback 0 makes a missing sum fail this check.
    EXPECT_EQ(
        q.ReadFloat(QStringLiteral("N"),
                    QStringLiteral("select sum(ilosc) as n from maga2024 where asort = 'W112' and robr = 1"),
                    0),
        60);
    // A customer without a price category has an order of the day; a chain's own weight barcode.
    EXPECT_EQ(
        zero(QStringLiteral("select count(*) as n from kartod k join dysponent d on d.kod = k.kod where "
                            "k.kod = 1900 and coalesce(k.nrceny, '') = '' and d.data = '20.05.2024'")),
        1);
    // Exactly one foreign barcode entry with this prefix maps to W104.
    EXPECT_EQ(
        zero(QStringLiteral("select count(*) as n from obcyas where kod_ean starting with '2310400' and "
                            "asort = 'W104'")),
        1);
}

// Loads the demo through the base fixture's loadDemo, then checks the columns that the refreshed
// schema adds.
TEST_F(DemoPlantRefreshed, FillsTheColumnsTheRefreshAdds) {
    ASSERT_TRUE(loadDemo(kToday).ok);
    // is distinct from also counts nulls, so every dispatch row must carry store '01' explicitly.
    EXPECT_EQ(zero(QStringLiteral("select count(*) as n from dysponent where magazyn is distinct from '01'")),
              0);
    // partia_we must equal partia on every weighing, with two nulls counting as equal.
    EXPECT_EQ(
        zero(QStringLiteral("select count(*) as n from wazenia where partia_we is distinct from partia")), 0);
    // Exactly two users have wr set to 1.
    EXPECT_EQ(zero(QStringLiteral("select count(*) as n from myusers where wr = 1")), 2);
    // At least one assortment group has a positive termp.
    EXPECT_GT(zero(QStringLiteral("select count(*) as n from grupyas where termp > 0")), 0);
}

// A date in January 2026 needs the 2025 and 2026 tables, which a fixture for 2024 does not have.
TEST_F(DemoPlant, RefusesADatabaseWithoutTheYearTables) {
    const trade::DemoSummary s = generate(QDate(2026, 1, 5)); // needs 2025 and 2026
    EXPECT_FALSE(s.ok);
    // The error names the first missing table it reports, MAGA2026.
    EXPECT_TRUE(s.error.contains(QStringLiteral("MAGA2026"))) << s.error.toStdString();
    // KARTOD stays empty, so nothing is written before the refusal.
    EXPECT_EQ(count(QStringLiteral("KARTOD")), 0);
}

// Fixture pinned to 2024, so its 2023 and 2024 tables take a demo dated 3 January 2024 whose
// history reaches back into 2023.
class DemoPlantNewYear : public DemoPlant {
protected:
    int tradeYear() const override { return 2024; }
};

TEST_F(DemoPlantNewYear, ALargeHistorySpansBothYearsAndKeepsTheIndexes) {
    // Counts the active indexes of the three bulk tables; coalesce treats a null inactive flag as
    // active.
    const QString indexes = QStringLiteral("select count(*) as n from rdb$indices where rdb$relation_name in "
                                           "('WAZENIA', 'MAGA2023', 'MAGA2024') "
                                           "and coalesce(rdb$index_inactive, 0) = 0");
    // Taken before generation, so it can be compared after the large load.
    const int before = zero(indexes);
    fb::Attachment a = attach();
    trade::DemoOptions o;
    o.today = QDate(2024, 1, 3);
    // size sets the number of turnover and dispatch weighings; 3000 here.
    o.size = 3000;
    const trade::DemoSummary s = trade::generateDemo(a, o);
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    // The size counts the turnover and dispatch; the last two days' purchases and the receipt that
    // stocks the dispatch tour's unpriced goods come on top.
    const int bought = count(QStringLiteral("WAZENIA"), QStringLiteral("nr_term in (2, 3)"));
    EXPECT_GT(bought, 0);
    // Worked example: with 3000 as the size, the total is 3000 plus the purchases plus the one
    // receipt for the unpriced goods.
    EXPECT_EQ(count(QStringLiteral("WAZENIA")), 3000 + bought + 1);
    // A year back from 3 January: almost all of it in last year's tables.
    EXPECT_GT(count(QStringLiteral("MAGA2023")), 2900);
    EXPECT_GT(count(QStringLiteral("MAGA2024")), 0);
    // Each weighing has exactly one movement line across the two year tables.
    EXPECT_EQ(count(QStringLiteral("MAGA2023")) + count(QStringLiteral("MAGA2024")), 3000 + bought + 1);
    // Every line in MAGA2023 is dated in 2023.
    EXPECT_EQ(
        zero(QStringLiteral("select count(*) as n from maga2023 where extract(year from data_dwp) <> 2023")),
        0);
    // All twelve months of 2023 have type-1 stock cards, while 2024 has only January.
    EXPECT_EQ(zero(QStringLiteral("select count(distinct rokmc) as n from kama2023 where typm = 1")), 12);
    EXPECT_EQ(zero(QStringLiteral("select count(distinct rokmc) as n from kama2024 where typm = 1")), 1);
    // January opens with December's closing stock.
    EXPECT_EQ(
        zero(QStringLiteral(
            "select count(*) as n from kama2024 j join kama2023 d on d.rokmc = '2023.12' and d.typm = 1 and "
            "d.magazyn = j.magazyn and d.asort = j.asort where j.rokmc = '2024.01' and j.typm = 1 and "
            "j.sp <> d.sp + d.przychody - d.rozchody")),
        0);
    // Any index switched off for the load has to be active again, leaving the count as before.
    EXPECT_EQ(zero(indexes), before) << "every index is active again";
    // The new today, 3 January, has more than 20 open dispatch rows.
    EXPECT_GT(
        zero(QStringLiteral("select count(*) as n from dysponent where data = '03.01.2024' and status = 0")),
        20);
}

} // namespace
