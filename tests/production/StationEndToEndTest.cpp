// The whole road of one weighing: the scale simulator on a pseudo-terminal (protocol 1), the main
// window and the internal turnover window under the offscreen platform, a weighing driven by
// keys, and the rows it left checked by SQL.
#include "production/TurnoverFixture.h"

#include "core/Config.h"
#include "core/State.h"
#include "db/Query.h"
#include "ops/Refresh.h"
#include "production/ui/TurnoverWWindow.h"
#include "production/ui/TurnoverWindow.h"
#include "scale/Settings.h"
#include "shell/StationScale.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/StationWindows.h"
#include "tools/scale-sim/PtySim.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace wg;

namespace {

class StationEndToEnd : public test::TurnoverTest {
protected:
    void SetUp() override {
        TurnoverTest::SetUp();
        if (HasFatalFailure()) return;
        param("STNWSKOPIS", -1, "S", "'Obrót'", 0);
    }
    // Station SW01 of the kind, with a scale on COM1, chosen in the configuration file.
    void configure(int kind) {
        param("MMAGAZYN", kind, "S", "'M01'", 0);
        param("PROTOK_WAGI", kind, "I", "''", 1);
        param("COMWAGA", kind, "S", "'1'", 0);
        param("BEZWAGI", kind, "L", "''", 0); // the station works with a scale
        param("NRND", kind, "I", "''", 2);
        param("NBROUND", kind, "I", "''", 1);
        QFile ini(dir + "WRB.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Main]\r\nUser=SYSDBA\r\nPass=" + test::TestServer::password().toUtf8() + "\r\nIbpths=" +
                  db->path().toUtf8() + "\r\nStnwsk=SW01\r\nTypStnwsk=" + QByteArray::number(kind) + "\r\n");
        ini.close();
        InitConfig(dir);
    }
    void TearDown() override {
        scale::setPortMap(QString());
        TurnoverTest::TearDown();
    }
    void param(const char* pole, int typ, const char* tp, const QString& pstring, int pinteger) {
        exec(QString(
                 "update or insert into wr_params4 (stnwsk,typ,pole,tp,pinteger,pfloat,pstring,pblob) values "
                 "('SW01',%1,'%2','%3',%4,0,%5,'')")
                 .arg(typ)
                 .arg(pole, tp)
                 .arg(pinteger)
                 .arg(pstring));
    }
};

// Keys go to the control the station has focused, as the operator's keyboard would.
template <class Window> void keys(Window* w, const QString& text, Qt::Key end = Qt::Key_Return) {
    QWidget* target = w->widget(w->station().focus());
    ASSERT_NE(target, nullptr);
    if (!text.isEmpty()) QTest::keyClicks(target, text);
    QTest::keyClick(target, end);
}

TEST_F(StationEndToEnd, AWeighingFromTheScaleDrivenByKeysReachesTheDatabase) {
    ASSERT_NO_FATAL_FAILURE(configure(1));
    sim::PtySim sim(1);
    ASSERT_TRUE(sim.start()) << sim.errorText().toStdString();
    sim.setWeight(12.5);
    sim.setStable(true);
    scale::setPortMap("COM1=" + sim.devicePath());

    // The main window makes the station's context and starts its reading loop over it.
    StationContext* openedStation = nullptr;
    registerStationWindow(1, [&](StationSession& session, QWidget* parent) {
        openedStation = &session.station;
        EXPECT_NE(session.loop, nullptr);
        return new TurnoverWindow(session, parent);
    });
    MainWindow mw;
    StationScale loop;
    mw.control().loop = &loop;
    mw.afterLogin();
    mw.show();
    ASSERT_TRUE(mw.wazenieButton()->isEnabled());

    QString shownGross, number;
    bool opened = false, scaleOn = false;
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<TurnoverWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        opened = true;
        EXPECT_EQ(mw.control().openStationContext(), openedStation);
        TurnoverStation& s = w->station();
        scaleOn = s.panels().scaleOn;
        EXPECT_EQ(s.focus(), Fz::Skad);
        keys(w, "m01"); // upper-cased as typed
        EXPECT_EQ(s.focus(), Fz::Dokad);
        keys(w, "P01");
        EXPECT_EQ(s.focus(), Fz::BtnNewDok);
        keys(w, QString()); // "Nowy  dok."
        EXPECT_TRUE(s.documentOpen());
        keys(w, "WOL01");
        EXPECT_EQ(s.focus(), Fz::Brutto);
        // The reading of the scale arrives in the gross field.
        QTRY_COMPARE_WITH_TIMEOUT(s.text(Fz::Brutto).trimmed(), QString("12.50"), 10000);
        shownGross = static_cast<QLineEdit*>(w->widget(Fz::Brutto))->text().trimmed();
        keys(w, QString()); // Enter in the gross field saves
        number = s.nrDok();
        QTest::keyClick(w->widget(s.focus()), Qt::Key_Q, Qt::ControlModifier);
    });
    QTest::mouseClick(mw.wazenieButton(), Qt::LeftButton);
    ASSERT_TRUE(opened);
    // A context of its own, not the main window's choice, and gone with the window.
    EXPECT_NE(openedStation, &mw.control().choice());
    EXPECT_EQ(mw.control().openStationContext(), nullptr);
    EXPECT_TRUE(scaleOn);
    EXPECT_EQ(shownGross, "12.50");
    EXPECT_FALSE(loop.running()); // stopped when the window closed
    EXPECT_EQ(lastNotice(), QString());

    ASSERT_FALSE(number.isEmpty());
    EXPECT_EQ(rows("wazenia", "numfak='" + number +
                                  "' and asort='WOL01' and ilosc=12.5 and skad='M01' and "
                                  "dokad='P01' and stanowisko='SW01' and nr_term=1 and magazyn='M01'"),
              1);
    EXPECT_EQ(rows("maga" + y(), "numfak='" + number + "' and ilosc=12.5 and rodz_dok='RW'"), 1);
    EXPECT_EQ(num("select rozchody from kama" + y() + " where magazyn='M01' and asort='WOL01'"), 12.5);
    // The station's settings went back on closing.
    EXPECT_EQ(rows("wr_params4", "stnwsk='SW01' and typ=1 and upper(pole)='MSKAD' and pstring='M01'"), 1);
}

} // namespace

namespace {

// The station window at the touch-screen sizes, with a document of two weighings and a reversal.
// The images go to a temporary folder, and also to WG_SHOT_DIR when it is set
// (scripts/screenshots-station).
// The pictures of the README, on the demo plant with its own codes: the cold store "01" to the
// cutting room "R10", pork shoulder W102 and loin W103.
class StationScreens : public test::TradeDbTest {
protected:
    trade::State tradeState() const override { return trade::State::Refreshed; }
    void SetUp() override {
        TradeDbTest::SetUp();
        if (HasFatalFailure()) return;
        loadDemo();
        Refresh r(q, &stn);
        ASSERT_TRUE(r.UpdtBaza()) << r.problems().join('\n').toStdString();
        notices = std::make_shared<test::CapturedNotices>();
        setNoticePresenter(notices);
        st().DbUser = "SYSDBA";
        stn.Stnwsk = "SW01";
        stn.TypStnwsk = 1;
        st().plant.MagBuf = "BUF";
        stn.par.NRND = 2;
        stn.par.NBROUND = 1;
    }
    void TearDown() override {
        resetNotices();
        TradeDbTest::TearDown();
    }
    QString lastNotice() const { return notices->shown.isEmpty() ? QString() : notices->shown.last(); }
    // The window grabbed at `size`: the image has the size, every one of `fields` lies inside the
    // window, and the picture is saved as `name` (%1x%2 its size) in `dir` and in WG_SHOT_DIR.
    template <class Window>
    QImage shotAt(Window& w, QSize size, std::initializer_list<Fz> fields, const QString& name,
                  const QString& dir) {
        w.resize(size);
        QApplication::processEvents();
        const QImage img = w.grab().toImage();
        EXPECT_EQ(img.size(), size);
        for (Fz f : fields)
            EXPECT_TRUE(QRect(QPoint(0, 0), size)
                            .contains(QRect(w.widget(f)->mapTo(&w, QPoint(0, 0)), w.widget(f)->size())))
                << int(f) << " at " << size.width();
        const QString file = name.arg(size.width()).arg(size.height());
        EXPECT_TRUE(img.save(dir + file));
        const QString out = qEnvironmentVariable("WG_SHOT_DIR");
        if (!out.isEmpty()) {
            EXPECT_TRUE(img.save(out + "/" + file)) << (out + "/" + file).toStdString();
        }
        return img;
    }
    std::shared_ptr<test::CapturedNotices> notices;
};

TEST_F(StationScreens, TheWindowRendersAtTouchScreenSizes) {
    st().ProgramName = "wagorinal";
    TurnoverWindow w(StationSession{q, stn});
    w.resize(1024, 768);
    w.show();
    TurnoverStation& s = w.station();
    ASSERT_EQ(s.focus(), Fz::Skad);
    keys(&w, "01");
    keys(&w, "R10");
    keys(&w, QString());
    keys(&w, "W102");
    keys(&w, "12.5");
    keys(&w, "W103");
    keys(&w, "7.25");
    const QString number = s.nrDok();
    ASSERT_EQ(count("wazenia", "numfak='" + number + "'"), 2) << lastNotice().toStdString();
    QTest::keyClick(w.widget(s.focus()), Qt::Key_F12);
    ASSERT_EQ(s.focus(), Fz::WeighGrid);
    s.selectWeighing(1);
    QTest::keyClick(w.weighingsGrid(), Qt::Key_Delete);
    ASSERT_EQ(count("wazenia", "numfak='" + number + "' and ilosc<0"), 1);
    EXPECT_EQ(w.weighingsGrid()->rowCount(), 3);
    EXPECT_EQ(w.weighingsGrid()->item(0, 1)->foreground().color(), QColor(Qt::red));
    s.setFocus(Fz::Asort);
    s.setText(Fz::Asort, "W102");
    s.setText(Fz::Brutto, "  23.40");

    for (const QSize size : {QSize(1024, 768), QSize(1366, 768)}) {
        // Every field of the weighing stays inside the window.
        shotAt(w, size, {Fz::Skad, Fz::Asort, Fz::Brutto, Fz::Partia}, "station-%1x%2.png", dir);
        // The weighings list: one row height and a bold header whatever has the focus, and more
        // than three rows in sight.
        QTableWidget* g = w.weighingsGrid();
        for (const Fz f : {Fz::WeighGrid, Fz::Asort}) {
            s.setFocus(f);
            QApplication::processEvents();
            EXPECT_TRUE(g->styleSheet().isEmpty());
            EXPECT_EQ(g->rowHeight(0), 34) << int(f);
            EXPECT_TRUE(g->horizontalHeader()->font().bold()) << int(f);
            EXPECT_EQ(g->horizontalHeader()->font().pointSize(), g->font().pointSize()) << int(f);
        }
        EXPECT_GT(g->viewport()->height() / g->rowHeight(0), 3) << "rows in sight at " << size.width();
    }
    w.done(0);
}

// The internal turnover (W) station: "Ważenie" at a kind-10 station opens its window, the source
// typed becomes the station's stored source, the scale's reading is the weight, Enter saves into
// the day's document of the pair.
TEST_F(StationEndToEnd, AWeighingAtTheWStationReachesTheDatabase) {
    ASSERT_NO_FATAL_FAILURE(configure(10));
    param("MDOKAD", 10, "S", "'P01'", 0);
    sim::PtySim sim(1);
    ASSERT_TRUE(sim.start()) << sim.errorText().toStdString();
    sim.setWeight(8.75);
    sim.setStable(true);
    scale::setPortMap("COM1=" + sim.devicePath());
    registerStationWindow(10, [](StationSession& session, QWidget* parent) {
        EXPECT_NE(session.loop, nullptr);
        return new TurnoverWWindow(session, parent);
    });
    MainWindow mw;
    StationScale loop;
    mw.control().loop = &loop;
    mw.afterLogin();
    mw.show();
    ASSERT_EQ(mw.control().choice().TypStnwsk, 10);
    ASSERT_TRUE(mw.wazenieButton()->isEnabled());

    QString number;
    bool opened = false, scaleOn = false;
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<TurnoverWWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        opened = true;
        TurnoverWStation& s = w->station();
        scaleOn = s.panels().scaleOn;
        EXPECT_EQ(s.focus(), Fz::Skad); // no document of the pair today
        EXPECT_EQ(s.text(Fz::Dokad), "P01");
        keys(w, "m01"); // upper-cased; stored at once as the station's source
        EXPECT_EQ(s.focus(), Fz::Dokad);
        EXPECT_EQ(s.label(Fz::Skad).isEmpty(), false);
        keys(w, QString());
        EXPECT_EQ(s.focus(), Fz::Asort);
        keys(w, "WOL01");
        EXPECT_EQ(s.focus(), Fz::Brutto);
        QTRY_COMPARE_WITH_TIMEOUT(s.text(Fz::Brutto).trimmed(), QString("8.75"), 10000);
        EXPECT_EQ(static_cast<QLineEdit*>(w->widget(Fz::Brutto))->text().trimmed(), "8.75");
        keys(w, QString()); // Enter in "Ciężar" saves
        number = s.nrDok();
        EXPECT_EQ(w->grid(Fz::WeighGrid)->rowCount(), 1);
        QTest::keyClick(w->widget(s.focus()), Qt::Key_Q, Qt::ControlModifier);
    });
    QTest::mouseClick(mw.wazenieButton(), Qt::LeftButton);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(scaleOn);
    EXPECT_FALSE(loop.running());
    EXPECT_EQ(lastNotice(), QString());

    ASSERT_FALSE(number.isEmpty());
    EXPECT_EQ(rows("wazenia", "numfak='" + number +
                                  "' and asort='WOL01' and ilosc=8.75 and skad='M01' and dokad='P01' and "
                                  "stanowisko='SW01' and nr_term=10"),
              1);
    EXPECT_EQ(rows("maga" + y(), "numfak='" + number + "' and ilosc=8.75 and rodz_dok='RW'"), 1);
    EXPECT_EQ(num("select rozchody from kama" + y() + " where magazyn='M01' and asort='WOL01'"), 8.75);
    EXPECT_EQ(rows("asort_fazy", "stanowisko='SW01' and nr_term=10 and skad='M01' and dokad='P01' and "
                                 "asort='WOL01'"),
              1);
    // The pair is the station's setting for the next time.
    EXPECT_EQ(rows("wr_params4", "stnwsk='SW01' and typ=10 and upper(pole)='MSKAD' and pstring='M01'"), 1);
    EXPECT_EQ(rows("wr_params4", "stnwsk='SW01' and typ=10 and upper(pole)='MDOKAD' and pstring='P01'"), 1);
}

// The W station's window on the demo plant: the cold store "01" to the cutting room "R10", two
// weighings and a reversal in the day's document, the open processing orders beside them.
TEST_F(StationScreens, TheWWindowRendersAtTouchScreenSizes) {
    st().ProgramName = "wagorinal";
    stn.TypStnwsk = 10;
    stn.par.MSKAD = "01";
    stn.par.MDOKAD = "R10";
    TurnoverWWindow w(StationSession{q, stn});
    w.resize(1024, 768);
    w.show();
    TurnoverWStation& s = w.station();
    ASSERT_EQ(s.focus(), Fz::Skad);
    keys(&w, QString());
    keys(&w, QString());
    keys(&w, "W102");
    keys(&w, "12.5");
    keys(&w, "W103");
    keys(&w, "7.25");
    const QString number = s.nrDok();
    ASSERT_EQ(count("wazenia", "numfak='" + number + "'"), 2) << lastNotice().toStdString();
    QTest::keyClick(w.widget(s.focus()), Qt::Key_F12);
    ASSERT_EQ(s.focus(), Fz::WeighGrid);
    EXPECT_TRUE(w.stornoButton()->isVisible());
    s.selectRow(Fz::WeighGrid, 1);
    QTest::keyClick(w.grid(Fz::WeighGrid), Qt::Key_Delete);
    ASSERT_EQ(count("wazenia", "numfak='" + number + "' and ilosc<0"), 1);
    QTableWidget* g = w.grid(Fz::WeighGrid);
    ASSERT_EQ(g->rowCount(), 3);
    EXPECT_EQ(g->item(0, 2)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(w.grid(Fz::AsortList)->rowCount(), 2);
    // The orders of the plant, all of them.
    QTest::keyClick(w.widget(s.focus()), Qt::Key_F3);
    EXPECT_GT(w.grid(Fz::ZlecGrid)->rowCount(), 0);
    s.setFocus(Fz::Asort);
    s.setText(Fz::Asort, "W102");
    s.setText(Fz::Brutto, "  23.40");

    for (const QSize size : {QSize(1024, 768), QSize(1366, 768)}) {
        shotAt(w, size, {Fz::Skad, Fz::Dokad, Fz::Asort, Fz::Brutto, Fz::Partia, Fz::WeighGrid, Fz::ZlecGrid},
               "station-w-%1x%2.png", dir);
        EXPECT_EQ(g->rowHeight(0), 34);
    }
    w.done(0);
}

} // namespace
