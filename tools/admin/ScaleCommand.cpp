// wagorinal-admin scale: checks a scale link by hand or from a script.
//   scale --device PATH --protocol N [--baud B] [--delay MS] [--s20] [--stability] [--count N]
//         [--trace] read|watch|tare|zero
// Prints each reading as "weight=<kg> stable=<0|1>"; "brak odczytu" when no frame came.
#include "AdminCommand.h"

#include "core/StationContext.h"
#include "scale/Scale.h"
#include "scale/SerialLink.h"

#include <csignal>

namespace wg::admin {

namespace {

// The scale's flags: this command is the one station of its process; a signal stops it.
ScaleFlags& flags() {
    static ScaleFlags f;
    return f;
}

void onInterrupt(int) {
    flags().StopRequested = true;
}

QString describe(const scale::Reading& r) {
    if (r.portError) return QStringLiteral("błąd portu %1: %2").arg(r.error.code).arg(r.error.text);
    if (!r.complete) return QStringLiteral("brak odczytu");
    return QStringLiteral("weight=%1 stable=%2").arg(r.weight, 0, 'f', 3).arg(r.stable ? 1 : 0);
}

int run(const QStringList& args) {
    const QString action = args.isEmpty() ? QString() : args.last();
    scale::ScaleSettings s;
    s.device = option(args, QStringLiteral("--device"));
    bool ok = false;
    s.protocol = option(args, QStringLiteral("--protocol")).toInt(&ok);
    if (s.device.isEmpty() || !ok || s.protocol < 1 || s.protocol > 9 ||
        !QStringList{"read", "watch", "tare", "zero"}.contains(action)) {
        err(QStringLiteral(
            "użycie: wagorinal-admin scale --device PORT --protocol 1..9 [--baud B] [--delay MS] "
            "[--s20] [--stability] [--count N] [--trace] read|watch|tare|zero"));
        return 2;
    }
    s.baudText = option(args, QStringLiteral("--baud"), QStringLiteral("9600"));
    s.delayMs = option(args, QStringLiteral("--delay"), QStringLiteral("25")).toInt();
    s.s20 = flag(args, QStringLiteral("--s20"));
    s.scaleStability = flag(args, QStringLiteral("--stability"));
    const int count = option(args, QStringLiteral("--count"), QStringLiteral("0")).toInt();

    ScaleFlags& w = flags();
    w.AktywnaWaga = true;
    w.BezWagi = false;
    w.StopRequested = false;
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    auto stop = [] { return flags().StopRequested.load(); };
    scale::SerialLink link(s.devicePath(), s.baud());
    link.setInterrupt(stop);
    scale::RealClock clock(stop);
    scale::ScaleDevice dev(link, clock, s, w);
    dev.setLogSink([](const QString& t) { err(t); });
    scale::setScaleTrace(flag(args, QStringLiteral("--trace")));

    if (action == QLatin1String("tare") || action == QLatin1String("zero")) {
        const bool done = action == QLatin1String("tare") ? dev.tare() : dev.zero();
        out(done ? QStringLiteral("ok") : QStringLiteral("failed"));
        return done ? 0 : 1;
    }
    if (action == QLatin1String("read")) {
        const scale::Reading r = dev.directRead();
        out(describe(r));
        return r.complete ? 0 : 1;
    }
    int n = 0;
    while (!w.StopRequested && (count <= 0 || n < count)) {
        const scale::CycleResult c = dev.cycle();
        if (c.idle) break; // a port error switched reading off
        out(describe(c.reading));
        ++n;
    }
    link.close();
    return w.AktywnaWaga ? 0 : 1;
}

const AdminCommand
    command("scale",
            "scale --device PORT --protocol N [--baud B] read|watch|tare|zero  sprawdza łącze wagi: odczyt "
            "(weight=KG stable=0|1), odczyty ciągłe, tarowanie, zerowanie",
            run);

} // namespace

} // namespace wg::admin
