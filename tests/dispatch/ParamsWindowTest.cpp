// The station parameters window under the offscreen platform: the controls of the chosen station
// and kind, an edit saved with "Zachowaj zmiany" and read back from the database by a new window,
// a new station added, and the tabs shown by the kind.
#include "dispatch/DispatchFixture.h"

#include "core/State.h"
#include "core/Station.h"
#include "dispatch/ui/StationParamsWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace wg;

namespace {

// SW05 gets the description WYDAWKA, five kind-0 rows and one kind-12 row, so the window lists one
// station and two kinds.
class StationParamsWindowTest : public test::DispatchDbTest {
protected:
    void SetUp() override {
        DispatchDbTest::SetUp();
        if (HasFatalFailure()) return;
        exec("delete from wr_params4");
        for (const char* row :
             {"('SW05',-1,'STNWSKOPIS','S',0,0,'WYDAWKA','')", "('SW05',0,'MMAGAZYN','S',0,0,'01','')",
              "('SW05',0,'PROTOK_WAGI','I',6,0,'','')", "('SW05',0,'PRDRUK','S',0,0,'TARSK.exe','')",
              "('SW05',0,'NRND','I',2,0,'','')", "('SW05',0,'PRINTERETY','S',0,0,'ZEBRA-X','')",
              "('SW05',12,'COMAVT','I',4,0,'','')"})
            exec(
                QString("insert into wr_params4 (stnwsk,typ,pole,tp,pinteger,pfloat,pstring,pblob) values ") +
                row);
    }
    // A missing or differently typed control fails the expectation, but the test goes on with a
    // null pointer.
    template <class W> W* ctl(StationParamsWindow& w, const char* name) {
        auto* c = qobject_cast<W*>(w.control(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // A tab not found by its text counts as hidden.
    bool tabVisible(StationParamsWindow& w, const QString& tab) {
        for (int i = 0; i < w.tabs()->count(); ++i)
            if (w.tabs()->tabText(i) == tab) return w.tabs()->isTabVisible(i);
        return false;
    }
};

// The first window lives in a block and is destroyed before the second one loads the same station
// from the database.
TEST_F(StationParamsWindowTest, AnEditIsSavedAndReadBackByANewWindow) {
    {
        StationParamsWindow w(q, "SW05");
        w.show();
        ASSERT_EQ(w.stationsGrid()->rowCount(), 1);
        EXPECT_EQ(w.stationsGrid()->item(0, 1)->text(), "WYDAWKA");
        ASSERT_EQ(w.kindsGrid()->rowCount(), 2);
        EXPECT_EQ(ctl<QLineEdit>(w, "MMAGAZYN")->text(), "01");
        EXPECT_EQ(ctl<QComboBox>(w, "PRDRUK")->currentText(), "TARSK.exe");
        EXPECT_TRUE(tabVisible(w, "Ogólne"));
        EXPECT_FALSE(tabVisible(w, "AVT"));
        EXPECT_FALSE(w.tabs()->isEnabled()) << "editing is off";
        // A label printer this computer does not have is named, and kept.
        EXPECT_EQ(ctl<QLineEdit>(w, "PRINTERETY")->text(), "ZEBRA-X");
        EXPECT_EQ(w.printerWarning()->text(),
                  "Drukarka etykiet \"ZEBRA-X\" nie jest zainstalowana na tym komputerze");
        // "Zmień" turns editing on, which enables the tabs.
        QTest::mouseClick(w.button("Zmień"), Qt::LeftButton);
        ASSERT_TRUE(w.tabs()->isEnabled());
        QLineEdit* nrnd = ctl<QLineEdit>(w, "NRND");
        // Selecting all first makes the typed text replace the old value.
        nrnd->selectAll();
        QTest::keyClicks(nrnd, "3");
        QLineEdit* opis = ctl<QLineEdit>(w, "OPIS");
        opis->selectAll();
        QTest::keyClicks(opis, "chlodnia");
        // The description field turns typed letters into capitals.
        EXPECT_EQ(opis->text(), "CHLODNIA");
        ctl<QCheckBox>(w, "ZAPISHIST")->click();
        QComboBox* prog = ctl<QComboBox>(w, "PRDRUK");
        prog->setCurrentIndex(prog->findText("Bez faktur"));
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the
        // signal is sent by hand.
        emit prog->activated(prog->currentIndex());
        // F2 saves and ends editing, which disables the tabs again.
        QTest::keyClick(&w, Qt::Key_F2);
        EXPECT_FALSE(w.tabs()->isEnabled());
    }
    StationParamsWindow w(q, "SW05");
    EXPECT_EQ(ctl<QLineEdit>(w, "NRND")->text(), "3");
    EXPECT_EQ(ctl<QLineEdit>(w, "OPIS")->text(), "CHLODNIA");
    EXPECT_EQ(ctl<QComboBox>(w, "PRDRUK")->currentText(), "Bez faktur");
    // "Bez faktur" is stored as an empty pstring.
    EXPECT_EQ(text("select pstring from wr_params4 where stnwsk='SW05' and typ=0 and pole='PRDRUK'"), "");
    EXPECT_EQ(text("select pinteger from wr_params4 where stnwsk='SW05' and typ=0 and pole='ZAPISHIST'"),
              "0");
    // The relay module's kind shows its own tab and not the general one.
    w.kindsGrid()->setCurrentCell(1, 0);
    // The second row of the kinds grid is kind 12, the one holding COMAVT 4.
    EXPECT_TRUE(tabVisible(w, "AVT"));
    EXPECT_FALSE(tabVisible(w, "Ogólne"));
    EXPECT_EQ(ctl<QLineEdit>(w, "COMAVT")->text(), "4");
}

// With only SW05 stored, the new station's key is SW01.
TEST_F(StationParamsWindowTest, ANewStationGetsTheNextKeyAndItsKind) {
    StationParamsWindow w(q, "SW05");
    w.show();
    // "Rezygnacja" goes back to the station that was current.
    QTest::mouseClick(w.button("addStation"), Qt::LeftButton);
    // Adding a station clears the controls; "Rezygnacja" reloads SW05 and ends editing.
    EXPECT_EQ(ctl<QLineEdit>(w, "MMAGAZYN")->text(), "");
    QTest::mouseClick(w.button("Rezygnacja"), Qt::LeftButton);
    EXPECT_EQ(ctl<QLineEdit>(w, "MMAGAZYN")->text(), "01");
    EXPECT_FALSE(w.editor().editing());
    QTest::mouseClick(w.button("addStation"), Qt::LeftButton);
    QLineEdit* opis = ctl<QLineEdit>(w, "OPIS");
    // The field is empty for a new station, so the typed text is stored as ROZBIOR.
    QTest::keyClicks(opis, "rozbior");
    QComboBox* kinds = w.possibleKinds();
    ASSERT_GT(kinds->count(), 0);
    // The entry is found by the text KindEntry gives for kind 0 and activated by hand as above.
    const int i = kinds->findText(KindEntry(0));
    ASSERT_GE(i, 0);
    kinds->setCurrentIndex(i);
    emit kinds->activated(i);
    QTest::mouseClick(w.button("Zachowaj zmiany"), Qt::LeftButton);
    // No notice means the save was not refused.
    EXPECT_EQ(lastNotice(), "");
    ASSERT_EQ(w.stationsGrid()->rowCount(), 2);
    EXPECT_EQ(text("select pstring from wr_params4 where stnwsk='SW01' and typ=-1"), "ROZBIOR");
    EXPECT_GT(count("wr_params4", "stnwsk='SW01' and typ=0"), 40);
    // Deleting it after the question.
    w.stationsGrid()->setCurrentCell(0, 0);
    // The confirmation is replaced so that the delete goes ahead without a dialog.
    w.confirmDelete = [] { return true; };
    QTest::mouseClick(w.button("deleteStation"), Qt::LeftButton);
    EXPECT_EQ(count("wr_params4", "stnwsk='SW01'"), 0);
    // Only SW05 is left in the grid after SW01's rows are deleted.
    EXPECT_EQ(w.stationsGrid()->rowCount(), 1);
}

} // namespace
