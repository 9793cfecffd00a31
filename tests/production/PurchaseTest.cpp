// The purchase station (kinds 2, 3, 4 and 8) on the demo plant: documents of a supplier with
// quarters by ear tag and half-carcasses with their class, the ear-tag limit (also between two
// stations at once), the change of weighings, of a document's supplier and the RW to cutting,
// with the movement lines, stock cards and registers checked after each.
#include "production/Purchase.h"
#include "production/KindsFixture.h"
#include "production/PurchaseDocs.h"

#include "core/Records.h"
#include "core/State.h"
#include "core/StationContext.h"
#include "db/Query.h"
#include "ops/OpsFixture.h"
#include "ops/Save.h"
#include "ops/StationParams.h"
#include "ops/Weighing.h"
#include "production/Cutting.h"

#include <thread>

using namespace wg;

namespace {

// Drives PurchaseStation through its keys and fields on the demo plant, with its question and list
// callbacks replaced so that a test can answer prompts and inspect list requests. Each test opens
// a station of a kind with open() or demoDocument(), types data, then checks the rows of wazenia,
// the year's maga movement lines, rejzak and the stock cards by SQL. open() ends with remember(),
// which takes the invariant snapshot, and bookkeeping() reports only violations not in that
// snapshot, so changes made before open() go unchecked. Some tests call the save functions
// directly, one of them from two threads on connections of their own.
class PurchaseTest : public test::DemoStationTest {
protected:
    // The station is built on the fixture's q and stn, so it is destroyed before the base
    // teardown.
    void TearDown() override {
        s.reset();
        DemoStationTest::TearDown();
    }
    // Stnwsk is set after UstalParam and before the station is built, so the station takes it;
    // MSKAD and MDOKAD become the default source and destination.
    void open(int kind, const QString& stnwsk = "SW03") {
        station(kind, {{"MSKAD", "999"}, {"MDOKAD", "01"}});
        UstalParam(q, stn);
        stn.Stnwsk = stnwsk;
        s = std::make_unique<PurchaseStation>(q, stn);
        // Every question is recorded and answered with `answer`, so a test sets answer=false to
        // decline.
        s->ask = [this](const QString& question) {
            asked << question;
            return answer;
        };
        // List requests are only recorded, so a test can read their condition.
        s->openList = [this](const ListRequest& r) { lists << r; };
        s->FormShow();
        // The baseline is taken after FormShow, so whatever opening the station writes is already
        // counted in it.
        remember();
    }
    void enter(const QString& text) {
        // Same as typing into the focused field and pressing Enter.
        s->setText(s->focus(), text);
        s->key(Qt::Key_Return);
    }
    // "Nowy  dok." and the supplier.
    void newDocument(int supplier) {
        s->key(Qt::Key_F8);
        // A failed ASSERT here ends only this helper; the calling test goes on.
        ASSERT_EQ(s->focus(), Fz::Kod);
        enter(QString::number(supplier));
        ASSERT_TRUE(s->documentOpen()) << lastNotice().toStdString();
    }
    // The bookkeeping of the year: no violation that was not there when the station opened (the
    // demo plant's history has a few of its own), apart from the RW documents, whose lines stamp
    // the purchase weighings instead of weighings of their own number, and their counter steps.
    static int counterGap(const QStringList& lines) {
        // Takes the first line starting with "counters" and returns its second word minus its
        // fourth: "counters 12 x 10" gives 2.
        for (const QString& l : lines)
            if (l.startsWith("counters")) return l.section(' ', 1, 1).toInt() - l.section(' ', 3, 3).toInt();
        // No counters line gives a gap of 0.
        return 0;
    }
    void remember() {
        baseline = test::checkInvariants(q, today.year());
        gap = counterGap(baseline);
    }
    QStringList bookkeeping(const QStringList& rws = {}) {
        const QStringList now = test::checkInvariants(q, today.year());
        QStringList bad;
        for (const QString& line : now) {
            // A line is known if it is a counters line, was in the baseline, or names one of the
            // given RW numbers.
            bool known = line.startsWith("counters") || baseline.contains(line);
            for (const QString& rw : rws)
                known = known || line.contains(rw);
            if (!known) bad << line;
        }
        // Each RW passed may widen the gap by one: baseline gap 2 with one RW expects 3, and
        // anything else adds a line.
        if (counterGap(now) != gap + rws.size()) bad << "counters: " + QString::number(counterGap(now));
        return bad;
    }
    // The stock card of warehouse 01 for an assortment this month: receipts and issues.
    std::pair<double, double> card(const QString& asort) {
        // Only the first row's values are read; the table name carries the year from y() and rokmc
        // is this month as yyyy.MM.
        const DataSet d = q.Open("select przychody,rozchody from kama" + y() +
                                 " where typm=1 and magazyn='01' and asort='" + asort + "' and rokmc='" +
                                 today.toString("yyyy.MM") + "'");
        return {d.number("PRZYCHODY"), d.number("ROZCHODY")};
    }
    // A demo purchase document of a kind at SW04 with at least `rows` weighings.
    void demoDocument(int kind, int rows) {
        open(kind, "SW04");
        // The documents of the day before at SW04; the first one with enough weighings stays
        // selected when the helper returns.
        s->dtChange(today.addDays(-1));
        for (int r = 0; r < s->lists().dok().recordCount(); ++r) {
            s->selectDocument(r);
            if (s->lists().wazenia().recordCount() >= rows) return;
        }
        // Reached only when no document of the day has enough weighings.
        FAIL() << "no purchase document of kind " << kind << " with " << rows << " weighings";
    }

    // Rebuilt by every open(); a test that opens twice resets it first.
    std::unique_ptr<PurchaseStation> s;
    QStringList asked;
    // Returned by every question the station asks.
    bool answer = true;
    QList<ListRequest> lists;
    QStringList baseline;
    // Counter gap at the time of remember().
    int gap = 0;
};

TEST_F(PurchaseTest, QuartersByEarTagIntoADocumentOfTheSupplier) {
    open(2);
    const PurchasePanels& p = s->purchasePanels();
    EXPECT_TRUE(p.tatu && p.quarters && p.waga);
    EXPECT_FALSE(p.klasa || p.pojem);
    EXPECT_EQ(p.rbCwp, "Ctrl+P Ćwierci przednie B200");
    EXPECT_EQ(s->text(Fz::Asort), "B200");
    // A document without a supplier does not open.
    s->key(Qt::Key_F8);
    EXPECT_EQ(p.mode, PurchasePanels::NewSupplier);
    // Enter with an empty supplier leaves the document closed and says so in the label.
    enter("");
    EXPECT_FALSE(s->documentOpen());
    EXPECT_EQ(s->label(Fz::Kod), "Nieustalony kod kontrahenta");
    enter("2001");
    ASSERT_TRUE(s->documentOpen()) << lastNotice().toStdString();
    EXPECT_EQ(p.mode, PurchasePanels::Open);
    EXPECT_EQ(s->focus(), Fz::NrTatu);
    // The ear tag as typed becomes PL and twelve digits; Enter goes on to the weight.
    enter("12 345");
    EXPECT_EQ(s->text(Fz::NrTatu), "PL000000012345");
    EXPECT_EQ(s->focus(), Fz::Brutto);
    // The weight is saved and focus stays on Brutto for the next quarter.
    enter("75.5");
    ASSERT_EQ(s->focus(), Fz::Brutto) << lastNotice().toStdString();
    const QString number = s->nrDok();
    ASSERT_TRUE(number.startsWith("PZ/1/")) << number.toStdString() << lastNotice().toStdString();
    // Stanowisko SW03 is the default of open(); skad and dokad come from the parameters set there.
    EXPECT_EQ(
        count("wazenia", "numfak='" + number +
                             "' and nr_term=2 and kod=2001 and asort='B200' and ilosc=75.5 and "
                             "nr_tatu='PL000000012345' and skad='999' and dokad='01' and stanowisko='SW03'"),
        1);
    // The package number ties the weighing to its movement line and its purchase register entry.
    const QString package = str("select nr_paczki from wazenia where numfak='" + number + "'");
    EXPECT_EQ(count("maga" + y(), "nr_paczki=" + package + " and rodz_dok='PZ' and kod=2001 and ilosc=75.5"),
              1);
    EXPECT_EQ(count("rejzak", "nr_paczki=" + package + " and kod=2001"), 1);
    // Three more quarters, the rear ones chosen with Ctrl+T.
    s->key(Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(s->text(Fz::Asort), "B201");
    // Three more weights on the same ear tag make four quarters in all.
    for (const char* kg : {"74.0", "70.25", "71.75"})
        enter(kg);
    EXPECT_EQ(count("wazenia", "numfak='" + number + "' and nr_tatu='PL000000012345'"), 4);
    EXPECT_EQ(count("wazenia", "numfak='" + number + "' and asort='B201'"), 3);
    // A fifth is refused, whatever is typed: nothing is written.
    notices->shown.clear();
    enter("70");
    EXPECT_EQ(lastNotice(), kEarTagLimit);
    EXPECT_EQ(notices->colours.last(), kRed);
    // Still four rows of the tag in any document: the refused weight wrote nothing.
    EXPECT_EQ(count("wazenia", "nr_tatu='PL000000012345'"), 4);
    // One reversed: a fifth goes in.
    s->setFocus(Fz::WeighGrid);
    s->selectWeighing(0);
    // Delete writes a reversing row with a negative quantity rather than removing the row.
    s->key(Qt::Key_Delete);
    EXPECT_EQ(count("wazenia", "nr_tatu='PL000000012345' and ilosc<0"), 1);
    s->setFocus(Fz::Brutto);
    enter("70");
    EXPECT_EQ(count("wazenia", "nr_tatu='PL000000012345' and ilosc>0"), 5);
    // Five positive rows less one reversal leave four quarters counted.
    EXPECT_EQ(QuartersOfEarTag(q, "PL000000012345", today), 4);
    // Called a second time only to build the failure message.
    EXPECT_TRUE(bookkeeping().isEmpty()) << bookkeeping().join("\n").toStdString();
}

// With a new document's supplier typed, Enter in a known source or destination opens the
// document; an unknown one does not.
TEST_F(PurchaseTest, EnterInTheDirectionsOpensTheNewDocument) {
    open(2);
    // Browsing, Enter in the source goes on to the destination as at every station.
    s->setFocus(Fz::Skad);
    // No document is open, so Enter in Skad only moves on.
    enter("999");
    EXPECT_EQ(s->focus(), Fz::Dokad);
    EXPECT_FALSE(s->documentOpen());
    s->key(Qt::Key_F8);
    // The supplier is typed but not confirmed with Enter.
    s->setText(Fz::Kod, "2001");
    s->setFocus(Fz::Dokad);
    // An unknown destination keeps the document closed.
    enter("QQQ");
    EXPECT_FALSE(s->documentOpen());
    s->setFocus(Fz::Dokad);
    // A known one opens it, and the supplier's name from kartod shows in the label.
    enter("01");
    ASSERT_TRUE(s->documentOpen()) << lastNotice().toStdString();
    EXPECT_TRUE(s->label(Fz::Kod).startsWith(str("select nazwa from kartod where kod=2001")))
        << s->label(Fz::Kod).toStdString();
    EXPECT_EQ(s->focus(), Fz::NrTatu);
}

TEST_F(PurchaseTest, HalfCarcassesTakeTheNextEarTagAndTheirClass) {
    open(3);
    EXPECT_TRUE(s->purchasePanels().klasa);
    EXPECT_FALSE(s->purchasePanels().quarters);
    EXPECT_EQ(s->text(Fz::Asort), "W100");
    newDocument(2004);
    EXPECT_EQ(s->focus(), Fz::NrTatu);
    // Typed as it stands, with no PL prefix.
    enter("17/AB");
    EXPECT_EQ(s->text(Fz::NrTatu), "17/AB") << "no PL number for half-carcasses";
    EXPECT_EQ(s->focus(), Fz::KlasaE);
    // Typed in lower case, saved as 'E'.
    enter("e");
    EXPECT_EQ(s->focus(), Fz::Brutto);
    enter("44.2");
    const QString number = s->nrDok();
    EXPECT_EQ(count("wazenia", "numfak='" + number +
                                   "' and nr_term=3 and nr_tatu='17/AB' and klasae='E' and "
                                   "asort='W100' and ilosc=44.2 and kod=2004"),
              1)
        << lastNotice().toStdString();
    // After a save the tag's number steps by one and its suffix stays.
    EXPECT_EQ(s->text(Fz::NrTatu), "18/AB");
    EXPECT_EQ(s->focus(), Fz::NrTatu);
    // Enter on the filled tag and then on the kept class goes on to the weight.
    s->key(Qt::Key_Return);
    EXPECT_EQ(s->text(Fz::KlasaE), "E") << "the class stays for the next one";
    s->key(Qt::Key_Return);
    enter("45");
    EXPECT_EQ(count("wazenia", "numfak='" + number + "' and nr_tatu='18/AB' and klasae='E'"), 1);
    // The number steps again after the second save.
    EXPECT_EQ(s->text(Fz::NrTatu), "19/AB");
    EXPECT_TRUE(bookkeeping().isEmpty()) << bookkeeping().join("\n").toStdString();
}

TEST_F(PurchaseTest, ContainersAndHandWeighedGoodsByKind) {
    open(4);
    EXPECT_TRUE(s->purchasePanels().pojem);
    EXPECT_FALSE(s->purchasePanels().tatu || s->purchasePanels().klasa);
    EXPECT_EQ(s->text(Fz::Tara), "");
    // The first station goes before the second is opened on the same fixture.
    s.reset();
    open(8);
    EXPECT_FALSE(s->purchasePanels().waga || s->purchasePanels().pojem);
    EXPECT_EQ(s->purchasePanels().bruttoCaption, "Ciężar");
    newDocument(2002);
    // With no scale panel, focus goes from the supplier to the assortment.
    EXPECT_EQ(s->focus(), Fz::Asort);
    // The readings of a scale do not reach the hand-typed weight.
    s->setScaleOn(true);
    s->showReading("12.5");
    EXPECT_EQ(s->text(Fz::Brutto), "");
    // The assortment list offers the P assortments only.
    s->setText(Fz::Asort, "");
    // Ctrl+Z with an empty assortment asks for the list, recorded by openList.
    s->key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_FALSE(lists.isEmpty());
    EXPECT_TRUE(lists.last().condition.contains("asort like 'P%'")) << lists.last().condition.toStdString();
    enter("P501");
    // First Enter confirms P501, second saves 2.5 kg into a PZ document.
    enter("2.5");
    EXPECT_EQ(
        count("wazenia", "nr_term=8 and asort='P501' and ilosc=2.5 and kod=2002 and numfak like 'PZ/%'"), 1)
        << lastNotice().toStdString();
}

TEST_F(PurchaseTest, APositionChangeMovesOnlyTheMarkedRowsAndTheirMovementLines) {
    demoDocument(3, 4);
    // RekWagaB holds the weighing selected by demoDocument().
    const QString number = stn.RekWagaB.NUMFAK, package = QString::number(stn.RekWagaB.NR_PACZKI);
    const DataSet rows =
        q.Open("select klucz,partia,ilosc from wazenia where numfak='" + number + "' order by klucz");
    // The batch of the first row by klucz; the assertion below needs every line of the package to
    // share it.
    const QString oldBatch = rows.str("PARTIA").trimmed();
    const int all = rows.recordCount();
    ASSERT_EQ(count("maga" + y(), "nr_paczki=" + package + " and partia='" + oldBatch + "'"), all);
    // Receipts and issues of W100 before any change.
    const auto [in, out] = card("W100");
    // One string of each row's key, ear tag, class and quantity, compared after the change.
    const QString own =
        "select list(klucz||':'||nr_tatu||':'||klasae||':'||ilosc, ' ') from wazenia where numfak='" +
        number + "'";
    const QString before = str(own);
    // Three rows marked; the new batch typed in the panel.
    s->setFocus(Fz::WeighGrid);
    for (int r : {0, 1, 2})
        s->toggleMark(r);
    s->selectWeighing(1);
    // Enter on a weighing with marks opens the change panel, prefilled with the batch.
    s->key(Qt::Key_Return);
    ASSERT_TRUE(s->purchasePanels().zmiana);
    EXPECT_EQ(s->focus(), Fz::PartiaZm);
    EXPECT_EQ(s->text(Fz::PartiaZm), oldBatch);
    // Typed in lower case; stored as 300W100.
    enter("300w100");
    EXPECT_EQ(s->focus(), Fz::NrTatuZm);
    s->key(Qt::Key_Return);
    EXPECT_EQ(s->focus(), Fz::IloscZm);
    s->key(Qt::Key_Return);
    EXPECT_EQ(s->focus(), Fz::KlasaEZm);
    // Enter through the unchanged fields; the last one asks the single question.
    s->key(Qt::Key_Return);
    EXPECT_EQ(asked, QStringList{"Wykonać zmianę?"});
    EXPECT_FALSE(s->purchasePanels().zmiana) << lastNotice().toStdString();
    EXPECT_EQ(count("wazenia", "numfak='" + number + "' and partia='300W100'"), 3);
    EXPECT_EQ(count("maga" + y(), "nr_paczki=" + package + " and partia='300W100'"), 3);
    // The unmarked rows keep the old batch: with four rows, one line keeps it.
    EXPECT_EQ(count("maga" + y(), "nr_paczki=" + package + " and partia='" + oldBatch + "'"), all - 3);
    EXPECT_TRUE(s->markedKeys().isEmpty());
    // The quantities, ear tags and classes of the rows stay their own.
    EXPECT_EQ(num("select sum(ilosc) from wazenia where numfak='" + number + "'"),
              num("select sum(ilosc) from maga" + y() + " where nr_paczki=" + package));
    EXPECT_EQ(str(own), before);
    // A quantity changed on one row: its line and the stock card follow.
    s->selectWeighing(3);
    const double was = s->lists().wazenia().number("ILOSC");
    s->key(Qt::Key_Return);
    s->setFocus(Fz::IloscZm);
    // Two decimals are kept in the field as typed.
    enter("50.55");
    EXPECT_EQ(s->text(Fz::IloscZm), "50.55") << "no weight cut to one decimal";
    s->setFocus(Fz::IloscZm);
    enter("50.5");
    // Confirms the change of the selected row.
    s->key(Qt::Key_Return);
    EXPECT_EQ(count("wazenia", "numfak='" + number + "' and ilosc=50.5"), 1) << lastNotice().toStdString();
    EXPECT_EQ(count("maga" + y(), "nr_paczki=" + package + " and ilosc=50.5"), 1);
    // Receipts rise by the difference alone: from 48.0 to 50.5 would add 2.5.
    EXPECT_NEAR(card("W100").first - in, 50.5 - was, 1e-6);
    EXPECT_EQ(card("W100").second, out);
    // Said no: nothing changes.
    answer = false;
    // Enter on the grid opens the panel again for the selected row.
    s->key(Qt::Key_Return);
    s->setFocus(Fz::PartiaZm);
    enter("301W100");
    s->setFocus(Fz::KlasaEZm);
    // The question is answered no.
    s->key(Qt::Key_Return);
    EXPECT_EQ(count("wazenia", "partia='301W100'"), 0);
    // Escape closes the panel and returns focus to the grid.
    s->key(Qt::Key_Escape);
    EXPECT_FALSE(s->purchasePanels().zmiana);
    EXPECT_EQ(s->focus(), Fz::WeighGrid);
    EXPECT_TRUE(bookkeeping().isEmpty()) << bookkeeping().join("\n").toStdString();
}

TEST_F(PurchaseTest, ASupplierChangeReachesThePurchaseRegister) {
    demoDocument(2, 2);
    const QString number = stn.RekWagaB.NUMFAK, package = QString::number(stn.RekWagaB.NR_PACZKI);
    const int old = stn.RekWagaB.KOD;
    const int rows = count("wazenia", "numfak='" + number + "'");
    s->setFocus(Fz::DocGrid);
    // Ctrl+Enter on the document grid opens the supplier change.
    s->key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(s->purchasePanels().zmKod);
    EXPECT_EQ(s->focus(), Fz::KodZm);
    // An unknown supplier: the list is offered, nothing changes.
    enter("9999");
    // Exactly one list request, for the unknown code.
    EXPECT_EQ(lists.size(), 1);
    EXPECT_EQ(count("wazenia", "numfak='" + number + "' and kod=" + QString::number(old)), rows);
    s->setFocus(Fz::KodZm);
    enter("2006");
    EXPECT_FALSE(s->purchasePanels().zmKod) << lastNotice().toStdString();
    EXPECT_EQ(count("wazenia", "numfak='" + number + "' and kod=2006"), rows);
    // Every movement line of the package now carries the new supplier.
    EXPECT_EQ(count("maga" + y(), "nr_paczki=" + package + " and kod<>2006"), 0);
    EXPECT_EQ(count("rejzak", "nr_paczki=" + package + " and kod=2006"), 1);
    // The same document stays selected after the change.
    EXPECT_EQ(s->lists().dok().str("NUMFAK").trimmed(), number);
    EXPECT_EQ(stn.RekWagaB.KOD, 2006);
    EXPECT_TRUE(bookkeeping().isEmpty()) << bookkeeping().join("\n").toStdString();
}

TEST_F(PurchaseTest, TheRwRebuildReplacesItsLinesAndTheirStock) {
    demoDocument(2, 4);
    const QString number = stn.RekWagaB.NUMFAK;
    // The document's weighing keys in klucz order, so keys[0..3] match grid rows 0..3.
    const QList<qint64> keys = [&] {
        QList<qint64> k;
        const DataSet d = q.Open("select klucz from wazenia where numfak='" + number + "' order by klucz");
        DataSet row = d;
        for (row.first(); !row.eof(); row.next())
            k << row.integer("KLUCZ");
        return k;
    }();
    const auto issued = [&](const QString& asort) { return card(asort).second; };
    // The document may hold front and rear quarters, so issues of both assortments are summed.
    const double front = issued("B200"), rear = issued("B201");
    const double firstTwo =
        num(QString("select sum(ilosc) from wazenia where klucz in (%1,%2)").arg(keys[0]).arg(keys[1]));
    // The first two rows to cutting.
    s->setFocus(Fz::WeighGrid);
    s->toggleMark(0);
    s->toggleMark(1);
    // Opens the RW panel with the marked rows.
    s->btnTwDprzClick();
    EXPECT_EQ(s->focus(), Fz::RwDir);
    // Choosing the direction stores R10 in ROZBIOR_WO.
    s->cmbRzchCloseUp("R10 Rozbiór");
    EXPECT_EQ(str("select pstring from parametry where nazwa='ROZBIOR_WO'"), "R10");
    // Enter builds the RW.
    s->key(Qt::Key_Return);
    const QString rw = s->lastRw();
    ASSERT_TRUE(rw.startsWith("RW/01/")) << rw.toStdString() << lastNotice().toStdString();
    EXPECT_EQ(count("wazenia", "numfak='" + number + "' and nr_rw='" + rw + "' and data_rw is not null"), 2);
    EXPECT_NEAR(num("select sum(ilosc) from maga" + y() + " where numfak='" + rw +
                    "' and rodz_dok='RW' and kierunek='R10'"),
                firstTwo, 1e-6);
    // The issues rose by exactly the weight of the two rows.
    EXPECT_NEAR(issued("B200") + issued("B201") - front - rear, firstTwo, 1e-6);
    // Total of the document counters, to show the rebuild takes no new number.
    const int counters = int(num("select sum(licznik) from licznikdok"));
    // Built again from the third row alone: the same RW, its lines and their stock replaced.
    s->selectWeighing(2);
    s->btnTwDprzClick();
    s->key(Qt::Key_Return);
    EXPECT_EQ(s->lastRw(), rw);
    const double third = num(QString("select ilosc from wazenia where klucz=%1").arg(keys[2]));
    // Only the third row carries the RW now; the first two lost their stamp.
    EXPECT_EQ(count("wazenia", "nr_rw='" + rw + "'"), 1);
    EXPECT_EQ(count("wazenia", QString("klucz=%1 and nr_rw='%2'").arg(keys[2]).arg(rw)), 1);
    EXPECT_NEAR(num("select sum(ilosc) from maga" + y() + " where numfak='" + rw + "'"), third, 1e-6);
    EXPECT_DOUBLE_EQ(num("select ilosc from rejmag where numfak='" + rw + "'"), third);
    // Issues differ from the start by the third row alone, not by it plus the first two.
    EXPECT_NEAR(issued("B200") + issued("B201") - front - rear, third, 1e-6) << "no stock counted twice";
    EXPECT_EQ(int(num("select sum(licznik) from licznikdok")), counters) << "no second number";
    // Lines naming the RW are tolerated and the counter gap may grow by one.
    EXPECT_TRUE(bookkeeping({rw}).isEmpty()) << bookkeeping({rw}).join("\n").toStdString();
    // The part issued keeps the weight its RW line has.
    PositionChange heavier;
    heavier.ilosc = third + 1;
    Tdmu plain(q, stn);
    // Called without the window, on a plain connection to the same database.
    const SaveResult changed = ChangePositions(plain, {keys[2]}, heavier);
    EXPECT_TRUE(changed.refused);
    EXPECT_TRUE(changed.error.contains("została już wydana do rozbioru w dokumencie " + rw))
        << changed.error.toStdString();
    // The refused change left the quantity as it was.
    EXPECT_NEAR(num(QString("select ilosc from wazenia where klucz=%1").arg(keys[2])), third, 1e-6);
    // A part issued at the cutting station meanwhile stays issued there and is not issued again.
    StationContext other;
    other.Stnwsk = "SW05";
    other.TypStnwsk = 5;
    other.DataDok = today;
    other.par = stn.par;
    other.par.MSKAD = "01";
    // A cutting station issuing from warehouse 01 to R10.
    other.par.MDOKAD = "R10";
    {
        // The scope ends the cutting station's operations before the purchase station goes on.
        StationOps ops(q, other);
        CuttingDoc doc;
        ASSERT_TRUE(IssueToCutting(ops, keys[3], today, doc).ok);
    }
    // The RW number the cutting station gave that row.
    const QString cuttingRw = str(QString("select nr_rw from wazenia where klucz=%1").arg(keys[3]));
    s->selectWeighing(2);
    s->btnTwDprzClick();
    // Rebuilding from the third row does not touch the row issued at the cutting station.
    s->key(Qt::Key_Return);
    EXPECT_EQ(count("wazenia", QString("klucz=%1 and nr_rw='%2'").arg(keys[3]).arg(cuttingRw)), 1)
        << "released by the rebuild";
    s->toggleMark(3);
    s->btnTwDprzClick();
    // With that row marked, the rebuild is refused with a notice naming its assortment and RW.
    s->key(Qt::Key_Return);
    EXPECT_EQ(lastNotice(), "Pozycja " +
                                str(QString("select asort from wazenia where klucz=%1").arg(keys[3])) +
                                " została już wydana do rozbioru w dokumencie " + cuttingRw);
    EXPECT_EQ(count("wazenia", QString("klucz=%1 and nr_rw='%2'").arg(keys[3]).arg(cuttingRw)), 1);
    // The refused rebuild leaves both RWs as they were.
    EXPECT_EQ(count("wazenia", "nr_rw='" + rw + "'"), 1);
}

TEST_F(PurchaseTest, TwoStationsCannotWeighAFifthQuarterOfOneEarTag) {
    open(2);
    newDocument(2001);
    const QString tag = "PL000000077777";
    // A tag typed in full stays as it is.
    enter(tag);
    for (const char* kg : {"70", "71", "72"})
        enter(kg);
    ASSERT_EQ(QuartersOfEarTag(q, tag, today), 3) << lastNotice().toStdString();
    // Two more stations weigh the fourth quarter at once: the first holds its transaction open
    // after its check, the second comes meanwhile.
    std::vector<SaveResult> results(2);
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        // Each thread has its own connection and context, SW06 and SW07, and writes only its own
        // slot of results.
        threads.emplace_back([&, i] {
            // The second save starts while the first is still inside its check.
            if (i == 1) std::this_thread::sleep_for(std::chrono::milliseconds(150));
            Tdm conn;
            StationContext station;
            station.Stnwsk = QString("SW0%1").arg(6 + i);
            station.TypStnwsk = 2;
            station.DataDok = today;
            station.par = stn.par;
            // Without a connection the slot keeps its default result.
            if (!conn.connectWith(db->options())) return;
            StationOps ops(conn, station);
            TRekWaga& rw = station.RekWaga;
            InitRW(rw, today, station);
            rw.SKAD = "999";
            rw.DOKAD = "01";
            rw.ASORT = "B200";
            rw.JM = "KG";
            // Suppliers 2002 and 2003 with 69 and 70 kg.
            rw.KOD = 2002 + i;
            rw.NR_TATU = tag;
            rw.ILOSC = 69 + i;
            rw.NR_TERM = 2;
            rw.STANOWISKO = station.Stnwsk;
            // Types are set on the record before it is saved.
            ops.UstalTypy(rw);
            SaveOptions o;
            o.newDocument = true;
            if (i == 0)
                o.check = [](QString&) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(600));
                    return true;
                };
            results[size_t(i)] = SavePurchase(ops, o);
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_TRUE(results[0].ok) << results[0].error.toStdString();
    // The second save is refused with the ear-tag limit, not failed on an error.
    EXPECT_FALSE(results[1].ok);
    EXPECT_TRUE(results[1].refused);
    EXPECT_EQ(results[1].error, kEarTagLimit);
    EXPECT_EQ(QuartersOfEarTag(q, tag, today), 4);
    // Nothing of SW07 was written.
    EXPECT_EQ(count("wazenia", "nr_tatu='" + tag + "' and stanowisko='SW07'"), 0);
    EXPECT_TRUE(bookkeeping().isEmpty()) << bookkeeping().join("\n").toStdString();
}

} // namespace
