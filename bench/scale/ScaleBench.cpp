// The scale against the simulator on a pseudo-terminal at 9600 baud:
//  - readings per second of each protocol, beside the line's physical limit (the characters of
//    request and answer, 10 bits each);
//  - time from the last character of a frame to the reading published on the user-interface thread;
//  - processor time of the reading loop while reading is off.
#include "core/State.h"
#include "scale/ScaleLoop.h"
#include "scale/SerialLink.h"
#include "tools/scale-sim/PtySim.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>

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

void Readings(benchmark::State& state) {
    const int protocol = int(state.range(0));
    app();
    resetState();
    st().AktywnaWaga = true;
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
    scale::SerialLink link(s.devicePath(), s.baud());
    scale::RealClock clock;
    scale::ScaleDevice dev(link, clock, s);
    std::int64_t good = 0;
    for (auto _ : state) {
        const scale::CycleResult c = dev.cycle();
        good += c.reading.complete;
    }
    sim::Indicator ind(protocol);
    ind.setWeight(12.5);
    const double chars = ind.requestChars() + ind.frame().size() + (protocol == 8 ? 1 : 0);
    state.counters["readings_per_s"] = benchmark::Counter(double(good), benchmark::Counter::kIsRate);
    state.counters["limit_per_s"] = 9600.0 / (10.0 * chars);
    state.counters["complete"] = double(good) / double(state.iterations());
    link.close();
    sim.stop();
}
BENCHMARK(Readings)->DenseRange(1, 9)->MinTime(2.0)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    scale::ScaleLoop loop(s);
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
    st().BezWagi = true;
    scale::ScaleSettings s;
    s.device = QStringLiteral("/dev/null-scale");
    double share = 0;
    for (auto _ : state) {
        scale::ScaleLoop loop(s);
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
