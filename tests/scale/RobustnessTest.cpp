// Arbitrary answers never make a reader read outside its buffer or invent a weight.
#include "tests/scale/FrameFuzz.h"

#include <gtest/gtest.h>
#include <random>

namespace {

TEST(Robustness, ArbitraryAnswersAreReadSafely) {
    // Characters that matter to the parsers, so that random answers come close to frames.
    const QByteArray alphabet = QByteArray("0123456789-.,kg kgSU001 A\r\n<>") + char(2) + char(3) + char(6);
    std::mt19937 rng(4242);
    for (int i = 0; i < 2000; ++i) {
        QByteArray data(1, char(i % 256));
        const int len = int(rng() % 70);
        for (int k = 0; k < len; ++k)
            data += alphabet[int(rng() % alphabet.size())];
        ASSERT_TRUE(wg::test::ReadArbitraryFrames(data)) << data.toHex().toStdString();
    }
}

TEST(Robustness, FramesCutAtEveryLength) {
    // Every prefix of a valid frame of every protocol.
    for (int p = 1; p <= 9; ++p) {
        wg::sim::Indicator ind(p);
        ind.setWeight(-12.5);
        const QByteArray frame = (p == 1 ? QByteArray("S A\r\n") : QByteArray()) + ind.frame();
        for (qsizetype n = 0; n <= frame.size(); ++n)
            ASSERT_TRUE(wg::test::ReadArbitraryFrames(QByteArray(1, char(p - 1)) + frame.left(n)))
                << p << " " << n;
    }
}

} // namespace
