// The reading cycle, the direct reading, tare, zero and the stability test on a scripted link.
#include "core/State.h"
#include "core/StationContext.h"
#include "scale/Scale.h"
#include "support/TempDir.h"
#include "tests/scale/Virtual.h"

#include <QFile>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace wg;
using namespace wg::scale;

namespace {

// Fixture for ScaleDevice on a scripted link with a virtual clock, a temporary folder for marker
// and weight files, and a station whose reading starts on. dev is declared after link, clock, s
// and stn because members are built in declaration order and dev is constructed from all four.
class Device : public ::testing::Test {
protected:
    // resetState and setScaleTrace(false) clear process-wide state such as st().BezTaro, the port
    // map and the trace switch, so that no test sees what an earlier one set.
    void SetUp() override {
        resetState();
        setScaleTrace(false);
        dir = test::makeTempDir(QStringLiteral("scale"));
        dev.setFolder(dir);
        dev.setLogSink([this](const QString& t) { logs << t; });
        stn.AktywnaWaga = true;
        stn.BezWagi = false;
    }
    void TearDown() override { test::removeTempDir(dir); }
    // Writes a file into the test folder under the exact name given. A failed ASSERT here returns
    // from this helper only, not from the calling test.
    void file(const char* name, const QByteArray& text) {
        QFile f(dir + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Switches every part to one protocol: the settings go to dev, and a fresh simulated indicator
    // for that protocol answers the link's writes.
    void use(int protocol) {
        s.protocol = protocol;
        dev.setSettings(s);
        indicator = std::make_unique<sim::Indicator>(protocol);
        link.indicator = indicator.get();
    }
    // Counts how often these exact request bytes were written, which is how the tests count a
    // reader's attempts.
    int requests(const QByteArray& req) const { return int(link.writes.count(req)); }

    QString dir;
    test::VirtualClock clock;
    test::ScriptedLink link{clock};
    ScaleSettings s;
    StationContext stn; // the station whose scale it is: its flags
    ScaleDevice dev{link, clock, s, stn};
    std::unique_ptr<sim::Indicator> indicator;
    QStringList logs;
};

// Protocols 1 to 3 tare with "T\r\n", 6 with "<T>" and 9 with "ST\r\n". Protocols 4, 5, 7 and 8
// have no command: tare() returns false and writes nothing, which gives the four log lines checked
// at the end.
TEST_F(Device, TareSendsExactlyTheProtocolsCommand) {
    const struct {
        int protocol;
        bool done;
        QByteArray written;
    } cases[] = {{1, true, "T\r\n"}, {2, true, "T\r\n"}, {3, true, "T\r\n"},
                 {4, false, ""},     {5, false, ""},     {6, true, "<T>"},
                 {7, false, ""},     {8, false, ""},     {9, true, "ST\r\n"}};
    for (const auto& c : cases) {
        // Cleared on every pass so that each case checks only the bytes its own tare wrote.
        link.written.clear();
        use(c.protocol);
        EXPECT_EQ(dev.tare(), c.done) << c.protocol;
        EXPECT_EQ(link.written, c.written) << c.protocol;
        // Reading that was on is on again.
        EXPECT_TRUE(stn.AktywnaWaga);
        EXPECT_FALSE(stn.BezWagi);
    }
    // The protocols without a tare command say so in the log.
    EXPECT_EQ(logs.filter(QStringLiteral("nie ma polecenia tarowania")).size(), 4);
}

// With every open failing, protocol 1 tries three times and logs each failure, the code 4 with its
// error text. Protocols 6 and 9 still fail but leave one log line per tare.
TEST_F(Device, TareThatCannotReachTheScaleIsNotDone) {
    link.openFails = true;
    use(1);
    EXPECT_FALSE(dev.tare());
    EXPECT_EQ(link.opens, 3); // three attempts
    ASSERT_EQ(logs.size(), 3);
    EXPECT_EQ(logs[0], QStringLiteral("RSend T  4 : Input/output error"));
    for (int p : {6, 9}) {
        logs.clear();
        use(p);
        EXPECT_FALSE(dev.tare()) << p;
        EXPECT_EQ(logs.size(), 1) << p;
    }
}

TEST_F(Device, TareSkippedWithBezTaro) {
    // The global BezTaro flag makes tare report success without writing anything.
    st().BezTaro = true;
    use(1);
    EXPECT_TRUE(dev.tare());
    EXPECT_TRUE(link.written.isEmpty());
}

// zero() returns true for all nine protocols but writes "Z\r\n" only for 1 and 2.
TEST_F(Device, ZeroOnlyForProtocolsOneAndTwo) {
    for (int p = 1; p <= 9; ++p) {
        link.written.clear();
        use(p);
        EXPECT_TRUE(dev.zero()) << p;
        EXPECT_EQ(link.written, p <= 2 ? QByteArray("Z\r\n") : QByteArray()) << p;
        EXPECT_TRUE(stn.AktywnaWaga);
    }
    // Reading is off before zero(), so it must stay off afterwards.
    stn.BezWagi = true;
    stn.AktywnaWaga = false;
    use(1);
    EXPECT_TRUE(dev.zero());
    EXPECT_TRUE(stn.BezWagi); // reading that was off stays off
}

TEST_F(Device, CycleReadsTheScaleOnlyWhileReadingIsOn) {
    use(1);
    indicator->setWeight(3.5);
    CycleResult c = dev.cycle();
    EXPECT_FALSE(c.idle);
    EXPECT_DOUBLE_EQ(c.reading.weight, 3.5);
    // Each pass clears all three flags, turns AktywnaWaga on, then sets just one flag through the
    // pointer to member. Any one of them alone makes the cycle idle with no request written.
    for (auto flag : {&ScaleFlags::BezWagi, &ScaleFlags::trybSkanowania, &ScaleFlags::StopRequested}) {
        stn.BezWagi = stn.trybSkanowania = stn.StopRequested = false;
        stn.AktywnaWaga = true;
        (stn.*flag) = true;
        link.writes.clear();
        EXPECT_TRUE(dev.cycle().idle);
        EXPECT_TRUE(link.writes.isEmpty());
    }
}

TEST_F(Device, StartRequestSwitchesReadingOn) {
    stn.AktywnaWaga = false;
    stn.BezWagi = true;
    use(1);
    EXPECT_TRUE(dev.cycle().idle);
    // The request is consumed by the next cycle: that cycle reports switchedOn, and the one after
    // does not.
    stn.StartRequested = true;
    const CycleResult c = dev.cycle();
    EXPECT_TRUE(c.switchedOn);
    EXPECT_FALSE(c.idle);
    EXPECT_TRUE(stn.AktywnaWaga);
    EXPECT_FALSE(dev.cycle().switchedOn); // the request is taken once
}

TEST_F(Device, WeightFileIsReadInsteadOfThePort) {
    use(1);
    // The decimal comma is accepted, so "12,5" reads as 12.5. An empty file gives -1 from both
    // cycle() and directRead(), and the port is never opened.
    file("waga.dat", "12,5");
    CycleResult c = dev.cycle();
    EXPECT_TRUE(c.fromFile);
    EXPECT_DOUBLE_EQ(c.reading.weight, 12.5);
    EXPECT_EQ(link.opens, 0);
    file("waga.dat", "");
    EXPECT_DOUBLE_EQ(dev.cycle().reading.weight, -1);
    EXPECT_DOUBLE_EQ(dev.directRead().weight, -1);
    EXPECT_EQ(link.opens, 0);
}

// A pipe in place of a weight or answer file would block the reading thread forever: it reads as
// an empty file, and the cycle returns.
TEST_F(Device, PipesInPlaceOfWeightFilesNeverBlockTheCycle) {
    const struct {
        const char* name;
        int protocol;
    } cases[] = {{"waga.dat", 1}, {"waga.tst", 4}, {"wagaBA.dat", 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray path = QFile::encodeName(dir + QLatin1String(c.name));
        ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
        use(c.protocol);
        // The cycle runs on another thread so that a blocked read can be noticed after 10 s
        // instead of hanging the test.
        auto cycle = std::async(std::launch::async, [this] { return dev.cycle(); });
        if (cycle.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
            // Opening the write end releases a reader waiting on the pipe, and closing it gives
            // that reader end-of-file. With no reader waiting, a non-blocking write open fails,
            // hence the check on fd.
            const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK); // let the reader go
            if (fd >= 0) ::close(fd);
            cycle.wait();
            ADD_FAILURE() << "the cycle blocked on a pipe";
            continue;
        }
        const Reading fromPipe = cycle.get().reading;
        ::unlink(path.constData());
        file(c.name, "");
        const Reading fromEmptyFile = dev.cycle().reading;
        // The pipe must give exactly what an empty file with the same name gives.
        EXPECT_EQ(fromPipe.weight, fromEmptyFile.weight);
        EXPECT_EQ(fromPipe.stable, fromEmptyFile.stable);
        QFile::remove(dir + QLatin1String(c.name));
    }
}

// File names are matched without regard to case. " 3,25", with its leading space and decimal
// comma, reads as 3.25.
TEST_F(Device, MarkerFilesAreFoundWhateverTheCase) {
    EXPECT_FALSE(NoScaleMarker(dir));
    file("bezwagi.DAT", "");
    file("HISTWAGA.dat", "");
    EXPECT_TRUE(NoScaleMarker(dir));
    EXPECT_TRUE(ScaleTraceMarker(dir));
    file("Waga.Dat", " 3,25");
    EXPECT_DOUBLE_EQ(dev.cycle().reading.weight, 3.25);
}

// The test files carry a unit and padding. For protocol 9 the negative sign and the CRLF are
// handled: "-2.750 kg" reads as -2.75.
TEST_F(Device, TestFilesOfWptAndAxisBa) {
    file("waga.tst", "  15.25 kg");
    use(4);
    EXPECT_DOUBLE_EQ(dev.cycle().reading.weight, 15.25);
    file("wagaBA.dat", "    -2.750 kg\r\n");
    use(9);
    EXPECT_DOUBLE_EQ(dev.cycle().reading.weight, -2.75);
    EXPECT_EQ(link.opens, 0);
}

TEST_F(Device, PortErrorStopsReadingAndIsLoggedWithCodeAndText) {
    use(1);
    s.device = QStringLiteral("/dev/ttyTEST");
    dev.setSettings(s);
    // A failure time of zero makes the link fail from its first operation on.
    link.failAtUs = 0;
    const CycleResult c = dev.cycle();
    EXPECT_TRUE(c.reading.portError);
    EXPECT_FALSE(stn.AktywnaWaga);
    EXPECT_TRUE(c.fault.startsWith(QStringLiteral("Utracono połączenie z wagą (port /dev/ttyTEST, błąd 4: "
                                                  "Input/output error). Odczyt ciężaru wyłączony")))
        << c.fault.toStdString();
    EXPECT_FALSE(link.isOpen());
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(logs[0], QStringLiteral("Blad portu wagi /dev/ttyTEST  4 : Input/output error"));
    EXPECT_TRUE(dev.cycle().idle); // nothing more is read until reading is switched on again
}

// A protocol number outside 1-9 reads nothing: reading goes off with a message for the operator,
// and the cycle still lasts the station's interval.
TEST_F(Device, UnknownProtocolSwitchesReadingOffWithAMessage) {
    // 0, 10 and 12 lie outside 1 to 9. Each writes nothing, logs one line, turns reading off, and
    // still takes at least 500 ms of virtual time.
    for (int p : {0, 10, 12}) {
        stn.AktywnaWaga = true;
        logs.clear();
        use(p);
        const std::int64_t start = clock.us;
        const CycleResult c = dev.cycle();
        EXPECT_FALSE(c.idle);
        EXPECT_FALSE(c.reading.complete);
        EXPECT_TRUE(c.fault.startsWith(QStringLiteral("Nieznany protokół wagi %1 (dozwolone 1–9)").arg(p)))
            << c.fault.toStdString();
        EXPECT_FALSE(stn.AktywnaWaga) << p;
        EXPECT_GE(clock.us - start, 500'000) << p;
        EXPECT_TRUE(dev.cycle().idle); // nothing more until reading is switched on again
        EXPECT_EQ(logs, QStringList{QStringLiteral("Nieznany protokol wagi %1").arg(p)});
    }
    EXPECT_TRUE(link.writes.isEmpty());
}

// Cycles that read no port last at least the station's interval; cycles on the port are paced by
// the scale's answers only.
TEST_F(Device, CyclesWithoutThePortLastTheInterval) {
    // With a 200 ms interval, each cycle reading a file advances the virtual clock by exactly
    // 200,000 µs. A cycle on the port takes under 40,000 µs.
    s.intervalMs = 200;
    const struct {
        const char* name;
        int protocol;
        const char* file;
        const char* text;
    } cases[] = {{"weight file", 1, "waga.dat", "12,5"},
                 {"WPT test file", 4, "waga.tst", "  15.25 kg"},
                 {"AxisBA test file", 9, "wagaBA.dat", "     -2.750 kg"}};
    for (const auto& c : cases) {
        file(c.file, c.text);
        use(c.protocol);
        for (int i = 0; i < 3; ++i) {
            const std::int64_t start = clock.us;
            const CycleResult r = dev.cycle();
            EXPECT_TRUE(r.reading.complete) << c.name;
            EXPECT_EQ(clock.us - start, 200'000) << c.name;
        }
        QFile::remove(dir + QLatin1String(c.file));
    }
    EXPECT_EQ(link.opens, 0);
    use(1);
    const std::int64_t start = clock.us;
    EXPECT_TRUE(dev.cycle().reading.complete);
    EXPECT_LT(clock.us - start, 40'000); // the port's answer, not the interval
}

// With the trace off, no lines are logged. Across the three traced cycles, two lines name
// WagaAxis1 and exactly one exit line shows BezWagi=1.
TEST_F(Device, TraceLinesOnlyWithTheTraceOn) {
    use(2);
    dev.cycle();
    EXPECT_TRUE(logs.isEmpty());
    setScaleTrace(true);
    dev.cycle();
    stn.BezWagi = true;
    dev.cycle();
    dev.cycle();
    setScaleTrace(false);
    EXPECT_EQ(logs.filter(QStringLiteral("WagaAxis1:")).size(), 2);
    EXPECT_EQ(
        logs.filter(QStringLiteral("Odczyt wagi exit:  BezWagi=1 AktywnaWaga=1 trybSkanowania=0")).size(), 1);
}

// A silent scale is asked three times. Weight 0 is answered, so a single request is enough.
TEST_F(Device, DirectReadTriesThreeTimesOnlyWhenNothingCame) {
    use(1);
    indicator->setFault(sim::Fault::Silence);
    EXPECT_FALSE(dev.directRead().complete);
    EXPECT_EQ(requests("S\r\n"), 3);
    link.writes.clear();
    indicator->setFault(sim::Fault::None);
    indicator->setWeight(0); // an empty scale is a reading
    EXPECT_TRUE(dev.directRead().complete);
    EXPECT_EQ(requests("S\r\n"), 1);
}

// With repeat n, the test sends max(1, n-1) requests: 20 gives 19, while 1 and 2 each give one.
TEST_F(Device, SoftwareStabilityTestTakesNMinusOneReadings) {
    s.softStability = true;
    s.nrnd = 1;
    for (int n : {20, 1, 2}) {
        s.repeat = n;
        use(1);
        indicator->setWeight(7.5);
        link.writes.clear();
        EXPECT_TRUE(dev.stableReading(7.5)) << n;
        EXPECT_EQ(requests("S\r\n"), std::max(1, n - 1)) << n;
        EXPECT_TRUE(stn.AktywnaWaga); // reading restored
        EXPECT_FALSE(stn.BezWagi);
    }
}

TEST_F(Device, SoftwareStabilityTestStopsAtTheFirstReadingOutside) {
    s.softStability = true;
    s.nrnd = 1;
    s.repeat = 20;
    use(1);
    int n = 0;
    // Clearing the indicator hands all answers to the responder below.
    link.indicator = nullptr;
    link.responder = [&](const QByteArray& req) {
        if (req != "S\r\n") return QByteArray();
        // Readings 1 to 4 are 7.5 and the fifth is 7.7, more than one unit of the single decimal
        // (0.1) away, so the test stops at n = 5.
        indicator->setWeight(++n < 5 ? 7.5 : 7.7);
        return indicator->feed(req);
    };
    EXPECT_FALSE(dev.stableReading(7.5));
    EXPECT_EQ(n, 5);
    // Within the tolerance of one unit of the last decimal.
    n = 0;
    link.responder = [&](const QByteArray& req) {
        // Alternating between 7.5 and 7.6 differs by exactly 0.1, which is still within tolerance.
        indicator->setWeight(++n % 2 ? 7.5 : 7.6);
        return indicator->feed(req);
    };
    EXPECT_TRUE(dev.stableReading(7.5));
}

TEST_F(Device, SilentScaleIsNeverStable) {
    s.softStability = true;
    use(1);
    indicator->setFault(sim::Fault::Silence);
    EXPECT_FALSE(dev.stableReading(0));
}

// Protocol 6 with scaleStability trusts the indicator's own stable flag. After silence, an earlier
// stable frame does not count.
TEST_F(Device, ScaleIndicatorStabilityNeedsAFreshStableReading) {
    s.scaleStability = true;
    use(6);
    indicator->setWeight(3);
    indicator->setStable(false);
    EXPECT_FALSE(dev.stableReading(3));
    indicator->setStable(true);
    EXPECT_TRUE(dev.stableReading(3));
    indicator->setFault(sim::Fault::Silence);
    EXPECT_FALSE(dev.stableReading(3)); // the earlier stable reading does not count
}

TEST_F(Device, ReadingTextAndPortNames) {
    s.nrnd = 1;
    // With one decimal, 12.345 shows as "   12.3". Station kind 9 shows three decimals.
    EXPECT_EQ(DisplayText(12.345, s), QStringLiteral("   12.3"));
    s.stationKind = 9;
    EXPECT_EQ(DisplayText(12.345, s), QStringLiteral("   12.345"));
    EXPECT_EQ(MatchBaud(QStringLiteral("19200")), 19200);
    // An unlisted rate such as 9601 falls back to 9600.
    EXPECT_EQ(MatchBaud(QStringLiteral("9601")), 9600);
    // Map entries ignore case and the spaces around '=' and ';'. An unmapped COM2 falls back to
    // /dev/ttyS1.
    setPortMap(QStringLiteral("COM3=/dev/ttyUSB0; com4 = /dev/pts/7"));
    EXPECT_EQ(PortDevice(QStringLiteral("COM3")), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(PortDevice(QStringLiteral("COM4")), QStringLiteral("/dev/pts/7"));
    EXPECT_EQ(PortDevice(QStringLiteral("COM2")), QStringLiteral("/dev/ttyS1"));
    setPortMap({});
    // The configuration file maps a port too.
    file("WRB.ini", "[Main]\r\nCOM2=/dev/ttyUSB1\r\n");
    st().Ini = IniFile(dir + QStringLiteral("WRB.ini"));
    EXPECT_EQ(PortDevice(QStringLiteral("COM2")), QStringLiteral("/dev/ttyUSB1"));
    s.port = 2;
    EXPECT_EQ(s.devicePath(), QStringLiteral("/dev/ttyUSB1"));
    EXPECT_EQ(ProtocolName(6), QStringLiteral("Soehnle"));
    EXPECT_EQ(ProtocolName(9), QStringLiteral("AxisBA"));
    EXPECT_TRUE(ProtocolName(10).isEmpty());
}

} // namespace
