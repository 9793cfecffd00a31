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
        QObject::connect(loop.get(), &ScaleLoop::portError, loop.get(),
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
    EXPECT_TRUE(sim.commands().contains("T\r\n"));
    EXPECT_TRUE(sim.commands().contains("Z\r\n"));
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
    EXPECT_TRUE(sim.commands().contains("<T>"));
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
