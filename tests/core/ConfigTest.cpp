// Start-up configuration from "Firma.ini" / "WRB.ini", folders and marker files.
#include "core/Config.h"
#include "core/Cp1250.h"
#include "core/Dates.h"
#include "core/Files.h"
#include "core/State.h"
#include "core/Station.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace wg;

namespace {

// Each test gets its own folder. resetState runs both before and after a test, so the global state
// read through st() never carries over from another test.
class Config : public ::testing::Test {
protected:
    // Paths below are built as dir + name with no separator added here, and ExeDir is expected to
    // equal dir exactly.
    QString dir = test::makeTempDir(QStringLiteral("cfg"));
    void SetUp() override { resetState(); }
    void TearDown() override {
        resetState();
        test::removeTempDir(dir);
    }
    // The bytes are written as given, with no text conversion. An ASSERT inside this helper ends
    // only the helper, not the test.
    void file(const QString& name, const QByteArray& bytes) {
        QFile f(dir + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Only the file name of the program path matters to the checks: it sets ProgramName and
    // OldCopy.
    void init(const QString& program = QStringLiteral("wagorinal")) {
        InitConfig(ConfigOverrides{dir, QStringLiteral("/opt/x/") + program});
    }
};

TEST_F(Config, FoldersAndFixedValues) {
    init();
    const State& s = st();
    EXPECT_EQ(s.ExeDir, dir);
    EXPECT_EQ(s.HistDir, dir + QStringLiteral("Hist/"));
    EXPECT_EQ(s.TempDir, dir + QStringLiteral("Temp/"));
    EXPECT_TRUE(QFileInfo(s.HistDir).isDir());
    EXPECT_TRUE(QFileInfo(s.TempDir).isDir());
    // The history file is named per day, H_yyMMdd.txt, inside Hist.
    EXPECT_EQ(s.HistFile, s.HistDir + QStringLiteral("H_") +
                              QDate::currentDate().toString(QStringLiteral("yyMMdd")) +
                              QStringLiteral(".txt"));
    EXPECT_EQ(s.ProgramName, QStringLiteral("wagorinal"));
    EXPECT_FALSE(s.OldCopy);
    EXPECT_EQ(s.AppTitle, QStringLiteral("Wagorinal"));
    EXPECT_EQ(s.StationKinds, BuildStationKinds());
    EXPECT_EQ(s.StationKinds.first(), QStringLiteral(" 0.Wydawka detal."));
    // StationKindsLast is the index of the last kind, not the number of kinds.
    EXPECT_EQ(s.StationKindsLast, s.StationKinds.size() - 1);
    EXPECT_TRUE(s.OrdersDispatch && s.ScanPanelOnOpen && s.InvoicePrint && s.ShowOrderInfo &&
                s.WarehouseDocs && s.BatchMode && s.UpdateCheck);
    EXPECT_EQ(s.LabelTextLines, 8);
    EXPECT_EQ(s.LabelFormLines, 10);
    EXPECT_EQ(s.UpdateClient, 0) << "the client number is configuration, none built in";
    EXPECT_EQ(s.plant.KierZakupu, QStringLiteral("999"));
    EXPECT_TRUE(s.plant.mKrtSzukPocz);
    EXPECT_FALSE(s.PlantName.isEmpty());
    EXPECT_FALSE(s.VetNumber.isEmpty());
    EXPECT_EQ(s.WorkDate, QDate::currentDate());
    EXPECT_FALSE(s.TestMode);
    EXPECT_FALSE(s.BezTaro);
    // InitConfig sets a default locale that prints a decimal point and no group separator.
    EXPECT_EQ(QLocale().toString(1234.5), QStringLiteral("1234.5")) << "fixed number format";
}

TEST_F(Config, UpdateClientFromTheConfiguration) {
    file(QStringLiteral("WRB.ini"), "[Main]\r\nUser=SYSDBA\r\n[Update]\r\nClient=9137\r\n");
    init();
    EXPECT_EQ(st().UpdateClient, 9137);
}

TEST_F(Config, OldCopyInAnyLetterCase) {
    // "old" is found in any letter case and anywhere in the name, even inside a word as in
    // "fOLDer".
    for (const char* name : {"wagorinal_old", "WagOld.exe", "fOLDer"}) {
        // init runs several times in one test, so the state is reset before each run.
        resetState();
        init(QLatin1String(name));
        EXPECT_TRUE(st().OldCopy) << name;
    }
}

TEST_F(Config, ExeDirFromTheEnvironmentOrTheCommandLine) {
    EXPECT_EQ(ExeDirFromArgs({QStringLiteral("prog"), QStringLiteral("--exedir=/a/b")}),
              QStringLiteral("/a/b"));
    // Both the "--exedir=value" and the "--exedir value" forms are accepted. With neither, the
    // result is empty.
    EXPECT_EQ(ExeDirFromArgs({QStringLiteral("prog"), QStringLiteral("--exedir"), QStringLiteral("/c")}),
              QStringLiteral("/c"));
    EXPECT_EQ(ExeDirFromArgs({QStringLiteral("prog")}), QString());
    // With no folder in the overrides, WG_EXEDIR supplies it. The variable is removed right after
    // init so it cannot reach later tests.
    qputenv("WG_EXEDIR", dir.toLocal8Bit());
    InitConfig(ConfigOverrides{{}, QStringLiteral("/opt/x/wagorinal")});
    qunsetenv("WG_EXEDIR");
    EXPECT_EQ(st().ExeDir, dir);
}

struct FirmaCase {
    const char* ini;
    const char* user;
    const char* path;
};

// The path is the server, ':', the folder, a separator and the database name; a separator already
// at the end is not doubled. The separator follows the folder's style ('\' or '/'), and a missing
// BazaSQL gives the default name. Lower-case sections and keys are read. A password equal to
// DefaultPass makes the user fall back to the default, and DefaultPass itself can be set in
// [Main].
TEST_F(Config, FirmaIniConnection) {
    const FirmaCase cases[] = {
        {"[FK]\r\nSerwerBazy=srv\r\nSciezkaDoBazy=D:\\Dane\r\nHLDS=h\r\nUSER=JAN\r\n", "JAN",
         "srv:D:\\Dane\\BAzaTarsk"},
        {"[FK]\r\nSerwerBazy=srv:\r\nSciezkaDoBazy=/data\r\nBazaSQL=b.fdb\r\nHLDS=h\r\nUSER=JAN\r\n", "JAN",
         "srv:/data/b.fdb"},
        {"[FK]\r\nSerwerBazy=srv\r\nSciezkaDoBazy=/data/\r\n", "", "srv:/data/BAzaTarsk"},
        {"[FK]\r\nSerwerBazy=srv\r\n", "", "srv:BAzaTarsk"},
        {"[FK]\r\nSciezkaDoBazy=C:\r\nBazaSQL=x.gdb\r\n", "", "C:x.gdb"},
        {"[fk]\r\nserwerbazy=srv\r\nhlds=tollbrick\r\nuser=JAN\r\n", "SYSDBA", "srv:BAzaTarsk"},
        // The default password is a setting: another value there makes "tollbrick" an ordinary one.
        {"[FK]\r\nHLDS=tollbrick\r\nUSER=JAN\r\n[Main]\r\nDefaultPass=inne\r\n", "JAN", "BAzaTarsk"},
        {"[FK]\r\nHLDS=inne\r\nUSER=JAN\r\n[Main]\r\nDefaultPass=inne\r\n", "SYSDBA", "BAzaTarsk"},
    };
    for (const auto& c : cases) {
        resetState();
        file(QStringLiteral("Firma.ini"), c.ini);
        init();
        EXPECT_EQ(st().DbUser, QLatin1String(c.user)) << c.ini;
        EXPECT_EQ(st().DbPath, QLatin1String(c.path)) << c.ini;
        EXPECT_EQ(st().IniPath, dir + QStringLiteral("Firma.ini"));
    }
    // After the last case, the password is the HLDS value, which that case also set as
    // DefaultPass.
    EXPECT_EQ(st().DbPass, QStringLiteral("inne"));
}

TEST_F(Config, FirmaIniWinsOverWrbIni) {
    // FIRMA.INI is found in upper case, and once it is found WRB.ini is ignored completely,
    // including NetBook.
    file(QStringLiteral("FIRMA.INI"), "[FK]\r\nSerwerBazy=srv\r\nHLDS=h\r\nUSER=A\r\n");
    file(QStringLiteral("WRB.ini"), "[Main]\r\nUser=B\r\nPass=p\r\nIbpths=x:y\r\nNetBook=1\r\n");
    init();
    EXPECT_EQ(st().DbUser, QStringLiteral("A"));
    EXPECT_EQ(st().DbPass, QStringLiteral("h"));
    EXPECT_EQ(st().DbPath, QStringLiteral("srv:BAzaTarsk"));
    EXPECT_FALSE(st().NetBook) << "WRB.ini is not read at all";
    // The settings object points at the file under the name it has on disk.
    EXPECT_EQ(st().Ini.path(), dir + QStringLiteral("FIRMA.INI"));
}

TEST_F(Config, WrbIni) {
    file(QStringLiteral("WRB.ini"),
         "[Main]\r\nuser=JAN\r\nPASS=p\r\nIbPths=srv:/data/b.fdb\r\nNetBook=1\r\n");
    init();
    EXPECT_EQ(st().DbUser, QStringLiteral("JAN"));
    EXPECT_EQ(st().DbPass, QStringLiteral("p"));
    EXPECT_EQ(st().DbPath, QStringLiteral("srv:/data/b.fdb"));
    EXPECT_TRUE(st().NetBook);

    resetState();
    // A WRB.ini with an empty [Main] section falls back to the default user, password and empty
    // path.
    file(QStringLiteral("WRB.ini"), "[Main]\r\n");
    init();
    EXPECT_EQ(st().DbUser, QStringLiteral("SYSDBA"));
    EXPECT_EQ(st().DbPass, QStringLiteral("tollbrick"));
    EXPECT_EQ(st().DbPath, QString());
    EXPECT_FALSE(st().NetBook);
}

// With neither file present, the settings object still targets WRB.ini and creates it at the first
// write, with CRLF line ends.
TEST_F(Config, NeitherFileStartsWithDefaultsAndCreatesWrbIniAtTheFirstWrite) {
    init();
    EXPECT_EQ(st().DbUser, QStringLiteral("SYSDBA"));
    EXPECT_EQ(st().DbPass, st().DefaultPass);
    EXPECT_EQ(st().DbPath, QString());
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("WRB.ini")));
    ASSERT_TRUE(
        st().Ini.writeString(QStringLiteral("Main"), QStringLiteral("Stnwsk"), QStringLiteral("SW01")));
    EXPECT_EQ(ReadFileText(dir + QStringLiteral("WRB.ini")), QStringLiteral("[Main]\r\nStnwsk=SW01\r\n"));
}

TEST_F(Config, DamagedFirmaIniGivesDefaultsAndStaysAsItWas) {
    // The 2000 bytes come from an arithmetic formula and are not a valid settings file.
    QByteArray junk;
    for (int i = 0; i < 2000; ++i)
        junk += char((i * 37 + 11) % 256);
    file(QStringLiteral("Firma.ini"), junk);
    init();
    EXPECT_EQ(st().DbPath, QStringLiteral("BAzaTarsk"));
    EXPECT_FALSE(st().NetBook);
    QFile f(dir + QStringLiteral("Firma.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Reading the damaged file must never rewrite it.
    EXPECT_EQ(f.readAll(), junk);
}

TEST_F(Config, MarkerFilesWithoutRegardToCase) {
    // Marker files in the program folder are found in any letter case.
    file(QStringLiteral("TEST.DAT"), "");
    file(QStringLiteral("beztaro.dat"), "");
    init();
    EXPECT_TRUE(st().TestMode);
    EXPECT_TRUE(st().BezTaro);

    const QString cwd = QDir::currentPath();
    // MarkerInCurrentDir looks in the current folder, so the test moves there and moves back
    // afterwards.
    ASSERT_TRUE(QDir::setCurrent(dir));
    file(QStringLiteral("BEZWAGI.dat"), "");
    EXPECT_TRUE(MarkerInCurrentDir(QStringLiteral("BezWagi.dat")));
    EXPECT_FALSE(MarkerInCurrentDir(QStringLiteral("waga.dat")));
    QDir::setCurrent(cwd);
}

TEST_F(Config, WorkingDateFromDataDat) {
    // A date followed by a line end still parses. An impossible date or a word gives kDate0, and
    // an empty file leaves today's date.
    struct Case {
        const char* text;
        QDate expected;
    } cases[] = {
        {"15.03.2023", QDate(2023, 3, 15)},
        {"15.03.2023\r\n", QDate(2023, 3, 15)}, // an editor's final line end does not spoil it
        {"31.02.2023", kDate0},
        {"jutro", kDate0},
        {"", QDate::currentDate()}, // an empty file changes nothing
    };
    for (const auto& c : cases) {
        resetState();
        file(QStringLiteral("Data.dat"), c.text);
        init();
        EXPECT_EQ(st().WorkDate, c.expected) << c.text;
    }
    // The unreadable date left a line in the local log.
    EXPECT_TRUE(ReadFileText(st().HistFile).contains(QStringLiteral("Data.dat")));
}

// Runs f and fails when it has not ended within 10 s; a reader blocked on one of the pipes is then
// released (a writer opens and closes it) so that the test itself ends.
void withoutHang(const std::function<void()>& f, const QStringList& pipes) {
    // f runs on its own thread, and the test waits at most 10 s for it. Opening a pipe's write end
    // releases a reader blocked in open, and closing it gives that reader end of file. A
    // non-blocking write open fails when no reader is waiting, hence the check before close.
    auto done = std::async(std::launch::async, f);
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return;
    ADD_FAILURE() << "blocked reading a pipe";
    for (const QString& p : pipes) {
        const int fd = ::open(QFile::encodeName(p).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }
    done.wait();
}

// Pipes stand in place of both files, so any plain open for reading would wait for a writer
// forever. init must give today's date, report the unreadable Firma.ini and write both problems to
// the log.
TEST_F(Config, PipesInPlaceOfFilesNeverBlockTheStart) {
    for (const char* name : {"Data.dat", "Firma.ini"})
        ASSERT_EQ(::mkfifo(QFile::encodeName(dir + QLatin1String(name)).constData(), 0600), 0);
    withoutHang([this] { init(); }, {dir + QStringLiteral("Data.dat"), dir + QStringLiteral("Firma.ini")});
    EXPECT_EQ(st().WorkDate, QDate::currentDate());
    EXPECT_TRUE(
        st().ConfigProblem.startsWith(QStringLiteral("Nie można odczytać pliku konfiguracji Firma.ini")))
        << st().ConfigProblem.toStdString();
    const QString log = ReadFileText(st().HistFile);
    EXPECT_TRUE(log.contains(QStringLiteral("Data.dat nie jest zwykłym plikiem"))) << log.toStdString();
    EXPECT_TRUE(log.contains(st().ConfigProblem));
    // "R" of the test panel reads the same way.
    withoutHang([] { WorkingDateAtStart(); }, {dir + QStringLiteral("Data.dat")});
}

// Firma.ini without an [FK] section is reported. A lower-case file name with a lower-case section
// clears the report on the next init.
TEST_F(Config, WhatIsWrongWithTheConfigurationFile) {
    file(QStringLiteral("Firma.ini"), "[Main]\r\nNetBook=1\r\n");
    init();
    EXPECT_TRUE(st().ConfigProblem.contains(QStringLiteral("nie ma sekcji [FK]")))
        << st().ConfigProblem.toStdString();
    QFile::remove(dir + QStringLiteral("Firma.ini"));
    file(QStringLiteral("firma.INI"), "[fk]\r\nSerwerBazy=srv\r\n");
    init();
    EXPECT_TRUE(st().ConfigProblem.isEmpty()) << st().ConfigProblem.toStdString();
    // An unreadable "WRB.ini" only costs its defaults: the operator types user and path.
    QFile::remove(dir + QStringLiteral("firma.INI"));
    // An unreadable WRB.ini is not reported as a problem. The defaults stay, and the failure
    // appears only in the log.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir + QStringLiteral("WRB.ini")).constData(), 0600), 0);
    withoutHang([this] { init(); }, {dir + QStringLiteral("WRB.ini")});
    EXPECT_TRUE(st().ConfigProblem.isEmpty());
    EXPECT_EQ(st().DbUser, QStringLiteral("SYSDBA"));
    EXPECT_TRUE(ReadFileText(st().HistFile)
                    .contains(QStringLiteral("Nie można odczytać pliku konfiguracji WRB.ini")));
}

} // namespace
