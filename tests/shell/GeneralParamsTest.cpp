// The general parameters: every setting through the parameter store and back, what a save writes
// and records, the code checks on the stock card of the document year, a refused tolerance and a
// failed write; the window reached from the main window's button.
#include "ShellFixture.h"
#include "ops/OpsFixture.h"
#include "support/NoticeRecorder.h"

#include "core/Barcode.h"
#include "core/Numbers.h"
#include "core/State.h"
#include "db/Params.h"
#include "db/Query.h"
#include "ops/StationParams.h"
#include "shell/GeneralParams.h"
#include "shell/ui/GeneralParamsWindow.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/StationWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace wg::test {
namespace {

using enum Og;

// Fixture over OpsDbTest: every notice is recorded, register 7 exists for the purchase register
// checks, the plant settings are rebuilt from the store, and documents are dated 2 March of the
// document year.
class GeneralParamsTest : public OpsDbTest {
protected:
    void SetUp() override {
        OpsDbTest::SetUp();
        if (HasFatalFailure()) return;
        // Notices are reset before the recorder is installed and again in TearDown, so no recorder
        // stays installed past the test.
        resetNotices();
        setNoticePresenter(notices);
        exec("insert into rejestry (rej,nazwa) values (7,'Zakupy')");
        // Plant settings go back to their defaults before InitParamOg reads the store.
        st().plant = PlantParams{};
        InitParamOg();
        docDate = QDate(tradeYear(), 3, 2);
    }
    void TearDown() override {
        resetNotices();
        OpsDbTest::TearDown();
    }
    // Counts the WRB rows of the GLOBAL location in parametry, narrowed by an optional extra
    // condition joined with and.
    int stored(const QString& where = {}) {
        return count("parametry",
                     "sekcja='WRB' and lokalizacja='GLOBAL'" + (where.isEmpty() ? "" : " and " + where));
    }
    // History rows whose description starts with "Og: ".
    int historyRows() { return count("wr_hst", "opis like 'Og: %'"); }
    // An empty string when no notice was shown, so failure messages can use it in any case.
    QString lastNotice() const { return notices->texts.isEmpty() ? QString() : notices->texts.last(); }

    std::shared_ptr<NoticeRecorder> notices = std::make_shared<NoticeRecorder>();
    QDate docDate;
};

// Every setting with a new value, as typed, and as shown again after the store has been read back.
struct NewValue {
    // typed goes into setValue; shown is what a fresh window shows after reading the store, e.g.
    // "wol01" shows as "WOL01", "0,75" as "0.75", and both "" and "x" as "0".
    Og f;
    QString typed, shown;
};

TEST_F(GeneralParamsTest, EverySettingGoesThroughTheParameterStoreAndBack) {
    GeneralParams g(q, docDate);
    g.FormShow();
    // The table below sets Cena to CENA_3, so that column must be on offer.
    ASSERT_TRUE(g.priceColumns().contains("CENA_3")) << g.priceColumns().join(',').toStdString();
    EXPECT_EQ(g.value(Cena), "CENA_1"); // the start value
    // SzukPocz's current state, so the table can set the opposite and the expected history can
    // follow either way.
    const bool search = g.checked(SzukPocz);
    const QList<NewValue> values = {
        {KodPalety, "wol01", "WOL01"},
        {KodyPojem, "e1,swi02", "E1,SWI02"},
        {SzukPocz, search ? "0" : "1", search ? "0" : "1"}, // the other way
        {Cena, "CENA_3", "CENA_3"},
        {KierZakupu, "P01", "P01"},
        {RejZakupu, "7", "7"},
        {EtFrma, "ZM Test\r\nul. Polna 1", "ZM Test\r\nul. Polna 1"},
        {BCdl, "13", "13"},
        {BCmp, "3", "3"},
        {BCAp, "2", "2"},
        {BCAk, "6", "6"},
        {BCPp, "", "0"}, // empty: 00
        {BCPk, "x", "0"},
        {BCCp, "8", "8"},
        {BCCk, "12", "12"},
        {BCdl29, "13", "13"},
        {BCmp29, "2", "2"},
        {BCAp29, "3", "3"},
        {BCAk29, "7", "7"},
        {BCCp29, "8", "8"},
        {BCCk29, "12", "12"},
        {BarKod29, "1", "1"},
        {TBlokWyd, "0,75", "0.75"},
        {TolPartia, "12.5", "12.5"},
        {TBlokWydP, "3", "3"},
        {ZmStanPart, "2", "2"},
        {MagKPart, "m02", "M02"},
        {MagBuf, "M01", "M01"},
        {WritMagBuf, "1", "1"},
        {PartieKama, "1", "1"},
        {GrMWo, "wo", "WO"},
        {GrMWp, "WP", "WP"},
        {GrMDr, "DR", "DR"},
        {GrMWoTxt, "POCHODZENIE: POLSKA", "POCHODZENIE: POLSKA"},
        {GrMWpTxt, "PODZIELONO W: POLSKA", "PODZIELONO W: POLSKA"},
        {GrMDrTxt, "DRÓB: POLSKA", "DRÓB: POLSKA"},
        {AsorPlt, "WOL01", "WOL01"},
        {AsorCwP, "SWI02", "SWI02"},
        {AsorCwT, "E1", "E1"},
    };
    ASSERT_EQ(values.size(), allSettings().size()); // the table covers every setting
    for (const NewValue& v : values)
        g.setValue(v.f, v.typed);
    // The save succeeds and shows no notice.
    ASSERT_TRUE(g.btnSaveClick()) << lastNotice().toStdString();
    EXPECT_TRUE(notices->texts.isEmpty()) << lastNotice().toStdString();

    // The store holds what the rest of the program reads.
    EXPECT_EQ(ReadParS("BC", {}), "DL:13MP:03AP:02AK:06PP:00PK:00CP:08CK:12");
    // Each position is written with two digits: MP typed as 3 became 03, and PP typed empty and PK
    // typed x became 00 in BC; BC29 has no PP or PK positions.
    EXPECT_EQ(ReadParS("BC29", {}), "DL:13MP:02AP:03AK:07CP:08CK:12");
    // Cena set to CENA_3 is stored under cenaewid as "3".
    EXPECT_EQ(ReadParS("cenaewid", {}), "3");
    EXPECT_EQ(ReadParI("RejZakupu", 0), 7);
    // "0,75", typed with a comma, is stored as 0.75.
    EXPECT_EQ(ReadParF("TBlokWyd", kParGlobal, kParWrb, 0), 0.75);
    // Plant settings are reset and read again, so what follows comes from the store alone.
    st().plant = PlantParams{};
    InitParamOg();
    const PlantParams& p = st().plant;
    EXPECT_EQ(p.cKodPalety, "WOL01");
    // Each code is quoted for SQL: E1,SWI02 becomes 'E1','SWI02'.
    EXPECT_EQ(p.KodyPojemSql, "'E1','SWI02'");
    EXPECT_EQ(p.mKrtSzukPocz, !search);
    EXPECT_EQ(p.EtFrma, "ZM Test\r\nul. Polna 1");
    EXPECT_EQ(p.BC.CK, 12);
    EXPECT_EQ(p.BC29.AK, 7);
    // BarKod29 "1" is read back as BB29 true.
    EXPECT_TRUE(p.BB29);
    EXPECT_EQ(p.TolPartia, 12.5);
    EXPECT_EQ(p.PartiaProg, "5");
    EXPECT_TRUE(p.WritMagBuf);
    EXPECT_TRUE(p.PartieKama);
    EXPECT_EQ(p.GrMDrTxt, "DRÓB: POLSKA");

    // A new window shows every value as saved.
    GeneralParams again(q, docDate);
    again.FormShow();
    for (const NewValue& v : values)
        EXPECT_EQ(again.value(v.f), v.shown) << ogField(v.f).caption.toStdString();

    // One history entry of the changed values, in the order of the writes.
    const QString expected = QString("Og: cKodPalety :  -> WOL01\r\n"
                                     "Og: cKodyPojem :  -> E1,SWI02\r\n"
                                     "Og: mKrtSzukPocz : ") +
                             QString(search ? "True -> False" : "False -> True") +
                             "\r\n"
                             "Og: KierZakupu : 999 -> 'P01'\r\n"
                             "Og: RejZakupu  : 0 -> 7\r\n"
                             "Og: EtFrma  :  -> 'ZM Test\r\nul. Polna 1'\r\n"
                             "Og: cenaewid  : 1 -> '3'\r\n"
                             "Og: AsorPlt  :  -> 'WOL01'\r\n"
                             "Og: AsorCwP  :  -> 'SWI02'\r\n"
                             "Og: AsorCwT  :  -> 'E1'\r\n"
                             "Og: MagKPart  :  -> 'M02'\r\n"
                             "Og: GrMWo  :  -> 'WO'\r\n"
                             "Og: GrMWp  :  -> 'WP'\r\n"
                             "Og: GrMDr  :  -> 'DR'\r\n"
                             "Og: GrMWoTxt  :  -> 'POCHODZENIE: POLSKA'\r\n"
                             "Og: GrMWpTxt  :  -> 'PODZIELONO W: POLSKA'\r\n"
                             "Og: GrMDrTxt  :  -> 'DRÓB: POLSKA'\r\n";
    // Old and new values both appear, and text settings quote the new value, e.g. KierZakupu going
    // from 999 to 'P01'.
    EXPECT_EQ(g.lastHistory(), expected);
    // The whole save makes a single history row.
    ASSERT_EQ(historyRows(), 1);
    // The history keeps apostrophes as double quotes, as every text it stores.
    EXPECT_EQ(q.ReadString("OPIS", "select opis from wr_hst where opis like 'Og: %'", {}),
              QString(expected).replace('\'', '"'));
}

TEST_F(GeneralParamsTest, SavingWithoutChangesWritesTheAlwaysWrittenSettingsAndRecordsNothing) {
    GeneralParams g(q, docDate);
    g.FormShow();
    // Counted before the save, to show below that the save leaves these rows as they were.
    const int others = stored("nazwa not in ('MAGBUF','WRITMAGBUF','BC','BC29','BB29')");
    ASSERT_TRUE(g.btnSaveClick()) << lastNotice().toStdString();
    // These five are written even when nothing changed.
    EXPECT_EQ(stored("nazwa in ('MAGBUF','WRITMAGBUF','BC','BC29','BB29')"), 5);
    EXPECT_EQ(stored("nazwa not in ('MAGBUF','WRITMAGBUF','BC','BC29','BB29')"), others);
    // With no positions set, every BC position is written as 00.
    EXPECT_EQ(ReadParS("BC", {}), "DL:00MP:00AP:00AK:00PP:00PK:00CP:00CK:00");
    // A save without changes records no history.
    EXPECT_EQ(historyRows(), 0);
    EXPECT_TRUE(g.lastHistory().isEmpty());
}

TEST_F(GeneralParamsTest, CodesAreCheckedOnTheDocumentYearsCardWithoutAStationWindow) {
    // No station window has run: the checks read the card of the document year themselves.
    GeneralParams g(q, docDate);
    g.FormShow();
    // KodyPojem fails as a whole on one unknown code; KierZakupu accepts 999 as well as the
    // direction P01; register 7 exists from SetUp, 8 does not, and 0 means none; an empty palette
    // code passes.
    const struct {
        Og f;
        QString text;
        bool found;
    } cases[] = {
        {KodPalety, "WOL01", true},
        {KodPalety, "NOPE", false},
        {AsorCwT, "E1", true},
        {KodyPojem, "E1,SWI02", true},
        {KodyPojem, "E1,NOPE,SWI02", false},
        {KierZakupu, "999", true},
        {KierZakupu, "P01", true},
        {KierZakupu, "Q99", false},
        {MagBuf, "M02", true},
        {MagKPart, "X", false},
        {RejZakupu, "7", true},
        {RejZakupu, "8", false},
        {RejZakupu, "0", true}, // no register
        {KodPalety, "", true},
    };
    // Each code is checked when its field is left, and the field turns red exactly when the code
    // is not found.
    for (const auto& c : cases) {
        g.setValue(c.f, c.text);
        EXPECT_EQ(g.fieldLeft(c.f), c.found) << c.text.toStdString();
        EXPECT_EQ(g.red(c.f), !c.found) << c.text.toStdString();
    }
}

TEST_F(GeneralParamsTest, AMissingCodeIsSavedOnlyAfterTheQuestion) {
    GeneralParams g(q, docDate);
    g.FormShow();
    QStringList asked;
    bool answer = false;
    // The answer is read at call time, so the same window can be refused and then accepted.
    g.confirm = [&](const QString& m) {
        asked << m;
        return answer;
    };
    g.setValue(KodyPojem, "E1,NOPE,SWI02");
    g.setValue(KierZakupu, "Q99");
    const int before = stored();
    // The first save is refused: one question joins both problems with \r\n, and nothing is
    // written.
    EXPECT_FALSE(g.btnSaveClick());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], "Błędne kody pojemników\r\nBłędny kod kierunku zakupu");
    EXPECT_EQ(stored(), before); // No: nothing written
    answer = true;
    EXPECT_TRUE(g.btnSaveClick());
    EXPECT_EQ(ReadParS("cKodyPojem", {}), "E1,NOPE,SWI02"); // stored as typed
    EXPECT_EQ(ReadParS("KierZakupu", {}), "Q99");
}

TEST_F(GeneralParamsTest, AnUnreadableToleranceIsRefusedNamingItsField) {
    const struct {
        QString text;
        bool accepted;
    } cases[] = {{"abc", false}, {"1.2.3", false}, {"5kg", false}, {"", true}, {"0,5", true}, {"-1", true}};
    for (const auto& c : cases) {
        // Each case starts from an empty store, no notices and default plant settings, so stored()
        // of 0 shows that a refused save wrote nothing, not even the palette code.
        exec("delete from parametry");
        notices->texts.clear();
        st().plant = PlantParams{};
        GeneralParams g(q, docDate);
        g.FormShow();
        g.setValue(KodPalety, "WOL01");
        g.setValue(TBlokWydP, c.text);
        EXPECT_EQ(g.btnSaveClick(), c.accepted) << c.text.toStdString();
        if (c.accepted) {
            // The stored value equals StrToNum of the text with fallback 0.
            EXPECT_EQ(ReadParF("TBlokWydP", kParGlobal, kParWrb, 99), StrToNum(c.text, 0))
                << c.text.toStdString();
        } else {
            // One notice quotes the field's caption and the text as typed.
            ASSERT_EQ(notices->texts.size(), 1) << c.text.toStdString();
            EXPECT_TRUE(
                notices->texts[0].contains("\"Min. stan partii  (kg) dla blokady wydania\": " + c.text))
                << notices->texts[0].toStdString();
            EXPECT_EQ(stored(), 0) << c.text.toStdString(); // nothing at all written
            // The plant keeps 10 for TBlokWydP: the refused text is not applied.
            EXPECT_EQ(st().plant.TBlokWydP, 10);
        }
    }
    // The store is emptied before each case, so each of the three accepted saves records its
    // palette code change.
    EXPECT_EQ(historyRows(), 3); // the palette code of each accepted save
}

TEST_F(GeneralParamsTest, AFailedWriteIsShownRecordedNowhereAndTriedAgain) {
    GeneralParams g(q, docDate);
    g.FormShow();
    g.setValue(KodPalety, "WOL01");
    g.setValue(EtFrma, QString(300, 'X')); // longer than the store's text column
    // The save fails with one red notice naming the field; the palette code written earlier in the
    // same save is kept, applied to the plant and recorded, while EtFrma is neither stored nor
    // applied.
    EXPECT_FALSE(g.btnSaveClick());
    ASSERT_EQ(notices->texts.size(), 1);
    EXPECT_TRUE(notices->texts[0].startsWith("Nie zapisano parametrów:\r\nNazwa firmy na etykiecie: "))
        << notices->texts[0].toStdString();
    EXPECT_EQ(notices->views[0].colour, kRed);
    EXPECT_EQ(g.lastHistory(), "Og: cKodPalety :  -> WOL01\r\n");
    EXPECT_EQ(stored("nazwa='ETFRMA'"), 0);
    EXPECT_EQ(st().plant.EtFrma, QString());
    EXPECT_EQ(st().plant.cKodPalety, "WOL01");

    // The next save writes it (the value still differs from the stored one).
    g.setValue(EtFrma, "ZM Test");
    EXPECT_TRUE(g.btnSaveClick());
    // The palette code is already stored, so only EtFrma is recorded this time.
    EXPECT_EQ(g.lastHistory(), "Og: EtFrma  :  -> 'ZM Test'\r\n");
    EXPECT_EQ(ReadParS("EtFrma", {}), "ZM Test");
    EXPECT_EQ(historyRows(), 2);
}

// The window at the touch-screen sizes, with a plant's settings; the image goes to a temporary
// folder, and also to WG_SHOT_DIR when it is set (scripts/screenshots-params).
TEST_F(GeneralParamsTest, TheWindowRendersWithEverySettingInSight) {
    // Plant settings are set directly before the window is built; the window shows them, as the
    // palette and BCCk fields prove.
    PlantParams& p = st().plant;
    p.cKodPalety = "E1";
    p.cKodyPojem = "E1,SWI02";
    p.KierZakupu = "999";
    p.RejZakupu = 7;
    p.EtFrma = "ZM Test Sp. z o.o.\r\nul. Polna 1, 62-200 Gniezno";
    p.MagKPart = "M02";
    p.MagBuf = "M01";
    p.GrMWo = "WO";
    p.GrMWoTxt = "URODZONO, CHOWANO I UBITO W: POLSKA";
    // Parsed from the same DL:..CK: layout text the store holds.
    p.BC = ParseBarcodeLayout("DL:13MP:03AP:02AK:06PP:00PK:00CP:08CK:12");
    GeneralParamsWindow w(q, docDate);
    w.show();
    auto* palette = qobject_cast<QLineEdit*>(w.control(KodPalety));
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->text(), "E1");
    EXPECT_EQ(qobject_cast<QLineEdit*>(w.control(BCCk))->text(), "12");
    const QString out = qEnvironmentVariable("WG_SHOT_DIR");
    for (const QSize size : {QSize(1024, 768), QSize(1366, 768)}) {
        w.resize(size);
        QApplication::processEvents();
        // The window takes exactly the requested size.
        EXPECT_EQ(w.size(), size);
        // The rectangle of each visible control, mapped into window coordinates, lies inside the
        // window; hidden controls are skipped.
        for (Og f : allSettings()) {
            QWidget* c = w.control(f);
            if (!c->isVisibleTo(&w)) continue;
            EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(QRect(c->mapTo(&w, QPoint(0, 0)), c->size())))
                << ogField(f).caption.toStdString() << " at " << size.width();
        }
        const QImage img = w.grab().toImage();
        const QString name = QString("general-params-%1x%2.png").arg(size.width()).arg(size.height());
        EXPECT_TRUE(img.save(dir + name));
        if (!out.isEmpty()) {
            EXPECT_TRUE(img.save(out + "/" + name)) << (out + "/" + name).toStdString();
        }
    }
}

// The window: the main window's button opens it; typed codes are upper-cased, an unknown one
// turns red when left, "Zachowaj zmiany" saves.
class GeneralParamsWindowTest : public ShellDbTest {
protected:
    // Replaces the factory registered by the test with an empty one.
    void TearDown() override {
        registerShellWindow(kParamOgWindow, {});
        ShellDbTest::TearDown();
    }
};

TEST_F(GeneralParamsWindowTest, TheMainWindowsButtonOpensItAndItSaves) {
    // The station settings the main window reads at login: SW01, type 1.
    writeIni("Stnwsk=SW01\r\nTypStnwsk=1\r\n");
    // M01 exists as a direction, so the MagBuf code typed below is found.
    exec("update or insert into kierunki (kierunek,nazwa,wsk,wzor,rn,vpartie) values "
         "('M01','Magazyn','M','',0,0) matching (kierunek)");
    // The main window's button opens whatever this factory builds.
    registerShellWindow(kParamOgWindow, [](StationContext& choice, QWidget* parent) {
        return new GeneralParamsWindow(dm(), choice.DataDok, parent);
    });
    MainWindow mw;
    mw.afterLogin();
    mw.show();
    QPushButton* button = nullptr;
    // Found by caption; if several match, the last one is used.
    for (QPushButton* b : mw.findChildren<QPushButton*>())
        if (b->text() == "Parametry ogólne") button = b;
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());

    bool opened = false;
    QString caption;
    QColor red, normal;
    // The zero timer runs once events are processed again, which happens inside the modal window
    // opened by the click below, so the lambda drives the open window; an ASSERT in it returns
    // only from the lambda.
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<GeneralParamsWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        opened = true;
        caption = w->windowTitle();
        // Any question fails the test, since every code entered below is known.
        w->params().confirm = [](const QString& m) {
            ADD_FAILURE() << "asked: " << m.toStdString();
            return false;
        };
        auto* mag = qobject_cast<QLineEdit*>(w->control(MagBuf));
        ASSERT_NE(mag, nullptr);
        EXPECT_EQ(mag->maxLength(), 3);
        mag->setFocus();
        QTest::keyClicks(mag, "m0");
        // Typed in lower case, shown in upper case.
        EXPECT_EQ(mag->text(), "M0");
        QTest::keyClick(mag, Qt::Key_Return); // left: "M0" is no direction
        // The text colour is red after leaving with M0, and no longer red once a 1 is added to
        // make M01.
        red = mag->palette().color(QPalette::Text);
        mag->setFocus();
        QTest::keyClicks(mag, "1");
        QTest::keyClick(mag, Qt::Key_Return);
        normal = mag->palette().color(QPalette::Text);
        qobject_cast<QCheckBox*>(w->control(WritMagBuf))->setChecked(true);
        // Save, then exit, which closes the modal window and lets the click below return.
        QTest::mouseClick(w->saveButton(), Qt::LeftButton);
        QTest::mouseClick(w->exitButton(), Qt::LeftButton);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    // The lambda's results are checked only after the window has closed.
    ASSERT_TRUE(opened);
    EXPECT_EQ(caption, "  Parametry ogólne");
    EXPECT_EQ(red, QColor(Qt::red));
    EXPECT_NE(normal, QColor(Qt::red));
    // Both settings reach the store and the plant, with no notice shown.
    EXPECT_EQ(ReadParS("MagBuf", {}), "M01");
    EXPECT_EQ(ReadParI("WritMagBuf", 0), 1);
    EXPECT_EQ(st().plant.MagBuf, "M01");
    EXPECT_TRUE(notices->texts.isEmpty()) << notices->texts.join('\n').toStdString();
}

} // namespace
} // namespace wg::test
