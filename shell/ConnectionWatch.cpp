#include "shell/ConnectionWatch.h"

#include "core/Notice.h"

namespace wg {

namespace {
// A notice that is on screen already says that the connection is lost.
bool sayingLost() {
    return notices().showing() &&
           notices().shown().join(QStringLiteral("\r\n")).contains(Tdm::lostText().left(40));
}
constexpr int kWhileShownMs = 200; // another notice is on screen: look again this much later
} // namespace

ConnectionWatch::ConnectionWatch(Tdm& db, int heartbeatMs, int retryMs, QObject* parent)
    : QObject(parent), db_(db), heartbeatMs_(heartbeatMs), retryMs_(retryMs) {
    db_.setBackgroundReconnect(true);
    db_.onConnection = [this](Tdm::ConnectionEvent e, const QStringList& m) { event(e, m); };
    connect(&timer_, &QTimer::timeout, this, &ConnectionWatch::tick);
    lost_ = db_.connectionLost();
    timer_.start(lost_ ? retryMs_ : heartbeatMs_);
}

ConnectionWatch::~ConnectionWatch() {
    db_.onConnection = nullptr;
    db_.setBackgroundReconnect(false);
}

QString ConnectionWatch::backText() {
    return QStringLiteral("Połączenie z bazą danych zostało przywrócone.");
}

void ConnectionWatch::tick() {
    db_.probe();
}

void ConnectionWatch::event(Tdm::ConnectionEvent e, const QStringList& messages) {
    // Told in the middle of an operation: the notices wait for the event loop.
    if (e == Tdm::ConnectionEvent::Lost) {
        lost_ = true;
        lostSaid_ = false;
        timer_.start(retryMs_);
        QTimer::singleShot(0, this, &ConnectionWatch::announceLost);
        return;
    }
    if (lost_) {
        lost_ = false;
        timer_.start(heartbeatMs_);
    }
    backMessages_ << messages;
    if (!backPending_) {
        backPending_ = true;
        QTimer::singleShot(0, this, &ConnectionWatch::announceBack);
    }
}

void ConnectionWatch::announceLost() {
    if (!lost_ || lostSaid_) return;
    if (sayingLost()) {
        lostSaid_ = true; // the operation that met the loss says it already
        return;
    }
    if (notices().showing()) {
        QTimer::singleShot(kWhileShownMs, this, &ConnectionWatch::announceLost);
        return;
    }
    lostSaid_ = true;
    ShowNotice(Tdm::lostText(), kRed);
}

void ConnectionWatch::announceBack() {
    if (lost_) {
        // Lost again before it was said: the messages wait for the next return.
        backPending_ = false;
        return;
    }
    if (sayingLost()) {
        notices().dismissShown();
        QTimer::singleShot(0, this, &ConnectionWatch::announceBack);
        return;
    }
    if (notices().showing()) {
        QTimer::singleShot(kWhileShownMs, this, &ConnectionWatch::announceBack);
        return;
    }
    backPending_ = false;
    const QStringList messages = std::exchange(backMessages_, {});
    // Said when the loss was said; a return nobody noticed (a lost heartbeat at once restored)
    // is said too, with what it found.
    ShowNotice((QStringList{backText()} << messages).join(QStringLiteral("\r\n")),
               messages.isEmpty() ? kTeal : kRed);
}

} // namespace wg
