// The stations of kinds 3, 5 and 9 from the main window: the choice of station and kind, "Ważenie",
// the station window driven by keys, and the rows it left checked by SQL; the day's carcass receipt
// card of the purchases read back from its PDF.
#include "production/KindsFixture.h"

#include "batches/Receipt.h"
#include "core/Config.h"
#include "core/State.h"
#include "core/Station.h"
#include "db/Query.h"
#include "labels/LabelTools.h"
#include "ops/StationParams.h"
#include "production/ui/CuttingWindow.h"
#include "production/ui/PurchaseWindow.h"
#include "production/ui/SpiceWindow.h"
#include "shell/StationScale.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/StationWindows.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace wg;

namespace {

// Each test first writes the station parameters with station(kind) and then the configuration with
// configure(kind); the main window reads the station name SW03 and the kind from that
// configuration.
class KindsEndToEnd : public test::DemoStationTest {
protected:
    // The main window of a program folder whose configuration names SW03 and the kind.
    void configure(int kind) {
        // The file is written with CRLF line ends under [Main]: User, Pass and Ibpths point at the
        // test server's database, and Stnwsk and TypStnwsk pick the station and its kind.
        QFile ini(dir + "WRB.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Main]\r\nUser=SYSDBA\r\nPass=" + test::TestServer::password().toUtf8() + "\r\nIbpths=" +
                  db->path().toUtf8() + "\r\nStnwsk=SW03\r\nTypStnwsk=" + QByteArray::number(kind) + "\r\n");
        ini.close();
        // DbUser is set again after InitConfig, so it is SYSDBA whichever value the load left.
        InitConfig(dir);
        st().DbUser = "SYSDBA";
    }
};

// Keys go to the control the station has focused, as the operator's keyboard would.
template <class W> void keys(W* w, const QString& text, Qt::Key end = Qt::Key_Return) {
    // The station object, not Qt's focus, decides where keys go: its focus() field is mapped to a
    // widget, so the test follows the station's own field order, and the end key (Return by
    // default) moves it on.
    QWidget* target = w->widget(w->station().focus());
    ASSERT_NE(target, nullptr);
    if (!text.isEmpty()) QTest::keyClicks(target, text);
    QTest::keyClick(target, end);
}

// Kind 9 issues spice: MSKAD 04 and MDOKAD R20 become skad and dokad of the weighing and magazyn
// and kierunek of the RW line.
TEST_F(KindsEndToEnd, SpiceIssueFromTheMainWindow) {
    if (!KindEnabled(9)) GTEST_SKIP() << "kind 9 is not enabled in this build";
    station(9, {{"MSKAD", "04"}, {"MDOKAD", "R20"}, {"BCPRZP", "1;4"}});
    configure(9);
    // The window factory for kind 9 is registered so that clicking Ważenie opens a SpiceWindow.
    registerStationWindow(9, [](StationSession& s, QWidget* parent) { return new SpiceWindow(s, parent); });
    MainWindow mw;
    StationScale loop;
    mw.control().loop = &loop;
    mw.afterLogin();
    mw.show();
    ASSERT_EQ(mw.control().choice().TypStnwsk, 9);
    ASSERT_TRUE(mw.wazenieButton()->isEnabled());

    QString number;
    bool opened = false;
    // The station window is modal, so mouseClick below does not return until it closes; the
    // zero-delay timer runs this lambda inside that modal loop, where activeModalWidget is the new
    // window. An ASSERT in the lambda only leaves the lambda, which is why opened is checked after
    // the click.
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<SpiceWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        opened = true;
        SpiceStation& s = w->station();
        EXPECT_EQ(s.focus(), Sp::Asort);
        EXPECT_EQ(s.text(Sp::Dokad), "R20");
        // One scanned code fills both the assortment and the batch: the row later has asort P506
        // and partia 042P506, and focus jumps to Partia with the batch already in it.
        keys(w, "p506042p506"); // the package's code, upper-cased as scanned
        EXPECT_EQ(s.focus(), Sp::Partia);
        EXPECT_EQ(s.text(Sp::Partia), "042P506");
        // Return accepts the prefilled batch; the next keys give the quantity 0.75, after which
        // focus is at AsortP.
        keys(w, QString());
        keys(w, "0.75");
        EXPECT_EQ(s.focus(), Sp::AsortP);
        // The text typed at AsortP is stored as nr_zlec with the day appended: D405 becomes
        // "D405/" followed by today as dd.MM.yyyy. The grid's single row shows the weighing is
        // saved before Ctrl+Q.
        keys(w, "D405");
        number = s.documentNumber();
        EXPECT_EQ(w->grid()->rowCount(), 1);
        // Ctrl+Q on the focused control closes the station window, which ends the modal loop and
        // lets mouseClick return.
        QTest::keyClick(w->widget(s.focus()), Qt::Key_Q, Qt::ControlModifier);
    });
    QTest::mouseClick(mw.wazenieButton(), Qt::LeftButton);
    ASSERT_TRUE(opened);
    // No notice may be left from the run; lastNotice is empty when nothing was shown.
    EXPECT_EQ(lastNotice(), QString());
    ASSERT_FALSE(number.isEmpty());
    const QString day = today.toString("dd.MM.yyyy");
    // The weighing carries the document number both as numfak and as nr_rw, with data_rw equal to
    // the day, terminal 9 and station SW03.
    EXPECT_EQ(count("wazenia", "numfak='" + number +
                                   "' and asort='P506' and ilosc=0.75 and partia='042P506' and "
                                   "skad='04' and dokad='R20' and nr_term=9 and stanowisko='SW03' "
                                   "and nr_zlec='D405/" +
                                   day +
                                   "' and nr_rw=numfak and "
                                   "data_rw='" +
                                   day + "'"),
              1);
    // The store movement sits in the year's table maga<year> as an RW out of store 04 towards R20.
    EXPECT_EQ(count("maga" + y(), "numfak='" + number +
                                      "' and asort='P506' and ilosc=0.75 and rodz_dok='RW' "
                                      "and magazyn='04' and kierunek='R20'"),
              1);
    // The station keeps the last document number as its MNUMFAK parameter; upper() matches the
    // field name in any case.
    EXPECT_EQ(
        count("wr_params4", "stnwsk='SW03' and typ=9 and upper(pole)='MNUMFAK' and pstring='" + number + "'"),
        1);
}

// Kind 5 issues carcasses to cutting: MSKAD 01 and MDOKAD R10 become magazyn and kierunek of the
// RW line.
TEST_F(KindsEndToEnd, IssueToCuttingFromTheMainWindow) {
    if (!KindEnabled(5)) GTEST_SKIP() << "kind 5 is not enabled in this build";
    station(5, {{"MSKAD", "01"}, {"MDOKAD", "R10"}});
    configure(5);
    registerStationWindow(5, [](StationSession& s, QWidget* parent) { return new CuttingWindow(s, parent); });
    MainWindow mw;
    StationScale loop;
    mw.control().loop = &loop;
    mw.afterLogin();
    mw.show();
    ASSERT_EQ(mw.control().choice().TypStnwsk, 5);

    QString number, tag;
    qint64 klucz = 0;
    double weight = 0;
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<CuttingWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        opened = true;
        CuttingStation& s = w->station();
        ASSERT_GT(w->grid()->rowCount(), 1);
        // F1: half-carcasses; Enter in the list issues the selected one.
        QTest::keyClick(w->grid(), Qt::Key_F1);
        // After F1 the list holds meat kind 3; its current row is read before Enter, because
        // issuing removes it from the grid.
        EXPECT_EQ(s.meatKind(), 3);
        const int rows = w->grid()->rowCount();
        klucz = s.list().integer("KLUCZ");
        weight = s.list().number("ILOSC");
        tag = s.list().str("NR_TATU").trimmed();
        // listRow maps the list's current record to the grid row, whose column 0 shows the tag.
        EXPECT_EQ(w->grid()->item(s.listRow(), 0)->text(), tag);
        // Enter issues the selected record: the grid loses one row and the station holds the new
        // RW number.
        QTest::keyClick(w->grid(), Qt::Key_Return);
        number = s.rwNumber();
        EXPECT_EQ(w->grid()->rowCount(), rows - 1);
        // btnExitClick closes the window without keys, ending the modal loop.
        s.btnExitClick();
    });
    QTest::mouseClick(mw.wazenieButton(), Qt::LeftButton);
    ASSERT_TRUE(opened);
    EXPECT_EQ(lastNotice(), QString());
    ASSERT_FALSE(number.isEmpty());
    const QString day = today.toString("dd.MM.yyyy");
    // The issued weighing keeps its key and nr_term 3 and gains the issue's nr_rw and data_rw.
    EXPECT_EQ(
        count("wazenia", QString("klucz=%1 and nr_term=3 and nr_rw='%2' and data_rw='%3' and nr_tatu='%4'")
                             .arg(klucz)
                             .arg(number, day, tag)),
        1);
    // The RW line's quantity is the issued ILOSC as QString::number prints it, e.g. 45.6 compared
    // as ilosc=45.6.
    EXPECT_EQ(count("maga" + y(), "numfak='" + number +
                                      "' and rodz_dok='RW' and magazyn='01' and kierunek='R10' "
                                      "and ilosc=" +
                                      QString::number(weight)),
              1);
}

// One line of the text whose words, separated by runs of blanks, are `words`.
bool hasLine(const QString& text, const QStringList& words) {
    // simplified() trims the line and turns every run of whitespace into one space, so "1   45.6
    // 101/5 U" matches {"1","45.6","101/5","U"} whatever gaps the PDF text has between columns.
    for (const QString& line : text.split(u'\n'))
        if (line.simplified() == words.join(u' ')) return true;
    return false;
}

// Kind 3 buys half-carcasses: MSKAD 999 and MDOKAD 01 become kierunek and magazyn of the PZ lines.
TEST_F(KindsEndToEnd, HalfCarcassPurchaseFromTheMainWindowAndTheDaysCard) {
    if (!KindEnabled(3)) GTEST_SKIP() << "kind 3 is not enabled in this build";
    station(3, {{"MSKAD", "999"}, {"MDOKAD", "01"}});
    configure(3);
    registerStationWindow(3,
                          [](StationSession& s, QWidget* parent) { return new PurchaseWindow(s, parent); });
    MainWindow mw;
    StationScale loop;
    mw.control().loop = &loop;
    mw.afterLogin();
    mw.show();
    ASSERT_EQ(mw.control().choice().TypStnwsk, 3);

    QString number;
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<PurchaseWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        opened = true;
        PurchaseStation& s = w->station();
        // Assortment W100 is preset when the window opens, and the class field KlasaE is shown for
        // this kind.
        EXPECT_EQ(s.text(Fz::Asort), "W100");
        EXPECT_TRUE(w->widget(Fz::KlasaE)->isVisibleTo(w));
        // F8: a new document of supplier 2005; the ear tag, the class and the weight by keys.
        QTest::keyClick(w->widget(s.focus()), Qt::Key_F8);
        ASSERT_EQ(s.focus(), Fz::Kod);
        keys(w, "2005");
        ASSERT_TRUE(s.documentOpen()) << lastNotice().toStdString();
        EXPECT_EQ(s.focus(), Fz::NrTatu);
        keys(w, "101/5");
        EXPECT_EQ(s.focus(), Fz::KlasaE);
        // Class "u" is stored upper-cased as U.
        keys(w, "u");
        EXPECT_EQ(s.focus(), Fz::Brutto);
        keys(w, "45.6");
        // The number is read after the first weighing; it must start with PZ/.
        number = s.nrDok();
        // The next half-carcass: the tag went on by one, the class stays.
        EXPECT_EQ(static_cast<QLineEdit*>(w->widget(Fz::NrTatu))->text(), "102/5");
        keys(w, QString());
        keys(w, QString());
        keys(w, "43.2");
        EXPECT_EQ(w->weighingsGrid()->rowCount(), 2);
        // Column 5 of the weighings grid holds the tag, column 4 the batch and column 0 the check
        // mark.
        EXPECT_EQ(w->weighingsGrid()->item(1, 5)->text(), "102/5");
        // The first one marked in the list and given another batch through the change panel.
        QTest::keyClick(w->widget(s.focus()), Qt::Key_F12);
        ASSERT_EQ(s.focus(), Fz::WeighGrid);
        w->weighingsGrid()->item(0, 0)->setCheckState(Qt::Checked);
        EXPECT_TRUE(s.marked(0));
        EXPECT_FALSE(s.marked(1));
        // The captured notices answer yes to the confirmation "Wykonać zmianę?" asked when Return
        // starts the change.
        notices->answer = true;
        keys(w, QString());
        ASSERT_EQ(s.focus(), Fz::PartiaZm);
        EXPECT_TRUE(w->widget(Fz::PartiaZm)->isVisibleTo(w));
        // The batch field is cleared so that 200w100 replaces its text; it is stored upper-cased.
        static_cast<QLineEdit*>(w->widget(Fz::PartiaZm))->clear();
        keys(w, "200w100");
        // Three Returns go through the rest of the change panel; after them the panel is hidden,
        // only checked row 0 has the new batch and its mark is cleared.
        for (int i = 0; i < 3; ++i)
            keys(w, QString());
        EXPECT_FALSE(w->widget(Fz::PartiaZm)->isVisibleTo(w));
        EXPECT_EQ(w->weighingsGrid()->item(0, 4)->text(), "200W100");
        EXPECT_NE(w->weighingsGrid()->item(1, 4)->text(), "200W100");
        EXPECT_EQ(w->weighingsGrid()->item(0, 0)->checkState(), Qt::Unchecked);
        EXPECT_EQ(lastNotice(), "Wykonać zmianę?");
        // The notices are emptied so the check after the click sees only what closing showed.
        notices->shown.clear();
        QTest::keyClick(w->widget(s.focus()), Qt::Key_Q, Qt::ControlModifier);
    });
    QTest::mouseClick(mw.wazenieButton(), Qt::LeftButton);
    ASSERT_TRUE(opened);
    EXPECT_EQ(lastNotice(), QString());
    ASSERT_TRUE(number.startsWith("PZ/")) << number.toStdString();
    // nr_paczki of the document ties the weighings, the store lines and rejzak together; it is
    // read once and compared as a number.
    const QString package = str("select nr_paczki from wazenia where numfak='" + number + "'");
    EXPECT_EQ(count("wazenia", "numfak='" + number +
                                   "' and nr_term=3 and stanowisko='SW03' and kod=2005 and asort='W100' and "
                                   "skad='999' and dokad='01' and klasae='U' and nr_paczki=" +
                                   package +
                                   " and ((nr_tatu='101/5' and ilosc=45.6) or (nr_tatu='102/5' and "
                                   "ilosc=43.2))"),
              2);
    EXPECT_EQ(
        count("maga" + y(), "nr_paczki=" + package +
                                " and rodz_dok='PZ' and magazyn='01' and kierunek='999' and kod=2005 and "
                                "asort='W100'"),
        2);
    // 45.6 + 43.2 = 88.8 checks both PZ lines of the package, of which only the first was moved to
    // batch 200W100.
    EXPECT_DOUBLE_EQ(num("select sum(ilosc) from maga" + y() + " where nr_paczki=" + package), 88.8);
    EXPECT_EQ(count("maga" + y(), "nr_paczki=" + package + " and partia='200W100' and ilosc=45.6"), 1);
    EXPECT_EQ(count("rejzak", "nr_paczki=" + package + " and kod=2005 and numfak='" + number + "'"), 1);

    // Four quarters of one ear tag at the same station, then the day's card of both.
    station(2, {{"MSKAD", "999"}, {"MDOKAD", "01"}});
    // Kind 2 runs on the same database through a PurchaseStation built directly, driven by calls
    // instead of keys.
    UstalParam(q, stn);
    PurchaseStation quarters(q, stn);
    quarters.FormShow();
    quarters.key(Qt::Key_F8);
    quarters.setText(Fz::Kod, "2001");
    quarters.key(Qt::Key_Return);
    ASSERT_TRUE(quarters.documentOpen()) << lastNotice().toStdString();
    // The short tag 616161 ends up as PL000000616161, the form the count below looks for.
    quarters.setText(Fz::NrTatu, "616161");
    quarters.key(Qt::Key_Return);
    // Each Return on a weight saves one quarter of the same tag, four rows in all.
    for (const char* kg : {"70.1", "71.2", "72.3", "73.4"}) {
        quarters.setText(Fz::Brutto, kg);
        quarters.key(Qt::Key_Return);
    }
    quarters.FormClose();
    ASSERT_EQ(count("wazenia", "nr_tatu='PL000000616161' and stanowisko='SW03'"), 4)
        << lastNotice().toStdString();

    QTemporaryDir work;
    // Label settings for kind 3 with the output sent to a PDF in the temporary folder;
    // Outcome::Saved means the file was written.
    labels::LabelSettings ls = labels::labelSettingsFrom(stn.par, st().plant, 3, work.path());
    ls.pdfPath = work.filePath("karta.pdf");
    // Carcasses::Both asks for one card covering both kinds of purchase made today at SW03.
    const labels::PrintResult res = batches::printCarcassCard(q, "SW03", today, batches::Carcasses::Both, ls);
    ASSERT_EQ(res.outcome, labels::Outcome::Saved) << res.message.toStdString();
    const QString p = test::pdfText(ls.pdfPath);
    EXPECT_TRUE(p.contains("Karta przyjęcia wieprzowiny i wołowiny w dniu " + today.toString("dd.MM.yyyy")))
        << p.toStdString();
    // A half-carcass line holds the ordinal, weight, tag and class; the class summary then counts
    // two of class U.
    EXPECT_TRUE(hasLine(p, {"1", "45.6", "101/5", "U"})) << p.toStdString();
    EXPECT_TRUE(hasLine(p, {"2", "43.2", "102/5", "U"}));
    EXPECT_TRUE(hasLine(p, {"U:", "2"}));
    // A quarter line holds the ordinal, the tag, the four weights and their total: 70.1 + 71.2 +
    // 72.3 + 73.4 = 287.0.
    EXPECT_TRUE(hasLine(p, {"1", "PL000000616161", "70.1", "71.2", "72.3", "73.4", "287.0"}))
        << p.toStdString();
}

} // namespace
