// The terminal program started as a plant starts it: it never waits for ever on a file, never
// waits for an operator in its check mode, and ends cleanly on SIGTERM and SIGINT at any time.
#include "Rfb.h"

#include "core/Cp1250.h"
#include "ops/Refresh.h"
#include "support/TradeDb.h"
#include "tools/scale-sim/PtySim.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <sys/stat.h>

using namespace wg;

namespace {

class ProgramTest : public test::TradeDbTest {
protected:
    trade::State tradeState() const override { return trade::State::Refreshed; }
    void SetUp() override {
        TradeDbTest::SetUp();
        if (HasFatalFailure()) return;
        Refresh r(q, &stn);
        ASSERT_TRUE(r.UpdtBaza()) << r.problems().join('\n').toStdString();
        // The program folder: a database on this machine, so the login asks only for Enter.
        QFile ini(dir + QStringLiteral("WRB.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Main]\r\nUser=SYSDBA\r\nPass=" + test::TestServer::password().toUtf8() +
                  "\r\nIbpths=" + db->path().toUtf8() + "\r\n");
    }
    void TearDown() override {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
        TradeDbTest::TearDown();
    }

    // Starts the terminal on the program folder; `platform` is Qt's platform ("offscreen", "vnc:...").
    void start(const QStringList& args, const QString& platform = QStringLiteral("offscreen"),
               const QStringList& wrapper = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        program.setProcessEnvironment(env);
        const QStringList all = QStringList{QStringLiteral(WG_TERMINAL_EXE)} + args +
                                QStringList{QStringLiteral("--exedir"), dir};
        if (wrapper.isEmpty()) {
            program.start(all[0], all.mid(1));
        } else {
            program.start(wrapper[0], wrapper.mid(1) + all);
        }
        ASSERT_TRUE(program.waitForStarted(10000));
    }
    // Waits for the end; false (and the program killed) when it has not ended in time.
    bool ends(int ms) {
        if (program.waitForFinished(ms)) return true;
        program.kill();
        program.waitForFinished();
        return false;
    }
    QString log() const {
        QFile f(dir + QStringLiteral("Hist/H_") + QDate::currentDate().toString(QStringLiteral("yyMMdd")) +
                QStringLiteral(".txt"));
        return f.open(QIODevice::ReadOnly) ? fromCp1250(f.readAll()) : QString();
    }
    QString errors() { return QString::fromUtf8(program.readAllStandardError()); }
    // The program's connections as the server lists them.
    int attachments() {
        fb::Attachment a = attach();
        fb::Transaction tr(a);
        fb::Statement s(tr, QStringLiteral("select count(*) from mon$attachments where mon$remote_pid = ?"));
        return s.run({int(program.processId())}).data[0][0].toInt();
    }

    // Logs in through the screen (Enter on "Wejście"); false when no connection appeared.
    bool logIn(test::RfbClient& screen) {
        for (int attempt = 0; attempt < 4; ++attempt) {
            QThread::msleep(500);
            if (!screen.key(0xff0d)) return false;
            for (int i = 0; i < 50; ++i) {
                if (attachments() > 0) return true;
                QThread::msleep(100);
            }
        }
        return false;
    }
    // Station SW01 of internal turnover with a scale of protocol 1 on COM1, chosen in WRB.ini.
    void configureStation() {
        const char* params[][4] = {{"MMAGAZYN", "S", "'M01'", "0"}, {"PROTOK_WAGI", "I", "''", "1"},
                                   {"COMWAGA", "S", "'1'", "0"},    {"BEZWAGI", "L", "''", "0"},
                                   {"NRND", "I", "''", "2"},        {"NBROUND", "I", "''", "1"}};
        for (const auto& p : params)
            exec(
                QStringLiteral("update or insert into wr_params4 (stnwsk,typ,pole,tp,pinteger,pfloat,pstring,"
                               "pblob) values ('SW01',1,'%1','%2',%3,0,%4,'')")
                    .arg(QLatin1String(p[0]), QLatin1String(p[1]), QLatin1String(p[3]), QLatin1String(p[2])));
        QFile ini(dir + QStringLiteral("WRB.ini"));
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write("Stnwsk=SW01\r\nTypStnwsk=1\r\n");
    }

    QProcess program;
};

// "Data.dat" that is a pipe: the start reads only regular files, so nothing waits for a writer.
TEST_F(ProgramTest, PipeAsDataDatNeverBlocksTheStart) {
    QFile::remove(dir + QStringLiteral("Data.dat")); // the fixture's working date gives way to the pipe
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir + QStringLiteral("Data.dat")).constData(), 0600), 0);
    start({QStringLiteral("--check")});
    ASSERT_TRUE(ends(60000)) << "the start waited on the pipe";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << errors().toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("Data.dat nie jest zwykłym plikiem"))) << log().toStdString();
}

// A read-only program folder: the log and the configuration cannot be written. The check run says
// so on standard error and ends; it never waits on a window for an operator who is not there.
TEST_F(ProgramTest, ReadOnlyProgramFolderNeverStopsTheCheckRun) {
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "no mount namespace here (unshare -m) for a read-only folder";
    // Something to log (an unreadable date) and something to write back (the user, missing here).
    QFile data(dir + QStringLiteral("Data.dat"));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.write("jutro");
    data.close();
    QFile ini(dir + QStringLiteral("WRB.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Main]\r\nPass=" + test::TestServer::password().toUtf8() +
              "\r\nIbpths=" + db->path().toUtf8() + "\r\n");
    ini.close();
    const QString script = QStringLiteral(
        "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" && shift && exec \"$@\"");
    start({QStringLiteral("--check")}, QStringLiteral("offscreen"),
          {QStringLiteral("unshare"), QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
           script, QStringLiteral("sh"), dir});
    ASSERT_TRUE(ends(60000)) << "the check run waited for an operator";
    const QString err = errors();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Nie udało się zapisać ustawienia User=SYSDBA")))
        << err.toStdString();
    EXPECT_TRUE(err.contains(dir + QStringLiteral("Hist/")))
        << "the log failure is said: " << err.toStdString();
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("Hist"))); // nothing was written after all
    // Only what matters: no harmless messages of Qt's platforms.
    EXPECT_FALSE(err.contains(QStringLiteral("propagateSizeHints"))) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("XDG_RUNTIME_DIR"))) << err.toStdString();
}

// After the login (the database client has been called and has signal handlers of its own),
// SIGTERM ends the program cleanly: its connection is closed and the log says why it ended.
TEST_F(ProgramTest, SigtermAfterTheLoginEndsTheProgramCleanly) {
    const int port = test::FreePort();
    start({}, QStringLiteral("vnc:size=1024x768:port=%1").arg(port));
    test::RfbClient screen;
    ASSERT_TRUE(screen.connect(port, 30000)) << "no screen: " << errors().toStdString();
    bool loggedIn = false;
    for (int attempt = 0; attempt < 4 && !loggedIn; ++attempt) {
        QThread::msleep(500);
        ASSERT_TRUE(screen.key(0xff0d)); // Enter on "Wejście"
        for (int i = 0; i < 50 && !loggedIn; ++i) {
            loggedIn = attachments() > 0;
            if (!loggedIn) QThread::msleep(100);
        }
    }
    ASSERT_TRUE(loggedIn) << errors().toStdString();
    QThread::msleep(500);
    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(ends(20000)) << "SIGTERM was ignored";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << errors().toStdString();
    EXPECT_EQ(attachments(), 0);
    EXPECT_TRUE(log().contains(QStringLiteral("Koniec programu: sygnał SIGTERM"))) << log().toStdString();
}

// SIGTERM while a station window is open and its scale is being read: the station's reading loop
// stops, the port and the connection are closed and the program ends by itself, not by the
// watcher's last resort after the grace time.
TEST_F(ProgramTest, SigtermWithAStationReadingItsScaleEndsTheProgramCleanly) {
    ASSERT_NO_FATAL_FAILURE(configureStation());
    sim::PtySim sim(1);
    ASSERT_TRUE(sim.start()) << sim.errorText().toStdString();
    sim.setWeight(7.5);
    sim.setStable(true);
    qputenv("WG_SCALE_PORTS", ("COM1=" + sim.devicePath()).toUtf8());
    const int port = test::FreePort();
    start({}, QStringLiteral("vnc:size=1024x768:port=%1").arg(port));
    qunsetenv("WG_SCALE_PORTS");
    test::RfbClient screen;
    ASSERT_TRUE(screen.connect(port, 30000)) << "no screen: " << errors().toStdString();
    ASSERT_TRUE(logIn(screen)) << errors().toStdString();
    // Enter on the main window opens the chosen station; its loop then asks the scale.
    const int before = int(sim.commands().size());
    bool reading = false;
    for (int attempt = 0; attempt < 4 && !reading; ++attempt) {
        QThread::msleep(500);
        ASSERT_TRUE(screen.key(0xff0d));
        for (int i = 0; i < 50 && !reading; ++i) {
            reading = sim.commands().size() > before + 2;
            if (!reading) QThread::msleep(100);
        }
    }
    ASSERT_TRUE(reading) << "the station never read the scale: " << errors().toStdString();
    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(ends(20000)) << "SIGTERM was ignored";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << "ended by the last resort: " << errors().toStdString();
    EXPECT_EQ(attachments(), 0);
    EXPECT_TRUE(log().contains(QStringLiteral("Koniec programu: sygnał SIGTERM"))) << log().toStdString();
}

// SIGINT while the login window waits for the operator: the same clean end.
TEST_F(ProgramTest, SigintAtTheLoginWindowEndsTheProgramCleanly) {
    const int port = test::FreePort();
    start({}, QStringLiteral("vnc:size=1024x768:port=%1").arg(port));
    test::RfbClient screen;
    ASSERT_TRUE(screen.connect(port, 30000)) << "no screen: " << errors().toStdString();
    QThread::msleep(500);
    ::kill(pid_t(program.processId()), SIGINT);
    ASSERT_TRUE(ends(20000)) << "SIGINT was ignored";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << errors().toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("Koniec programu: sygnał SIGINT"))) << log().toStdString();
}

} // namespace
