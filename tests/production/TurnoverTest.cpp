// The internal turnover station driven by keys against a scratch database: documents, saves,
// refusals and the fields the save reads.
#include "production/TurnoverFixture.h"

#include "core/Records.h"
#include "core/State.h"
#include "db/Query.h"

using namespace wg;

namespace {

class StationTest : public test::TurnoverTest {
protected:
    QString maga() const { return "maga" + y(); }
    QString kama() const { return "kama" + y(); }
    int history(const QString& like) {
        return q.ReadInteger("N", "select count(*) as n from wr_hst where opis like '" + like + "%'", -1);
    }
    int counters() { return q.ReadInteger("N", "select coalesce(sum(licznik),0) as n from licznikdok", -1); }
};

TEST_F(StationTest, TwoSavesInANewDocumentDrawOneNumberAndOnePackage) {
    open();
    EXPECT_EQ(station->focus(), Fz::Skad);
    newDocument("M01", "P01");
    EXPECT_EQ(station->nrDok(), "Nowy dokument");
    EXPECT_EQ(station->label(Fz::Skad), "Magazyn surowca");
    EXPECT_FALSE(station->panels().docGridVisible);
    EXPECT_FALSE(station->panels().headerEnabled);
    EXPECT_EQ(stn.RekWaga.RDOK, "RW");

    weigh("WOL01", "12.5");
    ASSERT_TRUE(notices->shown.isEmpty()) << lastNotice().toStdString();
    ASSERT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    const QString number = station->nrDok();
    EXPECT_TRUE(number.startsWith("RW/")) << number.toStdString();
    EXPECT_FALSE(station->newDocumentPending());
    EXPECT_FALSE(station->panels().dateEnabled); // the date is fixed after the first save
    EXPECT_EQ(station->text(Fz::Asort), QString());
    EXPECT_EQ(station->text(Fz::Brutto), QString());
    EXPECT_EQ(station->text(Fz::Netto), QString());
    EXPECT_EQ(station->focus(), Fz::Asort);
    // The new document is the selected row of the list, with its weighing.
    EXPECT_EQ(station->lists().dok().str("NUMFAK").trimmed(), number);
    EXPECT_EQ(station->lists().wazenia().recordCount(), 1);
    EXPECT_EQ(history("Fazy nowy dok: " + number + " RW M01 -> P01"), 1);

    weigh("SWI02", "7.25");
    ASSERT_TRUE(notices->shown.isEmpty()) << lastNotice().toStdString();
    EXPECT_EQ(station->nrDok(), number);
    EXPECT_EQ(station->lists().wazenia().recordCount(), 2);
    EXPECT_EQ(history("Fazy nowy dok: "), 1); // the second save numbers nothing

    // One number, one package, both rows in it.
    EXPECT_EQ(rows("wazenia"), 2);
    EXPECT_EQ(rows("wazenia", "numfak='" + number + "' and stanowisko='SW01' and nr_term=1"), 2);
    EXPECT_EQ(q.ReadInteger("N", "select count(distinct nr_paczki) as n from wazenia", 0), 1);
    EXPECT_EQ(counters(), 1);
    EXPECT_EQ(num("select sum(ilosc) from wazenia"), 19.75);
    // Movement lines of the issue, the stock card and the register of the package.
    EXPECT_EQ(rows(maga(), "numfak='" + number +
                               "' and rodz_dok='RW' and magazyn='M01' and kierunek='P01' and robr=2"),
              2);
    EXPECT_EQ(num("select rozchody from " + kama() + " where magazyn='M01' and asort='WOL01'"), 12.5);
    EXPECT_EQ(num("select rozchody from " + kama() + " where magazyn='M01' and asort='SWI02'"), 7.25);
    EXPECT_EQ(rows("rejmag"), 1);
    EXPECT_EQ(num("select ilosc from rejmag"), 19.75);
    // The station's combinations.
    EXPECT_EQ(rows("asort_fazy", "stanowisko='SW01' and nr_term=1 and skad='M01' and dokad='P01'"), 2);
    const QStringList bad = test::checkInvariants(q, tradeYear());
    EXPECT_TRUE(bad.isEmpty()) << bad.join('\n').toStdString();

    // Closing the document and opening it again from the list appends to it.
    press(Qt::Key_F8);
    EXPECT_FALSE(station->documentOpen());
    EXPECT_EQ(station->focus(), Fz::DocGrid);
    EXPECT_EQ(station->lists().dok().recordCount(), 1);
    press(Qt::Key_Return);
    ASSERT_TRUE(station->documentOpen());
    EXPECT_EQ(station->nrDok(), number);
    weigh("WOL01", "1");
    EXPECT_EQ(rows("wazenia", "numfak='" + number + "'"), 3);
    EXPECT_EQ(rows("asort_fazy"), 2); // the same combination adds no row
    EXPECT_EQ(counters(), 1);
}

TEST_F(StationTest, TheWeighingKeepsItsDateAndTheProcessingDateHasItsOwnColumn) {
    open();
    newDocument("P01", "M02");
    station->setFocus(Fz::Asort);
    enter("WOL01");
    // The processing date follows the batch's day number in the year shown.
    station->setProcessingDate(QDate(2024, 7, 1));
    station->setText(Fz::Partia, "045WOL01");
    EXPECT_EQ(station->processingDate(), QDate(2024, 2, 14));
    station->setText(Fz::Partia, "ABC"); // no day number: the date stays
    EXPECT_EQ(station->processingDate(), QDate(2024, 2, 14));
    station->setText(Fz::Partia, "045WOL01");
    station->setText(Fz::PartiaWe, "WE-7");
    station->setFocus(Fz::Brutto);
    enter("3");
    ASSERT_EQ(rows("wazenia"), 1) << lastNotice().toStdString();
    const DataSet r = q.Open("select data,data_obte,partia,partia_we,magazyn,skad,dokad,ilosc from wazenia");
    EXPECT_EQ(r.date("DATA"), stn.DataDok);
    EXPECT_EQ(r.date("DATA_OBTE"), QDate(2024, 2, 14));
    EXPECT_EQ(r.str("PARTIA").trimmed(), "045WOL01");
    EXPECT_EQ(r.str("PARTIA_WE").trimmed(), "WE-7");
    EXPECT_EQ(r.str("MAGAZYN").trimmed(), "M02");
    EXPECT_EQ(r.number("ILOSC"), 3);
}

TEST_F(StationTest, ATransferBetweenTwoWarehousesWritesBothSides) {
    open();
    newDocument("M01", "M02");
    EXPECT_EQ(stn.RekWaga.RDOK, "MM");
    weigh("WOL01", "10");
    ASSERT_TRUE(notices->shown.isEmpty()) << lastNotice().toStdString();
    const QString number = station->nrDok();
    EXPECT_EQ(rows("wazenia"), 1);
    EXPECT_EQ(rows(maga(), "numfak='" + number + "' and magazyn='M01' and kierunek='M02' and robr=2"), 1);
    EXPECT_EQ(rows(maga(), "numfak='" + number + "' and magazyn='M02' and kierunek='M01' and robr=1"), 1);
    EXPECT_EQ(num("select rozchody from " + kama() + " where magazyn='M01' and asort='WOL01'"), 10);
    EXPECT_EQ(num("select przychody from " + kama() + " where magazyn='M02' and asort='WOL01'"), 10);
    const QStringList bad = test::checkInvariants(q, tradeYear());
    EXPECT_TRUE(bad.isEmpty()) << bad.join('\n').toStdString();
}

TEST_F(StationTest, RefusedSavesLeaveNoRowAndNoCounterChange) {
    struct Case {
        const char* name;
        const char* asort;
        const char* brutto;
        bool block;
        QString notice;
        Colour colour;
    };
    const QList<Case> cases = {
        {"empty net", "WOL01", "", false, "Ciężar = 0", kRed},
        {"no assortment", "", "5", false, "Nieustalony asortyment", kRed},
        {"unknown assortment", "XX9", "5", false, "Brak odpowiednika w kartotece asortymentów", kRed},
        {"container code", "E1", "5", false, "Nie można wprowadzać pojemnika jako towar", kRed},
        {"stock block", "WOL01", "5", true, "Ujemny stan w magazynie M01 ( -5.00 ). Blokada wydania", kTeal},
    };
    open();
    newDocument("M01", "P01");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notices->shown.clear();
        notices->colours.clear();
        stn.par.MBLOKWYD = c.block;
        station->setText(Fz::Asort, c.asort);
        station->setText(Fz::Brutto, c.brutto);
        EXPECT_FALSE(station->WriteAsortExecute());
        ASSERT_EQ(notices->shown.size(), 1);
        EXPECT_TRUE(notices->shown[0].contains(c.notice)) << notices->shown[0].toStdString();
        EXPECT_EQ(notices->colours[0], c.colour);
        EXPECT_EQ(rows("wazenia"), 0);
        EXPECT_EQ(rows(maga()), 0);
        EXPECT_EQ(rows("licznikdok"), 0);
        EXPECT_EQ(counters(), 0);
        EXPECT_TRUE(station->newDocumentPending()); // the next save still numbers the document
        EXPECT_EQ(station->nrDok(), "Nowy dokument");
    }
    // Within the tolerance the block lets the issue through.
    stn.par.MBLOKWYD = true;
    st().plant.TBlokWyd = 6;
    notices->shown.clear();
    station->setText(Fz::Asort, "WOL01");
    station->setText(Fz::Brutto, "5");
    EXPECT_TRUE(station->WriteAsortExecute()) << lastNotice().toStdString();
    EXPECT_EQ(rows("wazenia"), 1);
    EXPECT_EQ(counters(), 1);
}

TEST_F(StationTest, HeaderChecksGatherTheirMessages) {
    open();
    press(Qt::Key_F8); // no source, no destination
    EXPECT_FALSE(station->documentOpen());
    ASSERT_EQ(notices->shown.size(), 1);
    EXPECT_TRUE(notices->shown[0].contains("Nieustalony kierunek przychodu"))
        << notices->shown[0].toStdString();
    EXPECT_TRUE(notices->shown[0].contains("Nieustalony kierunek rozchodu"))
        << notices->shown[0].toStdString();
    EXPECT_EQ(station->focus(), Fz::DocGrid); // the document was closed again
    // Two directions of different kinds, neither a warehouse: no document kind.
    notices->shown.clear();
    station->setText(Fz::Skad, "P01");
    station->setText(Fz::Dokad, "K01");
    press(Qt::Key_F8);
    EXPECT_FALSE(station->documentOpen());
    ASSERT_EQ(notices->shown.size(), 1);
    EXPECT_TRUE(notices->shown[0].contains("Nieustalony typ dokumentu"));
}

TEST_F(StationTest, ThePurchaseDirectionAsksForTheCustomerAndMakesAPz) {
    st().plant.RejZakupu = 3;
    open();
    press(Qt::Key_F9);
    enter("999");
    EXPECT_EQ(station->label(Fz::Skad), "ZAKUP");
    enter("M01");
    press(Qt::Key_Return); // "Nowy  dok."
    EXPECT_FALSE(station->documentOpen());
    EXPECT_TRUE(station->panels().kodVisible);
    EXPECT_EQ(station->focus(), Fz::Kod);
    enter("7");
    ASSERT_TRUE(station->documentOpen()) << lastNotice().toStdString();
    EXPECT_EQ(station->label(Fz::Kod), "Hurtownia Mięsna HM");
    EXPECT_EQ(stn.RekWaga.RDOK, "PZ");
    weigh("WOL01", "4");
    ASSERT_EQ(rows("wazenia", "kod=7 and skad='999' and dokad='M01'"), 1) << lastNotice().toStdString();
    EXPECT_TRUE(station->nrDok().startsWith("PZ/3/")) << station->nrDok().toStdString();
    EXPECT_EQ(rows(maga(), "rodz_dok='PZ' and kierunek='999' and magazyn='M01'"), 1);
}

TEST_F(StationTest, TareFromTheContainerCountAndTheContainerWeightFromTheGross) {
    open();
    newDocument("M01", "P01");
    station->setText(Fz::Brutto, "25");
    station->setFocus(Fz::IlePojem);
    enter("4");
    EXPECT_EQ(station->focus(), Fz::Ciezar1Pojem);
    enter("1.5");
    EXPECT_EQ(station->text(Fz::Tara), "6.00");
    EXPECT_EQ(station->text(Fz::Netto).trimmed(), "19.00");
    // F4: one container = gross / count.
    station->setText(Fz::Brutto, "10");
    press(Qt::Key_F4);
    EXPECT_EQ(station->text(Fz::Ciezar1Pojem), "2.50");
    EXPECT_EQ(stn.par.MC1POJEM, 2.5);
    EXPECT_EQ(station->text(Fz::Tara), "10.00");
    EXPECT_EQ(station->text(Fz::Netto), QString()); // nothing left
    EXPECT_EQ(station->focus(), Fz::Asort);
}

TEST_F(StationTest, ChangingTheDateReopensTheDocumentsOfThatDate) {
    open();
    newDocument("M01", "P01");
    weigh("WOL01", "2");
    ASSERT_EQ(rows("wazenia"), 1) << lastNotice().toStdString();
    press(Qt::Key_F8);
    EXPECT_EQ(station->lists().dok().recordCount(), 1);
    EXPECT_FALSE(station->panels().dateEnabled); // fixed until the window closes
    station->dtChange(stn.DataDok.addDays(-1));
    EXPECT_EQ(station->lists().dok().recordCount(), 1);
    // A new window may change it.
    open();
    const QDate day = stn.DataDok;
    station->btnDtClick(-1);
    EXPECT_EQ(stn.DataDok, day.addDays(-1));
    EXPECT_EQ(station->lists().dok().recordCount(), 0);
    station->btnDtClick(1);
    EXPECT_EQ(station->lists().dok().recordCount(), 1);
    EXPECT_TRUE(station->lists().dokSql().contains("stanowisko='SW01' and nr_term =1"));
}

TEST_F(StationTest, ClosingStoresTheStationSettings) {
    open();
    station->setText(Fz::Skad, "M01");
    station->setText(Fz::Dokad, "M02");
    station->setText(Fz::Ciezar1Pojem, "1.25");
    station->setText(Fz::Tara, "2,5");
    station->FormClose();
    EXPECT_EQ(stn.par.MSKAD, "M01");
    EXPECT_EQ(stn.par.MC1POJEM, 1.25);
    EXPECT_EQ(stn.par.MTARA, 2.5);
    EXPECT_EQ(rows("wr_params4", "stnwsk='SW01' and typ=1 and upper(pole)='MSKAD' and pstring='M01'"), 1);
    EXPECT_EQ(rows("wr_params4", "stnwsk='SW01' and typ=1 and upper(pole)='MDOKAD' and pstring='M02'"), 1);
    // The next window starts from them.
    open();
    EXPECT_EQ(station->text(Fz::Skad), "M01");
    EXPECT_EQ(station->text(Fz::Dokad), "M02");
    EXPECT_EQ(station->focus(), Fz::DocGrid);
}

} // namespace

namespace {

// An unknown code opens the lookup list filtered by the typed text, and the list fills the field
// that asked; Ctrl+Z opens the list of the entered field.
TEST_F(StationTest, UnknownCodesOpenTheListFilteredByTheTypedText) {
    open();
    QList<ListRequest> asked;
    station->openList = [&](const ListRequest& r) {
        asked << r;
        if (r.tag == kTagSkad) r.target->setText("M01"); // the operator picks a row
        if (r.nameRoutine) r.nameRoutine();
    };
    press(Qt::Key_F9);
    enter("zz");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].tag, kTagSkad);
    EXPECT_EQ(asked[0].caption, "Kierunki");
    EXPECT_EQ(asked[0].key, "kierunek");
    EXPECT_TRUE(asked[0].condition.startsWith(" Upper(nazwa) like '")) << asked[0].condition.toStdString();
    EXPECT_TRUE(asked[0].condition.contains("ZZ%'")) << asked[0].condition.toStdString();
    EXPECT_EQ(station->focus(), Fz::Skad); // back to the field, now holding the pick
    EXPECT_EQ(station->text(Fz::Skad), "M01");
    EXPECT_EQ(station->label(Fz::Skad), "Magazyn surowca");
    enter("M01");
    enter("P01");
    press(Qt::Key_Return);
    ASSERT_TRUE(station->documentOpen()) << lastNotice().toStdString();
    enter("XX9");
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].tag, kTagAsort);
    EXPECT_TRUE(asked[1].condition.contains("XX9%'"));
    EXPECT_EQ(station->focus(), Fz::Asort);
    // The batch list of the entered batch field: the assortment's batches of the source.
    station->setText(Fz::Asort, "WOL01");
    station->setFocus(Fz::Partia);
    press(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[2].tag, kTagPartia);
    EXPECT_EQ(asked[2].target, station->field(Fz::Partia));
    EXPECT_EQ(asked[2].condition, QString()); // the filter was used once
    EXPECT_EQ(stn.RekWaga.ASORT, "WOL01");
    EXPECT_EQ(stn.RekWaga.MAGWYD, "M01");
}

} // namespace

namespace {

// The station on 31 December, then reopened on 1 January: the new year's counter and tables.
class StationYearTurnTest : public test::TurnoverTest {
protected:
    int tradeYear() const override { return 2025; } // tables of 2024 and 2025
    QDate tradeDay() const override { return QDate(2024, 12, 31); }
    void SetUp() override {
        TurnoverTest::SetUp();
        if (HasFatalFailure()) return;
        exec("insert into kartas2024 select * from kartas2025");
    }
};

TEST_F(StationYearTurnTest, ADocumentOfTheFirstOfJanuaryIsNumberedAndBookedInTheNewYear) {
    open();
    EXPECT_EQ(stn.KartasCurrent, "Kartas2024");
    newDocument("M01", "P01");
    weigh("WOL01", "4");
    ASSERT_TRUE(notices->shown.isEmpty()) << lastNotice().toStdString();
    EXPECT_EQ(station->nrDok(), "RW/12/24/0001");

    open(); // the window again, moved on to the next day
    station->btnDtClick(1);
    EXPECT_EQ(stn.DataDok, QDate(2025, 1, 1));
    EXPECT_EQ(stn.KartasCurrent, "Kartas2025");
    EXPECT_EQ(station->lists().dok().recordCount(), 0); // the documents of the new day
    newDocument("M01", "P01");
    weigh("WOL01", "6");
    ASSERT_TRUE(notices->shown.isEmpty()) << lastNotice().toStdString();
    EXPECT_EQ(station->nrDok(), "RW/01/25/0001");

    EXPECT_EQ(rows("wazenia", "numfak='RW/12/24/0001' and data='31.12.2024'"), 1);
    EXPECT_EQ(rows("wazenia", "numfak='RW/01/25/0001' and data='01.01.2025'"), 1);
    EXPECT_EQ(rows("maga2024", "numfak='RW/12/24/0001' and rokmc='2024.12' and ilosc=4"), 1);
    EXPECT_EQ(rows("maga2025", "numfak='RW/01/25/0001' and rokmc='2025.01' and ilosc=6"), 1);
    EXPECT_EQ(num("select rozchody from kama2025 where magazyn='M01' and asort='WOL01'"), 6);
}

} // namespace
