// The stations of kinds 3, 5 and 9 from the main window: the choice of station and kind, "Ważenie",
// the station window driven by keys, and the rows it left checked by SQL.
#include "production/KindsFixture.h"

#include "core/Config.h"
#include "core/State.h"
#include "core/Station.h"
#include "db/Query.h"
#include "production/ui/CuttingWindow.h"
#include "production/ui/SpiceWindow.h"
#include "shell/StationScale.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/StationWindows.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace wg;

namespace {

class KindsEndToEnd : public test::DemoStationTest {
protected:
    // The main window of a program folder whose configuration names SW03 and the kind.
    void configure(int kind) {
        QFile ini(dir + "WRB.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Main]\r\nUser=SYSDBA\r\nPass=" + test::TestServer::password().toUtf8() + "\r\nIbpths=" +
                  db->path().toUtf8() + "\r\nStnwsk=SW03\r\nTypStnwsk=" + QByteArray::number(kind) + "\r\n");
        ini.close();
        InitConfig(dir);
        st().DbUser = "SYSDBA";
    }
};

// Keys go to the control the station has focused, as the operator's keyboard would.
template <class W> void keys(W* w, const QString& text, Qt::Key end = Qt::Key_Return) {
    QWidget* target = w->widget(w->station().focus());
    ASSERT_NE(target, nullptr);
    if (!text.isEmpty()) QTest::keyClicks(target, text);
    QTest::keyClick(target, end);
}

TEST_F(KindsEndToEnd, SpiceIssueFromTheMainWindow) {
    if (!KindEnabled(9)) GTEST_SKIP() << "kind 9 is not enabled in this build";
    station(9, {{"MSKAD", "04"}, {"MDOKAD", "R20"}, {"BCPRZP", "1;4"}});
    configure(9);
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
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<SpiceWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        opened = true;
        SpiceStation& s = w->station();
        EXPECT_EQ(s.focus(), Sp::Asort);
        EXPECT_EQ(s.text(Sp::Dokad), "R20");
        keys(w, "p506042p506"); // the package's code, upper-cased as scanned
        EXPECT_EQ(s.focus(), Sp::Partia);
        EXPECT_EQ(s.text(Sp::Partia), "042P506");
        keys(w, QString());
        keys(w, "0.75");
        EXPECT_EQ(s.focus(), Sp::AsortP);
        keys(w, "D405");
        number = s.documentNumber();
        EXPECT_EQ(w->grid()->rowCount(), 1);
        QTest::keyClick(w->widget(s.focus()), Qt::Key_Q, Qt::ControlModifier);
    });
    QTest::mouseClick(mw.wazenieButton(), Qt::LeftButton);
    ASSERT_TRUE(opened);
    EXPECT_EQ(lastNotice(), QString());
    ASSERT_FALSE(number.isEmpty());
    const QString day = today.toString("dd.MM.yyyy");
    EXPECT_EQ(count("wazenia", "numfak='" + number +
                                   "' and asort='P506' and ilosc=0.75 and partia='042P506' and "
                                   "skad='04' and dokad='R20' and nr_term=9 and stanowisko='SW03' "
                                   "and nr_zlec='D405/" +
                                   day +
                                   "' and nr_rw=numfak and "
                                   "data_rw='" +
                                   day + "'"),
              1);
    EXPECT_EQ(count("maga" + y(), "numfak='" + number +
                                      "' and asort='P506' and ilosc=0.75 and rodz_dok='RW' "
                                      "and magazyn='04' and kierunek='R20'"),
              1);
    EXPECT_EQ(
        count("wr_params4", "stnwsk='SW03' and typ=9 and upper(pole)='MNUMFAK' and pstring='" + number + "'"),
        1);
}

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
        EXPECT_EQ(s.meatKind(), 3);
        const int rows = w->grid()->rowCount();
        klucz = s.list().integer("KLUCZ");
        weight = s.list().number("ILOSC");
        tag = s.list().str("NR_TATU").trimmed();
        EXPECT_EQ(w->grid()->item(s.listRow(), 0)->text(), tag);
        QTest::keyClick(w->grid(), Qt::Key_Return);
        number = s.rwNumber();
        EXPECT_EQ(w->grid()->rowCount(), rows - 1);
        s.btnExitClick();
    });
    QTest::mouseClick(mw.wazenieButton(), Qt::LeftButton);
    ASSERT_TRUE(opened);
    EXPECT_EQ(lastNotice(), QString());
    ASSERT_FALSE(number.isEmpty());
    const QString day = today.toString("dd.MM.yyyy");
    EXPECT_EQ(
        count("wazenia", QString("klucz=%1 and nr_term=3 and nr_rw='%2' and data_rw='%3' and nr_tatu='%4'")
                             .arg(klucz)
                             .arg(number, day, tag)),
        1);
    EXPECT_EQ(count("maga" + y(), "numfak='" + number +
                                      "' and rodz_dok='RW' and magazyn='01' and kierunek='R10' "
                                      "and ilosc=" +
                                      QString::number(weight)),
              1);
}

} // namespace
