// The dispatch window under the offscreen platform: the whole road of one weighing (main window,
// "Ważenie" at a kind-0 station, the order chosen from the day's list, the line weighed by keys on
// the scale simulator's stable reading, the row checked by SQL), and the pictures of the README at
// the touch-screen sizes (scripts/screenshots-dispatch).
#include "dispatch/DispatchFixture.h"

#include "core/Config.h"
#include "core/State.h"
#include "labels/LabelTools.h"
#include "dispatch/ui/ClosingWindow.h"
#include "dispatch/ui/ContainerPanel.h"
#include "dispatch/ui/DispatchWindow.h"
#include "dispatch/ui/OrdersPanel.h"
#include "scale/ScaleLoop.h"
#include "scale/Settings.h"
#include "shell/StationScale.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/StationWindows.h"
#include "tools/demo/DemoPlant.h"
#include "tools/scale-sim/PtySim.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace wg;

namespace {

// Each test here starts from the dispatch fixture's database and station; the helpers below write
// station parameters, weigh typed lines and find the tour's order in the day's list.
class DispatchWindowTest : public test::DispatchDbTest {
protected:
    // Writes one wr_params4 row for station SW05, inserting it or updating the existing one. pole
    // and tp are quoted by the template, but pstring goes in as written, so callers pass an SQL
    // literal such as "'Wydawka'" or "''".
    void param(const char* pole, int typ, const char* tp, const QString& pstring, int pinteger) {
        // arg() fills the lowest remaining marker each time: typ goes to %1, pole and tp to %2 and
        // %3, pinteger to %4, pstring to %5.
        exec(QString(
                 "update or insert into wr_params4 (stnwsk,typ,pole,tp,pinteger,pfloat,pstring,pblob) values "
                 "('SW05',%1,'%2','%3',%4,0,%5,'')")
                 .arg(typ)
                 .arg(pole, tp)
                 .arg(pinteger)
                 .arg(pstring));
    }
    // Lines weighed with the gross weight typed in (no scale), each line's first batch.
    void weighTyped(DispatchStation& s, const QList<std::pair<const char*, const char*>>& lines) {
        // The ASSERT below returns only from this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test when a line fails to save.
        for (const auto& [asort, kg] : lines) {
            s.setFocus(Wd::Asort);
            s.setText(Wd::Asort, asort);
            s.key(Qt::Key_Return);
            // When Return has not filled a batch, the first batch of the list is taken, the same
            // as touching it.
            if (s.text(Wd::Partia).isEmpty()) s.pickBatch(0);
            s.setText(Wd::Brutto, kg);
            // The failure message shows the station's last notice, which usually says why the save
            // was refused.
            ASSERT_TRUE(s.WriteAsortExecute()) << lastNotice().toStdString();
        }
    }
    // The index of the tour's order in the day's list, its route made current.
    int tourRow(DispatchWindow* w) {
        // The tour's order may sit under any route, so every route is selected in turn and its
        // order list searched.
        const QString nr = tourOrder().nr;
        TdmWD& wd = w->station().data();
        for (int r = 0; r < wd.trasy().recordCount(); ++r) {
            // Selecting a route reloads zamow(), so the index found is only valid while this route
            // stays current; callers use it at once with selectZamow.
            wd.selectTrasa(r);
            // NR_ZAMOW is trimmed because the stored number may carry padding, while
            // tourOrder().nr is compared as is.
            for (int z = 0; z < wd.zamow().recordCount(); ++z)
                if (wd.zamow().rows().data[z][wd.zamow().rows().column("NR_ZAMOW")].toString().trimmed() ==
                    nr)
                    return z;
        }
        // Not found: the last route is left selected, and callers stop on ASSERT_GE(row, 0).
        return -1;
    }
};

// Types into whichever widget holds the station's logical focus, then presses the end key; the
// ASSERT returns only from this helper.
void keys(DispatchWindow* w, const QString& text, Qt::Key end = Qt::Key_Return) {
    QWidget* target = w->widget(w->station().focus());
    ASSERT_NE(target, nullptr);
    // With empty text only the end key is sent, which confirms a value already in the field, such
    // as a scale reading.
    if (!text.isEmpty()) QTest::keyClicks(target, text);
    QTest::keyClick(target, end);
}

TEST_F(DispatchWindowTest, AWeighingFromTheMainWindowDrivenByKeysReachesTheDatabase) {
    // The simulator speaks protocol 6, matching PROTOK_WAGI below, and the port map points COM1,
    // the port COMWAGA names, at its pseudo-terminal.
    sim::PtySim sim(6);
    ASSERT_TRUE(sim.start()) << sim.errorText().toStdString();
    sim.setWeight(10.25);
    sim.setStable(true);
    scale::setPortMap("COM1=" + sim.devicePath());
    // These rows are read when the station starts from WRB.ini, so they must be written before
    // InitConfig.
    param("STNWSKOPIS", -1, "S", "'Wydawka'", 0);
    param("MMAGAZYN", 0, "S", "'01'", 0);
    param("PROTOK_WAGI", 0, "I", "''", 6);
    param("COMWAGA", 0, "S", "'1'", 0);
    param("BEZWAGI", 0, "L", "''", 0);
    param("SPRSTBLNSNHL", 0, "I", "''", 1);
    param("NRND", 0, "I", "''", 2);
    param("NBROUND", 0, "I", "''", 1);
    // The ini uses CRLF lines and names station SW05 with TypStnwsk=0, the kind whose window is
    // registered below.
    QFile ini(dir + "WRB.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Main]\r\nUser=SYSDBA\r\nPass=" + test::TestServer::password().toUtf8() +
              "\r\nIbpths=" + db->path().toUtf8() + "\r\nStnwsk=SW05\r\nTypStnwsk=0\r\n");
    ini.close();
    InitConfig(dir);
    // The working date must be the fixture's dispatch day, or the day's order list would not hold
    // the tour's order.
    st().WorkDate = test::kDispatchDay;

    // The factory checks that the main window passes its scale loop into the session before
    // building the dispatch window.
    registerStationWindow(0, [](StationSession& session, QWidget* parent) {
        EXPECT_NE(session.loop, nullptr);
        return new DispatchWindow(session, parent);
    });
    MainWindow mw;
    StationScale loop;
    // The loop is handed over before afterLogin so the station window gets it; the test checks at
    // the end that closing the window stops it.
    mw.control().loop = &loop;
    mw.afterLogin();
    mw.show();
    ASSERT_TRUE(mw.wazenieButton()->isEnabled());
    bool opened = false, saved = false;
    QString shown;
    // The click below opens the window modally and blocks; this zero-delay timer fires inside that
    // modal loop. Failed ASSERTs only leave the lambda, so the flags are checked after the click
    // returns.
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<DispatchWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr) << "kind 0 opens the dispatch window";
        opened = true;
        DispatchStation& s = w->station();
        EXPECT_TRUE(s.panels().scaleOn);
        // F10: the day's orders; the tour's order chosen and opened with Enter.
        QTest::keyClick(w, Qt::Key_F10);
        // F10 has shown the list; tourRow makes the tour's route current, and the order is then
        // selected before Enter opens it.
        const int row = tourRow(w);
        ASSERT_GE(row, 0);
        w->station().data().selectZamow(row);
        QTest::keyClick(w->ordersGrid(), Qt::Key_Return);
        ASSERT_TRUE(s.documentOpen()) << lastNotice().toStdString();
        // F3, the assortment, Enter; a batch from the list; the stable reading, Enter.
        QTest::keyClick(w->widget(s.focus()), Qt::Key_F3);
        ASSERT_EQ(s.focus(), Wd::Asort);
        // Select-all makes the typed code replace any text. It is typed in lower case, while the
        // row check at the end expects 'W101'.
        static_cast<QLineEdit*>(w->widget(Wd::Asort))->selectAll();
        keys(w, "w101");
        ASSERT_EQ(s.focus(), Wd::Brutto) << s.lbAsort().toStdString();
        // When the assortment has no batch filled in, the first one is picked and focus is sent
        // back to the weight field.
        if (s.text(Wd::Partia).isEmpty()) {
            s.pickBatch(0); // a touch on the first batch of the list
            s.setFocus(Wd::Brutto);
        }
        // The reading loop fills the field from the simulator's stable 10.25 in its own time, so
        // this polls for up to 10 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(s.text(Wd::Brutto).trimmed(), QString("10.25"), 10000);
        shown = static_cast<QLineEdit*>(w->widget(Wd::Brutto))->text().trimmed();
        keys(w, QString());
        // The save runs while busy() is true; lastSaveOk is read only after it ends.
        QTRY_VERIFY_WITH_TIMEOUT(!s.busy(), 10000);
        saved = s.lastSaveOk();
        // Closed to its opening status ("Powrót do edycji" in the closing window), then the window.
        QTimer::singleShot(0, [] {
            auto* c = qobject_cast<ClosingWindow*>(QApplication::activeModalWidget());
            ASSERT_NE(c, nullptr) << "the closing window";
            ASSERT_NE(c->button(kCloseBack2), nullptr);
            EXPECT_EQ(c->button(kCloseBack2)->text(), "Powrót do edycji");
            c->button(kCloseBack2)->click();
        });
        QTest::keyClick(w->widget(s.focus()), Qt::Key_F11);
        EXPECT_FALSE(s.documentOpen());
        // Ctrl+Q closes the dispatch window, ending its modal loop and letting the mouse click at
        // the bottom of the test return.
        QTest::keyClick(w, Qt::Key_Q, Qt::ControlModifier);
    });
    QTest::mouseClick(mw.wazenieButton(), Qt::LeftButton);
    // Cleared at once, so no later test reads from this simulator's device.
    scale::setPortMap(QString());
    ASSERT_TRUE(opened) << lastNotice().toStdString();
    EXPECT_EQ(shown, "10.25");
    EXPECT_TRUE(saved) << lastNotice().toStdString();
    EXPECT_FALSE(loop.running());
    const Order tour = tourOrder();
    // Exactly one weighing row must match order, route, assortment, weight, warehouse, station and
    // status 3, with a batch set.
    EXPECT_EQ(
        count("wazenia", QString("nr_zamow='%1' and kod=%2 and trasa=%3 and asort='W101' and ilosc=10.25 and "
                                 "magazyn='01' and stanowisko='SW05' and status=3 and partia<>''")
                             .arg(tour.nr)
                             .arg(tour.kod)
                             .arg(tour.route)),
        1);
    // Leaving by the closing window's button returned the order to status 0.
    EXPECT_EQ(count("dysponent", "nr_zamow='" + tour.nr + "' and status=0"), 1);
}

// The pictures of the README: the tour's order open with three lines weighed and a reversal. The
// images go to a temporary folder, and also to WG_SHOT_DIR when it is set.
TEST_F(DispatchWindowTest, TheWindowRendersAtTouchScreenSizes) {
    // Program name and database user are set before the window is built.
    st().ProgramName = "wagorinal";
    st().DbUser = "SYSDBA";
    // Here the window is built directly from the fixture's session, without a scale loop.
    DispatchWindow w(StationSession{q, stn});
    w.resize(1024, 768);
    w.show();
    DispatchStation& s = w.station();
    w.showOrderList();
    const int row = tourRow(&w);
    ASSERT_GE(row, 0);
    s.data().selectZamow(row);
    ASSERT_TRUE(s.openOrder(true));
    // Three lines weighed by typed weights; the order holds at least one more line, W104, left
    // unweighed.
    ASSERT_NO_FATAL_FAILURE(weighTyped(s, {{"W101", "10.25"}, {"W103", "6.40"}, {"W112", "7.95"}}));
    s.aSetWazeniaExecute();
    s.selectWeighing(1);
    // The second weighing of the weighings view is reversed, so the picture shows a reversal among
    // the lines.
    ASSERT_TRUE(s.btnStornoClick());
    s.aSetZamowExecute();
    s.setFocus(Wd::Asort);
    s.setText(Wd::Asort, "W101");
    s.key(Qt::Key_Return);
    // A fourth weight is typed but not saved, so the picture shows an entry in progress.
    s.setText(Wd::Brutto, "5.60");
    // Five rows in the lines grid; row 2 holds W104, which is still unweighed and is drawn in red,
    // unlike the weighed row 0.
    EXPECT_EQ(w.linesGrid()->rowCount(), 5);
    EXPECT_EQ(w.linesGrid()->item(2, 4)->text(), "W104");
    EXPECT_EQ(w.linesGrid()->item(2, 0)->foreground().color(), QColor(Qt::red)) << "an unweighed line";
    EXPECT_NE(w.linesGrid()->item(0, 0)->foreground().color(), QColor(Qt::red));

    QStringList dirs{QDir::tempPath()};
    if (!qEnvironmentVariableIsEmpty("WG_SHOT_DIR")) dirs << qEnvironmentVariable("WG_SHOT_DIR");
    for (const QSize size : {QSize(1024, 768), QSize(1366, 768)}) {
        w.resize(size);
        // Events are processed after each resize so the layout settles before grab() paints the
        // window.
        QApplication::processEvents();
        const QImage image = w.grab().toImage();
        EXPECT_EQ(image.size(), size);
        for (const QString& d : dirs)
            EXPECT_TRUE(image.save(
                QDir(d).filePath(QString("dispatch-%1x%2.png").arg(size.width()).arg(size.height()))));
    }
    // The hook answers the closing window without showing it, so closing the document here does
    // not block on a modal window.
    s.closingWindow = [](ClosingOffer&) { return int(kCloseBack); };
    s.OpenCLoseDokExecute();
    w.reject();
}

// The small parts of the screen: the warehouse menu by code or by name and its choice, the
// administrator's switch of the order lines' last two columns, the zero button reaching the
// scale, and the compact layout of a 600-line screen.
TEST_F(DispatchWindowTest, WarehouseMenuColumnSwitchZeroAndTheCompactScreen) {
    // Protocol 1 simulator, read by a scale loop built and started by the test itself and handed
    // to the window's session.
    sim::PtySim sim(1);
    ASSERT_TRUE(sim.start()) << sim.errorText().toStdString();
    scale::ScaleSettings settings;
    settings.protocol = 1;
    settings.device = sim.devicePath();
    scale::ScaleLoop loop(settings, stn);
    loop.setFolder(dir);
    // The loop's log lines are thrown away.
    loop.setLogSink([](const QString&) {});
    loop.start();
    stn.BezWagi = true; // the window's toggle switches reading on
    st().DbUser = "SYSDBA";
    // With NetBook set, the window is expected to open at 600 lines high; later, without it, at
    // 768.
    st().NetBook = true;
    auto w = std::make_unique<DispatchWindow>(StationSession{q, stn, &loop});
    w->show();
    QApplication::processEvents();
    EXPECT_EQ(w->height(), 600) << "opened for a 600-line screen; at least " << w->minimumSizeHint().height();
    EXPECT_EQ(w->linesGrid()->verticalHeader()->defaultSectionSize(), 25);
    // Each of these fields must lie wholly inside the window, so nothing needed for a weighing is
    // cut off on the short screen.
    for (Wd f : {Wd::Kod, Wd::Asort, Wd::Brutto, Wd::Partia, Wd::Lines})
        EXPECT_TRUE(w->rect().contains(QRect(w->widget(f)->mapTo(w.get(), QPoint(0, 0)), w->widget(f)->size())))
            << int(f);

    // Each menu entry is cut to its first four characters, which are compared with the warehouse
    // codes.
    auto menuTexts = [&] {
        QStringList t;
        const std::unique_ptr<QMenu> menu = w->warehouseMenu();
        for (QAction* a : menu->actions())
            t << a->text().trimmed().left(4).trimmed();
        return t;
    };
    // Codes of the 'M' rows of kierunki ordered by column 1 (the code) or column 2 (the name), the
    // two orders the menu can use.
    auto codes = [&](const char* order) {
        QStringList t;
        DataSet d = q.Open(QString("select kierunek,nazwa from kierunki where wsk='M' order by ") + order);
        for (d.first(); !d.eof(); d.next())
            t << d.str("KIERUNEK").trimmed();
        return t;
    };
    // At least two warehouses are needed so that there is another one to choose.
    ASSERT_GE(codes("1").size(), 2);
    EXPECT_EQ(menuTexts(), codes("1"));
    w->byNameSwitch()->setChecked(true);
    EXPECT_EQ(menuTexts(), codes("2"));
    // The last code in name order is chosen through the menu; the station's MMAGAZYN must then
    // hold it.
    const QString other = codes("2").constLast();
    {
        const std::unique_ptr<QMenu> menu = w->warehouseMenu();
        for (QAction* a : menu->actions())
            if (a->text().trimmed().startsWith(other)) a->trigger();
    }
    EXPECT_EQ(stn.par.MMAGAZYN, other);

    ASSERT_TRUE(w->columnsSwitch()->isVisibleTo(w.get()));
    const int columns = w->linesGrid()->columnCount();
    w->columnsSwitch()->setChecked(false);
    // Unchecking the switch hides only the last two columns; the third from last stays shown.
    EXPECT_TRUE(w->linesGrid()->isColumnHidden(columns - 1) && w->linesGrid()->isColumnHidden(columns - 2));
    EXPECT_FALSE(w->linesGrid()->isColumnHidden(columns - 3));
    w->columnsSwitch()->setChecked(true);
    EXPECT_FALSE(w->linesGrid()->isColumnHidden(columns - 1));

    // Zero: the indicator gets its command while the scale is read.
    ASSERT_TRUE(w->station().panels().scaleOn);
    w->zeroButton()->click();
    QElapsedTimer taken;
    taken.start();
    // The command goes out through the reading loop's thread, so events are processed for up to 5
    // seconds until the simulator has logged it.
    while (!sim.commands().contains("Z\r\n") && taken.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(sim.commands().contains("Z\r\n"));
    w->reject();
    // The window is destroyed before the others are built, so only one window uses the station at
    // a time.
    w.reset();

    // An OPERATOR user without NetBook gets the full-height window and no column switch.
    st().DbUser = "OPERATOR";
    st().NetBook = false;
    DispatchWindow plain(StationSession{q, stn});
    plain.show();
    EXPECT_EQ(plain.height(), 768) << "at least " << plain.minimumSizeHint().height();
    EXPECT_FALSE(plain.columnsSwitch()->isVisibleTo(&plain));
    plain.reject();
    // A geometry the opener gives (the screen's, as the main window does) is kept.
    DispatchWindow given(StationSession{q, stn});
    given.setGeometry(QRect(0, 0, 1280, 1000));
    given.show();
    EXPECT_EQ(given.size(), QSize(1280, 1000));
    given.reject();
    // The loop is stopped only after every window using the station is gone.
    loop.stop();
}

// The order window (colours, legend, keys) and the closing window (container counts, the choice)
// on the tour's order, the result checked by SQL.
TEST_F(DispatchWindowTest, TheOrderWindowAndTheClosingWindowCloseAnOrderIntoTheBuffer) {
    st().DbUser = "SYSDBA";
    // MWDPOJEM 2 gives the closing window its container grid.
    stn.par.MWDPOJEM = 2;
    const Order tour = tourOrder();
    // Another order of the same day, warehouse and route is set to status 1, so the list shows it
    // in the unfinished style.
    const QString other =
        text("select first 1 nr_zamow from dysponent where data='20.05.2024' and magazyn='01' "
             "and trasa=" +
             QString::number(tour.route) + " and nr_zamow<>'" + tour.nr + "'");
    ASSERT_FALSE(other.isEmpty());
    exec("update dysponent set status=1 where nr_zamow='" + other + "'");
    DispatchWindow w(StationSession{q, stn});
    w.show();
    DispatchStation& s = w.station();
    QStringList asked;
    // Every question is recorded and answered yes; exactly one must be asked when the order is
    // closed.
    s.ask = [&](const QString& t, const QString&) {
        asked << t;
        return true;
    };
    QTest::keyClick(&w, Qt::Key_F10);
    OrdersPanel* p = w.ordersPanel();
    ASSERT_TRUE(p->isVisible());
    EXPECT_TRUE(p->legend()->text().contains("niezakończone"));
    const int row = tourRow(&w);
    ASSERT_GE(row, 0);
    // fill() rebuilds the grid from the order set, so row colours and fonts are read after the
    // status change.
    p->fill();
    int otherRow = -1;
    for (int r = 0; r < p->orders()->rowCount(); ++r)
        if (p->orders()->item(r, 1)->text() == other) otherRow = r;
    ASSERT_GE(otherRow, 0);
    EXPECT_EQ(p->orders()->item(otherRow, 1)->foreground().color(), QColor(0x66, 0x00, 0x66))
        << "niezakończone";
    EXPECT_TRUE(p->orders()->item(otherRow, 1)->font().bold());
    EXPECT_FALSE(p->printButton()->isEnabled());

    // F4 views the order; closing it changes nothing.
    s.data().selectZamow(row);
    // F4 opens the order for viewing only; closing it leaves the order at status 0.
    QTest::keyClick(w.ordersGrid(), Qt::Key_F4);
    ASSERT_TRUE(s.documentOpen());
    EXPECT_FALSE(s.editMode());
    QTest::keyClick(&w, Qt::Key_F11);
    EXPECT_FALSE(s.documentOpen());
    EXPECT_EQ(count("dysponent", "nr_zamow='" + tour.nr + "' and status=0"), 1);

    // F3 edits it; two lines weighed.
    QTest::keyClick(&w, Qt::Key_F10);
    // The list was reloaded by F10, so the route is made current again before the same row is
    // selected.
    tourRow(&w);
    s.data().selectZamow(row);
    QTest::keyClick(w.ordersGrid(), Qt::Key_F3);
    ASSERT_TRUE(s.documentOpen());
    ASSERT_TRUE(s.editMode());
    ASSERT_NO_FATAL_FAILURE(weighTyped(s, {{"W101", "10.25"}, {"W103", "6.40"}}));
    // The closing window: two E2 containers added by clicks, "Zamówienie zakończone".
    bool seen = false;
    // Queued before F11, so it runs inside the modal closing window.
    QTimer::singleShot(0, [&] {
        auto* c = qobject_cast<ClosingWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(c, nullptr);
        seen = true;
        EXPECT_EQ(c->windowTitle(), "Zamknięcie zamówienia");
        ASSERT_NE(c->grid(), nullptr);
        // Three container kinds are offered; row 0 must hold E2, named as in kartas2024 in upper
        // case.
        ASSERT_EQ(c->grid()->rowCount(), 3);
        EXPECT_EQ(c->grid()->item(0, 3)->text(),
                  text("select upper(nazwa) from kartas2024 where asort='E2'"));
        // Each click on row 0 adds one container, so two clicks show 2, in red.
        for (int i = 0; i < 2; ++i) {
            const QRect r = c->grid()->visualItemRect(c->grid()->item(0, 0));
            QTest::mouseClick(c->grid()->viewport(), Qt::LeftButton, {}, r.center());
        }
        EXPECT_EQ(c->grid()->item(0, 4)->text(), "2");
        EXPECT_EQ(c->grid()->item(0, 4)->foreground().color(), QColor(Qt::red));
        c->grid()->setFocus();
        c->grid()->setCurrentCell(1, 3);
        // Plus then Asterisk on row 1 must leave its count at 0.
        QTest::keyClick(c->grid(), Qt::Key_Plus);
        QTest::keyClick(c->grid(), Qt::Key_Asterisk);
        EXPECT_EQ(c->grid()->item(1, 4)->text(), "0");
        // There is no delete choice, because the document is not one made by hand.
        EXPECT_EQ(c->button(kCloseDelete), nullptr) << "not a hand document";
        c->button(kCloseCompleted)->click();
    });
    QTest::keyClick(&w, Qt::Key_F11);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(s.documentOpen()) << lastNotice().toStdString();
    ASSERT_EQ(asked.size(), 1);
    const QString o = "nr_zamow='" + tour.nr + "' and data='20.05.2024'";
    // Closing as completed sets status 3 and moves the order to the BUF warehouse.
    EXPECT_EQ(count("dysponent", o + " and status=3 and magazyn='BUF'"), 1);
    // The two E2 containers are saved as one weighing row with 2 pieces.
    EXPECT_EQ(count("wazenia", o + " and asort='E2' and kod_poj='E2' and sztuki=2"), 1);
    // One MM row in BUF is written for each weighing row of the order, the container row included.
    EXPECT_EQ(count("maga2024", "rodz_dok='MM' and nr_zamow='" + tour.nr + "' and robr=1 and magazyn='BUF'"),
              count("wazenia", o));
    w.reject();
}

// The container strip in mode 1: the kind chosen in its list, a new container by its button, the
// current weighing's container chosen again, and its label printed (to PDF) by the label button.
TEST_F(DispatchWindowTest, TheContainerStripStartsChoosesAndLabelsContainers) {
    st().DbUser = "SYSDBA";
    // MWDPOJEM 1 shows the container strip instead of the closing window's grid.
    stn.par.MWDPOJEM = 1;
    DispatchWindow w(StationSession{q, stn});
    w.show();
    DispatchStation& s = w.station();
    const QString pdf = QDir(dir).filePath("container.pdf");
    // Labels go to a PDF in the test folder, which is decoded at the end.
    s.labelSettings = [&] {
        labels::LabelSettings ls = labels::labelSettingsFrom(stn.par, st().plant, 0, dir);
        ls.pdfPath = pdf;
        return ls;
    };
    ContainerPanel* strip = w.containerPanel();
    // The strip stays hidden until a document is open, and is hidden again when it closes.
    EXPECT_FALSE(strip->isVisible()) << "no document open";
    w.showOrderList();
    const int row = tourRow(&w);
    ASSERT_GE(row, 0);
    s.data().selectZamow(row);
    ASSERT_TRUE(s.openOrder(true));
    ASSERT_TRUE(strip->isVisible());
    EXPECT_EQ(strip->caption()->text(), "Il. w pojemniku ");
    ASSERT_EQ(strip->kinds()->count(), 3);
    const int h1 = strip->kinds()->findData("H1");
    ASSERT_GE(h1, 0);
    // The activated signal is emitted by hand, as a choice from the list would emit it.
    emit strip->kinds()->activated(h1);
    EXPECT_EQ(s.chosenKind(), "H1");

    ASSERT_NO_FATAL_FAILURE(weighTyped(s, {{"W101", "10.25"}}));
    // The first container is numbered 202405200001 by the caption, and its sum shows the 10.25
    // weighed into it.
    EXPECT_EQ(strip->caption()->text(), "Il. w pojemniku 202405200001");
    EXPECT_EQ(strip->sum()->text().trimmed(), "10.25");
    // A new container takes the next number, ending in 0002, and starts with an empty sum.
    QTest::mouseClick(strip->newButton(), Qt::LeftButton);
    EXPECT_EQ(strip->caption()->text(), "Il. w pojemniku 202405200002");
    EXPECT_TRUE(strip->sum()->text().trimmed().isEmpty());
    ASSERT_NO_FATAL_FAILURE(weighTyped(s, {{"W103", "6.40"}}));
    EXPECT_EQ(strip->sum()->text().trimmed(), "6.40");

    // The W101 weighing's container made current again, and its label printed.
    s.aSetWazeniaExecute();
    int w101 = -1;
    // The W101 weighing is found by scanning every cell, since its column is not fixed here.
    for (int r = 0; r < w.weighingsGrid()->rowCount(); ++r)
        for (int c = 0; c < w.weighingsGrid()->columnCount(); ++c)
            if (w.weighingsGrid()->item(r, c) && w.weighingsGrid()->item(r, c)->text() == "W101") w101 = r;
    ASSERT_GE(w101, 0);
    s.selectWeighing(w101);
    // Choosing the weighing's container again brings back its number, its sum and its kind H1.
    QTest::mouseClick(strip->chooseButton(), Qt::LeftButton);
    EXPECT_EQ(strip->caption()->text(), "Il. w pojemniku 202405200001");
    EXPECT_EQ(strip->sum()->text().trimmed(), "10.25");
    EXPECT_EQ(strip->kinds()->currentText().left(2), "H1");
    ASSERT_TRUE(strip->labelButton()->isEnabled());
    QTest::mouseClick(strip->labelButton(), Qt::LeftButton);
    // The label's barcode must carry the container number and its sum.
    EXPECT_EQ(test::decodeBarcodes(test::pdfToPng(pdf)), QStringList{"202405200001 10.25"});

    // The strip fits the 1024×768 screen.
    w.resize(1024, 768);
    QApplication::processEvents();
    const QImage image = w.grab().toImage();
    EXPECT_EQ(image.size(), QSize(1024, 768));
    if (!qEnvironmentVariableIsEmpty("WG_SHOT_DIR")) {
        EXPECT_TRUE(image.save(QDir(qEnvironmentVariable("WG_SHOT_DIR")).filePath("dispatch-containers.png")));
    }
    // The hook answers kCloseBack without a window; once the document closes, the strip must be
    // hidden.
    s.closingWindow = [](ClosingOffer&) { return int(kCloseBack); };
    s.OpenCLoseDokExecute();
    EXPECT_FALSE(strip->isVisible());
    w.reject();
}

} // namespace
