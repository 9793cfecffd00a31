#pragma once
// The reading loop of one station: a worker thread owns the serial port and reads the scale back to
// back while reading is on (the station's flags); each reading reaches the user-interface thread as
// the queued signal `reading` and the station's bound weight display.
// Tare, zero, the direct reading and the stability test are jobs that the worker runs between
// two cycles. Everything except the signals' slots is called from the user-interface thread.
//
// The scale trace and port errors are written to the local log (WriteLog) on the user-interface
// thread: the worker hands its log lines over as queued calls.
#include "scale/Scale.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>

namespace wg::scale {

class ScaleLoop : public QObject {
    Q_OBJECT
public:
    // The station must outlive the loop.
    ScaleLoop(const ScaleSettings& settings, StationContext& station, QObject* parent = nullptr);
    ~ScaleLoop() override; // stops the worker

    // Starts the worker (the loop is created running).
    void start();
    // Ends the worker; returns when it has ended (within a few milliseconds of any wait).
    void stop();
    bool running() const { return worker_ != nullptr; }

    // New settings, taken by the worker before its next cycle.
    void setSettings(const ScaleSettings& s);
    // Folder of the marker files ("waga.dat", ...); "." by default.
    void setFolder(const QString& folder);
    // Where log lines go (on the user-interface thread); WriteLog by default.
    void setLogSink(std::function<void(const QString&)> sink) { logSink_ = std::move(sink); }

    // The identity of the current run: it changes whenever reading is switched on or off and
    // when the loop stops; readings of an earlier run are dropped.
    quint64 run() const { return run_; }

    // "BezWagi.dat" absent.
    bool ScaleAvailable() const;
    void StartReading();
    void StopReading();
    // The station's "Waga" button: switches reading over; returns whether reading is now on.
    bool ToggleReading();

    // Jobs on the worker. The futures are always fulfilled, also when the loop stops.
    std::future<bool> tare();
    std::future<bool> zero();
    std::future<Reading> directRead();
    std::future<bool> stableReading(double displayed);

    // Blocking forms for the stations (the worker never waits for this thread).
    bool ScaleTare() { return tare().get(); }
    bool ScaleZero() { return zero().get(); }
    double OdczytWagi();
    bool StableReading(double displayed) { return stableReading(displayed).get(); }

    // The last published reading (0 and not stable when none).
    double LastWeight() const { return lastWeight_; }
    bool ScaleStable() const { return lastStable_; }

signals:
    // A reading of the current run: the weight (kg), the stable flag, the display text
    // (three blanks and the weight in the station's format; empty when reading went off).
    // The text has already been written into the station's weight display (Bindings.edWaga);
    // readings of an earlier run reach neither.
    void reading(double weight, bool stable, const QString& text, quint64 run);
    // Reading went on or off (the station's start request, a port error, the toggle). The
    // station's reading button (Bindings.btnWaga) has then got its caption and, when reading went
    // off, its weight display (Bindings.edWaga) has been emptied.
    void readingSwitched(bool on);
    // A fault switched reading off (a port error, an unknown protocol): the message is for the
    // operator. The reading button and the weight display have been set as for reading off, and
    // the station's flags say reading is off (BezWagi set), so one press of the button (the
    // toggle) switches it on again.
    void readingFailed(const QString& message);

private:
    void work();
    void post(std::function<void()> f);
    void publish(const Reading& r, quint64 run, const QString& fault);
    void showSwitched(bool on);
    void wake();
    template <class T> std::future<T> job(std::function<T(ScaleDevice&)> f, T onStop);

    StationContext& station_;
    QThread* worker_ = nullptr; // a QThread, so that the port's notifiers work in it
    mutable std::mutex mu_;
    std::condition_variable cv_;
    std::deque<std::function<void(ScaleDevice*)>> jobs_;
    ScaleSettings settings_;
    bool settingsChanged_ = false;
    bool woken_ = false; // reading switched on or off, or the end
    QString folder_ = QStringLiteral(".");
    std::atomic<bool> quit_{false};
    std::atomic<int> jobsQueued_{0};
    std::atomic<quint64> run_{1};
    std::function<void(const QString&)> logSink_;
    double lastWeight_ = 0;
    bool lastStable_ = false;
};

} // namespace wg::scale
