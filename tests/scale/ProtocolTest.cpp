// The nine protocols against the simulator's indicator in virtual time, and the frame cases
// the readers must get right.
#include "tests/scale/Rig.h"

#include <gtest/gtest.h>

using namespace wg;
using wg::test::Rig;

namespace {

// One round trip: the indicator is built with the protocol and s20 flag and given a weight;
// complete and read are what the reader must report, e.g. Lublin's 7.25 comes back as 7.3.
struct RoundTrip {
    int protocol;
    bool stabilityVariant;
    bool s20;
    double sent;
    bool complete;
    double read;
};

void PrintTo(const RoundTrip& c, std::ostream* os) {
    *os << "protocol " << c.protocol << (c.stabilityVariant ? " (stability)" : "") << (c.s20 ? " S20" : "")
        << " sends " << c.sent;
}

class RoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(RoundTripTest, WeightAndSignSentAreRead) {
    const RoundTrip c = GetParam();
    Rig rig;
    // The simulator answers each write through ScriptedLink::write, its answer starting
    // answerDelayUs after the written characters end.
    sim::Indicator ind(c.protocol, c.s20);
    ind.setWeight(c.sent);
    rig.link.indicator = &ind;
    rig.s.s20 = c.s20;
    ASSERT_TRUE(rig.link.open());
    // Protocol 5 writes no request, so the indicator is never fed; two of its frames are queued at
    // time 0 as if it sent them unasked.
    if (c.protocol == 5) rig.link.arrive(0, ind.frame() + ind.frame());
    const scale::Reading r = rig.read(c.protocol, c.stabilityVariant);
    EXPECT_EQ(r.complete, c.complete) << "protocol " << c.protocol << " weight " << c.sent;
    EXPECT_DOUBLE_EQ(r.weight, c.read);
    EXPECT_FALSE(r.portError);
    // A reading takes a few delays, never the pass limits.
    EXPECT_LT(rig.ms(), 600) << "protocol " << c.protocol;
}

INSTANTIATE_TEST_SUITE_P(
    AllProtocols, RoundTripTest,
    ::testing::Values(
        RoundTrip{1, false, false, 1.25, true, 1.25}, RoundTrip{1, false, false, -1.25, true, -1.25},
        RoundTrip{1, false, false, 0, true, 0}, RoundTrip{2, false, false, 12.345, true, 12.345},
        RoundTrip{2, false, false, -0.5, true, -0.5}, RoundTrip{3, false, false, 1245.0, true, 1245.0},
        RoundTrip{3, false, false, -125.3, true, -125.3}, RoundTrip{3, false, false, 7.25, true, 7.3},
        RoundTrip{4, false, false, 12.5, true, 12.5},
        // WPT: a leading "-" is the indicator's status 8; no weight.
        RoundTrip{4, false, false, -12.5, false, 0}, RoundTrip{5, false, false, 12.5, true, 12.5},
        RoundTrip{5, false, false, -3.75, true, -3.75}, RoundTrip{6, false, false, 1.25, true, 1.25},
        RoundTrip{6, false, false, -1.25, true, -1.25}, RoundTrip{6, false, true, 99.5, true, 99.5},
        RoundTrip{6, true, false, -12.35, true, -12.35}, RoundTrip{7, false, false, 250.0, true, 250.0},
        RoundTrip{7, false, false, -2.5, true, -2.5}, RoundTrip{8, false, false, 3.125, true, 3.125},
        RoundTrip{8, false, false, -3.125, true, -3.125}, RoundTrip{9, false, false, 1.25, true, 1.25},
        RoundTrip{9, false, false, -1500.5, true, -1500.5}));

// A reader ends the moment the last character of its answer is in: it does not pause after the
// request, between characters or after the frame. The plain Soehnle reads 200 ms after asking.
TEST(Protocols, AReadingEndsWhenItsLastCharacterArrives) {
    // Protocol 6 appears twice, plain and with the stability variant, because the two end at
    // different times below.
    const std::pair<int, bool> cases[] = {{1, false}, {2, false}, {3, false}, {4, false}, {5, false},
                                          {6, false}, {6, true},  {7, false}, {8, false}, {9, false}};
    for (auto [protocol, variant] : cases) {
        Rig rig;
        sim::Indicator ind(protocol);
        ind.setWeight(12.5);
        rig.link.indicator = &ind;
        rig.link.open();
        if (protocol == 5) rig.link.arrive(0, ind.frame());
        const scale::Reading r = rig.read(protocol, variant);
        ASSERT_TRUE(r.complete) << protocol;
        EXPECT_DOUBLE_EQ(r.weight, 12.5) << protocol;
        // Except for the plain Soehnle, which ends at 200,000 µs, the clock must sit exactly at
        // the last character's arrival: any extra sleep would move it past.
        const std::int64_t end = protocol == 6 && !variant ? 200'000 : rig.link.lastArrivalUs;
        EXPECT_EQ(rig.clock.us, end) << "protocol " << protocol << (variant ? " with stability" : "");
        EXPECT_TRUE(rig.link.input.empty()) << protocol << ": the whole frame is taken";
    }
}

TEST(Protocols, RequestsAreThePartsOwn) {
    // Each case is the whole byte stream a successful reading writes: Lublin's includes the
    // acknowledgement after the frame, protocol 2 a confirmation line after its request, Digi
    // nothing.
    const struct {
        int protocol;
        bool variant;
        QByteArray written;
    } cases[] = {
        {1, false, "S\r\n"},    {2, false, "Sx1\r\nPW68-KVMc-\r\n"},
        {3, false, "\x05\x06"}, {4, false, "SI\r\n"},
        {5, false, ""},         {6, false, "<A>"},
        {6, true, "<A>"},       {7, false, "Sx1\r\n"},
        {8, false, "\x05\x11"}, {9, false, "SI\r\n"},
    };
    for (const auto& c : cases) {
        Rig rig;
        sim::Indicator ind(c.protocol);
        ind.setWeight(5);
        rig.link.indicator = &ind;
        rig.link.open();
        if (c.protocol == 5) rig.link.arrive(0, ind.frame());
        EXPECT_TRUE(rig.read(c.protocol, c.variant).complete) << c.protocol;
        EXPECT_EQ(rig.link.written, c.written) << "protocol " << c.protocol;
    }
}

TEST(Protocols, RadWagKeepsTheSignAndDropsLetters) {
    Rig rig;
    rig.link.open();
    rig.link.script.push_back({{1, "S A\r\n"}, {3, "SI ?   -1.250 kg\r\n"}});
    const scale::Reading r = rig.read(1);
    EXPECT_TRUE(r.complete);
    EXPECT_DOUBLE_EQ(r.weight, -1.25);
}

TEST(Protocols, RadWagWithoutAcknowledgementReadsNothing) {
    Rig rig;
    rig.link.open();
    // "ES" in place of "S A" is no acknowledgement, so the weight line that follows is not taken.
    rig.link.script.push_back({{1, "ES\r\n"}, {3, "SI     1.250 kg\r\n"}});
    EXPECT_FALSE(rig.read(1).complete);
}

TEST(Protocols, LublinReadsDigitsReversedInTenthsAndAcknowledges) {
    Rig rig;
    rig.link.open();
    // Between STX and ETX, "05421" reversed is "12450" tenths, hence 1245.0.
    rig.link.script.push_back({{2, "\x02"
                                   "05421\x03"}});
    const scale::Reading r = rig.read(3);
    EXPECT_TRUE(r.complete);
    EXPECT_DOUBLE_EQ(r.weight, 1245.0);
    // The request byte, then the acknowledgement written once the frame is whole.
    EXPECT_EQ(rig.link.written, QByteArray("\x05\x06"));
}

TEST(Protocols, LublinWithoutEtxIsNoFrameAndNotAcknowledged) {
    Rig rig;
    rig.link.open();
    rig.link.script.push_back({{2, "\x02"
                                   "05421"}});
    EXPECT_FALSE(rig.read(3).complete);
    // Only the request: with no ETX the frame is never acknowledged.
    EXPECT_EQ(rig.link.written, QByteArray("\x05"));
}

TEST(Protocols, AxisWithoutKgEndsAfter101PassesWithoutConfirmation) {
    Rig rig;
    rig.link.open();
    // A weight in lb has no "kg", so no pass accepts it.
    rig.link.script.push_back({{2, "   12.5 lb\r\n"}});
    const scale::Reading r = rig.read(2);
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.weight, 0);
    // Only the request; the confirmation that follows an accepted frame is not written.
    EXPECT_EQ(rig.link.written, QByteArray("Sx1\r\n"));
    // As long as the request's delay and 100 delays between the 101 passes.
    EXPECT_NEAR(rig.ms(), 101 * 25, 5);
    ASSERT_FALSE(rig.traces.isEmpty());
    // The last trace starts with the tag and the received text verbatim, followed by " krok ".
    EXPECT_TRUE(rig.traces.last().startsWith(QLatin1String("WagaAxis1:   12.5 lb\r\n krok ")))
        << rig.traces.last().toStdString();
}

TEST(Protocols, AxisBaTakesTheFirst16CharactersAtOnce) {
    Rig rig;
    rig.link.open();
    // Sixteen characters make a whole frame; the extra X is not waited for, so the reading ends
    // well under 200 ms.
    rig.link.script.push_back({{1, "     12.500 kg\r\nX"}}); // 17 characters
    const scale::Reading r = rig.read(9);
    EXPECT_TRUE(r.complete);
    EXPECT_DOUBLE_EQ(r.weight, 12.5);
    EXPECT_LT(rig.ms(), 200); // not 101 passes
}

TEST(Protocols, DigiTakesTheWeightLineAfterAStatusLine) {
    Rig rig;
    rig.link.open();
    rig.link.arrive(0, "1 ST\r\n0 12.5 kg\r\n");
    const scale::Reading r = rig.read(5);
    EXPECT_TRUE(r.complete);
    EXPECT_DOUBLE_EQ(r.weight, 12.5);
    // Digi only listens: nothing is written.
    EXPECT_TRUE(rig.link.written.isEmpty());
}

TEST(Protocols, SoehnleS20IgnoresOtherFramesAndAsksEvery200Ms) {
    Rig rig;
    rig.s.s20 = true;
    sim::Indicator ind(6, false); // frames without "U001"
    ind.setWeight(4);
    rig.link.indicator = &ind;
    rig.link.open();
    rig.clock.stopAtUs = 2'000'000; // reading switched off after two seconds
    const scale::Reading r = rig.read(6);
    EXPECT_FALSE(r.complete);
    // Asks 200 ms apart over two seconds give ten writes; nine is allowed in case the stop lands
    // just before the tenth.
    const int asks = int(rig.link.writes.size());
    EXPECT_GE(asks, 9);
    EXPECT_LE(asks, 10);
}

TEST(Protocols, SoehnleStabilityFlagComesFromTheFrame) {
    for (bool stable : {true, false}) {
        Rig rig;
        rig.s.scaleStability = true;
        sim::Indicator ind(6);
        ind.setWeight(2.5);
        // The simulator's stable flag must come out in Reading::stable for both values.
        ind.setStable(stable);
        rig.link.indicator = &ind;
        rig.link.open();
        const scale::Reading r = rig.read(6, true);
        EXPECT_TRUE(r.complete);
        EXPECT_EQ(r.stable, stable);
        EXPECT_DOUBLE_EQ(r.weight, 2.5);
    }
}

TEST(Protocols, SoehnlePlainWaitsForAStableFrame) {
    Rig rig;
    sim::Indicator ind(6);
    ind.setWeight(2.5);
    ind.setStable(false);
    rig.link.indicator = &ind;
    rig.link.open();
    // Unstable frames keep the plain reader waiting until the stop at 1 s.
    rig.clock.stopAtUs = 1'000'000;
    EXPECT_FALSE(rig.read(6).complete);
    // advanceTo has already cleared stopAtUs, so clearing the flag lets the second read run
    // without another stop.
    rig.stopped = false;
    ind.setStable(true);
    EXPECT_TRUE(rig.read(6).complete);
}

TEST(Protocols, WptStatusCharactersGiveNoWeight) {
    // "S", "E" and "-" are status characters, and a "+" line without CR LF is incomplete; only a
    // whole "+" line gives a weight.
    for (const char* answer : {"S  12.5 kg\r\n", "E  12.5 kg\r\n", "-  12.5 kg\r\n", "+  12.5 kg"}) {
        Rig rig;
        rig.link.open();
        rig.link.script.push_back({{1, answer}});
        EXPECT_FALSE(rig.read(4).complete) << answer;
    }
    Rig rig;
    rig.link.open();
    rig.link.script.push_back({{1, "+  12.5 kg\r\n"}});
    EXPECT_DOUBLE_EQ(rig.read(4).weight, 12.5);
}

TEST(Protocols, DibalReadsAfterTheFirstS) {
    Rig rig;
    rig.link.open();
    // Two scripted entries: the acknowledgement answers the first write, the weight line the
    // second; the "x9" before the first S is skipped.
    rig.link.script.push_back({{1, "\x06"}});
    rig.link.script.push_back({{1, "x9S  -0.750 kg\r\n"}});
    const scale::Reading r = rig.read(8);
    EXPECT_TRUE(r.complete);
    EXPECT_DOUBLE_EQ(r.weight, -0.75);
}

TEST(Protocols, NumberOutsideOneToNineReadsNothing) {
    // Out-of-range numbers write nothing and return an incomplete reading.
    for (int p : {0, 10, -1}) {
        Rig rig;
        rig.link.open();
        EXPECT_FALSE(rig.read(p).complete);
        EXPECT_TRUE(rig.link.written.isEmpty());
    }
}

TEST(Protocols, PortErrorIsReportedWithCodeAndText) {
    for (int p = 1; p <= 9; ++p) {
        Rig rig;
        rig.link.open();
        // The link opened before failAtUs was set, so the open succeeds; from then on every
        // bytesWaiting, write or clear fails, and the error is ScriptedLink::error's code 4.
        rig.link.failAtUs = 0;
        const scale::Reading r = rig.read(p);
        EXPECT_TRUE(r.portError) << p;
        EXPECT_EQ(r.error.code, 4);
        EXPECT_EQ(r.error.text, QStringLiteral("Input/output error"));
    }
}

TEST(Protocols, TareAndZeroCommands) {
    // Indexed by protocol minus one; protocols 4, 5, 7 and 8 have no tare command, and only 1 and
    // 2 have a zero command.
    const char* tare[] = {"T\r\n", "T\r\n", "T\r\n", "", "", "<T>", "", "", "ST\r\n"};
    for (int p = 1; p <= 9; ++p) {
        EXPECT_EQ(scale::TareCommand(p), QByteArray(tare[p - 1])) << p;
        EXPECT_EQ(scale::ZeroCommand(p), p <= 2 ? QByteArray("Z\r\n") : QByteArray()) << p;
    }
}

} // namespace
