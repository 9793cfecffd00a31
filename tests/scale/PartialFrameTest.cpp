// Partial frames, slow indicators, pass limits and stop requests, in virtual time.
#include "tests/scale/Rig.h"

#include <gtest/gtest.h>

using namespace wg;
using wg::test::Rig;

namespace {

// One slow-link case: the protocol number given to read, a baud that both paces the link and fills
// the settings, the scripted answers, and the completeness, weight and virtual-time bound
// expected.
struct Slow {
    const char* name;
    int protocol;
    int baud;
    // Each outer entry answers one write in turn; delays count from the end of the written
    // characters, and an empty script leaves the link silent.
    QList<QList<std::pair<int, QByteArray>>> script; // answers to the writes, (delay ms, bytes)
    bool complete;
    double weight;
    int maxMs; // the reading ends by then
};

void PrintTo(const Slow& c, std::ostream* os) {
    *os << c.name;
}

class PartialFrameTest : public ::testing::TestWithParam<Slow> {};

TEST_P(PartialFrameTest, OnlyWholeFramesGiveAWeight) {
    const Slow c = GetParam();
    Rig rig;
    // Ten bit times per character in microseconds: 9600 baud gives 1041 µs, so the 22 characters
    // of the first case take about 23 ms; 1200 baud gives 8333 µs.
    rig.link.charUs = 10'000'000 / c.baud;
    rig.s.baudText = QString::number(c.baud);
    rig.link.open();
    for (const auto& answer : c.script)
        rig.link.script.push_back(answer);
    // read stores the protocol in the settings; an incomplete reading is expected to carry weight
    // 0.
    const scale::Reading r = rig.read(c.protocol);
    EXPECT_EQ(r.complete, c.complete) << c.name;
    EXPECT_DOUBLE_EQ(r.weight, c.weight) << c.name;
    EXPECT_LE(rig.ms(), c.maxMs) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, PartialFrameTest,
    ::testing::Values(
        // The acknowledgement and the line take about 25 ms at 9600 baud: the reader waits for them.
        Slow{"radwag at 9600", 1, 9600, {{{1, "S A\r\nSI     1.250 kg\r\n"}}}, true, 1.25, 120},
        Slow{"radwag line late", 1, 9600, {{{1, "S A\r\n"}, {40, "SI     2.000 kg\r\n"}}}, true, 2.0, 150},
        Slow{"radwag at 2400", 1, 2400, {{{1, "S A\r\nSI    -1.250 kg\r\n"}}}, true, -1.25, 300},
        Slow{"radwag line without LF", 1, 9600, {{{1, "S A\r\nSI     1.250 kg"}}}, false, 0, 200},
        Slow{"radwag line stops", 1, 9600, {{{1, "S A\r\nSI     1.2"}}}, false, 0, 200},
        Slow{"radwag silent", 1, 9600, {}, false, 0, 80},
        Slow{"axisba 15 characters", 9, 9600, {{{1, "     12.500 kg\r"}}}, false, 0, 2700},
        Slow{"axisba partial number", 9, 9600, {{{1, "     12.5"}}}, false, 0, 2700},
        Slow{"lublin slow frame",
             3,
             1200,
             {{{5, "\x02"
                   "05421\x03"}}},
             true,
             1245.0,
             200},
        Slow{"lublin cut",
             3,
             9600,
             {{{5, "\x02"
                   "054"}}},
             false,
             0,
             200},
        Slow{"wpt slow line", 4, 2400, {{{1, "+     7.5 kg\r\n"}}}, true, 7.5, 250},
        Slow{"wpt cut line", 4, 9600, {{{1, "+     7.5"}}}, false, 0, 200},
        Slow{"dibal slow answer", 8, 2400, {{{1, "\x06"}}, {{1, "S     7.5 kg\r\n"}}}, true, 7.5, 300},
        Slow{"soehnle cut at start", 6, 9600, {{{1, "5 kg\r00000000000000000"}}}, false, 0, 11000},
        Slow{"soehnle frame after a tail",
             6,
             9600,
             {{{1, "1 kg\r00100000000 -2.500 kg\r"}}},
             true,
             -2.5,
             400}));

TEST(PartialFrames, SoehnleIndicatorFrameCutAtItsStartIsNoFrame) {
    Rig rig;
    rig.s.scaleStability = true;
    rig.link.open();
    // "kg" at position 12: the weight and the flag would lie before the buffer's start.
    rig.link.script.push_back({{1, "  -1.250 kg\r0000000000000"}});
    // The true argument selects the stability variant of protocol 6.
    const scale::Reading r = rig.read(6, true);
    EXPECT_FALSE(r.complete);
    // 41 times 25 ms plus 30 ms, 1055 ms of virtual time in all.
    EXPECT_LE(rig.ms(), 41 * 25 + 30);
}

TEST(PartialFrames, DigiAssemblesALineAcrossReadings) {
    Rig rig;
    rig.link.open();
    rig.link.arrive(0, "0 12.");
    rig.link.arrive(2000, "5 kg\r\n");
    // The first read takes the partial text into rig.pending; the second read joins it with the
    // text that arrives at 2000 ms.
    EXPECT_FALSE(rig.read(5).complete); // 50 passes without a whole line
    const scale::Reading r = rig.read(5);
    EXPECT_TRUE(r.complete);
    EXPECT_DOUBLE_EQ(r.weight, 12.5);
}

TEST(PartialFrames, DigiTakesTheNewestCompleteLine) {
    Rig rig;
    rig.link.open();
    rig.link.arrive(0, "0 1.0 kg\r\n0 2.0 kg\r\n0 3.");
    rig.clock.us = 100'000; // all of it is waiting when the reader comes
    // Of the two complete lines the later, 2.0, wins; the unfinished "0 3." stays in pending, and
    // the line end arriving at 200 ms turns it into 3.5 on the next read.
    EXPECT_DOUBLE_EQ(rig.read(5).weight, 2.0);
    rig.link.arrive(200, "5 kg\r\n");
    EXPECT_DOUBLE_EQ(rig.read(5).weight, 3.5);
}

TEST(PartialFrames, DigiGarbageWithoutLineEndsDoesNotGrowWithoutBound) {
    Rig rig;
    rig.link.open();
    rig.link.arrive(0, QByteArray(5000, 'x'));
    EXPECT_FALSE(rig.read(5).complete);
    // Even 5000 characters without a line end leave at most 256 in the carried-over buffer.
    EXPECT_LE(rig.pending.size(), 256);
}

TEST(PartialFrames, DelayOfZeroOrLessFallsBackToTheDefault) {
    // Delays of 0 and -5 must take as long as an explicit 25: 101 passes give about 2525 ms,
    // within 5 ms.
    for (int delay : {0, -5, 25}) {
        Rig rig;
        rig.s.delayMs = delay;
        rig.link.open();
        rig.read(7); // silent Axis2: 101 passes, 25 ms apart
        EXPECT_NEAR(rig.ms(), 101 * 25, 5) << delay;
    }
}

// A stop request while a reader waits ends it at once, in every protocol.
TEST(PartialFrames, StopWhileWaitingEndsAtOnce) {
    for (int p = 1; p <= 9; ++p) {
        for (bool variant : {false, true}) {
            Rig rig;
            rig.link.open();
            // The stop comes at 10 ms of virtual time: advanceTo halts the clock there and onStop
            // sets the flag the reader polls.
            rig.clock.stopAtUs = 10'000;
            const scale::Reading r = rig.read(p, variant);
            EXPECT_FALSE(r.complete) << p;
            // At most 1 ms past the stop, for both variants of all nine protocol numbers.
            EXPECT_LE(rig.ms(), 10.0 + 1) << "protocol " << p;
        }
    }
}

} // namespace
