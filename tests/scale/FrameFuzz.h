#pragma once
// Runs every protocol reader over arbitrary answer bytes (shared by the robustness test and the
// libFuzzer target). Under the sanitizers an out-of-bounds read ends the run.
#include "tests/scale/Rig.h"

#include <cmath>

namespace wg::test {

// The answer is cut into the pieces that arrive for each write and at a few times.
inline bool ReadArbitraryFrames(const QByteArray& data) {
    if (data.isEmpty()) return true;
    const int protocol = (unsigned char)data[0] % 9 + 1;
    const bool variant = (unsigned char)data[0] & 0x80;
    const QByteArray body = data.mid(1);
    Rig rig;
    rig.s.s20 = (unsigned char)data[0] & 0x40;
    rig.s.scaleStability = (unsigned char)data[0] & 0x20;
    rig.link.open();
    // Three answers, each a third of the bytes.
    const qsizetype third = body.size() / 3 + 1;
    for (int i = 0; i < 3; ++i)
        rig.link.script.push_back({{1 + i, body.mid(i * third, third)}});
    rig.link.arrive(0, body.left(third)); // for the continuous protocol
    rig.clock.stopAtUs = 20'000'000;      // the longest reader is cut after 20 s (virtual)
    const scale::Reading r = rig.read(protocol, variant);
    return std::isfinite(r.weight) && (r.complete || r.weight == 0) &&
           std::fabs(r.weight) < scale::WeightLimit(protocol);
}

} // namespace wg::test
