// The internal turnover (W) station driven by keys against a scratch database: the day's document
// of the pair, saves, refusals, reversals, the pair's lists and the orders panel.
#include "production/TurnoverW.h"
#include "production/TurnoverFixture.h"

#include "core/Records.h"
#include "core/State.h"
#include "db/Query.h"

using namespace wg;

namespace {

class StationWTest : public test::OpsDbTest {
protected:
    void SetUp() override {
        OpsDbTest::SetUp();
        if (HasFatalFailure()) return;
        notices = std::make_shared<test::CapturedNotices>();
        setNoticePresenter(notices);
        st().DbUser = QStringLiteral("SYSDBA");
        stn.TypStnwsk = 10;
        stn.par.NRND = 2;
        stn.par.NBROUND = 1;
        stn.par.MSKAD = "M01";
        stn.par.MDOKAD = "P01";
    }
    void TearDown() override {
        station.reset();
        resetNotices();
        OpsDbTest::TearDown();
    }
    void open() {
        station = std::make_unique<TurnoverWStation>(q, stn);
        station->messageBox = [this](const QString& m) { messages << m; };
        station->FormShow();
    }
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) { station->key(key, mods); }
    void enter(const QString& text) {
        station->setText(station->focus(), text);
        press(Qt::Key_Return);
    }
    // Assortment and weight by keys; Enter in "Ciężar" saves.
    void weigh(const QString& asort, const QString& weight) {
        press(Qt::Key_F5);
        enter(asort);
        ASSERT_EQ(station->focus(), Fz::Brutto);
        enter(weight);
    }
    QString lastNotice() const { return notices->shown.isEmpty() ? QString() : notices->shown.last(); }
    QString maga() const { return "maga" + y(); }
    QString kama() const { return "kama" + y(); }
    int counters() { return q.ReadInteger("N", "select coalesce(sum(licznik),0) as n from licznikdok", -1); }
    void expectInvariants() {
        const QStringList bad = test::checkInvariants(q, tradeYear());
        EXPECT_TRUE(bad.isEmpty()) << bad.join('\n').toStdString();
    }

    std::unique_ptr<TurnoverWStation> station;
    std::shared_ptr<test::CapturedNotices> notices;
    QStringList messages;
};

TEST_F(StationWTest, TheDaysFirstSaveNumbersTheDocumentOfThePairAndTheSecondAppends) {
    open();
    EXPECT_EQ(station->focus(), Fz::Skad); // no document yet today
    EXPECT_TRUE(station->noDocumentYet());
    EXPECT_EQ(station->text(Fz::Skad), "M01");
    EXPECT_EQ(station->label(Fz::Dokad), "Rozbiór");
    weigh("WOL01", "12.5");
    ASSERT_TRUE(notices->shown.isEmpty()) << lastNotice().toStdString();
    ASSERT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    const QString number = station->nrDok();
    EXPECT_TRUE(number.startsWith("RW/")) << number.toStdString();
    EXPECT_FALSE(station->noDocumentYet());
    EXPECT_FALSE(station->panels().dateEnabled);
    EXPECT_EQ(station->text(Fz::Asort), QString());
    EXPECT_EQ(station->text(Fz::Brutto), QString());
    EXPECT_EQ(station->focus(), Fz::Asort);
    EXPECT_EQ(station->lists().weighings().recordCount(), 1);
    EXPECT_EQ(station->lists().asort().recordCount(), 1); // the pair's list learnt the assortment

    weigh("SWI02", "7.25");
    ASSERT_TRUE(notices->shown.isEmpty()) << lastNotice().toStdString();
    EXPECT_EQ(station->nrDok(), number);
    EXPECT_EQ(count("wazenia", "numfak='" + number + "' and stanowisko='SW01' and nr_term=10"), 2);
    EXPECT_EQ(q.ReadInteger("N", "select count(distinct nr_paczki) as n from wazenia", 0), 1);
    EXPECT_EQ(counters(), 1);
    EXPECT_EQ(count(maga(), "numfak='" + number + "' and rodz_dok='RW' and magazyn='M01' and kierunek='P01'"),
              2);
    EXPECT_EQ(num("select rozchody from " + kama() + " where magazyn='M01' and asort='WOL01'"), 12.5);
    EXPECT_EQ(num("select rozchody from " + kama() + " where magazyn='M01' and asort='SWI02'"), 7.25);
    EXPECT_EQ(count("rejmag"), 1);
    EXPECT_EQ(num("select ilosc from rejmag"), 19.75);
    EXPECT_EQ(count("asort_fazy", "stanowisko='SW01' and nr_term=10 and skad='M01' and dokad='P01'"), 2);
    expectInvariants();

    // The next window of the day continues the document and repeats the last assortment.
    open();
    EXPECT_FALSE(station->noDocumentYet());
    EXPECT_EQ(station->nrDok(), number);
    EXPECT_EQ(station->focus(), Fz::Asort);
    EXPECT_EQ(station->text(Fz::Asort), "SWI02");
    EXPECT_EQ(station->label(Fz::Asort), "( KG ) Schab");
    weigh("SWI02", "1");
    EXPECT_EQ(count("wazenia", "numfak='" + number + "'"), 3);
    EXPECT_EQ(counters(), 1);
}

TEST_F(StationWTest, ATransferBetweenWarehousesWritesBothSides) {
    stn.par.MDOKAD = "M02";
    open();
    weigh("WOL01", "10");
    ASSERT_TRUE(notices->shown.isEmpty()) << lastNotice().toStdString();
    const QString number = station->nrDok();
    EXPECT_TRUE(number.startsWith("MM/")) << number.toStdString();
    EXPECT_EQ(count(maga(), "numfak='" + number + "' and magazyn='M01' and kierunek='M02' and robr=2"), 1);
    EXPECT_EQ(count(maga(), "numfak='" + number + "' and magazyn='M02' and kierunek='M01' and robr=1"), 1);
    EXPECT_EQ(num("select przychody from " + kama() + " where magazyn='M02' and asort='WOL01'"), 10);
    expectInvariants();
}

TEST_F(StationWTest, RefusedSavesLeaveNoRowAndNoCounterChange) {
    // A warehouse without a numbering pattern: no document number can be drawn for it.
    exec("insert into kierunki (kierunek,nazwa,wsk,wzor,rn,vpartie) values ('M03','Magazyn bez "
         "wzoru','M','',0,0)");
    struct Case {
        const char* name;
        const char *skad, *dokad, *asort, *weight;
        bool block;
        QString notice;
        Colour colour;
    };
    const QList<Case> cases = {
        {"empty net", "M01", "P01", "WOL01", "", false, "Ciężar = 0", kRed},
        {"no document number", "M03", "P01", "WOL01", "5", false, "Brak wzorca ustalenia numeru dokumentu",
         kTeal},
        {"container code", "M01", "P01", "E1", "5", false, "Nie można wprowadzać pojemnika jako towar", kRed},
        {"stock block", "M01", "P01", "WOL01", "5", true,
         "Ujemny stan w magazynie M01 ( -5.00 ). Blokada wydania", kTeal},
        {"no assortment", "M01", "P01", "", "5", false, "Nieustalony asortyment", kRed},
        {"unknown assortment", "M01", "P01", "XX9", "5", false, "Brak odpowiednika w kartotece asortymentów",
         kRed},
        {"no source", "", "P01", "WOL01", "5", false, "Nieustalony kierunek SKĄD", kRed},
        {"unknown destination", "M01", "Q77", "WOL01", "5", false, "Brak odpowiednika w kartotece kierunków",
         kRed},
        {"no document kind", "P01", "K01", "WOL01", "5", false, "Nieustalony typ dokumentu", kRed},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notices->shown.clear();
        notices->colours.clear();
        stn.par.MBLOKWYD = c.block;
        station->setText(Fz::Skad, c.skad);
        station->setText(Fz::Dokad, c.dokad);
        station->setText(Fz::Asort, c.asort);
        station->setText(Fz::Brutto, c.weight);
        EXPECT_FALSE(station->WriteAsortExecute());
        ASSERT_EQ(notices->shown.size(), 1);
        EXPECT_TRUE(notices->shown[0].contains(c.notice)) << notices->shown[0].toStdString();
        EXPECT_EQ(notices->colours[0], c.colour);
        EXPECT_EQ(count("wazenia"), 0);
        EXPECT_EQ(count(maga()), 0);
        EXPECT_EQ(count("asort_fazy"), 0);
        EXPECT_EQ(counters(), 0);
        EXPECT_TRUE(station->noDocumentYet()); // the next save still numbers the document
    }
    EXPECT_EQ(count("wr_hst", "opis like 'Pusty nr dok.RW M03->P01%'"), 1);
    // A weight that can be saved goes through afterwards.
    stn.par.MBLOKWYD = false;
    station->setText(Fz::Skad, "M01");
    station->setText(Fz::Dokad, "P01");
    station->setText(Fz::Asort, "WOL01");
    station->setText(Fz::Brutto, "5");
    EXPECT_TRUE(station->WriteAsortExecute()) << lastNotice().toStdString();
    EXPECT_EQ(count("wazenia", "numfak<>''"), 1);
    EXPECT_EQ(counters(), 1);
}

TEST_F(StationWTest, ReversingTheSameWeighingTwiceWritesOneNegativeRow) {
    open();
    weigh("WOL01", "12.5");
    weigh("SWI02", "3");
    const QString number = station->nrDok();
    const auto reverse = [&](double qty) {
        press(Qt::Key_F12);
        ASSERT_EQ(station->focus(), Fz::WeighGrid);
        EXPECT_EQ(station->panels().stornoCaption, "Del\rStorno");
        EXPECT_TRUE(station->panels().stornoVisible);
        const DataSet& w = station->lists().weighings();
        for (int r = 0; r < w.recordCount(); ++r) {
            station->selectRow(Fz::WeighGrid, r);
            if (station->lists().weighings().number("ILOSC") == qty) break;
        }
        ASSERT_EQ(station->lists().weighings().number("ILOSC"), qty);
        press(Qt::Key_Delete);
    };
    reverse(12.5);
    EXPECT_EQ(count("wazenia", "ilosc=-12.5 and asort='WOL01' and numfak='" + number + "'"), 1);
    EXPECT_EQ(station->lists().weighings().number("ILOSC"), -12.5); // newest first
    reverse(12.5);
    reverse(-12.5);
    EXPECT_TRUE(notices->shown.isEmpty()) << lastNotice().toStdString();
    EXPECT_EQ(count("wazenia", "ilosc<0"), 1);
    EXPECT_EQ(count(maga(), "ilosc=-12.5 and magazyn='M01' and numfak='" + number + "'"), 1);
    EXPECT_EQ(num("select rozchody from " + kama() + " where magazyn='M01' and asort='WOL01'"), 0);
    expectInvariants();
}

TEST_F(StationWTest, ANewSourceIsStoredAtOnceAndOpensItsOwnDocument) {
    open();
    weigh("WOL01", "4");
    const QString first = station->nrDok();
    press(Qt::Key_F8);
    ASSERT_EQ(station->focus(), Fz::Skad);
    enter("q77"); // unknown: not stored
    EXPECT_EQ(station->label(Fz::Skad), "Brak odpowiednika w kartotece");
    EXPECT_EQ(stn.par.MSKAD, "M01");
    press(Qt::Key_F8);
    press(Qt::Key_Escape); // the stored source again
    EXPECT_EQ(station->text(Fz::Skad), "M01");
    enter("M02");
    EXPECT_EQ(station->focus(), Fz::Dokad);
    EXPECT_EQ(stn.par.MSKAD, "M02");
    EXPECT_EQ(count("wr_params4", "stnwsk='SW01' and typ=10 and upper(pole)='MSKAD' and pstring='M02'"), 1);
    EXPECT_TRUE(station->noDocumentYet());
    EXPECT_EQ(station->nrDok(), QString());
    EXPECT_EQ(station->lists().weighings().recordCount(), 0);
    EXPECT_EQ(station->lists().asort().recordCount(), 0);
    weigh("WOL01", "2");
    ASSERT_TRUE(notices->shown.isEmpty()) << lastNotice().toStdString();
    EXPECT_NE(station->nrDok(), first);
    EXPECT_EQ(count("wazenia", "skad='M02' and numfak='" + station->nrDok() + "'"), 1);
    // Back to the first pair: its document and its weighing.
    press(Qt::Key_F8);
    enter("M01");
    EXPECT_EQ(station->nrDok(), first);
    EXPECT_EQ(station->lists().weighings().recordCount(), 1);
    expectInvariants();
}

TEST_F(StationWTest, AnAssortmentRemovedFromThePairsListComesBackWithItsNextSave) {
    open();
    weigh("WOL01", "3");
    weigh("SWI02", "4");
    press(Qt::Key_F11);
    ASSERT_EQ(station->focus(), Fz::AsortList);
    EXPECT_EQ(station->panels().stornoCaption, "Del\rSkasuj");
    EXPECT_TRUE(station->panels().stornoVisible);
    const DataSet& a = station->lists().asort();
    ASSERT_EQ(a.recordCount(), 2);
    int row = 0;
    while (a.str("ASORT").trimmed() != "WOL01")
        station->selectRow(Fz::AsortList, ++row);
    EXPECT_TRUE(station->btnStornoClick());
    EXPECT_EQ(count("asort_fazy", "asort='WOL01'"), 0);
    EXPECT_EQ(count("asort_fazy", "asort='SWI02'"), 1);
    EXPECT_EQ(station->lists().asort().recordCount(), 1);
    EXPECT_EQ(count("wazenia"), 2); // weighings are not touched
    // The same station weighs it again: its row is stored again.
    exec("update asort_fazy set partia_we='WE-1' where asort='SWI02'");
    weigh("WOL01", "5");
    ASSERT_TRUE(notices->shown.isEmpty()) << lastNotice().toStdString();
    EXPECT_EQ(count("asort_fazy", "asort='WOL01' and stanowisko='SW01' and nr_term=10"), 1);
    EXPECT_EQ(station->lists().asort().recordCount(), 2);
    // Enter in the list takes the assortment, its name and incoming batch.
    press(Qt::Key_F11);
    row = 0;
    while (station->lists().asort().str("ASORT").trimmed() != "SWI02")
        station->selectRow(Fz::AsortList, ++row);
    press(Qt::Key_Return);
    EXPECT_EQ(station->focus(), Fz::Asort);
    EXPECT_EQ(station->text(Fz::Asort), "SWI02");
    EXPECT_EQ(station->text(Fz::PartiaWe), "WE-1");
    EXPECT_EQ(station->label(Fz::Asort), "Schab");
    EXPECT_FALSE(station->text(Fz::Partia).isEmpty()); // a batch is proposed
}

TEST_F(StationWTest, TheOrdersPanelOffersOpenOrdersAndTheirItems) {
    exec(
        "insert into zlec_obr (nr_paczki,lp,nr_zlec,data_o,asort_wg,wsk_end,magazyn,faza,asort,ilosc) values "
        "(501,1,'ZO/1','01.01.2024','WOL01',0,'M01','P01','SWI02',40)");
    exec(
        "insert into zlec_obr (nr_paczki,lp,nr_zlec,data_o,asort_wg,wsk_end,magazyn,faza,asort,ilosc) values "
        "(501,2,'ZO/1','01.01.2024','WOL01',0,'M02','P01','WOL01',10)");
    exec(
        "insert into zlec_obr (nr_paczki,lp,nr_zlec,data_o,asort_wg,wsk_end,magazyn,faza,asort,ilosc) values "
        "(502,1,'ZO/2','01.01.2024','SWI02',0,'M02','P01','SWI02',5)");
    exec(
        "insert into zlec_obr (nr_paczki,lp,nr_zlec,data_o,asort_wg,wsk_end,magazyn,faza,asort,ilosc) values "
        "(503,1,'ZO/3','01.01.2024','SWI02',1,'M01','P01','SWI02',5)"); // finished
    open();
    press(Qt::Key_F3);
    EXPECT_EQ(station->focus(), Fz::NrZlec);
    EXPECT_EQ(station->lists().orders().recordCount(), 2);
    press(Qt::Key_F3, Qt::ShiftModifier); // orders from the source warehouse only
    EXPECT_TRUE(station->panels().zlecSkad);
    EXPECT_FALSE(station->panels().zlecAll);
    EXPECT_EQ(station->lists().orders().recordCount(), 1);
    EXPECT_EQ(station->lists().orders().str("NR_ZLEC").trimmed(), "ZO/1");
    press(Qt::Key_F1);
    ASSERT_EQ(station->focus(), Fz::ZlecGrid);
    press(Qt::Key_Return);
    EXPECT_EQ(station->text(Fz::NrZlec), "ZO/1");
    ASSERT_EQ(station->focus(), Fz::ZlecPozGrid);
    EXPECT_TRUE(station->panels().itemsShown);
    ASSERT_EQ(station->lists().items().recordCount(), 1); // the item of the source warehouse
    press(Qt::Key_Return);
    EXPECT_EQ(station->focus(), Fz::Asort);
    EXPECT_EQ(station->text(Fz::Asort), "SWI02");
    // "Wszystkie" again: both items; Esc from the items goes back to the orders.
    press(Qt::Key_F3, Qt::AltModifier);
    station->setFocus(Fz::ZlecPozGrid);
    EXPECT_EQ(station->lists().items().recordCount(), 2);
    press(Qt::Key_Escape);
    EXPECT_EQ(station->focus(), Fz::ZlecGrid);
    EXPECT_FALSE(station->panels().itemsShown);
    // A number typed in Nr_Zlec narrows the list; the weighing carries the order's number.
    station->setFocus(Fz::NrZlec);
    enter("O/2");
    EXPECT_EQ(station->lists().orders().recordCount(), 1);
    EXPECT_TRUE(station->lists().ordersSql().contains("nr_zlec like '%O/2%'"));
    station->setText(Fz::NrZlec, "ZO/2");
    weigh("SWI02", "2");
    EXPECT_EQ(count("wazenia", "nr_zlec='ZO/2' and asort='SWI02'"), 1) << lastNotice().toStdString();
}

TEST_F(StationWTest, ABatchTypedForAnAssortmentIsProposedAgainOnLaterDays) {
    open();
    press(Qt::Key_F5);
    enter("SWI02");
    EXPECT_EQ(station->text(Fz::Partia),
              QString::number(stn.DataDok.dayOfYear()).rightJustified(3, '0') + "SWI02");
    press(Qt::Key_F7);
    station->setText(Fz::Partia, "RECZNA1");
    press(Qt::Key_F5); // leaving the batch remembers it
    EXPECT_EQ(count("wr_partiel", "stnwsk='SW01' and nr_term=10 and asort='SWI02' and partia='RECZNA1'"), 1);
    station->FormClose();
    stn.DataDok = stn.DataDok.addDays(stn.DataDok.day() > 14 ? -7 : 7); // another day of the year
    open();
    press(Qt::Key_F5);
    enter("SWI02");
    EXPECT_EQ(station->text(Fz::Partia), "RECZNA1");
}

TEST_F(StationWTest, ClosingStoresThePairAndTheDiverterSwitch) {
    stn.par.BZWROTNICA = true;
    open();
    station->setText(Fz::Dokad, "M02");
    station->FormClose();
    EXPECT_EQ(stn.par.MDOKAD, "M02");
    EXPECT_EQ(count("wr_params4", "stnwsk='SW01' and typ=10 and upper(pole)='MDOKAD' and pstring='M02'"), 1);
    EXPECT_EQ(count("wr_params4", "stnwsk='SW01' and typ=10 and upper(pole)='BZWROTNICA' and pinteger=1"), 1);
    EXPECT_EQ(count("wr_params4", "stnwsk='SW01' and typ=10 and upper(pole)='MSKAD' and pstring='M01'"), 1);
}

} // namespace
