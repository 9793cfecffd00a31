// libFuzzer target over every protocol reader: scripts/fuzz-scale builds and runs it briefly.
#include "tests/scale/FrameFuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    if (!wg::test::ReadArbitraryFrames(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))))
        std::abort();
    return 0;
}
