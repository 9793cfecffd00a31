// scale-sim: a weighing indicator on a pseudo-terminal, for tests, the demo and trying a station
// without a scale.
//   scale-sim --protocol N [--baud B] [--s20] [--weight W] [--control FILE] [--period MS]
// Prints the device path, then takes commands from standard input (and from the control file,
// read again whenever it changes): "w 12.5" weight, "s 0"/"s 1" unstable/stable, "u kg" unit,
// "f none|partial|garbage|silence" faults, "drop" pulls the plug, "quit".
#include "tools/scale-sim/PtySim.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <poll.h>
#include <string>
#include <unistd.h>

using wg::sim::PtySim;

namespace {
QString opt(const QStringList& a, const char* name, const QString& def = {}) {
    const qsizetype i = a.indexOf(QLatin1String(name));
    return (i >= 0 && i + 1 < a.size()) ? a[i + 1] : def;
}

const char* const kUsage =
    "użycie: scale-sim --protocol 1..9 [--baud B] [--s20] [--weight KG] [--control PLIK] [--period MS]\n"
    "Miernik wagi na pseudoterminalu: wypisuje ścieżkę urządzenia i odpowiada jak miernik danego\n"
    "protokołu. Polecenia ze standardowego wejścia i z pliku --control (czytanego po każdej zmianie):\n"
    "  w 12.5                          ciężar\n"
    "  s 0 | s 1                       ciężar niestabilny / stabilny\n"
    "  u kg                            jednostka\n"
    "  f none|partial|garbage|silence  usterki\n"
    "  drop                            odłączenie kabla\n"
    "  quit                            koniec\n";

// Options with a value, and switches; anything else is a mistake that must not start a simulator.
bool knownArguments(const QStringList& a) {
    static const QStringList withValue = {"--protocol", "--baud", "--weight", "--control", "--period"};
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (withValue.contains(a[i]) && i + 1 < a.size())
            ++i;
        else if (a[i] != QLatin1String("--s20"))
            return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!knownArguments(args)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const int protocol = opt(args, "--protocol", QStringLiteral("1")).toInt();
    if (protocol < 1 || protocol > 9) {
        std::fprintf(stderr, "scale-sim: --protocol musi być liczbą 1..9\n");
        return 2;
    }
    PtySim sim(protocol, opt(args, "--baud", QStringLiteral("9600")).toInt(),
               args.contains(QLatin1String("--s20")));
    sim.setWeight(opt(args, "--weight", QStringLiteral("0")).toDouble());
    sim.setPeriodMs(opt(args, "--period", QStringLiteral("100")).toInt());
    if (!sim.start(false)) { // the terminal's own name: nothing is left behind when killed
        std::fprintf(stderr, "scale-sim: %s\n", sim.errorText().toLocal8Bit().constData());
        return 1;
    }
    std::printf("%s\n", sim.devicePath().toLocal8Bit().constData());
    std::fflush(stdout);

    const QString control = opt(args, "--control");
    QDateTime seen;
    std::string line;
    bool stdinOpen = true;
    for (;;) {
        if (!control.isEmpty()) {
            const QFileInfo fi(control);
            if (fi.exists() && fi.lastModified() != seen) {
                seen = fi.lastModified();
                QFile f(control);
                if (f.open(QIODevice::ReadOnly)) {
                    for (const QByteArray& l : f.readAll().split('\n')) {
                        if (l.trimmed() == "quit") return 0;
                        if (!wg::sim::ApplyControl(sim, QString::fromLatin1(l)))
                            std::fprintf(stderr, "scale-sim: nieznane polecenie: %s\n", l.constData());
                    }
                }
            }
        }
        pollfd p{0, POLLIN, 0};
        if (!stdinOpen || ::poll(&p, 1, 100) <= 0) {
            if (!stdinOpen) ::usleep(100000);
            continue;
        }
        char buf[512];
        const ssize_t n = ::read(0, buf, sizeof buf);
        if (n <= 0) {
            stdinOpen = false; // keep serving; the control file (or a signal) ends the program
            if (control.isEmpty()) ::pause();
            continue;
        }
        line.append(buf, size_t(n));
        for (size_t nl; (nl = line.find('\n')) != std::string::npos; line.erase(0, nl + 1)) {
            const QString cmd = QString::fromLocal8Bit(line.substr(0, nl)).trimmed();
            if (cmd == QLatin1String("quit")) return 0;
            if (!wg::sim::ApplyControl(sim, cmd))
                std::fprintf(stderr, "scale-sim: nieznane polecenie: %s\n", cmd.toLocal8Bit().constData());
        }
    }
}
