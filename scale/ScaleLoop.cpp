#include "scale/ScaleLoop.h"

#include "core/Log.h"
#include "core/State.h"
#include "scale/SerialLink.h"

#include <QMetaObject>

namespace wg::scale {

namespace {
// The device path is settled here, on the user-interface thread (it may read the configuration).
ScaleSettings withDevice(ScaleSettings s) {
    s.device = s.devicePath();
    return s;
}
} // namespace

ScaleLoop::ScaleLoop(const ScaleSettings& settings, StationContext& station, QObject* parent)
    : QObject(parent), station_(station), settings_(withDevice(settings)),
      logSink_([&station](const QString& t) { WriteLog(station, t); }) {}

ScaleLoop::~ScaleLoop() {
    stop();
}

void ScaleLoop::start() {
    if (worker_) return;
    quit_ = false;
    worker_ = QThread::create([this] { work(); });
    worker_->start();
}

void ScaleLoop::stop() {
    if (!worker_) return;
    quit_ = true;
    ++run_;
    wake();
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
}

void ScaleLoop::wake() {
    std::lock_guard l(mu_);
    woken_ = true;
    cv_.notify_all();
}

void ScaleLoop::setSettings(const ScaleSettings& s) {
    const ScaleSettings resolved = withDevice(s);
    std::lock_guard l(mu_);
    settings_ = resolved;
    settingsChanged_ = true;
    cv_.notify_all();
}

void ScaleLoop::setFolder(const QString& folder) {
    std::lock_guard l(mu_);
    folder_ = folder;
    settingsChanged_ = true;
}

void ScaleLoop::post(std::function<void()> f) {
    QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
}

void ScaleLoop::publish(const Reading& r, quint64 run, const QString& fault) {
    QString text;
    {
        std::lock_guard l(mu_);
        if (fault.isEmpty()) text = DisplayText(r.weight, settings_);
    }
    post([this, r, run, fault, text] {
        if (run != run_ || quit_) return; // a reading of an earlier run
        lastWeight_ = r.weight;
        lastStable_ = r.complete && r.stable;
        // The weight display of the open station window, when it has one.
        if (const FieldRef& display = station_.Bindings.edWaga) display->setText(text);
        emit reading(r.weight, lastStable_, text, run);
        if (!fault.isEmpty()) {
            // Reading is off, and the flags say so: one press of the button switches it on again.
            station_.AktywnaWaga = false;
            station_.BezWagi = true;
            ++run_;
            showSwitched(false);
            emit readingFailed(fault);
        }
    });
}

void ScaleLoop::work() {
    ScaleSettings s;
    QString folder;
    {
        std::lock_guard l(mu_);
        s = settings_;
        folder = folder_;
        settingsChanged_ = false;
    }
    // A cycle gives way to a job (tare, zero, ...) at its next check, as a reader gives way when
    // reading goes off; a job itself runs to its end.
    bool inJob = false;
    auto jobWaiting = [this, &inJob] { return !inJob && jobsQueued_.load() > 0; };
    auto interrupted = [this, jobWaiting] {
        return quit_.load() || station_.StopRequested.load() || jobWaiting();
    };
    SerialLink link(s.devicePath(), s.baud());
    link.setInterrupt(interrupted);
    RealClock clock(interrupted);
    ScaleDevice dev(link, clock, s, station_);
    dev.setFolder(folder);
    dev.setInterrupt([this, jobWaiting] { return quit_.load() || jobWaiting(); });
    dev.setLogSink([this](const QString& t) {
        post([this, t] {
            if (logSink_) logSink_(t);
        });
    });

    while (!quit_) {
        std::function<void(ScaleDevice*)> jobFn;
        {
            std::lock_guard l(mu_);
            if (settingsChanged_) {
                s = settings_;
                settingsChanged_ = false;
                link.setDevice(s.devicePath(), s.baud());
                dev.setSettings(s);
                dev.setFolder(folder_);
            }
            if (!jobs_.empty()) {
                jobFn = std::move(jobs_.front());
                jobs_.pop_front();
                --jobsQueued_;
            }
        }
        if (jobFn) {
            const quint64 run = run_;
            inJob = true;
            jobFn(&dev);
            inJob = false;
            // A port error in a direct reading that left reading off is shown as in a cycle.
            const QString fault = dev.takeFault();
            if (!fault.isEmpty() && !station_.AktywnaWaga) publish(Reading{}, run, fault);
            continue;
        }
        const quint64 run = run_;
        const CycleResult c = dev.cycle();
        if (c.switchedOn) {
            ++run_;
            post([this] { showSwitched(true); });
        }
        if (!c.idle) {
            // A reading cut short for a job shows nothing (not a 0 for a moment).
            if (!c.reading.complete && c.fault.isEmpty() && jobsQueued_ > 0) continue;
            publish(c.reading, c.switchedOn ? run_.load() : run, c.fault);
            continue;
        }
        if (!station_.AktywnaWaga && link.isOpen()) link.close();
        // Idle: wait for a job, a change of settings, reading switched on, or the end.
        std::unique_lock l(mu_);
        cv_.wait_for(l, std::chrono::milliseconds(50),
                     [this] { return quit_ || woken_ || !jobs_.empty() || settingsChanged_; });
        woken_ = false;
    }
    link.close();
    std::lock_guard l(mu_);
    for (auto& j : jobs_)
        j(nullptr); // fulfils the futures of jobs that will not run
    jobs_.clear();
    jobsQueued_ = 0;
}

template <class T> std::future<T> ScaleLoop::job(std::function<T(ScaleDevice&)> f, T onStop) {
    auto p = std::make_shared<std::promise<T>>();
    std::future<T> fut = p->get_future();
    if (!worker_ || quit_) {
        p->set_value(onStop);
        return fut;
    }
    std::lock_guard l(mu_);
    jobs_.push_back([p, f, onStop](ScaleDevice* d) { p->set_value(d ? f(*d) : onStop); });
    ++jobsQueued_;
    cv_.notify_all();
    return fut;
}

std::future<bool> ScaleLoop::tare() {
    if (st().BezTaro) {
        std::promise<bool> p;
        p.set_value(true);
        return p.get_future();
    }
    return job<bool>([](ScaleDevice& d) { return d.tare(); }, false);
}
std::future<bool> ScaleLoop::zero() {
    return job<bool>([](ScaleDevice& d) { return d.zero(); }, false);
}
std::future<Reading> ScaleLoop::directRead() {
    return job<Reading>([](ScaleDevice& d) { return d.directRead(); }, Reading{});
}
std::future<bool> ScaleLoop::stableReading(double displayed) {
    return job<bool>([displayed](ScaleDevice& d) { return d.stableReading(displayed); }, false);
}

double ScaleLoop::OdczytWagi() {
    SetTraceRoutine(QStringLiteral("OdczytWagi"));
    return directRead().get().weight;
}

bool ScaleLoop::ScaleAvailable() const {
    std::lock_guard l(mu_);
    return !NoScaleMarker(folder_);
}

void ScaleLoop::showSwitched(bool on) {
    ScreenBindings& b = station_.Bindings;
    if (b.btnWaga) b.btnWaga->setText(ReadingCaption(on));
    if (!on && b.edWaga) b.edWaga->setText({});
    emit readingSwitched(on);
}

void ScaleLoop::StartReading() {
    station_.AktywnaWaga = true;
    station_.BezWagi = false;
    ++run_;
    wake();
    showSwitched(true);
}

void ScaleLoop::StopReading() {
    station_.AktywnaWaga = false;
    station_.BezWagi = true;
    ++run_;
    wake();
    showSwitched(false);
}

bool ScaleLoop::ToggleReading() {
    StationContext& w = station_;
    if (!ScaleAvailable()) {
        showSwitched(false);
        return false;
    }
    if (w.BezWagi) {
        w.BezWagi = false;
        StartReading();
        w.BezWagi = !w.AktywnaWaga;
    } else {
        w.BezWagi = true;
        StopReading();
    }
    return !w.BezWagi;
}

} // namespace wg::scale
