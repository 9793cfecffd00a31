// Whole saves of weighings as a station drives them: new documents, appended weighings,
// reversals, transfers and purchases, checked by SQL against the bookkeeping invariants.
#include "ops/Save.h"
#include "ops/OpsFixture.h"

#include "core/Records.h"
#include "core/State.h"
#include "db/Query.h"
#include "warehouse/Movement.h"

using namespace wg;

namespace {

class SaveTest : public test::OpsDbTest {
protected:
    void SetUp() override {
        OpsDbTest::SetUp();
        ops = std::make_unique<StationOps>(q, stn);
    }
    // A station's save: fields, document kind, then the save (new document or appended).
    SaveResult save(const QString& skad, const QString& dokad, const QString& asort, double ilosc,
                    bool newDoc) {
        const QString numfak = rw.NUMFAK;
        const int package = rw.NR_PACZKI;
        fill(rw, stn, skad, dokad, asort, ilosc);
        if (!newDoc) {
            rw.NUMFAK = numfak;
            rw.NR_PACZKI = package;
        }
        ops->UstalTypy();
        SaveOptions o;
        o.newDocument = newDoc;
        return ops->ZapiszWazenie(o);
    }
    void expectInvariants() {
        const QStringList bad = test::checkInvariants(q, tradeYear());
        EXPECT_TRUE(bad.isEmpty()) << bad.join('\n').toStdString();
    }
    qint64 lastKey() { return q.ReadInteger("K", "select max(klucz) as k from wazenia", 0); }

    TRekWaga& rw = stn.RekWaga;
    std::unique_ptr<StationOps> ops;
};

} // namespace

TEST_F(SaveTest, DocumentKindFollowsTheKindsOfSourceAndDestination) {
    const struct {
        const char *skad, *dokad, *rdok;
        int robr;
        const char* magazyn;
        int typm;
        bool przesun;
    } cases[] = {
        {"M01", "M02", "MM", 2, "M01", 1, true},  {"K01", "K02", "PRW", 2, "K01", 0, true},
        {"M01", "K01", "RW", 2, "M01", 1, false}, {"999", "M01", "PZ", 1, "M01", 1, false},
        {"P01", "M02", "PW", 1, "M02", 1, false}, {"P01", "K01", "", 0, "", 1, false},
    };
    for (const auto& c : cases) {
        fill(rw, stn, c.skad, c.dokad, "WOL01", 1);
        rw.MAGAZYN.clear();
        ops->UstalTypy();
        EXPECT_EQ(rw.RDOK, c.rdok) << c.skad << "->" << c.dokad;
        EXPECT_EQ(rw.ROBR, c.robr) << c.skad << "->" << c.dokad;
        EXPECT_EQ(rw.MAGAZYN, c.magazyn) << c.skad << "->" << c.dokad;
        EXPECT_EQ(rw.TYPM, c.typm) << c.skad << "->" << c.dokad;
        EXPECT_EQ(rw.PRZESUN, c.przesun) << c.skad << "->" << c.dokad;
    }
}

TEST_F(SaveTest, IssueDocumentNumbersOnceAndAppendsTheRest) {
    const SaveResult first = save("M01", "P01", "WOL01", 12.5, true);
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    EXPECT_EQ(first.attempts, 1);
    EXPECT_FALSE(first.number.isEmpty());
    EXPECT_EQ(rw.NUMFAK, first.number);
    EXPECT_GT(rw.NR_PACZKI, 0);
    ASSERT_TRUE(save("M01", "P01", "WOL01", 7.5, false).ok);
    ASSERT_TRUE(save("M01", "P01", "SWI02", 3, false).ok);

    EXPECT_EQ(count("WAZENIA", "numfak=" + QString("'%1'").arg(first.number)), 3);
    EXPECT_EQ(count("MAGA" + y(), "rodz_dok='RW' and robr=2 and magazyn='M01' and kierunek='P01'"), 3);
    // The register keeps one row per package; later weighings add to it.
    EXPECT_EQ(count("REJMAG"), 1);
    EXPECT_DOUBLE_EQ(num("select ilosc from rejmag"), 23);
    // One stock-card row per assortment, holding the issues.
    EXPECT_DOUBLE_EQ(num("select rozchody from kama" + y() + " where asort='WOL01' and magazyn='M01'"), 20);
    // The combination list holds each direction pair and assortment once.
    EXPECT_EQ(count("ASORT_FAZY"), 2);
    EXPECT_EQ(count("LICZNIKDOK"), 1);
    expectInvariants();
}

TEST_F(SaveTest, BookPriceFollowsTheChangeDateAndValuesTheLine) {
    st().plant.cenaewid = "CENA_1";
    StationOps& o = *ops;
    const QDate change(tradeYear(), 6, 1);
    EXPECT_DOUBLE_EQ(o.dmh().FCenaEwid("WOL01", change), 12.5);           // the day of the change: new price
    EXPECT_DOUBLE_EQ(o.dmh().FCenaEwid("WOL01", change.addDays(-1)), 10); // before it: old price
    st().plant.cenaewid = "";
    EXPECT_DOUBLE_EQ(o.dmh().FCenaEwid("WOL01", change), 0);
    // A stored column name that is not a price column of the card never reaches the statement.
    for (const char* bad : {"CENA_9", "CENA_1,rdb$relation_id", "CENA_1 from rdb$database --", "NAZWA"}) {
        st().plant.cenaewid = bad;
        EXPECT_DOUBLE_EQ(o.dmh().FCenaEwid("WOL01", change), 0) << bad;
    }
    st().plant.cenaewid = "CENA_1";
    stn.DataDok = change;
    ASSERT_TRUE(save("M01", "P01", "WOL01", 2, true).ok);
    EXPECT_DOUBLE_EQ(num("select wartosc from maga" + y()), 25);
    EXPECT_DOUBLE_EQ(num("select cena_ewid from maga" + y()), 12.5);
}

TEST_F(SaveTest, TransferBetweenWarehousesWritesBothSides) {
    ASSERT_TRUE(save("M01", "M02", "WOL01", 10, true).ok);
    ASSERT_TRUE(save("M01", "M02", "WOL01", 5, false).ok);
    EXPECT_EQ(count("MAGA" + y(), "robr=2 and magazyn='M01' and kierunek='M02' and rodz_dok='MM'"), 2);
    EXPECT_EQ(count("MAGA" + y(), "robr=1 and magazyn='M02' and kierunek='M01' and rodz_dok='MM'"), 2);
    EXPECT_DOUBLE_EQ(num("select rozchody from kama" + y() + " where magazyn='M01'"), 15);
    EXPECT_DOUBLE_EQ(num("select przychody from kama" + y() + " where magazyn='M02'"), 15);
    // The record is left as the station filled it.
    EXPECT_EQ(rw.MAGAZYN, "M01");
    EXPECT_EQ(rw.ROBR, 2);
    // Between two directions of another kind: two lines, no stock card, no register.
    ASSERT_TRUE(save("K02", "K01", "SWI02", 4, true).ok);
    EXPECT_EQ(count("MAGA" + y(), "rodz_dok='PRW'"), 2);
    EXPECT_EQ(count("KAMA" + y(), "magazyn in ('K01','K02')"), 0);
    expectInvariants();
}

TEST_F(SaveTest, ReceiptsPurchasesAndReversalsKeepTheBooks) {
    ASSERT_TRUE(save("P01", "M02", "WOL01", 8, true).ok); // PW
    const qint64 pw = lastKey();
    ASSERT_TRUE(save("P01", "M02", "WOL01", 8, false).ok);
    st().plant.RejZakupu = 2;
    ASSERT_TRUE(save("999", "M01", "SWI02", 30, true).ok); // PZ: the purchase register
    ASSERT_TRUE(save("999", "M01", "SWI02", 20, false).ok);
    EXPECT_EQ(count("REJZAK"), 1);
    EXPECT_EQ(count("MAGA" + y(), "rodz_dok='PZ' and fv=1 and rf=1 and typz=1 and rej=2"), 2);

    // Two equal weighings: two reversals allowed, the third refused, a negative row never.
    ASSERT_TRUE(ops->Storno(pw).ok);
    const qint64 negative = lastKey();
    EXPECT_DOUBLE_EQ(num("select ilosc from wazenia where klucz=" + QString::number(negative)), -8);
    EXPECT_TRUE(ops->Storno(pw).ok);
    const int rows = count("WAZENIA");
    EXPECT_FALSE(ops->Storno(pw).ok);
    EXPECT_FALSE(ops->Storno(negative).ok);
    EXPECT_EQ(count("WAZENIA"), rows);
    EXPECT_DOUBLE_EQ(num("select przychody from kama" + y() + " where magazyn='M02'"), 0);
    expectInvariants();
}

// The station writes the unit as the dictionary gives it (upper case) while the card holds "kg":
// a reversal writes the unit and group of the movement line it reverses, so one document never
// mixes the two.
TEST_F(SaveTest, ReversalWritesTheUnitOfTheMovementItReverses) {
    for (const bool transfer : {false, true}) {
        fill(rw, stn, "M01", transfer ? "M02" : "P01", "WOL01", 6);
        rw.JM = "KG";
        rw.GRUPA = "WOL";
        ops->UstalTypy();
        SaveOptions o;
        o.newDocument = true;
        ASSERT_TRUE(ops->ZapiszWazenie(o).ok);
        const QString numfak = rw.NUMFAK;
        TRekWaga back;
        StationOps reversal(q, stn, back);
        ASSERT_TRUE(reversal.Storno(lastKey()).ok) << q.LastError.toStdString();
        const QString doc = "numfak='" + numfak + "'";
        EXPECT_EQ(count("MAGA" + y(), doc + " and ilosc<0"), transfer ? 2 : 1);
        EXPECT_EQ(
            count("MAGA" + y(), doc + " and (jm is distinct from 'KG' or grupa_as is distinct from 'WOL')"),
            0)
            << numfak.toStdString();
    }
    expectInvariants();
}

TEST_F(SaveTest, MissingPatternStopsTheSaveAndLeavesNothing) {
    exec("update kierunki set wzor='' where kierunek='M01'");
    const SaveResult r = save("M01", "P01", "WOL01", 1, true);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.noPattern);
    EXPECT_EQ(r.error, "Brak wzorca ustalenia numeru dokumentu");
    EXPECT_TRUE(rw.NUMFAK.isEmpty());
    for (const char* t : {"WAZENIA", "LICZNIKDOK", "REJMAG", "ASORT_FAZY"})
        EXPECT_EQ(count(t), 0) << t;
    EXPECT_EQ(count("MAGA" + y()), 0);
}

// A statement refused by the database in the middle of a save: the save is reported failed and
// nothing of it remains, the counter included; the next save after the cause is gone works.
TEST_F(SaveTest, FailureInsideTheSaveLeavesNoRowAnywhere) {
    ASSERT_TRUE(save("M01", "P01", "WOL01", 5, true).ok);
    const QString firstNumber = rw.NUMFAK;
    exec("create exception e_test 'odmowa zapisu'");
    const int hist = count("WR_HST");
    exec("create trigger t_fail for REJMAG before insert as begin exception e_test; end");
    rw.NUMFAK.clear();
    const SaveResult r = save("M01", "P01", "SWI02", 4, true);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("odmowa zapisu")) << r.error.toStdString();
    EXPECT_EQ(r.attempts, 1);
    EXPECT_TRUE(rw.NUMFAK.isEmpty());
    EXPECT_EQ(count("WAZENIA", "asort='SWI02'"), 0);
    EXPECT_EQ(count("MAGA" + y(), "asort='SWI02'"), 0);
    EXPECT_EQ(count("KAMA" + y(), "asort='SWI02'"), 0);
    EXPECT_EQ(count("ASORT_FAZY", "asort='SWI02'"), 0);
    EXPECT_EQ(count("REJMAG"), 1);
    EXPECT_EQ(count("WR_HST"), hist);
    EXPECT_EQ(q.ReadInteger("N", "select sum(licznik) as n from licznikdok", 0), 1);
    exec("drop trigger t_fail");
    expectInvariants();

    // Appending to the first document works again, and a new document takes the next number.
    rw.NUMFAK = firstNumber;
    ASSERT_TRUE(save("M01", "P01", "SWI02", 4, true).ok);
    EXPECT_NE(rw.NUMFAK, firstNumber);
    expectInvariants();
}

// A history line that cannot be written never costs the weighing it accompanies: the save is
// whole, only the history line is missing (and logged).
TEST_F(SaveTest, FailedHistoryLineLeavesTheSaveWhole) {
    ASSERT_TRUE(save("M01", "P01", "WOL01", 5, true).ok);
    exec("create exception e_test 'odmowa zapisu'");
    exec("create trigger t_fail for WR_HST before insert as begin exception e_test; end");
    const int hist = count("WR_HST");
    const SaveResult r = save("M01", "P01", "SWI02", 4, true);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(count("WAZENIA", "asort='SWI02'"), 1);
    EXPECT_EQ(count("MAGA" + y(), "asort='SWI02'"), 1);
    EXPECT_EQ(count("WR_HST"), hist);
    expectInvariants();
}

TEST(Weighing, BatchDateAndBlanks) {
    const QDate doc(2024, 5, 20);
    EXPECT_EQ(DataPartii("045WOL01", doc), QDate(2024, 2, 15));
    EXPECT_EQ(DataPartii("WOL01", doc), QDate(2024, 1, 1));
    EXPECT_EQ(DataPartii("7A", doc), QDate(2024, 1, 8));
    EXPECT_EQ(UsunSpacje("a   b  c d"), "a b c d");
    EXPECT_TRUE(WeightField("SUMA_KG"));
    EXPECT_FALSE(WeightField("CENA"));
}

TEST_F(SaveTest, StoredRowLoadsBackAndDispatchRowIsWrittenOnce) {
    ASSERT_TRUE(save("M01", "P01", "WOL01", 12.5, true).ok);
    exec("update wazenia set kod_op='X', kod_poj='E1'");
    TRekWaga back;
    StationOps reader(q, stn, back);
    ASSERT_TRUE(reader.InitQRW(lastKey()));
    EXPECT_EQ(back.KOD_POJ, "E1");
    EXPECT_EQ(back.NUMFAK, rw.NUMFAK);
    EXPECT_DOUBLE_EQ(back.ILOSC, 12.5);
    EXPECT_EQ(back.KIERUNEK, "P01");
    EXPECT_FALSE(reader.InitQRW(lastKey() + 100));

    back.NR_ZAMOW = "Z/9";
    back.KOD = 7;
    back.MAGAZYN = "M01";
    back.DATA = stn.DataDok;
    ASSERT_TRUE(reader.PiszDysp(1)) << q.LastError.toStdString();
    ASSERT_TRUE(reader.PiszDysp(1));
    EXPECT_EQ(count("DYSPONENT", "nr_zamow='Z/9'"), 1);
}

// The combination list knows which combinations are stored and skips them. Removing one from the
// list (the W station's assortment list) must not leave a list that still believes it stored:
// the next save of the combination stores its row again, whichever station's list removed it.
TEST_F(SaveTest, ACombinationRemovedFromTheListIsStoredAgainByTheNextSave) {
    const QString fazy = "stanowisko='SW01' and nr_term=1 and skad='M01' and dokad='P01' and asort='WOL01'";
    ASSERT_TRUE(save("M01", "P01", "WOL01", 2, true).ok);
    ASSERT_TRUE(save("M01", "P01", "WOL01", 3, false).ok); // now known to the list
    ASSERT_EQ(count("asort_fazy", fazy), 1);
    ASSERT_TRUE(ops->UsunZWykazuR("M01", "P01", "WOL01"));
    EXPECT_EQ(count("asort_fazy", fazy), 0);
    ASSERT_TRUE(save("M01", "P01", "WOL01", 4, false).ok);
    EXPECT_EQ(count("asort_fazy", fazy), 1);

    // Removed by another station object of the process (another window, another connection's
    // list): this list forgets too.
    TRekWaga other;
    StationOps elsewhere(q, stn, other);
    ASSERT_TRUE(save("M01", "P01", "WOL01", 5, false).ok);
    ASSERT_TRUE(elsewhere.UsunZWykazuR("M01", "P01", "WOL01"));
    ASSERT_TRUE(save("M01", "P01", "WOL01", 6, false).ok);
    EXPECT_EQ(count("asort_fazy", fazy), 1);
    // Only the pair's assortment of this station and kind goes.
    ASSERT_TRUE(save("M01", "P01", "SWI02", 1, false).ok);
    ASSERT_TRUE(elsewhere.UsunZWykazuR("M01", "P01", "WOL01"));
    EXPECT_EQ(count("asort_fazy", "asort='SWI02'"), 1);
    expectInvariants();
}
