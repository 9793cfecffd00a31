#include "app/Termination.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace wg {

namespace {

int wakeFd[2] = {-1, -1};
std::atomic<int> received{0}; // lock-free: safe in a signal handler

// Only what is safe in a signal handler: a count, a byte into the pipe, or the end.
void handler(int sig) {
    if (received.fetch_add(1) > 0) _exit(128 + sig);
    const unsigned char b = static_cast<unsigned char>(sig);
    [[maybe_unused]] const ssize_t n = ::write(wakeFd[1], &b, 1);
}

} // namespace

const char* SignalName(int signal) {
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    default:
        return "?";
    }
}

void InstallTermination(std::function<void(int)> onSignal, int graceMs) {
    if (::pipe2(wakeFd, O_CLOEXEC) != 0) return;
    struct sigaction sa = {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    // The watcher hands the signal to the user-interface thread and keeps the promise of an end.
    std::thread([onSignal = std::move(onSignal), graceMs] {
        unsigned char sig = 0;
        for (;;) {
            const ssize_t n = ::read(wakeFd[0], &sig, 1);
            if (n == 1) break;
            if (n < 0 && errno == EINTR) continue;
            return;
        }
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [onSignal, sig] { onSignal(sig); }, Qt::QueuedConnection);
        std::this_thread::sleep_for(std::chrono::milliseconds(graceMs));
        _exit(128 + sig);
    }).detach();
}

} // namespace wg
