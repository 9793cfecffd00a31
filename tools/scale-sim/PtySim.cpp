#include "tools/scale-sim/PtySim.h"

#include <QDir>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace wg::sim {

namespace {
std::int64_t nowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
void sleepUntilUs(std::int64_t us) {
    timespec ts{time_t(us / 1000000), long((us % 1000000) * 1000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}
} // namespace

PtySim::PtySim(int protocol, int baud, bool s20) : ind_(protocol, s20), baud_(baud > 0 ? baud : 9600) {}

PtySim::~PtySim() {
    stop();
}

bool PtySim::start(bool ownLink) {
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    termios t{};
    tcgetattr(slave_, &t);
    cfmakeraw(&t);
    tcsetattr(slave_, TCSANOW, &t);
    // The simulator keeps the slave open too, so that the master never sees a hang-up between two
    // openings of the port by the reader.
    // The port is a link of a name of its own to the terminal: a serial port locks its device by
    // name, and terminal numbers are reused at once by other processes, so that a lock on the
    // number of a terminal just closed would refuse the next simulator that gets it.
    static std::atomic<int> serial{0};
    if (ownLink) {
        link_ = QDir::temp().filePath(QStringLiteral("wg-scale-%1-%2").arg(::getpid()).arg(++serial));
        ::unlink(link_.toLocal8Bit().constData());
        if (::symlink(name, link_.toLocal8Bit().constData()) != 0) link_.clear();
    }
    path_ = link_.isEmpty() ? QString::fromLocal8Bit(name) : link_;
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    running_ = true;
    thread_ = std::thread([this] { run(); });
    return true;
}

void PtySim::stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
    master_ = slave_ = -1;
    unlink();
}

void PtySim::unlink() {
    if (!link_.isEmpty()) ::unlink(link_.toLocal8Bit().constData());
    link_.clear();
}

void PtySim::dropLine() {
    drop_ = true;
}

void PtySim::setWeight(double w) {
    std::lock_guard l(mu_);
    ind_.setWeight(w);
}
void PtySim::setStable(bool s) {
    std::lock_guard l(mu_);
    ind_.setStable(s);
}
void PtySim::setUnit(const QByteArray& u) {
    std::lock_guard l(mu_);
    ind_.setUnit(u);
}
void PtySim::setFault(Fault f) {
    std::lock_guard l(mu_);
    ind_.setFault(f);
}
QList<QByteArray> PtySim::commands() const {
    std::lock_guard l(mu_);
    return ind_.commands();
}

void PtySim::send(const QByteArray& data) {
    // One character per 10 bit times, on absolute deadlines so that the pace does not drift.
    const std::int64_t charUs = 10'000'000LL / baud_;
    std::int64_t due = nowUs();
    for (char c : data) {
        due += charUs;
        sleepUntilUs(due);
        if (::write(master_, &c, 1) != 1 && errno != EAGAIN) break;
    }
    lastEndUs_ = nowUs();
}

void PtySim::run() {
    std::int64_t nextLine = nowUs();
    const bool continuous = ind_.continuous(); // the protocol never changes
    while (running_) {
        if (drop_) {
            ::close(master_);
            ::close(slave_);
            master_ = slave_ = -1;
            unlink(); // the device is gone, as an unplugged adapter's
            return;
        }
        // A continuous indicator sends its next line when it is due, not after a poll's timeout.
        int timeoutMs = 2;
        if (continuous) timeoutMs = int(std::clamp<std::int64_t>((nextLine - nowUs()) / 1000, 0, 2));
        pollfd p{master_, POLLIN, 0};
        const int r = ::poll(&p, 1, timeoutMs);
        QByteArray out;
        if (r > 0 && (p.revents & POLLIN)) {
            char buf[256];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n > 0) {
                // The request takes its time on the line too: answer after its last character.
                sleepUntilUs(nowUs() + n * (10'000'000LL / baud_));
                std::lock_guard l(mu_);
                out = ind_.feed(QByteArray(buf, n));
            }
        }
        if (continuous) {
            std::lock_guard l(mu_);
            if (nowUs() >= nextLine) {
                out += ind_.continuousFrame();
                nextLine = nowUs() + periodMs_ * 1000LL;
            }
        }
        if (!out.isEmpty()) send(out);
    }
}

bool ApplyControl(PtySim& sim, const QString& line) {
    const QStringList w = line.simplified().split(QLatin1Char(' '));
    if (w.isEmpty() || w[0].isEmpty()) return true;
    const QString cmd = w[0].toLower();
    const QString arg = w.value(1);
    if (cmd == QLatin1String("w")) {
        bool ok = false;
        const double v = arg.toDouble(&ok);
        if (ok) sim.setWeight(v);
        return ok;
    }
    if (cmd == QLatin1String("s"))
        sim.setStable(arg != QLatin1String("0"));
    else if (cmd == QLatin1String("u"))
        sim.setUnit(arg.toLatin1());
    else if (cmd == QLatin1String("drop"))
        sim.dropLine();
    else if (cmd == QLatin1String("f")) {
        if (arg == QLatin1String("none"))
            sim.setFault(Fault::None);
        else if (arg == QLatin1String("partial"))
            sim.setFault(Fault::Partial);
        else if (arg == QLatin1String("garbage"))
            sim.setFault(Fault::Garbage);
        else if (arg == QLatin1String("silence"))
            sim.setFault(Fault::Silence);
        else
            return false;
    } else
        return false;
    return true;
}

} // namespace wg::sim
