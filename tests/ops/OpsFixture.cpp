/*
 * Builds the shared fixture for station operation tests, together with SQL checks of the
 * bookkeeping. SetUp brings the trade database up to the program's procedures for the trade year.
 * It then seeds directions, units, assortment cards, a customer and numbering parameters, and sets
 * the fixture station to SW01 of kind 1 with BUF as the buffer warehouse. fill prepares a weighing
 * record for UstalTypy. checkInvariants runs grouped queries over the weighings, the year's
 * movement, stock-card and register tables and the counters, and returns each disagreeing row as a
 * line of text.
 */
#include "ops/OpsFixture.h"

#include "core/Records.h"
#include "core/State.h"
#include "ops/Refresh.h"
#include "ops/Weighing.h"

namespace wg::test {

void OpsDbTest::SetUp() {
    TradeDbTest::SetUp();
    // Without the base database there is nothing to refresh, and returning here keeps one failure
    // from causing others.
    if (HasFatalFailure()) return;
    Refresh r(q, &stn);
    r.setRefreshYear(tradeYear()); // the procedures of the year whose tables the fixture made
    QStringList messages;
    // Refresh messages are only collected, so that a failed UpdtBaza shows them in its assertion.
    r.message = [&](const QString& m) { messages << m; };
    ASSERT_TRUE(r.UpdtBaza()) << messages.join('\n').toStdString();
    seed(q, tradeYear());
    stn.Stnwsk = QStringLiteral("SW01");
    stn.TypStnwsk = 1;
    // BUF is one of the warehouse directions that seed inserts, so the buffer named here exists.
    st().plant.MagBuf = QStringLiteral("BUF");
}

// Directions carry their kind in wsk, with M for the warehouses. The warehouses, K02 and the
// purchase parameters carry a numbering pattern. SWI02 and E1 name no warehouse on their cards.
// Assortment cards live in a table per year, hence the year suffix.
void OpsDbTest::seed(Tdm& db, int year) {
    const QString y = QString::number(year);
    const QStringList sql = {
        // Warehouses count per month; the production department and the customers are other kinds.
        "insert into kierunki (kierunek,nazwa,wsk,wzor,rn,vpartie) values ('M01','Magazyn surowca','M',"
        "'[RDOK]/[MC]/[ROK2]/[LICZ4]',1,0)",
        "insert into kierunki (kierunek,nazwa,wsk,wzor,rn,vpartie) values ('M02','Magazyn wyrobów','M',"
        "'[RDOK]/[MAG]/[ROK4]/[LICZ5]',0,0)",
        "insert into kierunki (kierunek,nazwa,wsk,wzor,rn,vpartie) values "
        "('BUF','Bufor','M','MM/B/[LICZ4]',0,0)",
        "insert into kierunki (kierunek,nazwa,wsk,wzor,rn,vpartie) values ('P01','Rozbiór','U','',0,0)",
        "insert into kierunki (kierunek,nazwa,wsk,wzor,rn,vpartie) values ('K01','Klient A','K','',0,0)",
        "insert into kierunki (kierunek,nazwa,wsk,wzor,rn,vpartie) values ('K02','Klient B','K',"
        "'[RDOK]/[DZIEN][MC]/[LICZ3]',2,0)",
        "insert into kierunki (kierunek,nazwa,wsk,wzor,rn,vpartie) values ('999','Zakup','U','',0,0)",
        "insert into jm (kod,nazwa,czy_kg) values ('kg','kilogram',1)",
        "insert into jm (kod,nazwa,czy_kg) values ('szt','sztuka',0)",
        "insert into kartas" + y +
            " (asort,nazwa,jm,grupa,mag,cena_1,datazmia_1,oldcena_1) values "
            "('WOL01','Łopatka','kg','W','M01',12.5,'" +
            QDate(year, 6, 1).toString("dd.MM.yyyy") + "',10)",
        "insert into kartas" + y +
            " (asort,nazwa,jm,grupa,mag,cena_1,oldcena_1) values ('SWI02','Schab','kg','S','',20,20)",
        "insert into kartas" + y +
            " (asort,nazwa,jm,grupa,mag,cena_1,oldcena_1) values ('E1','Pojemnik E1','szt','P','',0,0)",
        "insert into kodypoj (asort,nazwa) values ('E1','Pojemnik E1')",
        "insert into kartod (kod,nazwa,nazwa2,nazwa_skr,nrceny,trasa_log) values (7,'Hurtownia  "
        "Mięsna','','HM','1',3)",
        "update or insert into parametry (lokalizacja,sekcja,nazwa,pstring) values "
        "('GLOBAL','ZAKUP','WZOR_PZ',"
        "'[RDOK]/[REJ]/[ROK2]/[LICZ4]')",
        "update or insert into parametry (lokalizacja,sekcja,nazwa,pinteger) values "
        "('GLOBAL','ZAKUP','RN_PZ',0)",
    };
    // A failing statement stops the seeding and reports the statement with the database's error.
    // The ASSERT leaves seed only, so the rest of SetUp still runs.
    for (const QString& s : sql)
        ASSERT_TRUE(db.RunSQL(s)) << s.toStdString() << "\n" << db.LastError.toStdString();
}

// InitRW resets the record first, so nothing of an earlier weighing carries over. The group is the
// first letter of the assortment, matching the seeded cards (W, S). The batch is that of day 45,
// for example 045WOL01.
void OpsDbTest::fill(TRekWaga& rw, const StationContext& stn, const QString& skad, const QString& dokad,
                     const QString& asort, double ilosc) {
    InitRW(rw, stn.DataDok, stn);
    rw.SKAD = skad;
    rw.DOKAD = dokad;
    rw.ASORT = asort;
    rw.ILOSC = ilosc;
    rw.NR_TERM = 1;
    rw.STANOWISKO = stn.Stnwsk;
    rw.JM = QStringLiteral("kg");
    rw.GRUPA = asort.left(1);
    rw.PARTIA = QStringLiteral("045") + asort;
}

// Returns the first column of the first row, or 0 when the query returns no row.
double OpsDbTest::num(const QString& sql) {
    const DataSet ds = q.Open(sql);
    return ds.isEmpty() ? 0 : ds.value(0).toDouble();
}

namespace {

// Turns each result row into one line of the form "what: cell | cell", so an empty list means the
// query found nothing to report.
QStringList rowsOf(Tdm& db, const QString& sql, const QString& what) {
    QStringList out;
    DataSet ds = db.Open(sql);
    for (ds.first(); !ds.eof(); ds.next()) {
        QStringList cells;
        for (int c = 0; c < ds.fields().size(); ++c)
            cells << ds.value(c).toString();
        out << what + QStringLiteral(": ") + cells.join(QStringLiteral(" | "));
    }
    return out;
}

} // namespace

// Every check is a query that returns only violating rows, so all checks run and their findings
// add up instead of stopping at the first.
QStringList checkInvariants(Tdm& db, int year) {
    const QString maga = QStringLiteral("MAGA") + QString::number(year);
    const QString kama = QStringLiteral("KAMA") + QString::number(year);
    const QString inYear = QStringLiteral(" and extract(year from data)=") + QString::number(year);
    QStringList bad;
    // Weighings of the year and their movement lines, per document and package: a transfer between
    // two directions of one kind has two lines per weighing, every other weighing one.
    const QString w = QStringLiteral("select numfak,nr_paczki,count(*) as n,sum(ilosc) as q from wazenia "
                                     "where numfak<>''") +
                      inYear + QStringLiteral(" group by 1,2");
    // sides is 2 for a document and package holding any MM or PRW line, because such a transfer
    // books two lines per weighing. The year comes from the table's name, not from a date filter.
    const QString m =
        QStringLiteral("select numfak,nr_paczki,count(*) as n,sum(ilosc) as q,"
                       "max(case when rodz_dok in ('MM','PRW') then 2 else 1 end) as sides from ") +
        maga + QStringLiteral(" where numfak<>'' group by 1,2");
    // Three weighings of 5 in a transfer need 6 lines summing to 30; otherwise they need 3 lines
    // summing to 15. A missing movement group shows up as a null m.n.
    bad << rowsOf(db,
                  QStringLiteral("select w.numfak,w.nr_paczki,w.n,w.q,m.n,m.q from (") + w +
                      QStringLiteral(") w left join (") + m +
                      QStringLiteral(") m on m.numfak=w.numfak and m.nr_paczki=w.nr_paczki "
                                     "where m.n is null or m.n<>w.n*m.sides or m.q<>w.q*m.sides"),
                  QStringLiteral("weighings without their movement lines"));
    // The reverse check finds movement groups whose document and package have no weighing in the
    // year.
    bad << rowsOf(
        db,
        QStringLiteral("select m.numfak,m.nr_paczki from (") + m + QStringLiteral(") m left join (") + w +
            QStringLiteral(") w on m.numfak=w.numfak and m.nr_paczki=w.nr_paczki where w.n is null"),
        QStringLiteral("movement lines without a weighing"));
    // Stock cards of warehouses against the movement lines.
    bad << rowsOf(db,
                  QStringLiteral("select rokmc,magazyn,asort,count(*) from ") + kama +
                      QStringLiteral(" where typm=1 group by 1,2,3 having count(*)>1"),
                  QStringLiteral("two stock-card rows for one key"));
    // Lines with robr=1 are receipts and every other line is an issue. Both are summed per month,
    // warehouse and assortment, over warehouse directions only.
    const QString mv =
        QStringLiteral("select rokmc,magazyn,asort,sum(case when robr=1 then ilosc else 0 end) as p,"
                       "sum(case when robr=1 then 0 else ilosc end) as r from ") +
        maga +
        QStringLiteral(" where magazyn in (select kierunek from kierunki where wsk='M') group by 1,2,3");
    // The full join reports a card row without movements and movements without a card row, as well
    // as differing sums. Only typm=1 card rows take part.
    bad << rowsOf(
        db,
        QStringLiteral("select v.rokmc,v.magazyn,v.asort,v.p,v.r,k.przychody,k.rozchody from (") + mv +
            QStringLiteral(") v full join (select * from ") + kama +
            QStringLiteral(" where typm=1) k on k.rokmc=v.rokmc and k.magazyn=v.magazyn and k.asort=v.asort "
                           "where k.asort is null or v.asort is null or k.przychody<>v.p or k.rozchody<>v.r"),
        QStringLiteral("stock card differs from its movements"));
    // One register row per package of a warehouse document, holding the package's sum.
    const QString pk =
        QStringLiteral("select nr_paczki,sum(ilosc) as q from ") + maga +
        QStringLiteral(" where numfak<>'' and magazyn in (select kierunek from kierunki where wsk='M') "
                       "and rodz_dok<>'PZ' group by 1");
    // Register rows are matched to the year by rokmc starting with the year's digits. PZ lines do
    // not count toward a package's sum.
    bad << rowsOf(db,
                  QStringLiteral("select p.nr_paczki,p.q,r.ilosc from (") + pk +
                      QStringLiteral(") p full join (select * from rejmag where rokmc starting with '") +
                      QString::number(year) +
                      QStringLiteral("') r on r.nr_paczki=p.nr_paczki "
                                     "where p.nr_paczki is null or r.nr_paczki is null or r.ilosc<>p.q"),
                  QStringLiteral("register row differs from its package"));
    // Numbers and packages.
    bad << rowsOf(db,
                  QStringLiteral("select numfak from wazenia where numfak<>''") + inYear +
                      QStringLiteral(" group by 1 having count(distinct nr_paczki)>1"),
                  QStringLiteral("document with two packages"));
    bad << rowsOf(db,
                  QStringLiteral("select nr_paczki from wazenia where numfak<>''") + inYear +
                      QStringLiteral(" group by 1 having count(distinct numfak)>1"),
                  QStringLiteral("package with two numbers"));
    // Every number drawn for the year is a document: the weighings' documents and the transfer
    // documents.
    const int docs = db.ReadInteger(
        QStringLiteral("N"),
        QStringLiteral("select count(*) as n from (select numfak as d from wazenia where numfak<>''") +
            inYear + QStringLiteral(" union select nr_dok from ") + maga +
            QStringLiteral(" where numfak='' and rodz_dok='MM')"),
        -1);
    // The documents counted above are distinct numbers, because union drops duplicates. coalesce
    // gives 0 when the year has no counter row, so an empty year compares 0 with 0.
    const int counted =
        db.ReadInteger(QStringLiteral("N"),
                       QStringLiteral("select coalesce(sum(licznik),0) as n from licznikdok where rok=") +
                           QString::number(year),
                       -1);
    // For example, two documents with counters summing to 3 give "counters 3 for 2 documents".
    if (docs != counted) bad << QStringLiteral("counters %1 for %2 documents").arg(counted).arg(docs);
    return bad;
}

} // namespace wg::test
