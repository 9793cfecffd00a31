#pragma once
// The Link on a serial port (Qt SerialPort), and the real clock. Both wait in short slices so
// that a stop request ends any wait within a few milliseconds. Use them from one thread: the
// port is created by open() in the thread that calls it.
#include "scale/Link.h"

#include <chrono>
#include <functional>
#include <memory>

class QSerialPort;

namespace wg::scale {

class SerialLink : public Link {
public:
    SerialLink(const QString& device, int baud);
    ~SerialLink() override;

    void setDevice(const QString& device, int baud);
    // Waits end early when this returns true.
    void setInterrupt(std::function<bool()> f) { interrupt_ = std::move(f); }

    bool open() override;
    void close() override;
    bool isOpen() const override;
    int bytesWaiting() override;
    QByteArray read(int max) override;
    bool write(const QByteArray& data) override;
    bool clear() override;
    bool failed() const override { return failed_; }
    PortError error() const override { return error_; }
    bool waitForInput(int ms) override;

private:
    bool check(); // records a port error; true when there is none
    void pull();  // moves what the system received into the port's buffer, without waiting

    QString device_;
    int baud_;
    std::unique_ptr<QSerialPort> port_;
    std::chrono::steady_clock::time_point lineFree_{}; // the last character written is out by then
    bool failed_ = false;
    PortError error_;
    std::function<bool()> interrupt_ = [] { return false; };
};

class RealClock : public Clock {
public:
    explicit RealClock(std::function<bool()> interrupt = [] { return false; })
        : interrupt_(std::move(interrupt)) {}
    std::int64_t now() override;
    bool sleep(int ms) override;

private:
    std::function<bool()> interrupt_;
};

// The slice of every wait on the port and the clock (ms).
inline constexpr int kWaitSliceMs = 5;

} // namespace wg::scale
