// The scale against the simulator on a pseudo-terminal at 9600 baud:
//  - readings per second of each protocol, beside the line's physical limit (the characters of
//    request and answer, 10 bits each);
//  - time from the last character of a frame to the reading published on the user-interface thread;
//  - processor time of the reading loop while reading is off.
#include "core/State.h"
#include "core/StationContext.h"
#include "scale/ScaleLoop.h"
#include "scale/SerialLink.h"
#include "tools/scale-sim/PtySim.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using namespace wg;

namespace {

std::int64_t nowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

QCoreApplication* app() {
    static int argc = 1;
    static char name[] = "bench_scale";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* a = new QCoreApplication(argc, argv);
    return a;
}

// Characters of one reading on the line: the request, the answer and what the reader sends back.
double ExchangeChars(int protocol) {
    sim::Indicator ind(protocol);
    ind.setWeight(12.5);
    return ind.requestChars() + ind.frame().size();
}

// The line's limit of readings per second at 9600 baud, and the limit the protocol's own waits
// leave: protocol 6 without the stability indicator asks every 200 ms.
double LineLimit(int protocol) {
    return 9600.0 / (10.0 * ExchangeChars(protocol));
}
double WaitLimit(int protocol, bool stabilityVariant) {
    return protocol == 6 && !stabilityVariant ? 1000.0 / 200 : LineLimit(protocol);
}

// The same exchange done by hand on the same terminal, as fast as it can go: the floor of what
// the simulator and the pseudo-terminal allow. Returns false when the answer did not come.
class RawExchange {
public:
    RawExchange(const QString& path, int protocol) : protocol_(protocol) {
        fd_ = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        sim::Indicator ind(protocol);
        ind.setWeight(12.5);
        frame_ = ind.frame().size();
    }
    ~RawExchange() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    bool once() {
        switch (protocol_) {
        case 1:
            return put("S\r\n") && take(5 + frame_);
        case 2:
            return put("Sx1\r\n") && take(frame_) && put("PW68-KVMc-\r\n");
        case 3:
            return put("\x05") && take(frame_) && put("\x06");
        case 4:
        case 9:
            return put("SI\r\n") && take(frame_);
        case 5:
            return takeLine();
        case 6:
            return put("<A>") && take(frame_);
        case 7:
            return put("Sx1\r\n") && take(frame_);
        case 8:
            return put("\x05") && take(1) && put("\x11") && take(frame_);
        }
        return false;
    }
    // Drops what is left (the continuous indicator's unfinished line).
    void drain() {
        tcflush(fd_, TCIFLUSH);
        have_.clear();
    }

private:
    bool put(const char* s) { return ::write(fd_, s, std::strlen(s)) == ssize_t(std::strlen(s)); }
    bool fill() {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0) return false;
        char b[256];
        const ssize_t n = ::read(fd_, b, sizeof b);
        if (n <= 0) return false;
        have_.append(b, n);
        return true;
    }
    bool take(qsizetype n) {
        while (have_.size() < n)
            if (!fill()) return false;
        have_.remove(0, n);
        return true;
    }
    bool takeLine() {
        while (!have_.contains('\n'))
            if (!fill()) return false;
        have_.remove(0, have_.indexOf('\n') + 1);
        return true;
    }
    int protocol_;
    int fd_ = -1;
    qsizetype frame_ = 0;
    QByteArray have_;
};

// Readings per second of the reader against the raw exchange, in turns of 20 readings each on
// the same simulator, and against the line's limit.
void Readings(benchmark::State& state) {
    const int protocol = int(state.range(0));
    const bool variant = state.range(1) != 0;
    app();
    resetState();
    StationContext stn;
    stn.AktywnaWaga = true;
    sim::PtySim sim(protocol, 9600);
    sim.setWeight(12.5); // WPT takes a leading "-" for a status
    sim.setPeriodMs(0);  // the continuous indicator sends back to back
    if (!sim.start()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    scale::ScaleSettings s;
    s.protocol = protocol;
    s.device = sim.devicePath();
    s.scaleStability = variant;
    scale::SerialLink link(s.devicePath(), s.baud());
    scale::RealClock clock;
    scale::ScaleDevice dev(link, clock, s, stn);
    RawExchange raw(sim.devicePath(), protocol);
    const int turn = protocol == 6 && !variant ? 4 : 20;
    std::int64_t good = 0, rawGood = 0, readerUs = 0, rawUs = 0;
    for (auto _ : state) {
        std::int64_t t0 = nowUs();
        for (int i = 0; i < turn; ++i)
            good += dev.cycle().reading.complete;
        readerUs += nowUs() - t0;
        if (!raw.ok()) continue;
        if (protocol == 5) raw.drain();
        t0 = nowUs();
        for (int i = 0; i < turn; ++i)
            rawGood += raw.once();
        rawUs += nowUs() - t0;
        if (protocol == 5) link.clear();
    }
    const double rate = readerUs > 0 ? good / (readerUs / 1e6) : 0;
    state.counters["readings_per_s"] = rate;
    state.counters["raw_per_s"] = rawUs > 0 ? rawGood / (rawUs / 1e6) : 0;
    state.counters["line_limit_per_s"] = LineLimit(protocol);
    state.counters["limit_per_s"] = WaitLimit(protocol, variant);
    state.counters["complete"] = double(good) / double(state.iterations() * turn);
    link.close();
    sim.stop();
}
BENCHMARK(Readings)
    ->ArgsProduct({benchmark::CreateDenseRange(1, 9, 1), {0}})
    ->Args({6, 1}) // protocol 6 with the stability indicator
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// From the frame's last character leaving the simulator to the queued reading on this thread.
void FrameToDisplay(benchmark::State& state) {
    app();
    resetState();
    sim::PtySim sim(1, 9600);
    sim.setWeight(3);
    if (!sim.start()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    scale::ScaleSettings s;
    s.protocol = 1;
    s.device = sim.devicePath();
    StationContext stn;
    scale::ScaleLoop loop(s, stn);
    loop.setLogSink([](const QString&) {});
    std::int64_t arrived = 0;
    QEventLoop wait;
    QObject::connect(&loop, &scale::ScaleLoop::reading, &loop, [&](double, bool, const QString&, quint64) {
        arrived = nowUs();
        wait.quit();
    });
    loop.start();
    loop.StartReading();
    for (auto _ : state) {
        wait.exec(); // sleeps until the next reading is delivered
        const std::int64_t sent = sim.lastAnswerEndUs();
        state.SetIterationTime(double(arrived - sent) / 1e6);
    }
    loop.stop();
    sim.stop();
}
BENCHMARK(FrameToDisplay)->UseManualTime()->Iterations(40)->Unit(benchmark::kMicrosecond);

// Processor time of the loop while reading is off, as a share of one core.
void IdleLoopCpu(benchmark::State& state) {
    app();
    resetState();
    StationContext stn;
    stn.BezWagi = true;
    scale::ScaleSettings s;
    s.device = QStringLiteral("/dev/null-scale");
    double share = 0;
    for (auto _ : state) {
        scale::ScaleLoop loop(s, stn);
        loop.start();
        const double c0 = cpuSeconds();
        QElapsedTimer t;
        t.start();
        QEventLoop wait; // this thread sleeps; what is used is the loop's
        QTimer::singleShot(1000, &wait, &QEventLoop::quit);
        wait.exec();
        share = (cpuSeconds() - c0) / (t.elapsed() / 1000.0);
        loop.stop();
    }
    state.counters["cpu_share"] = share;
}
BENCHMARK(IdleLoopCpu)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
