#pragma once
// The two things a protocol reader talks to: the serial link and a clock whose waits can be
// interrupted. The terminal uses a serial port and the real clock; tests use a scripted link
// and virtual time.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace wg::scale {

// A port error with the port's code and text.
struct PortError {
    int code = 0;
    QString text;
};

class Link {
public:
    virtual ~Link() = default;
    virtual bool open() = 0; // false on error (see error())
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual int bytesWaiting() = 0;                 // characters received, not yet read; -1 on error
    virtual QByteArray read(int max) = 0;           // never waits; empty when nothing came (or on error)
    virtual bool write(const QByteArray& data) = 0; // false on error
    // Drops both buffers, but not what was written and is still going out; false on error.
    virtual bool clear() = 0;
    virtual bool failed() const = 0; // an error happened since open()
    virtual PortError error() const = 0;
    // Waits up to `ms` for characters to arrive; returns at once when some are waiting.
    // Used between reads of a started frame. Returns false when the wait was interrupted.
    virtual bool waitForInput(int ms) = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t now() = 0; // milliseconds, monotonic
    // Waits `ms` milliseconds; returns false at once when a stop is requested.
    virtual bool sleep(int ms) = 0;
};

} // namespace wg::scale
