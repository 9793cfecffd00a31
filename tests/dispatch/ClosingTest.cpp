// Closing an order at the dispatch station on the demo plant's dispatch day: the closing choices,
// the container rows, the transfer into the buffer warehouse, an invoiced order, a failing
// transfer, the invoicing program (a stand-in that records its words) and the hand document's
// deletion.
#include "dispatch/DispatchFixture.h"

#include "core/Records.h"
#include "core/State.h"
#include "dispatch/Dispatch.h"
#include "dispatch/Invoicing.h"
#include "tools/demo/DemoPlant.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

using namespace wg;

namespace {

// Builds a DispatchStation over q and stn for each test. Every question the station asks is
// recorded in asked and answered with the current value of answer, and tourOrder() is kept as
// tour.
class OrderClosing : public test::DispatchDbTest {
protected:
    void SetUp() override {
        DispatchDbTest::SetUp();
        if (HasFatalFailure()) return;
        stn.BezWagi = false;
        station = std::make_unique<DispatchStation>(q, stn, nullptr);
        station->markerFolder = dir;
        // answer is read when the question comes, so a test sets it before the key press that
        // asks.
        station->ask = [this](const QString& text, const QString&) {
            asked << text;
            return answer;
        };
        station->FormShow();
        tour = tourOrder();
    }
    void TearDown() override {
        station.reset();
        DispatchDbTest::TearDown();
    }
    // The order from the routes of the day, opened for editing (or viewing).
    bool selectOrder(const QString& nr) {
        // Walks every route of kDispatchDay and every order in each route, leaving the matching
        // order selected in the data module. When nothing matches it returns false with the last
        // row selected.
        TdmWD& wd = station->data();
        wd.OpenTrasy(test::kDispatchDay);
        for (int r = 0; r < wd.trasy().recordCount(); ++r) {
            wd.selectTrasa(r);
            for (int z = 0; z < wd.zamow().recordCount(); ++z) {
                wd.selectZamow(z);
                if (wd.zamow().str("NR_ZAMOW").trimmed() == nr) return true;
            }
        }
        return false;
    }
    bool openOrder(const QString& nr, bool edit = true) {
        // Editing or viewing starts only when the order was found. The return value is what
        // orderEdit or orderView gave, which lets tests see an open being refused.
        return selectOrder(nr) && (edit ? station->orderEdit() : station->orderView());
    }
    // A weighing of the open order stored by the data module.
    void weigh(const QString& asort, double kg) {
        // Fills RekWaga for the open order: batch "140" + asort (e.g. "140W101"), price 7.5,
        // issued from the cold store. An ASSERT failure here returns from weigh only, and the test
        // carries on.
        TRekWaga& rw = stn.RekWaga;
        rw.ASORT = asort;
        rw.ILOSC = kg;
        rw.PARTIA = "140" + asort;
        rw.CENA = 7.5;
        WydSaveOptions o;
        o.magWyd = QString::fromLatin1(trade::demo::kColdStore);
        const SaveResult r = station->data().ZapisWagaWyd(o);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
    }
    QString order() const {
        // Picks the tour's dysponent row by number, dispatch day and customer code.
        return "nr_zamow='" + tour.nr + "' and data='20.05.2024' and kod=" + QString::number(tour.kod);
    }
    int status() { return int(num("select status from dysponent where " + order())); }
    int mm(const QString& where) {
        // Counts the order's MM lines in maga2024 that also satisfy the extra condition.
        return count("maga2024", "rodz_dok='MM' and nr_zamow='" + tour.nr + "' and " + where);
    }
    // What a closing leaves of the order, to compare two closings.
    QString snapshot() {
        // Builds one line per row, with fields trimmed and joined by '|'. The rows come from the
        // order's dysponent row, its weighings, its MM lines, the stock of the weighed and
        // container kinds, and the document counters. Every query is ordered, so equal data gives
        // an equal string, and a closing that draws a new document number changes the result.
        QStringList s;
        const auto rows = [&](const QString& sql) {
            DataSet d = q.Open(sql);
            for (d.first(); !d.eof(); d.next()) {
                QStringList r;
                for (int i = 0; i < d.fields().size(); ++i)
                    r << d.value(i).toString().trimmed();
                s << r.join(u'|');
            }
        };
        rows("select status, magazyn, nr_paczki, ilosc_wyd from dysponent where " + order());
        rows("select asort, sztuki, ilosc, status, magazyn from wazenia where " + order() +
             " order by asort, ilosc, sztuki");
        rows("select robr, magazyn, kierunek, nr_dok, nr_paczki, asort, partia, ilosc, cena, wartosc from "
             "maga2024 "
             "where rodz_dok='MM' and nr_zamow='" +
             tour.nr + "' order by robr, asort, ilosc");
        rows("select typm, magazyn, asort, partia, przychody, rozchody from kama2024 where asort in "
             "('W101','W103','E2','H1','PAL') order by typm, magazyn, asort, partia");
        rows("select licznik from licznikdok order by 1");
        return s.join(u'\n');
    }

    std::unique_ptr<DispatchStation> station;
    Order tour;
    QStringList asked;
    bool answer = true;
};

TEST_F(OrderClosing, ACompletedOrderGetsItsContainersAndMovesToTheBufferTheSameEachTime) {
    // Container mode 2. In the window, add(0) twice and take(1) leave E2 at 2 and H1 at 0, because
    // take does not go below 0.
    stn.par.MWDPOJEM = 2;
    ASSERT_TRUE(openOrder(tour.nr));
    EXPECT_EQ(status(), 2);
    weigh("W101", 10.25);
    weigh("W101", 4.5);
    weigh("W103", 3);
    ClosingOffer shown;
    station->closingWindow = [&](ClosingOffer& o) {
        o.add(0);
        o.add(0);
        o.take(1); // never below 0
        shown = o;
        return int(kCloseCompleted);
    };
    // F11 closes the order; shown keeps the offer as it was after the window's edits.
    station->key(Qt::Key_F11);
    EXPECT_FALSE(station->documentOpen()) << lastNotice().toStdString();
    // Without a printing program: "Zamówienie zakończone", "niezakończone", "Powrót do edycji".
    EXPECT_FALSE(shown.withProgram);
    QStringList captions;
    for (const CloseButton& b : shown.buttons())
        captions << b.caption;
    EXPECT_EQ(captions.join(u';'), "Zamówienie zakończone;Zamówienie niezakończone;Powrót do edycji");
    ASSERT_EQ(shown.containers.size(), 3);
    EXPECT_EQ(shown.containers[0].asort, "E2");
    EXPECT_EQ(shown.containers[0].ile, 2);
    EXPECT_EQ(shown.containers[0].initial, 0);
    // The transfer question is the only one asked, and the fixture answers Yes.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(
        asked[0],
        "Zakończone zamówienie zostanie przeniesione do magazynu BUF- bufor\r\nCzy zakończyć i przenieść ?");

    // Status 3, the order and its weighings in the buffer warehouse, one container row per kind.
    EXPECT_EQ(status(), 3);
    EXPECT_EQ(text("select magazyn from dysponent where " + order()), "BUF");
    // Three goods rows, one per weighing, and three container rows with ilosc 0; E2 carries 2
    // pieces.
    EXPECT_EQ(count("wazenia", order() + " and asort<>kod_poj and status=3 and magazyn='BUF'"), 3);
    EXPECT_EQ(count("wazenia", order() + " and asort=kod_poj and status=3 and ilosc=0"), 3);
    EXPECT_EQ(num("select sztuki from wazenia where " + order() + " and asort='E2' and kod_poj='E2'"), 2);
    EXPECT_TRUE(localLog().contains("Pojemniki:  E2 2, H1 0, PAL 0,"));
    // Two lines per weighing, each side one document and one package.
    const int rows = count("wazenia", order());
    EXPECT_EQ(mm("robr=2 and magazyn='01' and kierunek='BUF'"), rows);
    EXPECT_EQ(mm("robr=1 and magazyn='BUF' and kierunek='01'"), rows);
    EXPECT_EQ(
        int(num("select count(distinct nr_dok) from maga2024 where rodz_dok='MM' and robr=2 and nr_zamow='" +
                tour.nr + "'")),
        1);
    EXPECT_EQ(
        int(num(
            "select count(distinct nr_paczki) from maga2024 where rodz_dok='MM' and robr=1 and nr_zamow='" +
            tour.nr + "'")),
        1);
    // 10.25 + 4.5 = 14.75 kg of W101 moved into the buffer.
    EXPECT_DOUBLE_EQ(num("select sum(ilosc) from maga2024 where rodz_dok='MM' and robr=1 and nr_zamow='" +
                         tour.nr + "' and asort='W101'"),
                     14.75);
    EXPECT_EQ(count("wr_hst", "opis starting 'Zam:  kod:" + QString::number(tour.kod) + " NrDok:" + tour.nr +
                                  " IlePoz:' and opis containing ' 20.05.2024'"),
              1);

    // Closing it again (a second press, another station) leaves exactly the same rows.
    const QString first = snapshot();
    // The second closing goes straight to the data module, with RekWaga rebuilt as another station
    // would have it (status 3, same number, same customer, same container counts). An equal
    // snapshot means no second transfer, no duplicate container rows and no new counter.
    TRekWaga& rw = stn.RekWaga;
    InitRW(rw, test::kDispatchDay, stn);
    rw.NR_ZAMOW = tour.nr;
    rw.KOD = tour.kod;
    rw.STATUS = 3;
    CloseRequest again;
    again.choice = kCloseCompleted;
    again.transfer = true;
    again.containerMode = 2;
    again.containers = shown.containers;
    const CloseResult r = station->data().CLoseDokEnd(again);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(snapshot(), first);
}

TEST_F(OrderClosing, AnInvoicedOrderStaysInvoiced) {
    ASSERT_TRUE(openOrder(tour.nr));
    weigh("W101", 2);
    // Each choice meets status 4, set as if the order were invoiced meanwhile; the closing must
    // leave status and snapshot untouched. Status then goes back to 2 and the order is reopened
    // for the next round.
    for (const int choice : {int(kCloseCompleted), int(kCloseNotCompleted), int(kCloseBack)}) {
        exec("update dysponent set status=4 where " + order()); // invoiced meanwhile on the trade side
        const QString before = snapshot();
        station->closingWindow = [&](ClosingOffer&) { return choice; };
        station->key(Qt::Key_F11);
        EXPECT_FALSE(station->documentOpen());
        EXPECT_EQ(status(), 4) << "choice " << choice;
        EXPECT_EQ(snapshot(), before);
        exec("update dysponent set status=2 where " + order());
        ASSERT_TRUE(openOrder(tour.nr));
    }
    // Leaves the editing, so the checks below open the order afresh.
    station->closingWindow = [&](ClosingOffer&) { return int(kCloseBack); };
    station->key(Qt::Key_F11);
    // Invoiced, it can only be viewed.
    exec("update dysponent set status=4 where " + order());
    // At status 4 editing is refused and viewing is still allowed.
    EXPECT_FALSE(openOrder(tour.nr, true));
    EXPECT_TRUE(openOrder(tour.nr, false));
}

TEST_F(OrderClosing, AFailingTransferLeavesTheOrderOpenAndUnchanged) {
    stn.par.MWDPOJEM = 2;
    ASSERT_TRUE(openOrder(tour.nr));
    weigh("W101", 5);
    weigh("W103", 1.5);
    exec("create exception E_TEST 'przesuniecie odrzucone'");
    // The trigger refuses any MM line into BUF. The whole closing must roll back: the document
    // stays open, status stays 2, and the exception's text is shown.
    exec("create trigger T_TEST_MM for maga2024 before insert as begin "
         "if (new.rodz_dok = 'MM' and new.magazyn = 'BUF') then exception E_TEST; end");
    const QString before = snapshot();
    station->closingWindow = [&](ClosingOffer& o) {
        o.add(1);
        return int(kCloseCompleted);
    };
    station->key(Qt::Key_F11);
    EXPECT_TRUE(station->documentOpen());
    EXPECT_TRUE(lastNotice().contains("przesuniecie odrzucone")) << lastNotice().toStdString();
    EXPECT_EQ(status(), 2);
    EXPECT_EQ(snapshot(), before);

    // A buffer warehouse that does not exist: refused with the reason, nothing written.
    exec("drop trigger T_TEST_MM");
    // Restored below, so the following steps transfer into BUF again.
    st().plant.MagBuf = "XYZ";
    station->key(Qt::Key_F11);
    EXPECT_TRUE(station->documentOpen());
    EXPECT_TRUE(lastNotice().contains("Magazynu bufor XYZ nie ma")) << lastNotice().toStdString();
    EXPECT_EQ(snapshot(), before);
    st().plant.MagBuf = "BUF";

    // A package number 0 is never transferred: refused with the reason, nothing written.
    exec("update dysponent set nr_paczki=0 where " + order());
    // Package number 0 is set both in the database row and in RekWaga.
    stn.RekWaga.NR_PACZKI = 0;
    const QString zero = snapshot();
    station->key(Qt::Key_F11);
    EXPECT_TRUE(station->documentOpen());
    EXPECT_TRUE(lastNotice().contains("nie ma numeru paczki")) << lastNotice().toStdString();
    EXPECT_EQ(snapshot(), zero);

    // Declining the question: status 1 ("niezakończone"), no transfer.
    answer = false;
    // The trigger is gone, so the missing MM rows come from the No answer and not from a failure.
    station->key(Qt::Key_F11);
    EXPECT_FALSE(station->documentOpen());
    EXPECT_EQ(status(), 1);
    EXPECT_EQ(mm("1=1"), 0);
}

TEST_F(OrderClosing, LeavingWithoutClosingPutsBackTheOpeningStatus) {
    // Without weighings: no window, the opening status back.
    int windows = 0;
    station->closingWindow = [&](ClosingOffer&) {
        ++windows;
        return int(kCloseBack);
    };
    // No weighings yet, so F11 opens no window.
    ASSERT_TRUE(openOrder(tour.nr));
    station->key(Qt::Key_F11);
    EXPECT_EQ(windows, 0);
    EXPECT_EQ(status(), 0);
    // "Rezygnacja z zamknięcia": the in-progress mark goes.
    ASSERT_TRUE(openOrder(tour.nr));
    weigh("W101", 1);
    station->key(Qt::Key_F11);
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(status(), 0);
    EXPECT_FALSE(station->documentOpen());
    // Browse mode changes nothing.
    exec("update dysponent set status=1 where " + order());
    ASSERT_TRUE(openOrder(tour.nr, false));
    station->key(Qt::Key_F11);
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(status(), 1);
    // Without invoicing and container modes the order is closed without asking.
    stn.par.PRDRUK = "Bez faktur";
    ASSERT_TRUE(openOrder(tour.nr));
    station->key(Qt::Key_F11);
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(status(), 3);
    EXPECT_EQ(mm("1=1"), 0);
}

// Copies the program named by WG_INVOICE_STANDIN into dir as an executable TARSK.exe and points
// PRDRUK at it. WG_INVOICE_RECORD names the file where that program writes the words it was given.
class Invoicing : public OrderClosing {
protected:
    void SetUp() override {
        OrderClosing::SetUp();
        if (HasFatalFailure()) return;
        record = dir + "invoice-args.txt";
        qputenv("WG_INVOICE_RECORD", record.toLocal8Bit());
        ASSERT_TRUE(QFile::copy(WG_INVOICE_STANDIN, dir + "TARSK.exe"));
        QFile::setPermissions(dir + "TARSK.exe", QFile::permissions(dir + "TARSK.exe") | QFile::ExeOwner);
        stn.par.PRDRUK = "TARSK.exe";
    }
    void TearDown() override {
        // Removed, so later tests do not inherit the record path.
        qunsetenv("WG_INVOICE_RECORD");
        OrderClosing::TearDown();
    }
    QStringList received() {
        // The program runs as its own process, so this polls every 20 ms for up to 10 s until the
        // record appears. It returns one entry per non-empty line, or an empty list when the file
        // never came.
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(record) && t.elapsed() < 10000)
            QThread::msleep(20);
        QFile f(record);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    QString record;
};

TEST_F(Invoicing, TheProgramReceivesItsWordsAndThePasswordIsShownNowhere) {
    ASSERT_TRUE(openOrder(tour.nr));
    weigh("W101", 3);
    ClosingOffer shown;
    station->closingWindow = [&](ClosingOffer& o) {
        shown = o;
        return int(kCloseInvoice);
    };
    station->key(Qt::Key_F11);
    EXPECT_FALSE(station->documentOpen()) << lastNotice().toStdString();
    QStringList captions;
    for (const CloseButton& b : shown.buttons())
        captions << b.caption;
    EXPECT_EQ(captions.join(u';'), "Twórz i drukuj dokument;Zamknij zamówienie;Powrót do edycji");
    EXPECT_EQ(status(), 3);
    const QString pass = st().DbPass;
    // An empty password would make every "contains" check below pass trivially.
    ASSERT_FALSE(pass.isEmpty());
    // The program gets the password itself, while the history line shows ***** in its place; the
    // password must appear in neither the history, the local log nor any notice.
    EXPECT_EQ(received(), (QStringList{"FAKTURA", st().DbUser, pass, "01", QString::number(tour.kod),
                                       "20240520", tour.nr}));
    const QString shownLine = "TARSK.exe FAKTURA " + st().DbUser + " ***** 01 " + QString::number(tour.kod) +
                              " 20240520 " + tour.nr;
    EXPECT_EQ(count("wr_hst", "opis = '" + shownLine + "'"), 1);
    EXPECT_EQ(count("wr_hst", "opis containing '" + pass + "'"), 0);
    EXPECT_FALSE(localLog().contains(pass));
    for (const QString& n : notices->texts)
        EXPECT_FALSE(n.contains(pass));

    // The invoice printed again from the order list ("Druk", invoiced orders only).
    exec("update dysponent set status=4, numfak='FV/7/2024' where " + order());
    // Removing the old record makes received wait for the reprint's file instead of returning the
    // earlier one.
    QFile::remove(record);
    ASSERT_TRUE(selectOrder(tour.nr));
    EXPECT_TRUE(station->printEnabled());
    EXPECT_FALSE(station->deleteEnabled());
    station->orderPrint();
    // The reprint sends DRFA, and the invoice number takes the place of "01".
    EXPECT_EQ(received(), (QStringList{"DRFA", st().DbUser, pass, "FV/7/2024", QString::number(tour.kod),
                                       "20240520", tour.nr}));
}

TEST_F(Invoicing, OnlyABareProgramOfTheProgramFolderIsStarted) {
    const QString exe = st().ExeDir;
    // A bare name in the program folder gives no problem text. Parent paths, absolute paths,
    // subfolders, "..", a missing file and an empty name each give one.
    EXPECT_EQ(invoicingProgramProblem(exe, "TARSK.exe"), "");
    for (const char* bad : {"../TARSK.exe", "/bin/sh", "sub/TARSK.exe", "..", "VureVa.exe", ""}) {
        const QString problem = invoicingProgramProblem(exe, bad);
        EXPECT_FALSE(problem.isEmpty()) << bad;
    }
    // A missing program: the order is closed, the operator told, nothing started.
    stn.par.PRDRUK = "VureVa.exe";
    ASSERT_TRUE(openOrder(tour.nr));
    weigh("W101", 3);
    station->closingWindow = [&](ClosingOffer&) { return int(kCloseInvoice); };
    station->key(Qt::Key_F11);
    // A missing program does not stop the closing: status is 3 and the operator gets a notice.
    EXPECT_EQ(status(), 3);
    EXPECT_TRUE(lastNotice().contains("Brak programu drukującego VureVa.exe")) << lastNotice().toStdString();
    // Gives a started program time to write its record before checking that there is none.
    QThread::msleep(200);
    EXPECT_FALSE(QFile::exists(record));
    // A word with a blank stays one word.
    InvoiceCall c{"FAKTURA", "01", 5, test::kDispatchDay, "Z 1; rm -rf x"};
    // The order number stays a single argument, blanks and ';' included, and the shown command
    // uses the bare program name with the password masked.
    EXPECT_EQ(invoiceArguments(c, "u", "p").last(), "Z 1; rm -rf x");
    EXPECT_EQ(invoiceCommandShown(exe + "TARSK.exe", c, "u"),
              "TARSK.exe FAKTURA u ***** 01 5 20240520 Z 1; rm -rf x");
}

TEST_F(OrderClosing, AHandDocumentIsDeletedFromTheOrderList) {
    // A hand document of customer 1900 with two weighings.
    TRekWaga& rw = stn.RekWaga;
    // A hand document "RZ" for customer 1900 at status 3, saved without an order check. The second
    // save reuses RekWaga, so it lands on the same drawn number, which is read after both saves.
    InitRW(rw, test::kDispatchDay, stn);
    rw.KOD = 1900;
    rw.ROBR = 2;
    rw.STATUS = 3;
    rw.RDOK = "RZ";
    WydSaveOptions o;
    o.handDocument = true;
    o.checkOrder = false;
    rw.ASORT = "W101";
    rw.ILOSC = 2;
    SaveResult r = station->data().ZapisWagaWyd(o);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    rw.ILOSC = 3;
    ASSERT_TRUE(station->data().ZapisWagaWyd(o).ok);
    const QString nr = rw.NR_ZAMOW;
    ASSERT_TRUE(nr.contains("RZ/")) << nr.toStdString();
    const QString where = "nr_zamow='" + nr + "' and data='20.05.2024' and kod=1900";
    ASSERT_EQ(count("dysponent", where), 1);
    TdmWD& wd = station->data();
    bool found = false;
    wd.OpenTrasy(test::kDispatchDay);
    for (int t = 0; t < wd.trasy().recordCount() && !found; ++t) {
        wd.selectTrasa(t);
        for (int z = 0; z < wd.zamow().recordCount() && !found; ++z) {
            wd.selectZamow(z);
            found = wd.zamow().str("NR_ZAMOW").trimmed() == nr;
        }
    }
    ASSERT_TRUE(found);
    // A hand document can be deleted from the list, but it has no invoice to print.
    EXPECT_TRUE(station->deleteEnabled());
    EXPECT_FALSE(station->printEnabled());
    // Reopened for editing, closed with "Zamknij zamówienie": a reopened hand document ("VHZam").
    stn.par.PRDRUK = "TARSK.exe";
    ClosingOffer shown;
    station->closingWindow = [&](ClosingOffer& o) {
        shown = o;
        return int(kCloseOrder);
    };
    ASSERT_TRUE(station->orderEdit());
    station->key(Qt::Key_F11);
    EXPECT_FALSE(station->documentOpen());
    // In the offer, btn13 ("Skasuj ważenia") is visible; closing with kCloseOrder writes one
    // "VHZam" history entry and leaves status 3.
    EXPECT_TRUE(shown.btn13.visible) << "Skasuj ważenia";
    EXPECT_EQ(count("wr_hst", "opis starting 'VHZam:  kod:1900 NrDok:" + nr + "'"), 1);
    EXPECT_EQ(count("dysponent", where + " and status=3"), 1);
    answer = false; // "Czy naprawdę skasować dokument?" — No
    ASSERT_TRUE(selectOrder(nr));
    // Answered No, so both weighings stay.
    station->orderDelete();
    EXPECT_EQ(count("wazenia", where), 2);
    answer = true;
    // Answered Yes, so the weighings and the dysponent row are deleted.
    station->orderDelete();
    EXPECT_EQ(asked.last(), "Czy naprawdę skasować dokument?");
    EXPECT_EQ(count("wazenia", where), 0);
    EXPECT_EQ(count("dysponent", where), 0);
}

} // namespace
