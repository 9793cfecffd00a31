// Reversing weighings at the internal turnover station: Delete in the weighings list records the
// negative of the selected weighing, at most once per equal weighing of the document.
#include "production/TurnoverFixture.h"

#include "core/Records.h"
#include "core/State.h"
#include "db/Query.h"

using namespace wg;

namespace {

class ReversalTest : public test::TurnoverTest {
protected:
    QString maga() const { return "maga" + y(); }
    // Selects the list row of the weighing with quantity q (the first such row).
    bool selectWeighing(double qty) {
        const DataSet& w = station->lists().wazenia();
        for (int r = 0; r < w.recordCount(); ++r) {
            station->selectWeighing(r);
            if (station->lists().wazenia().number("ILOSC") == qty) return true;
        }
        return false;
    }
    void reverse(double qty) {
        press(Qt::Key_F12);
        ASSERT_EQ(station->focus(), Fz::WeighGrid);
        EXPECT_EQ(station->panels().stornoCaption, "Del\rStorno");
        ASSERT_TRUE(selectWeighing(qty));
        press(Qt::Key_Delete);
    }
};

TEST_F(ReversalTest, ReversingTheSameWeighingTwiceWritesOneNegativeRow) {
    open();
    newDocument("M01", "P01");
    weigh("WOL01", "12.5");
    weigh("SWI02", "3");
    const QString number = station->nrDok();
    // The weighing being entered is not touched by a reversal.
    station->setText(Fz::Tara, "1.00");
    reverse(12.5);
    EXPECT_EQ(rows("wazenia", "ilosc=-12.5 and asort='WOL01' and numfak='" + number + "'"), 1);
    EXPECT_EQ(station->lists().wazenia().recordCount(), 3);
    EXPECT_EQ(station->lists().wazenia().number("ILOSC"), -12.5); // newest first
    // Again on the positive row, and on the negative one: refused silently.
    reverse(12.5);
    reverse(-12.5);
    EXPECT_TRUE(notices->shown.isEmpty()) << lastNotice().toStdString();
    EXPECT_EQ(rows("wazenia", "ilosc<0"), 1);
    EXPECT_EQ(rows(maga(), "ilosc=-12.5 and magazyn='M01'"), 1);
    EXPECT_EQ(num("select rozchody from kama" + y() + " where magazyn='M01' and asort='WOL01'"), 0);
    EXPECT_EQ(station->text(Fz::Tara), "1.00");
    EXPECT_EQ(stn.RekWaga.SZTUKI, 0);
    // A second equal weighing may be reversed once more.
    station->setText(Fz::Tara, QString());
    weigh("WOL01", "12.5");
    ASSERT_EQ(rows("wazenia", "ilosc=12.5"), 2)
        << lastNotice().toStdString() << messages.join('\n').toStdString();
    reverse(12.5);
    EXPECT_EQ(rows("wazenia", "ilosc=-12.5"), 2) << lastNotice().toStdString();
    const QStringList bad = test::checkInvariants(q, tradeYear());
    EXPECT_TRUE(bad.isEmpty()) << bad.join('\n').toStdString();
}

// The database refuses the row (a plant's own trigger here): the save and the reversal each say
// what failed, with the server's text below, and nothing is written.
TEST_F(ReversalTest, DatabaseFailuresOfSaveAndReversalAreShown) {
    open();
    newDocument("M01", "P01");
    weigh("WOL01", "12.5");
    ASSERT_TRUE(notices->shown.isEmpty()) << lastNotice().toStdString();
    exec("create exception E_TEST_BLOKADA 'Blokada zapisu w tej bazie'");
    exec("create trigger T_TEST_BLOKADA for wazenia before insert as begin "
         "if (new.asort = 'SWI02' or new.ilosc < 0) then exception E_TEST_BLOKADA; end");
    weigh("SWI02", "3");
    ASSERT_EQ(notices->shown.size(), 1);
    EXPECT_TRUE(notices->shown[0].startsWith("Ważenie nie zostało zapisane w bazie danych.\n\n"))
        << notices->shown[0].toStdString();
    EXPECT_TRUE(notices->shown[0].contains("Blokada zapisu w tej bazie"));
    EXPECT_EQ(notices->colours[0], kRed);
    EXPECT_TRUE(messages.isEmpty()); // no small system box
    notices->shown.clear();
    reverse(12.5);
    ASSERT_EQ(notices->shown.size(), 1);
    EXPECT_TRUE(notices->shown[0].startsWith("Storno nie zostało zapisane w bazie danych.\n\n"))
        << notices->shown[0].toStdString();
    EXPECT_TRUE(notices->shown[0].contains("Blokada zapisu w tej bazie"));
    EXPECT_EQ(rows("wazenia", "ilosc<0 or asort='SWI02'"), 0);
    EXPECT_EQ(rows(maga(), "ilosc<0"), 0);
}

TEST_F(ReversalTest, ReversingATransferWritesBothSides) {
    open();
    newDocument("M01", "M02");
    weigh("WOL01", "8");
    reverse(8);
    ASSERT_EQ(rows("wazenia", "ilosc=-8"), 1);
    const QString number = station->nrDok();
    EXPECT_EQ(rows(maga(), "numfak='" + number + "' and ilosc=-8 and magazyn='M01' and robr=2"), 1);
    EXPECT_EQ(rows(maga(), "numfak='" + number + "' and ilosc=-8 and magazyn='M02' and robr=1"), 1);
    EXPECT_EQ(num("select przychody from kama" + y() + " where magazyn='M02' and asort='WOL01'"), 0);
    const QStringList bad = test::checkInvariants(q, tradeYear());
    EXPECT_TRUE(bad.isEmpty()) << bad.join('\n').toStdString();
}

TEST_F(ReversalTest, ReversingAReceiptNamesItsOwnCounterParty) {
    // A purchase receipt, then a transfer document of the same station: the reversal of the
    // receipt takes its own kind and counter-party, not those of the document open last.
    st().plant.RejZakupu = 3;
    open();
    press(Qt::Key_F9);
    enter("999");
    enter("M01");
    press(Qt::Key_Return);
    enter("7");
    ASSERT_TRUE(station->documentOpen()) << lastNotice().toStdString();
    weigh("SWI02", "6");
    const QString pz = station->nrDok();
    press(Qt::Key_F8);
    press(Qt::Key_F9);
    enter("M01");
    enter("M02");
    press(Qt::Key_Return);
    weigh("WOL01", "2");
    press(Qt::Key_F8);
    ASSERT_TRUE(station->lists().locateDok(pz));
    press(Qt::Key_F12);
    ASSERT_TRUE(selectWeighing(6));
    press(Qt::Key_Delete);
    ASSERT_EQ(rows("wazenia", "ilosc=-6 and skad='999' and kod=7"), 1);
    EXPECT_EQ(rows(maga(),
                   "numfak='" + pz + "' and ilosc=-6 and rodz_dok='PZ' and kierunek='999' and magazyn='M01'"),
              1);
    EXPECT_EQ(rows(maga(), "ilosc=-6 and magazyn='M02'"), 0);
}

TEST_F(ReversalTest, TheReversalCountIsLimitedToTheSameDocumentDateAndStation) {
    open();
    newDocument("M01", "P01");
    weigh("WOL01", "5");
    const QString number = station->nrDok();
    // Another station's reversal under the same number on another day does not use up this one.
    exec("insert into wazenia (numfak,asort,ilosc,data,stanowisko,nr_term,skad,dokad,status) values ('" +
         number + "','WOL01',-5,'" + stn.DataDok.addDays(-3).toString("dd.MM.yyyy") +
         "','SW02',1,'M01','P01',3)");
    reverse(5);
    EXPECT_EQ(rows("wazenia", "ilosc=-5 and stanowisko='SW01'"), 1);
    reverse(5);
    EXPECT_EQ(rows("wazenia", "ilosc=-5 and stanowisko='SW01'"), 1);
}

} // namespace
