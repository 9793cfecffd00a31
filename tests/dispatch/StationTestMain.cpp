// The dispatch station's tests run with one QCoreApplication (the reading loop's signals and the
// save's stability test are delivered by its event loop), alive for the whole run.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
