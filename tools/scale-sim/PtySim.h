#pragma once
// Serves an Indicator on a pseudo-terminal: the slave side's path is the scale's port; answers
// are paced at the baud rate (10 bit times per character). Runs on a thread of its own, so the
// tests can use it in-process as well as the scale-sim program.
#include "tools/scale-sim/Indicator.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace wg::sim {

class PtySim {
public:
    PtySim(int protocol, int baud = 9600, bool s20 = false);
    ~PtySim();
    PtySim(const PtySim&) = delete;
    PtySim& operator=(const PtySim&) = delete;

    // Opens the pseudo-terminal and starts serving; false (with errorText()) on failure. With
    // `ownLink` the port is a link of a name of its own to the terminal, removed by stop().
    bool start(bool ownLink = true);
    void stop();
    // The port to open: a link to the terminal's slave side (the terminal itself if no link
    // could be made).
    QString devicePath() const { return path_; }
    QString errorText() const { return error_; }

    void setWeight(double w);
    void setStable(bool s);
    void setUnit(const QByteArray& u);
    void setFault(Fault f);
    // Pulls the plug: closes the master side; the port sees a hang-up.
    void dropLine();
    // The commands received so far, and those after `from`.
    QList<QByteArray> commands() const;
    // Microseconds (steady clock) when the last character of the latest answer went out.
    std::int64_t lastAnswerEndUs() const { return lastEndUs_; }
    // Period of the continuous output of protocol 5 (ms).
    void setPeriodMs(int ms) { periodMs_ = ms; }

private:
    void run();
    void send(const QByteArray& data);
    void unlink();

    mutable std::mutex mu_;
    Indicator ind_;
    int baud_;
    int master_ = -1, slave_ = -1;
    QString path_, link_, error_;
    std::thread thread_;
    std::atomic<bool> running_{false}, drop_{false};
    std::atomic<std::int64_t> lastEndUs_{0};
    std::atomic<int> periodMs_{100};
};

// Applies one control line to a simulator: "w 12.5", "s 1" / "s 0", "u kg", "f none|partial|
// garbage|silence", "drop". Returns false for a line it does not know.
bool ApplyControl(PtySim& sim, const QString& line);

} // namespace wg::sim
