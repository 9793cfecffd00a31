// Every protocol over a real pseudo-terminal: the simulator on the master side, the serial port
// of the terminal on the slave side.
#include "core/State.h"
#include "core/StationContext.h"
#include "scale/Scale.h"
#include "scale/SerialLink.h"
#include "tests/scale/TestApp.h"
#include "tools/scale-sim/PtySim.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace wg;
using namespace wg::scale;

namespace {

struct PtyRig {
    explicit PtyRig(int protocol, bool s20 = false) : sim(protocol, 9600, s20) {
        test::app();
        resetState();
        stn.AktywnaWaga = true;
        started = sim.start();
        s.protocol = protocol;
        s.s20 = s20;
        s.device = sim.devicePath();
        link = std::make_unique<SerialLink>(s.devicePath(), s.baud());
        link->setInterrupt(stop);
        clock = std::make_unique<RealClock>(stop);
        dev = std::make_unique<ScaleDevice>(*link, *clock, s, stn);
        dev->setLogSink([this](const QString& t) { logs << t; });
    }
    ~PtyRig() {
        dev.reset();
        link.reset();
        sim.stop();
    }
    StationContext stn;
    std::function<bool()> stop = [this] { return stn.StopRequested.load(); };
    sim::PtySim sim;
    bool started;
    ScaleSettings s;
    std::unique_ptr<SerialLink> link;
    std::unique_ptr<RealClock> clock;
    std::unique_ptr<ScaleDevice> dev;
    QStringList logs;
};

class EveryProtocol : public ::testing::TestWithParam<int> {};

TEST_P(EveryProtocol, WeightAndSignSentAreRead) {
    const int p = GetParam();
    PtyRig rig(p);
    ASSERT_TRUE(rig.started) << rig.sim.errorText().toStdString();
    // WPT takes a leading "-" for a status: its weights are positive. Lublin sends tenths,
    // Soehnle six characters.
    const double sent = p == 4 ? 12.5 : (p == 3 ? -125.5 : (p == 6 ? -12.35 : -12.345));
    rig.sim.setWeight(sent);
    // The continuous indicator may be sending a line it made before the weight was set.
    if (p == 5) rig.dev->cycle();
    const CycleResult c = rig.dev->cycle();
    ASSERT_TRUE(c.reading.complete) << "protocol " << p << " " << rig.logs.join('|').toStdString();
    EXPECT_DOUBLE_EQ(c.reading.weight, sent) << "protocol " << p;
    rig.sim.setWeight(-sent);
    if (p == 4) rig.sim.setWeight(7.25);
    const Reading r = rig.dev->directRead();
    EXPECT_TRUE(r.complete);
    EXPECT_DOUBLE_EQ(r.weight, p == 4 ? 7.25 : -sent) << "protocol " << p;
}

TEST_P(EveryProtocol, TareAndZeroSendExactlyTheCommands) {
    const int p = GetParam();
    PtyRig rig(p);
    ASSERT_TRUE(rig.started);
    const bool tared = rig.dev->tare();
    EXPECT_EQ(tared, !TareCommand(p).isEmpty()) << p;
    const bool zeroed = rig.dev->zero();
    EXPECT_TRUE(zeroed) << p;
    QList<QByteArray> expected;
    if (!TareCommand(p).isEmpty()) expected << TareCommand(p);
    if (!ZeroCommand(p).isEmpty()) expected << ZeroCommand(p);
    // Written to the line; the indicator takes them in at its own pace (and nothing more comes).
    for (int waited = 0; rig.sim.commands().size() < expected.size() && waited < 3000; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(rig.sim.commands(), expected) << "protocol " << p;
    EXPECT_TRUE(rig.stn.AktywnaWaga); // reading is on again
}

TEST_P(EveryProtocol, UnpluggingIsALoggedPortErrorAndStopsReading) {
    const int p = GetParam();
    PtyRig rig(p);
    ASSERT_TRUE(rig.started);
    rig.sim.setWeight(1);
    rig.dev->cycle(); // the port is open and working
    rig.sim.dropLine();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    CycleResult c;
    for (int i = 0; i < 3 && !c.reading.portError; ++i)
        c = rig.dev->cycle();
    EXPECT_TRUE(c.reading.portError) << "protocol " << p;
    EXPECT_FALSE(rig.stn.AktywnaWaga);
    ASSERT_EQ(rig.logs.size(), 1) << rig.logs.join('|').toStdString();
    EXPECT_TRUE(
        rig.logs[0].startsWith(QStringLiteral("Blad portu wagi ") + rig.s.device + QStringLiteral("  ")))
        << rig.logs[0].toStdString();
    EXPECT_TRUE(rig.dev->cycle().idle);
}

TEST_P(EveryProtocol, StopWhileAReaderWaitsIsPrompt) {
    const int p = GetParam();
    PtyRig rig(p);
    ASSERT_TRUE(rig.started);
    // A delay of 100 ms: each protocol waits at least that long for an answer that never comes,
    // the plain Soehnle 200 ms; the stop must end the wait within one delay.
    rig.s.delayMs = 100;
    rig.dev->setSettings(rig.s);
    rig.sim.setFault(sim::Fault::Silence);
    std::atomic<bool> done{false};
    // A QThread, as the reading loop's worker is: the port's notifiers need one.
    std::unique_ptr<QThread> reader(QThread::create([&] {
        while (!rig.stn.StopRequested)
            rig.dev->cycle(); // back to back, as the loop reads
        done = true;
    }));
    reader->start();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_FALSE(done);
    QElapsedTimer t;
    t.start();
    rig.stn.StopRequested = true;
    while (!done && t.elapsed() < 2000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const qint64 ms = t.elapsed();
    reader->wait();
    EXPECT_LT(ms, 100) << "protocol " << p << ": the stop must end the reading within one delay";
}

INSTANTIATE_TEST_SUITE_P(Pty, EveryProtocol, ::testing::Range(1, 10));

TEST(Pty, FaultsOfTheSimulatorGiveNoWeight) {
    for (sim::Fault f : {sim::Fault::Partial, sim::Fault::Garbage, sim::Fault::Silence}) {
        PtyRig rig(1);
        ASSERT_TRUE(rig.started);
        rig.sim.setWeight(5);
        rig.sim.setFault(f);
        const Reading r = rig.dev->directRead();
        EXPECT_FALSE(r.complete);
        EXPECT_EQ(r.weight, 0);
        rig.sim.setFault(sim::Fault::None);
        EXPECT_DOUBLE_EQ(rig.dev->directRead().weight, 5); // and the next answer reads again
    }
}

TEST(Pty, SoehnleS20AndTheStabilityIndicator) {
    PtyRig rig(6, true);
    ASSERT_TRUE(rig.started);
    rig.sim.setWeight(8.5);
    EXPECT_DOUBLE_EQ(rig.dev->directRead().weight, 8.5);

    PtyRig plain(6);
    ASSERT_TRUE(plain.started);
    plain.s.scaleStability = true;
    plain.dev->setSettings(plain.s);
    plain.sim.setWeight(8.5);
    plain.sim.setStable(false);
    EXPECT_FALSE(plain.dev->stableReading(8.5));
    plain.sim.setStable(true);
    EXPECT_TRUE(plain.dev->stableReading(8.5));
}

// A reader clears the port before each request; a confirmation or acknowledgement it has just
// written must still reach the indicator, while what was received is dropped.
TEST(Pty, ClearKeepsWhatIsStillGoingOut) {
    test::app();
    int master = -1, slave = -1;
    char name[256] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    termios t{};
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    SerialLink link(QString::fromLocal8Bit(name), 9600);
    ASSERT_TRUE(link.open());
    ASSERT_EQ(::write(master, "junk", 4), 4);
    ASSERT_TRUE(link.waitForInput(100));
    ASSERT_TRUE(link.write("PW68-KVMc-\r\n"));
    ASSERT_TRUE(link.clear());
    EXPECT_EQ(link.bytesWaiting(), 0);
    QByteArray got;
    pollfd p{master, POLLIN, 0};
    char buf[64];
    while (got.size() < 12 && ::poll(&p, 1, 200) > 0) {
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, n);
    }
    EXPECT_EQ(got, QByteArray("PW68-KVMc-\r\n"));
    link.close();
    ::close(slave);
    ::close(master);
}

TEST(Pty, OtherUnitGivesNoWeight) {
    PtyRig rig(2);
    ASSERT_TRUE(rig.started);
    rig.sim.setWeight(5);
    rig.sim.setUnit("lb");
    rig.s.delayMs = 2; // 101 passes
    rig.dev->setSettings(rig.s);
    EXPECT_FALSE(rig.dev->directRead().complete);
}

} // namespace
