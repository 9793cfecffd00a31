// A weight needs no more digits than the protocol's weight field holds: anything longer is no
// reading of an indicator and is refused as a bad frame, never passed on as a weight.
#include "tests/scale/Rig.h"

#include <gtest/gtest.h>

using namespace wg;
using wg::test::Rig;

namespace {

struct Width {
    const char* name;
    int protocol;
    bool stabilityVariant;
    QList<QByteArray> answers; // one per request
    bool complete;
    double weight;
};

void PrintTo(const Width& c, std::ostream* os) {
    *os << c.name;
}

const QByteArray digits40(40, '9');

class FieldWidthTest : public ::testing::TestWithParam<Width> {};

TEST_P(FieldWidthTest, WeightsBeyondTheFieldAreRefused) {
    const Width c = GetParam();
    Rig rig;
    rig.s.scaleStability = c.stabilityVariant;
    rig.link.open();
    if (c.protocol == 5)
        rig.link.arrive(0, c.answers.value(0));
    else
        for (const QByteArray& a : c.answers)
            rig.link.script.push_back({{1, a}});
    const scale::Reading r = rig.read(c.protocol, c.stabilityVariant);
    EXPECT_EQ(r.complete, c.complete);
    EXPECT_FALSE(r.stable && !c.complete);
    EXPECT_DOUBLE_EQ(r.weight, c.weight);
    if (!c.complete) {
        // Refused, and the trace says why; Axis confirms no refused reading.
        EXPECT_EQ(rig.traces.filter(QStringLiteral("poza zakresem pola wagi")).size(), 1)
            << rig.traces.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(rig.link.written.contains("PW68"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Protocols, FieldWidthTest,
    ::testing::Values(
        Width{"radwag ten digits", 1, false, {"S A\r\nSI 9999999999 kg\r\n"}, true, 9999999999.0},
        Width{"radwag eleven digits", 1, false, {"S A\r\nSI 10000000000 kg\r\n"}, false, 0},
        Width{"radwag forty digits", 1, false, {"S A\r\nSI " + digits40 + " kg\r\n"}, false, 0},
        Width{"axis ten digits", 2, false, {"9999999999 kg\r\n"}, true, 9999999999.0},
        Width{"axis eleven digits", 2, false, {"-10000000000 kg\r\n"}, false, 0},
        Width{"axis forty digits", 2, false, {digits40 + " kg\r\n"}, false, 0},
        Width{"axis2 forty digits", 7, false, {digits40 + ".5 kg\r\n"}, false, 0},
        Width{"wpt ten digits", 4, false, {"+9999999999 kg\r\n"}, true, 9999999999.0},
        Width{"wpt forty digits", 4, false, {"+" + digits40 + " kg\r\n"}, false, 0},
        Width{"digi nine digits", 5, false, {"0 999999999 kg\r\n"}, true, 999999999.0},
        Width{"digi ten digits", 5, false, {"0 1000000000 kg\r\n"}, false, 0},
        Width{"digi forty digits", 5, false, {"0 " + digits40 + " kg\r\n"}, false, 0},
        Width{"dibal ten digits", 8, false, {"\x06", "S 9999999999 kg\r\n"}, true, 9999999999.0},
        // Dibal reads 41 times at most: a frame of twenty digits is still read.
        Width{"dibal twenty digits", 8, false, {"\x06", "S " + digits40.left(20) + " kg\r\n"}, false, 0},
        // Fixed fields hold no more than their width: the widest reads.
        Width{"lublin five digits",
              3,
              false,
              {"\x02"
               "99999\x03"},
              true,
              9999.9},
        Width{"soehnle seven characters", 6, true, {"00100000000-999999 kg\r"}, true, -999999.0},
        Width{"axisba eleven characters", 9, false, {"99999999999 kg\r\n"}, true, 99999999999.0}));

} // namespace
