#pragma once
// The scale's operations on one thread: a cycle of the reading loop, the direct reading, sending a
// command, tare, zero and the stability test. The reading loop (ScaleLoop.h) runs them on its
// worker thread; the diagnostics command runs them directly.
#include "core/StationContext.h"
#include "scale/Protocols.h"

#include <functional>
#include <utility>

namespace wg::scale {

// Marker files of the scale, looked up in the current folder (or the folder given).
bool WeightFileExists(const QString& folder); // "waga.dat": the weight comes from this file
bool NoScaleMarker(const QString& folder);    // "BezWagi.dat": no reading can be switched on
bool ScaleTraceMarker(const QString& folder); // "HistWaga.dat": the scale trace may be switched on
// The weight in "waga.dat": its whole text read as a number, -1 when the file is empty.
double WeightFileValue(const QString& folder);

// Scale trace switch (the main window's "HistWaga" check box). Safe from any thread.
void setScaleTrace(bool on);
bool scaleTrace();

struct CycleResult {
    bool idle = true;        // nothing was read (reading off, scanning, stopping)
    bool switchedOn = false; // the cycle switched reading on (the station's StartRequested)
    bool fromFile = false;
    // Reading went off for a fault (a port error, an unknown protocol): what the operator is told.
    QString fault;
    Reading reading;
};

// The scale of one station: its flags (reading on or off, scanning, stopping) are the station's.
class ScaleDevice {
public:
    ScaleDevice(Link& link, Clock& clock, const ScaleSettings& settings, ScaleFlags& flags);

    void setSettings(const ScaleSettings& s) { s_ = s; }
    const ScaleSettings& settings() const { return s_; }
    // Where log lines go; the reading loop hands them to the user-interface thread.
    void setLogSink(std::function<void(const QString&)> sink) { logSink_ = std::move(sink); }
    // Folder of the marker files; "." by default.
    void setFolder(const QString& folder) { folder_ = folder; }
    // Extra stop condition (besides the flags' StopRequested and a cleared AktywnaWaga), e.g. the
    // loop ending.
    void setInterrupt(std::function<bool()> f) { interrupt_ = std::move(f); }

    // One cycle of the reading loop: reads when reading is on and returns the reading. A cycle that
    // reads no port (the weight file, a test file, an unknown protocol) lasts at least the
    // station's interval, so that the loop never spins.
    CycleResult cycle();
    // One direct reading (up to three attempts), for tare checks, the stability test and stations.
    Reading directRead();
    // Opens the port, clears it, writes `command`, waits one delay and closes the port.
    bool rsend(const QByteArray& command);
    // Sends the protocol's tare / zero command. False when nothing was tared (zeroed): a port
    // error, or (tare) a protocol without a tare command.
    bool tare();
    bool zero();
    // Is the weight on the scale stable; `displayed` is the weight the station shows.
    bool stableReading(double displayed);
    // The last reading of a cycle or a direct reading.
    const Reading& last() const { return last_; }
    // The fault of the last port error since the previous call (empty when none), for the
    // operator; a cycle hands it over in its result.
    QString takeFault() { return std::exchange(fault_, {}); }

    void closePort() { link_.close(); }
    void log(const QString& text) const;
    void trace(const QString& text) const;

private:
    Reading readProtocol();
    void portFailed(const Reading& r);
    void pace(std::int64_t start);
    bool sendRepeated(const QByteArray& command);

    Link& link_;
    Clock& clock_;
    ScaleSettings s_;
    ScaleFlags& flags_;
    std::function<void(const QString&)> logSink_;
    std::function<bool()> interrupt_ = [] { return false; };
    QString folder_ = QStringLiteral(".");
    QByteArray pending_;
    Reading last_;
    int badProtocolLogged_ = 1; // the unknown protocol number logged last (1: none yet)
    QString lastExit_;
    QString fault_;
};

} // namespace wg::scale
