// The dispatch station's controller on the demo plant's dispatch day, with the scale simulator on a
// pseudo-terminal (protocol 6 with the scale's stability indicator): an order weighed line by line
// from the scale, a reversal, a scanned weight barcode, corrections and the keypad; the rows left
// checked by SQL.
#include "dispatch/ScaleStation.h"

#include "core/State.h"
#include "support/CutProxy.h"
#include "tools/demo/DemoPlant.h"

#include <QFile>

using namespace wg;

using test::DispatchStationTest;

TEST_F(DispatchStationTest, AnOrderWeighedFromTheScaleReversedAndScanned) {
    open();
    openTour();
    const Order tour = tourOrder();
    EXPECT_EQ(count("dysponent", "nr_zamow='" + tour.nr + "' and status=2"), 1) << "in progress";
    EXPECT_TRUE(station->documentOpen());
    EXPECT_EQ(station->panels().label7, QStringLiteral("Niezważone: 5"));

    // Three lines from the scale: priced in the order, from the category's price list, unpriced.
    ASSERT_TRUE(weigh("W101", 10.25));
    ASSERT_TRUE(weigh("W103", 6.4));
    ASSERT_TRUE(weigh("W112", 7.95));
    EXPECT_EQ(station->panels().label7, QStringLiteral("Niezważone: 2"));
    EXPECT_EQ(station->sumaKgNetto().trimmed(), QStringLiteral("24.60"));

    // The W103 weighing reversed from the weighings view.
    station->aSetWazeniaExecute();
    const TdmWD& wd = station->data();
    int row = -1;
    for (int r = 0; r < wd.wazenia().recordCount(); ++r)
        if (wd.wazenia().rows().data[r][wd.wazenia().rows().column("ASORT")].toString().trimmed() == "W103")
            row = r;
    ASSERT_GE(row, 0);
    station->selectWeighing(row);
    ASSERT_TRUE(station->btnStornoClick());
    EXPECT_FALSE(station->btnStornoClick()) << "reversed once: not again";

    // One package of the chain's own barcode scanned: W104, 5.250 kg.
    station->aSkanExecute();
    ASSERT_TRUE(station->panels().scanning);
    const QString code = ean(QString::fromLatin1(trade::demo::kTourBarcodePrefix) + "05250");
    station->scan(code);
    EXPECT_TRUE(station->scanResult().startsWith("5.25 kg   W104")) << station->scanResult().toStdString();
    station->endScanning();
    EXPECT_TRUE(station->panels().scaleOn) << "reading is back after scanning";

    // Every column of the rows.
    const QString sql = "select kod, trasa, magazyn, nr_zamow, asort, ilosc, cena, upust, status, "
                        "stanowisko, kod_op, partia, ean "
                        "from wazenia where nr_zamow='" +
                        tour.nr + "' order by klucz";
    const DataSet rows = q.Open(sql);
    ASSERT_EQ(rows.recordCount(), 5);
    const double orderPrice =
        num("select cena from zamsprz where nr_zamow='" + tour.nr + "' and asort='W101'");
    const QString cat = text(QString("select nrceny from kartod where kod=%1").arg(tour.kod)).left(1);
    const double listPrice =
        num(QString("select cena from p_cennik2024(%1, '20.05.2024', '30.12.1899', '%2', 'W103', '01')")
                .arg(tour.kod)
                .arg(cat));
    const double upust = num(QString("select upust from kartod where kod=%1").arg(tour.kod));
    struct Want {
        const char* asort;
        double ilosc, cena, upust;
    } want[] = {{"W101", 10.25, orderPrice, 0},
                {"W103", 6.4, listPrice, upust},
                {"W112", 7.95, 0, upust},
                {"W103", -6.4, listPrice, upust},
                {"W104", 5.25, -1, -1}};
    DataSet r = rows;
    int i = 0;
    for (r.first(); !r.eof(); r.next(), ++i) {
        SCOPED_TRACE(want[i].asort);
        EXPECT_EQ(r.integer("KOD"), tour.kod);
        EXPECT_EQ(r.integer("TRASA"), tour.route);
        EXPECT_EQ(r.str("MAGAZYN").trimmed(), "01");
        EXPECT_EQ(r.str("NR_ZAMOW").trimmed(), tour.nr);
        EXPECT_EQ(r.str("ASORT").trimmed(), want[i].asort);
        EXPECT_DOUBLE_EQ(r.number("ILOSC"), want[i].ilosc);
        if (want[i].cena >= 0) {
            EXPECT_DOUBLE_EQ(r.number("CENA"), want[i].cena);
        }
        if (want[i].upust >= 0) {
            EXPECT_DOUBLE_EQ(r.number("UPUST"), want[i].upust);
        }
        EXPECT_EQ(r.integer("STATUS"), 3);
        EXPECT_EQ(r.str("STANOWISKO").trimmed(), "SW05");
        EXPECT_EQ(r.str("KOD_OP").trimmed(), "");
        EXPECT_FALSE(r.str("PARTIA").trimmed().isEmpty());
    }
    EXPECT_GT(listPrice, 0);
    EXPECT_EQ(r.rows().data[4][r.rows().column("EAN")].toString().trimmed(), code);
    EXPECT_EQ(count("wr_hst", "opis containing 'nieustalona cena' and opis containing 'W112'"), 1);
    EXPECT_EQ(count("wr_hst", "opis starting with 'STORNO: " + tour.nr + " asort:W103 6.400'"), 1);
    EXPECT_EQ(count("dysponent", "nr_zamow='" + tour.nr + "' and status=2"), 1);

    // Closed without the order window's choices: the status it had when opened.
    station->OpenCLoseDokExecute();
    EXPECT_FALSE(station->documentOpen());
    EXPECT_EQ(count("dysponent", "nr_zamow='" + tour.nr + "' and status=0"), 1);
}

TEST_F(DispatchStationTest, AnUnstableScaleOrASecondEnterSavesNothingMore) {
    open();
    openTour();
    // Unstable: nothing stored, the notice, gross and net cleared.
    station->setFocus(Wd::Asort);
    station->setText(Wd::Asort, "W101");
    station->key(Qt::Key_Return);
    pickBatch();
    sim->setWeight(4.5);
    wait([&] { return std::abs(loop->LastWeight() - 4.5) < 1e-9; });
    sim->setStable(false);
    station->key(Qt::Key_Return);
    wait([&] { return !station->busy(); });
    EXPECT_FALSE(station->lastSaveOk());
    EXPECT_EQ(lastNotice(), QStringLiteral("Wskazania wagi nie są stabilne"));
    EXPECT_EQ(count("wazenia", "data='20.05.2024'"), 0);

    // Stable again: Enter, Enter and Ctrl+Z while the first save runs store one weighing.
    sim->setStable(true);
    waitFreshStableReadings();
    station->setFocus(Wd::Brutto);
    EXPECT_TRUE(station->key(Qt::Key_Return));
    EXPECT_TRUE(station->busy());
    EXPECT_TRUE(station->key(Qt::Key_Return));
    EXPECT_TRUE(station->key(Qt::Key_Z, Qt::ControlModifier));
    EXPECT_FALSE(station->WriteAsortExecute());
    wait([&] { return !station->busy(); });
    EXPECT_TRUE(station->lastSaveOk()) << lastNotice().toStdString();
    EXPECT_EQ(count("wazenia", "data='20.05.2024'"), 1);
    EXPECT_EQ(num("select ilosc from wazenia where data='20.05.2024'"), 4.5);

    // An order closed at another station meanwhile takes no weighing: the reason is shown.
    exec("update dysponent set status=3 where nr_zamow='" + tourOrder().nr + "'");
    EXPECT_FALSE(weigh("W103", 2));
    EXPECT_TRUE(lastNotice().contains("zamknięte na innym stanowisku")) << lastNotice().toStdString();
    EXPECT_EQ(count("wazenia", "data='20.05.2024'"), 1);
}

TEST_F(DispatchStationTest, WithoutTheScaleBezZapisuWritesNothingAndSaysSo) {
    open(false);
    openTour();
    QFile marker(folder + "/BezZapisu.dat");
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    typed("W101", "3.5");
    EXPECT_TRUE(station->WriteAsortExecute());
    EXPECT_EQ(count("wazenia", "data='20.05.2024'"), 0);
    EXPECT_TRUE(lastNotice().contains("nie zostało zapisane")) << lastNotice().toStdString();
    EXPECT_TRUE(localLog().contains("BezZapisu.dat: ważenie nie zostało zapisane"));
    QFile::remove(folder + "/BezZapisu.dat");

    // Typed weights are checked: zero, and pieces that are not whole.
    station->setText(Wd::Brutto, "0");
    EXPECT_FALSE(station->WriteAsortExecute());
    EXPECT_EQ(lastNotice(), QStringLiteral("Ciężar = 0"));
    typed("D407", "2.5");
    EXPECT_FALSE(station->WriteAsortExecute());
    EXPECT_TRUE(lastNotice().startsWith("Ilość sztuk musi być całkowita")) << lastNotice().toStdString();
    EXPECT_EQ(count("wazenia", "data='20.05.2024'"), 0);
}

TEST_F(DispatchStationTest, ScannedCodesAreCheckedMatchedWholeAndTakenOnce) {
    open(false);
    openTour();
    station->aSkanExecute();
    const QString prefix = QString::fromLatin1(trade::demo::kTourBarcodePrefix);
    const QString good = ean(prefix + "01234");
    QString bad = good;
    bad[12] = QChar(u'0' + (good[12].digitValue() + 1) % 10);
    struct Case {
        QString code, said;
        int rows;
    } cases[] = {
        {bad, "Błędny odczyt kodu: zła cyfra kontrolna", 0},
        {good.left(12), "Błędny odczyt kodu", 0},
        // Only the first six digits of the chain's prefix: no customer code, the plant's own layout
        // names an assortment that does not exist.
        {ean(prefix.left(6) + "901234"), "310409 Brak odpowiednika w kartotece asortymentowej", 0},
        {good, "1.23 kg   W104", 1},
        // The same package again into the same order: refused.
        {good, "1.23 kg   W104", 1},
    };
    for (const Case& c : cases) {
        station->scan(c.code);
        EXPECT_TRUE(station->scanResult().startsWith(c.said)) << station->scanResult().toStdString();
        EXPECT_EQ(count("wazenia", "data='20.05.2024'"), c.rows) << c.code.toStdString();
    }
    EXPECT_TRUE(station->scanResult().endsWith("nie zapisano"));
    EXPECT_TRUE(lastNotice().contains("był już zeskanowany")) << lastNotice().toStdString();
    EXPECT_EQ(num("select ilosc from wazenia where data='20.05.2024'"), 1.234)
        << "the code's grams, not a display";
    station->endScanning();
}

TEST_F(DispatchStationTest, ACorrectionKeepsWhatItDoesNotChangeAndRefusesContainers) {
    open(false);
    openTour();
    typed("W101", "2.35");
    ASSERT_TRUE(station->WriteAsortExecute());
    // Stored finer than the screen shows it (as a scanned package's grams are).
    exec("update wazenia set ilosc=2.345 where data='20.05.2024'");
    station->aSetWazeniaExecute();
    station->btnZmAsoClick();
    ASSERT_TRUE(station->panels().correction);
    EXPECT_EQ(station->text(Wd::NettoZm).trimmed(), "2.35") << "shown rounded";

    // A container code is refused as goods.
    const QString containers = st().plant.KodyPojemSql;
    st().plant.KodyPojemSql = "'W105'";
    station->setText(Wd::AsortZm, "W105");
    station->key(Qt::Key_Return);
    EXPECT_EQ(station->lbAsortZm(), "Nie można wprowadzać pojemnika jako towar");
    st().plant.KodyPojemSql = containers;

    // Another assortment: the new price, the quantity as stored (not its display), after Yes.
    notices->answer = true;
    station->setText(Wd::AsortZm, "W103");
    station->key(Qt::Key_Return);
    EXPECT_EQ(station->focus(), Wd::NettoZm);
    station->key(Qt::Key_Return);
    station->key(Qt::Key_Return);
    EXPECT_FALSE(station->panels().correction);
    EXPECT_EQ(count("wazenia", "asort='W103' and ilosc=2.345"), 1);
    EXPECT_EQ(count("wr_hst", "opis containing 'Zmiana Asort:' and opis containing 'W101 -> W103'"), 1);

    // Reversed, it cannot be corrected.
    station->aSetWazeniaExecute();
    ASSERT_TRUE(station->btnStornoClick());
    station->selectWeighing(1);
    station->btnZmAsoClick();
    EXPECT_FALSE(station->panels().correction);
    EXPECT_EQ(lastNotice(), "Nie można zmieniać kodu asortymentu który był stornowany");
}

TEST_F(DispatchStationTest, TheKeypadAndAHandDocumentsCustomer) {
    open(false);
    // "12a3" confirmed looks customer 123 up; an unknown one says so.
    station->btnNewDokClick();
    EXPECT_EQ(station->focus(), Wd::Kod);
    station->setText(Wd::Kod, "19a00");
    station->keypadEnter();
    EXPECT_TRUE(station->orderSelected());
    EXPECT_TRUE(station->documentOpen());
    EXPECT_TRUE(station->handDocument());
    EXPECT_EQ(station->text(Wd::Kod), "1900");

    // The keypad: the first key replaces the selected text, the next appends; "Przerwij" restores.
    station->setFocus(Wd::Brutto);
    station->setFocus(Wd::Asort);
    station->setText(Wd::Asort, "W10");
    station->setFocus(Wd::Brutto);
    station->setFocus(Wd::Asort);
    station->keypad("5");
    EXPECT_EQ(station->text(Wd::Asort), "5");
    station->keypad("5");
    EXPECT_EQ(station->text(Wd::Asort), "55");
    station->keypadAbort();
    EXPECT_EQ(station->text(Wd::Asort), "W10");

    // The first weighing numbers the document.
    station->setText(Wd::Asort, "W101");
    station->keypadEnter();
    pickBatch();
    station->setText(Wd::Brutto, "3.5");
    ASSERT_TRUE(station->WriteAsortExecute()) << lastNotice().toStdString();
    EXPECT_EQ(station->nrDok(), "RZ/2405010001");
    EXPECT_EQ(count("wazenia", "nr_zamow='RZ/2405010001' and kod=1900"), 1);
    EXPECT_EQ(count("dysponent", "nr_zamow='RZ/2405010001' and kod=1900"), 1);
    EXPECT_FALSE(station->FormCloseQuery()) << "an edited document with weighings is open";
}

TEST_F(DispatchStationTest, ADayWithoutItsYearsProceduresLeavesTheDayAsItWas) {
    open(false);
    station->dtChange(QDate(2031, 5, 20));
    EXPECT_EQ(station->date(), test::kDispatchDay);
    EXPECT_EQ(stn.DataDok, test::kDispatchDay);
    EXPECT_TRUE(lastNotice().startsWith("Brak tabel rocznych")) << lastNotice().toStdString();
    EXPECT_TRUE(lastNotice().contains("Maga2031")) << lastNotice().toStdString();
    EXPECT_FALSE(station->data().trasy().isEmpty()) << "the routes of the day stay";
    station->btnDtClick(-1);
    EXPECT_EQ(station->date(), test::kDispatchDay.addDays(-1));
}

// A day change brings the year's procedures up to date: the administrator's station replaces an
// outdated one; anyone else's only checks them, and a missing one keeps the day as it was.
TEST_F(DispatchStationTest, ADayChangeBringsTheYearsProceduresUpToDate) {
    const auto description = [&] {
        return text("select rdb$description from rdb$procedures where rdb$procedure_name='PBL_DAJ_ZAM0_2024'");
    };
    const QString current = description();
    ASSERT_FALSE(current.isEmpty());
    exec("comment on procedure PBL_DAJ_ZAM0_2024 is 'stara wersja'");
    st().DbUser = "SYSDBA";
    open(false);
    station->btnDtClick(-1);
    EXPECT_EQ(station->date(), test::kDispatchDay.addDays(-1)) << lastNotice().toStdString();
    EXPECT_EQ(description(), current) << "replaced by the day change";
    EXPECT_EQ(stn.DataDok, test::kDispatchDay.addDays(-1));

    st().DbUser = "OPERATOR";
    exec("drop procedure PBL_SUMA_KG_M2024");
    station->btnDtClick(1);
    EXPECT_EQ(station->date(), test::kDispatchDay.addDays(-1));
    EXPECT_TRUE(lastNotice().startsWith("Brakujące procedury")) << lastNotice().toStdString();
    EXPECT_TRUE(lastNotice().contains("PBL_SUMA_KG_M2024")) << lastNotice().toStdString();
}

// The server goes away while the operator saves: the save's first read meets the broken connection
// and attaching again is refused (a proxy in front of the test server). The save ends as a failed
// one with the Polish text in the notice window, nothing stored and nothing thrown; once the server
// is back and the connection restored, the same weighing saved again lands once.
TEST_F(DispatchStationTest, ReadMeetingALostConnectionFailsTheSaveInPolishAndTheNextSaveLands) {
    test::CutProxy proxy(test::TestServer::host().section(u'/', 1).toInt());
    q.disconnect();
    ASSERT_TRUE(q.connectWith(proxy.through(*db))) << q.LastError.toStdString();
    open(false);
    openTour();
    typed("W101", "2.75");
    const QString failed = QStringLiteral("Nieudany zapis ważenia.\r\nOperację trzeba powtórzyć");

    proxy.refuse(true);
    proxy.arm(test::CutProxy::Cut::BeforeRequest);
    bool saved = true;
    EXPECT_NO_THROW(saved = station->WriteAsortExecute());
    EXPECT_FALSE(saved);
    EXPECT_EQ(proxy.cuts(), 1) << "the save sent nothing to the database";
    // The read's failure, not a statement's: the query layer's text under the station's.
    EXPECT_EQ(lastNotice(), failed + QStringLiteral("\r\n\r\n") + Tdm::lostText());
    // Saved again while the server is still away: the same, and nothing waits for it.
    EXPECT_NO_THROW(saved = station->WriteAsortExecute());
    EXPECT_FALSE(saved);
    EXPECT_TRUE(lastNotice().startsWith(failed)) << lastNotice().toStdString();
    EXPECT_TRUE(lastNotice().contains(Tdm::lostText())) << lastNotice().toStdString();
    EXPECT_FALSE(station->busy());

    proxy.refuse(false);
    // The station window's connection watch probes until the connection is back.
    wait([&] { return q.probe(); });
    ASSERT_TRUE(q.isConnected()) << q.LastError.toStdString();
    ASSERT_TRUE(station->WriteAsortExecute()) << lastNotice().toStdString();
    EXPECT_EQ(count("wazenia", "data='20.05.2024' and ilosc=2.75"), 1);
    EXPECT_EQ(count("wazenia", "data='20.05.2024'"), 1);
}
