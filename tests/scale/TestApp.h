#pragma once
// The one QCoreApplication of a test program: the serial port's notifiers and the reading loop's
// queued signals need it.
#include <QCoreApplication>

namespace wg::test {

inline QCoreApplication* app() {
    static int argc = 1;
    static char name[] = "test_scale";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* a = new QCoreApplication(argc, argv);
    return a;
}

} // namespace wg::test
