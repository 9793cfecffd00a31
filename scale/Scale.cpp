/*
 * Drives one scale for the station. Each cycle checks the shared flags, then takes a weight from
 * the waga.dat file when there is one, or else from the protocol reader over the link, and keeps
 * the last reading. A port error switches reading off and leaves a message for the operator. Tare
 * and zero suspend reading while they send their command.
 */
#include "scale/Scale.h"

#include "core/Files.h"
#include "core/State.h"
#include "scale/Numbers.h"

#include <atomic>
#include <cmath>

namespace wg::scale {

namespace {
// One switch for the whole process, read by every device's trace(); it is atomic, so setting and
// reading it from different threads is defined.
std::atomic<bool> traceOn{false};

// Marker files are found whatever the case of their names; empty when there is none.
QString inFolder(const QString& folder, const char* name) {
    return FindFileNoCase(folder, QLatin1String(name));
}
QString bit(bool b) {
    return b ? QStringLiteral("1") : QStringLiteral("0");
}
} // namespace

bool WeightFileExists(const QString& folder) {
    return !inFolder(folder, "waga.dat").isEmpty();
}
bool NoScaleMarker(const QString& folder) {
    return !inFolder(folder, "BezWagi.dat").isEmpty();
}
bool ScaleTraceMarker(const QString& folder) {
    return !inFolder(folder, "HistWaga.dat").isEmpty();
}

// Returns -1 when there is no file; the file's bytes are parsed with -1 as the default.
double WeightFileValue(const QString& folder) {
    const QString path = inFolder(folder, "waga.dat");
    if (path.isEmpty()) return -1;
    return StrToNum(ReadFileBytes(path), -1);
}

void setScaleTrace(bool on) {
    traceOn = on;
}
bool scaleTrace() {
    return traceOn;
}

ScaleDevice::ScaleDevice(Link& link, Clock& clock, const ScaleSettings& settings, ScaleFlags& flags)
    : link_(link), clock_(clock), s_(settings), flags_(flags) {}

void ScaleDevice::log(const QString& text) const {
    if (logSink_) logSink_(text);
}
void ScaleDevice::trace(const QString& text) const {
    if (traceOn) log(text);
}

// Switches reading off and closes the port, so later cycles leave it alone; the operator's message
// waits in fault_ until cycle() takes it.
void ScaleDevice::portFailed(const Reading& r) {
    flags_.AktywnaWaga = false;
    link_.close();
    log(QStringLiteral("Blad portu wagi ") + s_.devicePath() + QStringLiteral("  ") +
        QString::number(r.error.code) + QStringLiteral(" : ") + r.error.text);
    fault_ = QStringLiteral("Utracono połączenie z wagą (port %1, błąd %2: %3). Odczyt ciężaru "
                            "wyłączony; po usunięciu przyczyny włącz go przyciskiem odczytu ciężaru.")
                 .arg(s_.devicePath())
                 .arg(r.error.code)
                 .arg(r.error.text);
}

// Sleeps out the rest of the interval counted from start: interval 500, start 1000 and now 1200
// give a 300 ms sleep; nothing when the interval has passed.
void ScaleDevice::pace(std::int64_t start) {
    const std::int64_t left = start + s_.interval() - clock_.now();
    if (left > 0) clock_.sleep(int(left));
}

Reading ScaleDevice::readProtocol() {
    if (s_.protocol < 1 || s_.protocol > 9) {
        // An unknown protocol is logged only when it differs from the last one logged, so a
        // repeating cycle writes it once.
        if (badProtocolLogged_ != s_.protocol) {
            badProtocolLogged_ = s_.protocol;
            log(QStringLiteral("Nieznany protokol wagi ") + QString::number(s_.protocol));
        }
        return {};
    }
    ReaderContext ctx{link_, clock_, s_};
    // A stop request, reading switched off or the interrupt callback each end the reader at its
    // next check.
    ctx.stop = [this] { return flags_.StopRequested || !flags_.AktywnaWaga || interrupt_(); };
    ctx.trace = [this](const QString& t) { trace(t); };
    ctx.log = [this](const QString& t) { log(t); };
    ctx.folder = folder_;
    // pending_ outlives the call, so protocol 5 can finish a line begun in an earlier reading.
    ctx.pending = &pending_;
    ctx.stabilityVariant = s_.softStability || s_.scaleStability;
    const Reading r = ReadScale(ctx);
    if (r.portError) portFailed(r);
    return r;
}

CycleResult ScaleDevice::cycle() {
    ScaleFlags& w = flags_;
    CycleResult out;
    // StartRequested is not cleared here, so a start asked for during a stop or a scan stays for a
    // later cycle.
    if (w.StopRequested || w.trybSkanowania || interrupt_()) return out;
    if (w.StartRequested) {
        w.AktywnaWaga = true;
        w.BezWagi = false;
        out.switchedOn = true;
    }
    if (w.BezWagi || !w.AktywnaWaga || w.trybSkanowania) {
        // Written once per change of the flags, not on every idle cycle.
        const QString exit = QStringLiteral("Odczyt wagi exit:  BezWagi=") + bit(w.BezWagi) +
                             QStringLiteral(" AktywnaWaga=") + bit(w.AktywnaWaga) +
                             QStringLiteral(" trybSkanowania=") + bit(w.trybSkanowania);
        if (exit != lastExit_) trace(exit);
        lastExit_ = exit;
        w.StartRequested = false;
        return out;
    }
    w.StartRequested = false;
    lastExit_.clear();
    out.idle = false;
    const std::int64_t start = clock_.now();
    // A waga.dat file comes before the port and gives a complete, stable reading of its value.
    if (WeightFileExists(folder_)) {
        out.fromFile = true;
        out.reading.weight = WeightFileValue(folder_);
        out.reading.complete = out.reading.stable = true;
    } else if (s_.protocol < 1 || s_.protocol > 9) {
        // Nothing can be read: reading goes off, as after a port error, and the operator is told.
        readProtocol(); // logs it once
        w.AktywnaWaga = false;
        out.fault = QStringLiteral("Nieznany protokół wagi %1 (dozwolone 1–9). Odczyt ciężaru wyłączony; "
                                   "popraw protokół w parametrach stanowiska.")
                        .arg(s_.protocol);
    } else {
        out.reading = readProtocol();
        if (!w.AktywnaWaga) link_.close();
        out.fault = takeFault();
    }
    const bool portRead = !out.fromFile && !out.reading.fromFile && s_.protocol >= 1 && s_.protocol <= 9;
    // Only cycles that did not read the port are paced to the interval, which keeps a file-fed
    // loop from repeating without pause.
    if (!portRead) pace(start);
    // A stop seen after the read leaves reading off for the cycles that follow.
    if (w.StopRequested) w.AktywnaWaga = false;
    last_ = out.reading;
    return out;
}

Reading ScaleDevice::directRead() {
    ScaleFlags& w = flags_;
    if (WeightFileExists(folder_) && w.AktywnaWaga && !w.trybSkanowania) {
        Reading r;
        r.weight = WeightFileValue(folder_);
        r.complete = r.stable = true;
        return last_ = r;
    }
    Reading r;
    // At most three reader calls, ending at the first complete reading or port error; an
    // incomplete reading is tried again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!w.AktywnaWaga || w.trybSkanowania) {
            if (!w.AktywnaWaga) link_.close();
            break;
        }
        r = readProtocol();
        if (!w.AktywnaWaga) link_.close();
        if (r.complete || r.portError) break;
    }
    return last_ = r;
}

bool ScaleDevice::rsend(const QByteArray& command) {
    const bool ok = link_.open() && link_.clear() && link_.write(command);
    if (ok) clock_.sleep(s_.delay());
    const bool failed = !ok || link_.failed();
    // The error is taken before close(), and the port is closed whether or not the write worked,
    // so each command opens the port afresh.
    const PortError e = link_.error();
    link_.close();
    if (failed) {
        log(QStringLiteral("RSend ") + QString::fromLatin1(command.trimmed()) + QStringLiteral("  ") +
            QString::number(e.code) + QStringLiteral(" : ") + e.text);
        return false;
    }
    return true;
}

bool ScaleDevice::sendRepeated(const QByteArray& command) {
    // Three tries of rsend; after a success a further 100 ms pass before the caller goes on.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (rsend(command)) {
            clock_.sleep(100);
            return true;
        }
    }
    return false;
}

bool ScaleDevice::tare() {
    // With the station's BezTaro setting, taring is skipped and reported as done.
    if (st().BezTaro) return true;
    ScaleFlags& w = flags_;
    const bool wasOn = !w.BezWagi;
    // Reading is suspended and the port closed so the command does not mix with a reader's
    // traffic; the flags are restored only if reading was on before.
    if (wasOn) {
        w.AktywnaWaga = false;
        w.BezWagi = true;
        link_.close();
    }
    bool done = false;
    const QByteArray cmd = TareCommand(s_.protocol);
    if (s_.protocol >= 1 && s_.protocol <= 3) {
        done = sendRepeated(cmd);
    } else if (!cmd.isEmpty()) {
        // Protocols 6 and 9 write into the open port and leave it open.
        done = (link_.isOpen() || link_.open()) && link_.clear() && link_.write(cmd);
        if (done) clock_.sleep(s_.delay());
        if (!done || link_.failed()) {
            const PortError e = link_.error();
            log(QStringLiteral("Tarowanie ") + QString::fromLatin1(cmd.trimmed()) + QStringLiteral("  ") +
                QString::number(e.code) + QStringLiteral(" : ") + e.text);
            link_.close();
            done = false;
        }
    } else {
        log(QStringLiteral("Waga ") + ProtocolName(s_.protocol) +
            QStringLiteral(" nie ma polecenia tarowania"));
    }
    if (wasOn) {
        w.AktywnaWaga = true;
        w.BezWagi = false;
    }
    return done;
}

bool ScaleDevice::zero() {
    ScaleFlags& w = flags_;
    const bool wasOn = !w.BezWagi;
    if (wasOn) {
        w.AktywnaWaga = false;
        w.BezWagi = true;
        link_.close();
    }
    const QByteArray cmd = ZeroCommand(s_.protocol);
    // A protocol without a zero command counts as zeroed.
    const bool done = cmd.isEmpty() ? true : sendRepeated(cmd);
    if (wasOn) {
        w.AktywnaWaga = true;
        w.BezWagi = false;
    }
    return done;
}

bool ScaleDevice::stableReading(double displayed) {
    ScaleFlags& w = flags_;
    bool result = true;
    if (s_.scaleStability) {
        // The scale's own indicator, from a fresh complete reading.
        const bool bez = w.BezWagi;
        // BezWagi keeps cycle() idle while AktywnaWaga lets directRead read; afterwards
        // AktywnaWaga is set to the opposite of the saved BezWagi.
        w.BezWagi = true;
        w.AktywnaWaga = true;
        const Reading r = directRead();
        w.BezWagi = bez;
        w.AktywnaWaga = !bez;
        result = r.complete && r.stable;
    }
    if (s_.softStability && result) {
        const bool bez = w.BezWagi;
        w.BezWagi = true;
        w.AktywnaWaga = true;
        // The tolerance is one unit of the last kept decimal: NRND 2 gives 0.01, so a reference of
        // 12.35 accepts 12.36 but not 12.37; NRND 0 allows no difference in whole units.
        const double tolerance = s_.nrnd == 0 ? 0 : std::pow(10.0, -s_.nrnd);
        const double reference = RoundWeight(displayed, s_.nbRound, s_.nrnd);
        bool stable = true;
        // repeats() minus one fresh readings, at least one; the first failed check ends the loop.
        const int readings = std::max(1, s_.repeats() - 1);
        for (int i = 0; i < readings && stable; ++i) {
            const Reading r = directRead();
            const double v = RoundWeight(r.weight, s_.nbRound, s_.nrnd);
            stable = r.complete && r.stable && RoundTo(s_.nrnd, std::fabs(reference - v)) <= tolerance + 1e-9;
        }
        w.BezWagi = bez;
        w.AktywnaWaga = !bez;
        result = stable;
    }
    return result;
}

} // namespace wg::scale
