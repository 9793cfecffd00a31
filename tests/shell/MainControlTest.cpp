// The main window's logic: start, station and kind, CheckChoice, "Ważenie" around the reading loop,
// writing the choice back.
#include "ShellFixture.h"

#include "core/Config.h"
#include "core/State.h"
#include "core/Station.h"
#include "shell/MainControl.h"
#include "shell/Rights.h"
#include "shell/StationScale.h"

#include <QDir>
#include <QFile>

namespace wg::test {
namespace {

// Each test gets a fresh scratch database from ShellDbTest and one MainControl, `c`; the test
// reads the fields that `c.start()` fills and then drives the same object through its handlers.
class MainControlTest : public ShellDbTest {
protected:
    // The configuration bytes must be written before `c.start()`, since the stored station and
    // kind these tests expect are the ones `start` finds in that file.
    void start(const QByteArray& ini) {
        writeIni(ini);
        c.start();
    }
    MainControl c;
};

// With SW01 and kind 1 stored, the second kind line is selected. Kind 1 is the kind's own number,
// not its position, and it happens to fall at index 1 here.
TEST_F(MainControlTest, AdministratorGetsStationsAndTheStoredChoice) {
    start("Stnwsk=SW01\r\nTypStnwsk=1\r\n");
    EXPECT_TRUE(c.admin);
    EXPECT_TRUE(c.batchRights);
    EXPECT_EQ(c.stations,
              QStringList({QStringLiteral("SW01 Wydawka i obrót"), QStringLiteral("SW02 Obrót W")}));
    EXPECT_EQ(c.stationIndex, 0);
    EXPECT_EQ(c.label1, QStringLiteral("Stanowisko wagowe  SW01"));
    EXPECT_EQ(c.kinds,
              QStringList({QStringLiteral(" 0.Wydawka detal."), QStringLiteral(" 1.Obrót wewnętrzny")}));
    EXPECT_EQ(c.kindIndex, 1);
    EXPECT_EQ(c.choice().TypStnwsk, 1);
    EXPECT_EQ(c.choice().RodzajPracy, QStringLiteral(" 1.Obrót wewnętrzny"));
    // The kind group grows 25 per kind plus 30: two kinds give 2*25+30 = 80.
    EXPECT_EQ(c.kindsHeight(), 2 * 25 + 30);
    EXPECT_TRUE(c.wazenieEnabled);
    EXPECT_TRUE(c.CheckChoice(true));
    EXPECT_EQ(c.choice().par.MMAGAZYN, QStringLiteral("M01")); // the station's parameters are loaded
    EXPECT_TRUE(c.caption.contains(QStringLiteral(" 1.Obrót wewnętrzny     Stanowisko: SW01")));
    EXPECT_TRUE(notices->texts.isEmpty()) << notices->texts.join('|').toStdString();
}

// Kind 10 belongs to SW02, not to SW01, so the stored kind is dropped silently. No notice is shown
// and the first kind, 0, is used.
TEST_F(MainControlTest, AStoredKindTheStationNoLongerHasSelectsTheFirst) {
    start("Stnwsk=SW01\r\nTypStnwsk=10\r\n");
    EXPECT_EQ(c.kindIndex, 0);
    EXPECT_EQ(c.choice().TypStnwsk, 0);
    EXPECT_TRUE(c.wazenieEnabled);
    EXPECT_TRUE(notices->texts.isEmpty());
}

TEST_F(MainControlTest, PickingAnotherStationFillsItsKinds) {
    start("Stnwsk=SW01\r\nTypStnwsk=0\r\n");
    // Index 1 is the second station line, SW02. Its kinds replace SW01's, the first one is
    // selected and SW02's parameters are loaded.
    c.cmbStnwskCloseUp(1);
    EXPECT_EQ(c.choice().Stnwsk, QStringLiteral("SW02"));
    EXPECT_EQ(c.kinds, QStringList({QStringLiteral("10.Obrót wewnętrzny (W)"),
                                    QStringLiteral("12.Weryfikacja pojemników")}));
    EXPECT_EQ(c.kindIndex, 0);
    EXPECT_EQ(c.choice().TypStnwsk, 10);
    EXPECT_EQ(c.choice().par.MMAGAZYN, QStringLiteral("M02"));
    // Kind positions count within the new list: index 1 of SW02's kinds is kind 12.
    c.rgRodzajClick(1);
    EXPECT_EQ(c.choice().TypStnwsk, 12);
}

TEST_F(MainControlTest, StationWithoutParametersLeavesWazenieDisabled) {
    // SW07 has no station row, so start shows exactly one notice, fills no kinds and leaves
    // Ważenie disabled.
    start("Stnwsk=SW07\r\n");
    EXPECT_EQ(notices->texts,
              QStringList{QStringLiteral("Administrator systemu musi skonfigurować stanowisko ważenia")});
    EXPECT_FALSE(c.wazenieEnabled);
    EXPECT_TRUE(c.kinds.isEmpty());
}

// Each case breaks one part of the stored choice, SW01 kind 1. CheckChoice must then fail, clear
// `valid` and show only that case's message.
TEST_F(MainControlTest, CheckChoiceMessagesInTheirOrder) {
    start("Stnwsk=SW01\r\nTypStnwsk=1\r\n");
    struct Case {
        const char* what;
        std::function<void(MainControl&)> set;
        QString message;
    };
    const std::vector<Case> cases = {
        {"no station list", [](MainControl& m) { m.stations.clear(); },
         QStringLiteral("Nieustalony wykaz stanowisk wagowych")},
        {"no kind selected, also with a station", [](MainControl& m) { m.kindIndex = -1; },
         QStringLiteral("Nieustalone stanowisko wagowe")},
        {"no station and no combo line",
         [](MainControl& m) {
             // The station code and the combo index are both cleared. With either one left, the
             // station could still be found.
             m.choice().Stnwsk.clear();
             m.stationIndex = -1;
         },
         QStringLiteral("Nieustalone stanowisko wagowe")},
        {"no parameter rows for station and kind", [](MainControl& m) { m.choice().TypStnwsk = 10; },
         QStringLiteral("Brak parametrów pracy")},
        // Kind -1 finds the station's description row, so the kind check is reached.
        {"kinds but no kind", [](MainControl& m) { m.choice().TypStnwsk = -1; },
         QStringLiteral("Nieustalony rodzaj stanowiska wagowego")},
    };
    // A new control for each case, so a change made by one case never reaches the next.
    for (const Case& k : cases) {
        MainControl m; // the stored choice: SW01, kind 1
        m.start();
        k.set(m);
        // Notices are cleared after `start` and the change, so only CheckChoice's own message is
        // compared.
        notices->texts.clear();
        const bool ok = m.CheckChoice(true);
        EXPECT_FALSE(ok) << k.what;
        EXPECT_FALSE(m.valid) << k.what;
        EXPECT_EQ(notices->texts, QStringList{k.message}) << k.what;
    }
}

// The loop of a station: it records the station it reads for and whether the station asked it to
// stop reading before it was stopped.
struct RecordingScale : StationScale {
    // Points at the context while the loop runs; `start` sets it and `stop` resets it to null.
    StationContext* station = nullptr;
    // Captures the context's StopRequested flag just before the loop is stopped.
    bool stopRequestedAtStop = false;
    void start(StationContext& s) override {
        StationScale::start(s);
        station = &s;
    }
    void stop() override {
        // The flag is read before the pointer is cleared and before the base class stops.
        // Afterwards no context is left to read.
        if (station) stopRequestedAtStop = station->StopRequested;
        station = nullptr;
        StationScale::stop();
    }
};

// "Ważenie" makes the station its own context (the choice's identity and parameters) and runs the
// scale reading loop over it exactly while the station window is open; kind 12 opens none.
TEST_F(MainControlTest, WazenieRunsTheReadingLoopAroundTheStationWindow) {
    // First half: SW01 kind 1 opens one station window with the loop running. Second half: kind 12
    // of SW02 opens none.
    start("Stnwsk=SW01\r\nTypStnwsk=1\r\n");
    RecordingScale scale;
    c.loop = &scale;
    QList<int> opened;
    bool loopDuringWindow = false;
    // The stub runs while the window would be open. It records whether the loop is running over
    // this very context, a copy kept apart from the choice.
    c.openStation = [&](StationSession& session, const QString& title) {
        StationContext& stn = session.station;
        opened << stn.TypStnwsk;
        loopDuringWindow = scale.running() && session.loop != nullptr && scale.station == &stn;
        EXPECT_NE(&stn, &c.choice());
        EXPECT_EQ(c.openStationContext(), &stn);
        EXPECT_EQ(stn.Stnwsk, QStringLiteral("SW01"));
        EXPECT_EQ(stn.par.MMAGAZYN, QStringLiteral("M01"));
        EXPECT_FALSE(stn.StopRequested);
        EXPECT_EQ(title, TitleText(stn));
        // What the station changes while it works is the choice's afterwards.
        stn.par.MSKAD = QStringLiteral("P01");
        return true;
    };
    // The stub ignores its argument, so no events are processed while Ważenie runs.
    c.processEvents = [](int) {};
    const QString caption = c.caption;
    c.btnWazenieClick();
    EXPECT_EQ(opened, QList<int>{1});
    EXPECT_TRUE(loopDuringWindow);
    EXPECT_FALSE(scale.running());
    // True means the station context was asked to stop before the loop's stop was called.
    EXPECT_TRUE(scale.stopRequestedAtStop);
    EXPECT_EQ(c.openStationContext(), nullptr);
    EXPECT_EQ(c.choice().par.MSKAD, QStringLiteral("P01"));
    EXPECT_EQ(c.caption, caption);
    QFile log(st().HistFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Stanowisko: SW01"));

    // SW02, then its second kind, 12.
    c.cmbStnwskCloseUp(1);
    c.rgRodzajClick(1); // 12.Weryfikacja pojemników
    opened.clear();
    bool started = false;
    // This stub returns false and records whether the loop had started. For kind 12 it must not be
    // called at all.
    c.openStation = [&](StationSession& session, const QString&) {
        opened << session.station.TypStnwsk;
        started = scale.running();
        return false;
    };
    c.btnWazenieClick();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(started);
    EXPECT_FALSE(scale.running());
}

TEST_F(MainControlTest, DispatchWithoutTheYearsPriceProcedureOpensNoWindow) {
    start("Stnwsk=SW01\r\nTypStnwsk=0\r\n");
    // The price procedure's name is built from the document year, so 2091 asks for P_CENNIK2091,
    // which the database lacks.
    c.choice().DataDok = QDate(2091, 5, 5); // no P_CENNIK2091
    QStringList boxes;
    int opened = 0;
    c.messageBox = [&](const QString& t) { boxes << t; };
    // The stub counts its calls and always returns true, so `opened` counts the windows opened.
    c.openStation = [&](StationSession&, const QString&) { return ++opened > 0; };
    c.processEvents = [](int) {};
    c.btnWazenieClick();
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(boxes,
              QStringList{QStringLiteral("W bazie nie ma procedury P_CENNIK2091\rNależy wykonać odświeżanie "
                                         "procedur w programie handlowym")});
    // With the procedure of the year the window opens.
    c.choice().DataDok = QDate(tradeYear(), 3, 3);
    c.btnWazenieClick();
    EXPECT_EQ(opened, 1);
}

// A database without the trade program's objects: both texts in one message.
class BareDatabaseTest : public DbTest {};

// DbTest, not ShellDbTest, so the database has neither DYSPONENT nor any price procedure.
// dispatchCheck joins both texts with "\r\n".
TEST_F(BareDatabaseTest, DispatchCheckNamesDysponentAndPriceProcedure) {
    MainControl c;
    c.choice().DataDok = QDate(2030, 1, 2);
    EXPECT_EQ(c.dispatchCheck(),
              QStringLiteral("W bazie nie ma tabeli DYSPONENT\rNależy wykonać odświeżanie tabel w "
                             "programie handlowym\r\nW bazie nie ma procedury P_CENNIK2030\rNależy "
                             "wykonać odświeżanie procedur w programie handlowym"));
}

// The choice goes back into the configuration file; its other bytes stay as they were.
TEST_F(MainControlTest, ChoiceIsWrittenBackOnCloseKeepingOtherBytes) {
    // The stored line has spaces around "=", and the file also holds a comment and another
    // section. Only the value of TypStnwsk may change: index 0 is kind 0, so "TypStnwsk=1" becomes
    // "TypStnwsk=0".
    const QByteArray rest = "; komentarz operatora\r\nNetBook=0\r\nStnwsk = SW01\r\nTypStnwsk=1\r\n\r\n"
                            "[Inne]\r\nSciezka=D:\\Dane\\nowa,a;b\r\n";
    start(rest);
    const QByteArray before = iniBytes();
    c.rgRodzajClick(0);
    c.FormClose();
    QByteArray expected = before;
    expected.replace("TypStnwsk=1", "TypStnwsk=0");
    EXPECT_EQ(iniBytes(), expected);
}

TEST_F(MainControlTest, WithoutAnyConfigurationFileTheChoiceCreatesWrbIni) {
    // With no configuration file on disk, start finds no stored station and leaves Ważenie
    // disabled.
    InitConfig(dir); // no file: defaults
    st().DbPath = db->path();
    EXPECT_FALSE(QFile::exists(iniPath()));
    c.start();
    EXPECT_FALSE(c.wazenieEnabled); // no stored station
    c.cmbStnwskCloseUp(1);
    c.FormClose();
    // Choosing SW02 selects its first kind, 10. Closing creates the file with a [Main] section
    // holding just these two keys.
    EXPECT_EQ(iniBytes(), QByteArray("[Main]\r\nStnwsk=SW02\r\nTypStnwsk=10\r\n"));
}

// A configuration file that cannot be written: the operator is told and the log keeps it.
TEST_F(MainControlTest, FailedWriteOfTheChoiceIsShownAndLogged) {
    InitConfig(dir);
    st().DbPath = db->path();
    // A folder at the file's path makes writing it fail. The folder is made after InitConfig,
    // which so read no file.
    ASSERT_TRUE(QDir().mkpath(iniPath())); // a folder where the file should be
    c.start();
    c.cmbStnwskCloseUp(1);
    // Notices from start are dropped, so only the failed write's notice is counted.
    notices->texts.clear();
    c.FormClose();
    ASSERT_EQ(notices->texts.size(), 1) << notices->texts.join('\n').toStdString();
    EXPECT_TRUE(notices->texts[0].startsWith(QStringLiteral("Nie udało się zapisać ustawienia Stnwsk=SW02")))
        << notices->texts[0].toStdString();
    // Of the notices' views, the last one is the failure's and must be shown in red.
    EXPECT_EQ(notices->views.back().colour, kRed);
    QFile log(st().HistFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Nie zapisano Stnwsk=SW02"));
}

// Test mode: the working-date and warehouse override panel.
TEST_F(MainControlTest, TestModePanelOverridesWarehouseAndDate) {
    // Only rows of kind 'M' are warehouses, so K01 is left out. The lower-case code 'm02' is
    // expected upper-cased, as M02, in the list.
    exec(QStringLiteral("insert into kierunki (kierunek,nazwa,wsk) values ('m02','Magazyn Wyrobów','M')"));
    exec(QStringLiteral("insert into kierunki (kierunek,nazwa,wsk) values ('M01','Surowiec','M')"));
    exec(QStringLiteral("insert into kierunki (kierunek,nazwa,wsk) values ('K01','Klient','K')"));
    // This gives station SW01 kind 1 the warehouse M02 the index must point to.
    stationRow(QStringLiteral("SW01"), 1, QStringLiteral("MMAGAZYN"), QStringLiteral("M02"));
    // The empty Test.dat file is enough to show the test panel; its content is never read.
    QFile marker(dir + QStringLiteral("Test.dat"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    QFile data(dir + QStringLiteral("Data.dat"));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    // resetDate takes its date from this file, day first: 03.04.2025 becomes 3 April 2025.
    data.write("03.04.2025\r\n");
    data.close();
    start("Stnwsk=SW01\r\nTypStnwsk=1\r\n");
    ASSERT_TRUE(c.testPanel);
    EXPECT_EQ(c.warehouses,
              QStringList({QStringLiteral("M01    surowiec"), QStringLiteral("M02    magazyn wyrobów")}));
    EXPECT_EQ(c.warehouseIndex, 1); // one code sorts below the station's M02
    c.pickWarehouse(0);
    EXPECT_EQ(c.choice().par.MMAGAZYN, QStringLiteral("M01"));
    // The station has no weighings yet, so the list of days stays empty.
    c.fill30(); // no weighings of the station yet
    EXPECT_TRUE(c.days.isEmpty());
    // Both dates are set far from the file's date, so resetDate must set each of them.
    c.choice().DataPracy = c.choice().DataDok = QDate(2020, 1, 1);
    c.resetDate();
    EXPECT_EQ(c.choice().DataPracy, QDate(2025, 4, 3));
    EXPECT_EQ(c.choice().DataDok, QDate(2025, 4, 3));
}

class EmptyDatabaseTest : public ShellDbTest {
protected:
    // Without the refresh step the database has no station rows at all.
    bool refreshed() const override { return false; } // no WR_PARAMS4 at all
};

TEST_F(EmptyDatabaseTest, NoStationListGivesBothNoticesAndNothingCrashes) {
    writeIni("Stnwsk=SW01\r\nTypStnwsk=1\r\n");
    MainControl c;
    c.start();
    // Start shows the missing station list first, then the unconfigured station. Neither stops the
    // start.
    EXPECT_EQ(notices->texts,
              QStringList(
                  {QStringLiteral("Brak wykazu stanowisk pracy\r\n Skontaktuj się z administratorem systemu"),
                   QStringLiteral("Administrator systemu musi skonfigurować stanowisko ważenia")}));
    EXPECT_FALSE(c.wazenieEnabled);
    notices->texts.clear();
    int opened = 0;
    c.openStation = [&](StationSession&, const QString&) { return ++opened > 0; };
    // Ważenie stops at CheckChoice's first check, the station list, and never calls `openStation`.
    c.btnWazenieClick();
    EXPECT_EQ(notices->texts, QStringList{QStringLiteral("Nieustalony wykaz stanowisk wagowych")});
    EXPECT_EQ(opened, 0);
}

TEST(RightsTest, OnlyUpperCaseSysdbaIsTheAdministrator) {
    resetState();
    // IsAdministrator compares the user name exactly: lower case or a trailing space is not
    // SYSDBA.
    st().DbUser = QStringLiteral("SYSDBA");
    EXPECT_TRUE(IsAdministrator());
    st().DbUser = QStringLiteral("sysdba");
    EXPECT_FALSE(IsAdministrator());
    st().DbUser = QStringLiteral("SYSDBA ");
    EXPECT_FALSE(IsAdministrator());
}

} // namespace
} // namespace wg::test
