// The dispatch window under the offscreen platform: the whole road of one weighing (main window,
// "Ważenie" at a kind-0 station, the order chosen from the day's list, the line weighed by keys on
// the scale simulator's stable reading, the row checked by SQL), and the pictures of the README at
// the touch-screen sizes (scripts/screenshots-dispatch).
#include "dispatch/DispatchFixture.h"

#include "core/Config.h"
#include "core/State.h"
#include "dispatch/ui/DispatchWindow.h"
#include "scale/Settings.h"
#include "shell/StationScale.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/StationWindows.h"
#include "tools/demo/DemoPlant.h"
#include "tools/scale-sim/PtySim.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace wg;

namespace {

class DispatchWindowTest : public test::DispatchDbTest {
protected:
    void param(const char* pole, int typ, const char* tp, const QString& pstring, int pinteger) {
        exec(QString(
                 "update or insert into wr_params4 (stnwsk,typ,pole,tp,pinteger,pfloat,pstring,pblob) values "
                 "('SW05',%1,'%2','%3',%4,0,%5,'')")
                 .arg(typ)
                 .arg(pole, tp)
                 .arg(pinteger)
                 .arg(pstring));
    }
    // The index of the tour's order in the day's list, its route made current.
    int tourRow(DispatchWindow* w) {
        const QString nr = tourOrder().nr;
        TdmWD& wd = w->station().data();
        for (int r = 0; r < wd.trasy().recordCount(); ++r) {
            wd.selectTrasa(r);
            for (int z = 0; z < wd.zamow().recordCount(); ++z)
                if (wd.zamow().rows().data[z][wd.zamow().rows().column("NR_ZAMOW")].toString().trimmed() ==
                    nr)
                    return z;
        }
        return -1;
    }
};

void keys(DispatchWindow* w, const QString& text, Qt::Key end = Qt::Key_Return) {
    QWidget* target = w->widget(w->station().focus());
    ASSERT_NE(target, nullptr);
    if (!text.isEmpty()) QTest::keyClicks(target, text);
    QTest::keyClick(target, end);
}

TEST_F(DispatchWindowTest, AWeighingFromTheMainWindowDrivenByKeysReachesTheDatabase) {
    sim::PtySim sim(6);
    ASSERT_TRUE(sim.start()) << sim.errorText().toStdString();
    sim.setWeight(10.25);
    sim.setStable(true);
    scale::setPortMap("COM1=" + sim.devicePath());
    param("STNWSKOPIS", -1, "S", "'Wydawka'", 0);
    param("MMAGAZYN", 0, "S", "'01'", 0);
    param("PROTOK_WAGI", 0, "I", "''", 6);
    param("COMWAGA", 0, "S", "'1'", 0);
    param("BEZWAGI", 0, "L", "''", 0);
    param("SPRSTBLNSNHL", 0, "I", "''", 1);
    param("NRND", 0, "I", "''", 2);
    param("NBROUND", 0, "I", "''", 1);
    QFile ini(dir + "WRB.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Main]\r\nUser=SYSDBA\r\nPass=" + test::TestServer::password().toUtf8() +
              "\r\nIbpths=" + db->path().toUtf8() + "\r\nStnwsk=SW05\r\nTypStnwsk=0\r\n");
    ini.close();
    InitConfig(dir);
    st().WorkDate = test::kDispatchDay;

    registerStationWindow(0, [](StationSession& session, QWidget* parent) {
        EXPECT_NE(session.loop, nullptr);
        return new DispatchWindow(session, parent);
    });
    MainWindow mw;
    StationScale loop;
    mw.control().loop = &loop;
    mw.afterLogin();
    mw.show();
    ASSERT_TRUE(mw.wazenieButton()->isEnabled());
    bool opened = false, saved = false;
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<DispatchWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr) << "kind 0 opens the dispatch window";
        opened = true;
        DispatchStation& s = w->station();
        EXPECT_TRUE(s.panels().scaleOn);
        // F10: the day's orders; the tour's order chosen and opened with Enter.
        QTest::keyClick(w, Qt::Key_F10);
        const int row = tourRow(w);
        ASSERT_GE(row, 0);
        w->station().data().selectZamow(row);
        QTest::keyClick(w->ordersGrid(), Qt::Key_Return);
        ASSERT_TRUE(s.documentOpen()) << lastNotice().toStdString();
        // F3, the assortment, Enter; a batch from the list; the stable reading, Enter.
        QTest::keyClick(w->widget(s.focus()), Qt::Key_F3);
        ASSERT_EQ(s.focus(), Wd::Asort);
        static_cast<QLineEdit*>(w->widget(Wd::Asort))->selectAll();
        keys(w, "w101");
        ASSERT_EQ(s.focus(), Wd::Brutto) << s.lbAsort().toStdString();
        if (s.text(Wd::Partia).isEmpty()) {
            s.pickBatch(0); // a touch on the first batch of the list
            s.setFocus(Wd::Brutto);
        }
        QTRY_COMPARE_WITH_TIMEOUT(s.text(Wd::Brutto).trimmed(), QString("10.25"), 10000);
        shown = static_cast<QLineEdit*>(w->widget(Wd::Brutto))->text().trimmed();
        keys(w, QString());
        QTRY_VERIFY_WITH_TIMEOUT(!s.busy(), 10000);
        saved = s.lastSaveOk();
        // Closed to its opening status, then the window.
        QTest::keyClick(w->widget(s.focus()), Qt::Key_F11);
        QTest::keyClick(w, Qt::Key_Q, Qt::ControlModifier);
    });
    QTest::mouseClick(mw.wazenieButton(), Qt::LeftButton);
    scale::setPortMap(QString());
    ASSERT_TRUE(opened) << lastNotice().toStdString();
    EXPECT_EQ(shown, "10.25");
    EXPECT_TRUE(saved) << lastNotice().toStdString();
    EXPECT_FALSE(loop.running());
    const Order tour = tourOrder();
    EXPECT_EQ(
        count("wazenia", QString("nr_zamow='%1' and kod=%2 and trasa=%3 and asort='W101' and ilosc=10.25 and "
                                 "magazyn='01' and stanowisko='SW05' and status=3 and partia<>''")
                             .arg(tour.nr)
                             .arg(tour.kod)
                             .arg(tour.route)),
        1);
    EXPECT_EQ(count("dysponent", "nr_zamow='" + tour.nr + "' and status=0"), 1);
}

// The pictures of the README: the tour's order open with three lines weighed and a reversal. The
// images go to a temporary folder, and also to WG_SHOT_DIR when it is set.
TEST_F(DispatchWindowTest, TheWindowRendersAtTouchScreenSizes) {
    st().ProgramName = "wagorinal";
    st().DbUser = "SYSDBA";
    DispatchWindow w(StationSession{q, stn});
    w.resize(1024, 768);
    w.show();
    DispatchStation& s = w.station();
    w.showOrderList();
    const int row = tourRow(&w);
    ASSERT_GE(row, 0);
    s.data().selectZamow(row);
    ASSERT_TRUE(s.openOrder(true));
    for (const auto& [asort, kg] : {std::pair{"W101", "10.25"}, {"W103", "6.40"}, {"W112", "7.95"}}) {
        s.setFocus(Wd::Asort);
        s.setText(Wd::Asort, asort);
        s.key(Qt::Key_Return);
        if (s.text(Wd::Partia).isEmpty()) s.pickBatch(0);
        s.setText(Wd::Brutto, kg);
        ASSERT_TRUE(s.WriteAsortExecute()) << lastNotice().toStdString();
    }
    s.aSetWazeniaExecute();
    s.selectWeighing(1);
    ASSERT_TRUE(s.btnStornoClick());
    s.aSetZamowExecute();
    s.setFocus(Wd::Asort);
    s.setText(Wd::Asort, "W101");
    s.key(Qt::Key_Return);
    s.setText(Wd::Brutto, "5.60");
    EXPECT_EQ(w.linesGrid()->rowCount(), 5);
    EXPECT_EQ(w.linesGrid()->item(2, 4)->text(), "W104");
    EXPECT_EQ(w.linesGrid()->item(2, 0)->foreground().color(), QColor(Qt::red)) << "an unweighed line";
    EXPECT_NE(w.linesGrid()->item(0, 0)->foreground().color(), QColor(Qt::red));

    QStringList dirs{QDir::tempPath()};
    if (!qEnvironmentVariableIsEmpty("WG_SHOT_DIR")) dirs << qEnvironmentVariable("WG_SHOT_DIR");
    for (const QSize size : {QSize(1024, 768), QSize(1366, 768)}) {
        w.resize(size);
        QApplication::processEvents();
        const QImage image = w.grab().toImage();
        EXPECT_EQ(image.size(), size);
        for (const QString& d : dirs)
            EXPECT_TRUE(image.save(
                QDir(d).filePath(QString("dispatch-%1x%2.png").arg(size.width()).arg(size.height()))));
    }
    s.OpenCLoseDokExecute();
    w.reject();
}

} // namespace
