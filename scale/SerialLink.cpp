#include "scale/SerialLink.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <algorithm>
#include <chrono>
#include <thread>

namespace wg::scale {

SerialLink::SerialLink(const QString& device, int baud) : device_(device), baud_(baud) {}
SerialLink::~SerialLink() = default;

void SerialLink::setDevice(const QString& device, int baud) {
    if (device == device_ && baud == baud_) return;
    close();
    device_ = device;
    baud_ = baud;
}

bool SerialLink::check() {
    const QSerialPort::SerialPortError e = port_ ? port_->error() : QSerialPort::NoError;
    if (e == QSerialPort::NoError) return true;
    if (e == QSerialPort::TimeoutError) {
        port_->clearError(); // a wait that timed out is no error of the port
        return true;
    }
    if (!failed_) {
        failed_ = true;
        error_ = {int(e), port_->errorString()};
    }
    return false;
}

bool SerialLink::open() {
    if (isOpen()) return true;
    failed_ = false;
    error_ = {};
    if (device_.isEmpty()) {
        failed_ = true;
        error_ = {int(QSerialPort::DeviceNotFoundError), QStringLiteral("Brak nazwy portu")};
        return false;
    }
    port_ = std::make_unique<QSerialPort>();
    port_->setPortName(device_);
    if (!port_->open(QIODevice::ReadWrite)) {
        check();
        return false;
    }
    // 8 data bits, no parity, 1 stop bit, no flow control; the line is not switched (DTR/RTS).
    port_->setBaudRate(baud_);
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    port_->clearError(); // settings a pseudo-terminal does not take are no reason to fail
    return true;
}

void SerialLink::close() {
    if (port_) {
        port_->close();
        port_.reset();
    }
}

bool SerialLink::isOpen() const {
    return port_ && port_->isOpen();
}

void SerialLink::pull() {
    if (!isOpen()) return;
    port_->waitForReadyRead(0);
    check();
}

int SerialLink::bytesWaiting() {
    if (!isOpen()) {
        failed_ = true;
        error_ = {int(QSerialPort::NotOpenError), QStringLiteral("Port nie jest otwarty")};
        return -1;
    }
    pull();
    return failed_ ? -1 : int(port_->bytesAvailable());
}

QByteArray SerialLink::read(int max) {
    if (!isOpen() || max <= 0) return {};
    const QByteArray d = port_->read(max);
    check();
    return d;
}

bool SerialLink::write(const QByteArray& data) {
    if (!isOpen()) return false;
    if (port_->write(data) != data.size()) {
        check();
        if (!failed_) {
            failed_ = true;
            error_ = {int(QSerialPort::WriteError), port_->errorString()};
        }
        return false;
    }
    // The characters are on their way: 10 bit times each on the line, and some time in the
    // driver and the adapter before that.
    const auto now = std::chrono::steady_clock::now();
    lineFree_ = std::max(lineFree_, now + std::chrono::milliseconds(20)) +
                std::chrono::microseconds(data.size() * 10'000'000LL / std::max(baud_, 110));
    // A write may take up to 1000 ms plus 100 ms per character.
    QElapsedTimer t;
    t.start();
    const int limit = 1000 + 100 * int(data.size());
    while (port_->bytesToWrite() > 0 && t.elapsed() < limit && !interrupt_()) {
        port_->waitForBytesWritten(kWaitSliceMs);
        if (!check()) return false;
    }
    return check();
}

bool SerialLink::clear() {
    if (!isOpen()) return false;
    pull();
    // What was written and is still going out (a confirmation, an acknowledgement) is not dropped.
    const bool sending = std::chrono::steady_clock::now() < lineFree_;
    port_->clear(sending ? QSerialPort::Input : QSerialPort::AllDirections);
    return check();
}

bool SerialLink::waitForInput(int ms) {
    if (!isOpen()) return !interrupt_();
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (interrupt_()) return false;
        if (port_->bytesAvailable() > 0) return true;
        const int left = ms - int(t.elapsed());
        if (left <= 0) return true;
        port_->waitForReadyRead(std::min(left, kWaitSliceMs));
        if (!check()) return true;
    }
}

std::int64_t RealClock::now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool RealClock::sleep(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (interrupt_()) return false;
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) return true;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            end - now, std::chrono::milliseconds(kWaitSliceMs)));
    }
}

} // namespace wg::scale
