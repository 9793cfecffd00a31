// The reading loop on its worker thread against the simulator: readings as queued signals of the
// current run, jobs between cycles, prompt stop, port errors.
#include "core/State.h"
#include "core/StationContext.h"
#include "scale/ScaleLoop.h"
#include "tests/scale/TestApp.h"
#include "tools/scale-sim/PtySim.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

using namespace wg;
using namespace wg::scale;

namespace {

using test::app;

struct Got {
    double weight;
    bool stable;
    QString text;
    quint64 run;
};

class Loop : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        resetState();
        ASSERT_TRUE(sim.start());
        s.protocol = 1;
        s.device = sim.devicePath();
        s.nrnd = 2;
        loop = std::make_unique<ScaleLoop>(s, stn);
        loop->setLogSink([this](const QString& t) { logs << t; });
        QObject::connect(loop.get(), &ScaleLoop::reading, loop.get(),
                         [this](double w, bool st, const QString& t, quint64 r) {
                             got.push_back({w, st, t, r});
                         });
        QObject::connect(loop.get(), &ScaleLoop::readingFailed, loop.get(),
                         [this](const QString& m) { errors << m; });
    }
    void TearDown() override {
        loop.reset();
        sim.stop();
    }
    // Runs the event loop until `done` or `ms` have passed.
    template <class F> bool pump(F done, int ms = 2000) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return done();
    }

    sim::PtySim sim{1, 9600};
    ScaleSettings s;
    StationContext stn; // the station the loop reads for
    std::unique_ptr<ScaleLoop> loop;
    std::vector<Got> got;
    QStringList logs, errors;
};

TEST_F(Loop, ReadingsArriveAsSignalsOfTheCurrentRun) {
    sim.setWeight(-4.5);
    loop->start();
    loop->StartReading();
    ASSERT_TRUE(pump([&] { return got.size() >= 3; }));
    for (const Got& g : got) {
        EXPECT_DOUBLE_EQ(g.weight, -4.5);
        EXPECT_TRUE(g.stable);
        EXPECT_EQ(g.text, QStringLiteral("   -4.50"));
        EXPECT_EQ(g.run, loop->run());
    }
    EXPECT_DOUBLE_EQ(loop->LastWeight(), -4.5);
}

TEST_F(Loop, NothingOfAnEarlierRunArrivesAfterReadingWentOff) {
    sim.setWeight(2);
    loop->start();
    loop->StartReading();
    ASSERT_TRUE(pump([&] { return !got.empty(); }));
    loop->StopReading();
    got.clear();
    pump([] { return false; }, 300);
    EXPECT_TRUE(got.empty()) << got.size() << " readings after reading went off";
    EXPECT_TRUE(stn.BezWagi);
}

TEST_F(Loop, TheBoundWeightDisplayShowsReadingsOfTheCurrentRunOnly) {
    auto display = std::make_shared<PlainField>();
    auto button = std::make_shared<PlainField>();
    stn.Bindings.edWaga = display;
    stn.Bindings.btnWaga = button;
    sim.setWeight(12.5);
    loop->start();
    loop->StartReading();
    EXPECT_EQ(button->text(), QStringLiteral("Odczyt\rciężaru"));
    ASSERT_TRUE(pump([&] { return display->text() == QStringLiteral("   12.50"); }));
    loop->StopReading();
    EXPECT_EQ(button->text(), QStringLiteral("Bez odczytu\r ciężaru"));
    EXPECT_TRUE(display->text().isEmpty());
    pump([] { return false; }, 200);
    EXPECT_TRUE(display->text().isEmpty()); // nothing of the earlier run arrives
    // The window closes: its bindings go, reading goes on without it.
    loop->StartReading();
    stn.Bindings.clearEntries();
    display.reset();
    got.clear();
    ASSERT_TRUE(pump([&] { return got.size() >= 2; }));
}

TEST_F(Loop, SilentScaleIsNotStable) {
    sim.setWeight(2);
    loop->start();
    loop->StartReading();
    ASSERT_TRUE(pump([&] { return !got.empty(); }));
    sim.setFault(sim::Fault::Silence);
    got.clear();
    ASSERT_TRUE(pump([&] { return got.size() >= 2; }));
    EXPECT_FALSE(got.back().stable);
    EXPECT_EQ(got.back().weight, 0);
    EXPECT_FALSE(loop->ScaleStable());
}

TEST_F(Loop, JobsRunBetweenCyclesAndReadingGoesOn) {
    sim.setWeight(3);
    loop->start();
    loop->StartReading();
    ASSERT_TRUE(pump([&] { return !got.empty(); }));
    EXPECT_TRUE(loop->ScaleTare());
    EXPECT_TRUE(loop->ScaleZero());
    EXPECT_DOUBLE_EQ(loop->OdczytWagi(), 3);
    // Written to the line; the indicator takes them in at its own pace.
    EXPECT_TRUE(pump([&] { return sim.commands().contains("T\r\n") && sim.commands().contains("Z\r\n"); }));
    got.clear();
    ASSERT_TRUE(pump([&] { return !got.empty(); })); // reading goes on
    EXPECT_TRUE(stn.AktywnaWaga);
}

TEST_F(Loop, TareDoesNotWaitForALongReading) {
    s.protocol = 6; // the plain variant asks every 200 ms until a stable frame comes (up to 10 s)
    loop->setSettings(s);
    sim.setStable(false);
    loop->start();
    loop->StartReading();
    pump([] { return false; }, 300);
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(loop->ScaleTare());
    EXPECT_LT(t.elapsed(), 500);
    EXPECT_TRUE(pump([&] { return sim.commands().contains("<T>"); }));
    EXPECT_TRUE(stn.AktywnaWaga); // and reading goes on
}

TEST_F(Loop, StopWhileAReaderWaitsIsPrompt) {
    s.protocol = 6; // the plain variant waits 200 ms for each answer
    s.delayMs = 100;
    loop->setSettings(s);
    sim.setFault(sim::Fault::Silence);
    loop->start();
    loop->StartReading();
    pump([] { return false; }, 120);
    QElapsedTimer t;
    t.start();
    loop->stop();
    EXPECT_LT(t.elapsed(), 100); // within one delay, although the reader was in a 200 ms wait
    EXPECT_FALSE(loop->running());
    // Jobs asked after the stop are answered at once.
    EXPECT_FALSE(loop->ScaleTare());
}

TEST_F(Loop, ClosingTheStationWhileReadingStopsWithinADelay) {
    s.delayMs = 100;
    loop->setSettings(s);
    sim.setFault(sim::Fault::Silence);
    loop->start();
    loop->StartReading();
    pump([] { return false; }, 150);
    stn.StopRequested = true; // the station window closes: the reader stops at its next check
    pump([] { return false; }, 100);
    const qsizetype asked = sim.commands().size();
    EXPECT_GT(asked, 0);
    pump([] { return false; }, 300);
    EXPECT_EQ(sim.commands().size(), asked) << "a cycle read after the stop request";
    QElapsedTimer t;
    t.start();
    loop->stop();
    EXPECT_LT(t.elapsed(), 100);
}

TEST_F(Loop, UnpluggingReportsThePortErrorAndSwitchesReadingOff) {
    bool off = false;
    QObject::connect(loop.get(), &ScaleLoop::readingSwitched, loop.get(), [&](bool on) { off = !on; });
    sim.setWeight(1);
    loop->start();
    loop->StartReading();
    ASSERT_TRUE(pump([&] { return !got.empty(); }));
    sim.dropLine();
    ASSERT_TRUE(pump([&] { return !errors.isEmpty(); }));
    EXPECT_TRUE(off);
    EXPECT_FALSE(stn.AktywnaWaga);
    EXPECT_TRUE(got.back().text.isEmpty());
    ASSERT_FALSE(logs.isEmpty());
    EXPECT_TRUE(logs[0].startsWith(QStringLiteral("Blad portu wagi "))) << logs[0].toStdString();
}

// The scale lost in the middle of reading: the operator is told, the display and the button show
// reading off, the flags agree with them, and one press of the button reads again once the scale
// is back on its port.
TEST_F(Loop, LosingTheScaleSwitchesReadingOffSoThatOnePressRestartsIt) {
    const QString port =
        QDir::temp().filePath(QStringLiteral("wg-scale-port-%1").arg(QCoreApplication::applicationPid()));
    QFile::remove(port);
    ASSERT_TRUE(QFile::link(sim.devicePath(), port));
    s.device = port;
    loop->setSettings(s);
    auto display = std::make_shared<PlainField>();
    auto button = std::make_shared<PlainField>();
    stn.Bindings.edWaga = display;
    stn.Bindings.btnWaga = button;
    sim.setWeight(1);
    loop->start();
    loop->StartReading();
    ASSERT_TRUE(pump([&] { return display->text() == QStringLiteral("   1.00"); }));
    sim.dropLine();
    ASSERT_TRUE(pump([&] { return !errors.isEmpty(); }));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Utracono połączenie z wagą (port ") + port))
        << errors[0].toStdString();
    EXPECT_TRUE(display->text().isEmpty());
    EXPECT_EQ(button->text(), QStringLiteral("Bez odczytu\r ciężaru"));
    EXPECT_FALSE(stn.AktywnaWaga);
    EXPECT_TRUE(stn.BezWagi);

    sim::PtySim back(1, 9600); // the scale on its port again
    ASSERT_TRUE(back.start());
    back.setWeight(2);
    QFile::remove(port);
    ASSERT_TRUE(QFile::link(back.devicePath(), port));
    EXPECT_TRUE(loop->ToggleReading()); // one press
    EXPECT_EQ(button->text(), QStringLiteral("Odczyt\rciężaru"));
    EXPECT_TRUE(pump([&] { return display->text() == QStringLiteral("   2.00"); }));
    EXPECT_EQ(errors.size(), 1);
    loop->stop();
    QFile::remove(port);
}

// Cycles that read no port (the weight file, the WPT test file) or cannot read at all (an unknown
// protocol) do not spin: the user-interface thread gets a few events a second, not thousands.
TEST_F(Loop, CyclesWithoutThePortDoNotFloodTheInterface) {
    struct Counter : QObject {
        int events = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::MetaCall) ++events;
            return false;
        }
    };
    const QString dir =
        QDir::temp().filePath(QStringLiteral("wg_scale_spin_%1").arg(QCoreApplication::applicationPid()));
    const struct {
        const char* name;
        int protocol;
        const char* file;
        bool reads;
    } cases[] = {{"waga.dat", 1, "waga.dat", true},
                 {"waga.tst", 4, "waga.tst", true},
                 {"protocol 12", 12, nullptr, false}};
    for (const auto& c : cases) {
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        if (c.file) {
            QFile f(dir + QLatin1Char('/') + QLatin1String(c.file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("7.5");
        }
        resetState();
        stn.AktywnaWaga = stn.BezWagi = false;
        s.protocol = c.protocol;
        s.intervalMs = 100;
        loop = std::make_unique<ScaleLoop>(s, stn);
        loop->setFolder(dir);
        loop->setLogSink([](const QString&) {});
        int readings = 0;
        QStringList failed;
        QObject::connect(loop.get(), &ScaleLoop::reading, loop.get(),
                         [&](double w, bool, const QString&, quint64) { readings += w == 7.5; });
        QObject::connect(loop.get(), &ScaleLoop::readingFailed, loop.get(),
                         [&](const QString& m) { failed << m; });
        Counter counter;
        loop->installEventFilter(&counter);
        loop->start();
        loop->StartReading();
        pump([] { return false; }, 1000);
        loop->stop();
        EXPECT_LE(counter.events, 15) << c.name << ": events a second on the user-interface thread";
        if (c.reads) {
            EXPECT_GE(readings, 5) << c.name;
            EXPECT_TRUE(failed.isEmpty()) << c.name;
        } else {
            ASSERT_EQ(failed.size(), 1) << c.name;
            EXPECT_TRUE(failed[0].startsWith(QStringLiteral("Nieznany protokół wagi 12")))
                << failed[0].toStdString();
            EXPECT_TRUE(stn.BezWagi);
        }
    }
    QDir(dir).removeRecursively();
}

TEST_F(Loop, NoScaleMarkerKeepsReadingOff) {
    const QString dir = QDir::tempPath() + QStringLiteral("/wg_scale_bezwagi");
    QDir().mkpath(dir);
    QFile f(dir + QStringLiteral("/BezWagi.dat"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    loop->setFolder(dir);
    stn.BezWagi = true;
    EXPECT_FALSE(loop->ScaleAvailable());
    EXPECT_FALSE(loop->ToggleReading());
    EXPECT_FALSE(stn.AktywnaWaga);
    QFile::remove(dir + QStringLiteral("/BezWagi.dat"));
    EXPECT_TRUE(loop->ToggleReading());
    EXPECT_TRUE(stn.AktywnaWaga);
    EXPECT_FALSE(loop->ToggleReading());
    EXPECT_TRUE(stn.BezWagi);
}

} // namespace
