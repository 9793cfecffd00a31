// The query layer when the connection is lost: telling the loss apart, attaching again with a
// back-off, writes kept for the reconnect and commits in doubt.
#include "core/Log.h"
#include "db/Query.h"

#include <QCoreApplication>
#include <QThread>
#include <ibase.h>

namespace wg {

namespace {
constexpr int kFirstDelayMs = 100;
constexpr int kMaxDelayMs = 1000;
constexpr int kReconnectTimeoutSec = 5; // an unreachable server holds an attempt this long at most
// How long the server may take to notice that the lost attachment is gone before it is told to
// end it, and how long it may take to end it then.
constexpr int kNoticeMs = 2000;
constexpr int kEndMs = 5000;
constexpr int kPollMs = 50;
} // namespace

QString Tdm::lostText() {
    return QStringLiteral("Utracono połączenie z bazą danych. Trwa przywracanie połączenia - do tego czasu "
                          "nic nie jest zapisywane.");
}

fb::Error Tdm::lostError(const fb::Error* cause) const {
    if (!lost_) return fb::Error(QStringLiteral("Brak połączenia z bazą danych"));
    fb::Error e(lostText(), isc_network_error);
    if (cause) e.codes = cause->codes;
    if (e.codes.empty()) e.codes.push_back(isc_network_error);
    return e;
}

void Tdm::failLost() {
    const fb::Error e = lostError();
    LastConnectionLost = lost_;
    LastConflict = LastUniqueViolation = false;
    LastError = TransError = e.text();
    if (txOpen_) txFailed_ = true;
}

void Tdm::handleLost(const fb::Error& e) {
    if (txOpen_) txFailed_ = true;
    // The old handles never recover: they are let go (their errors ignored) so that nothing waits
    // on them, and the next operation attaches again.
    tx_.reset();
    readTx_.reset();
    kept_.clear(); // prepared on the lost attachment
    db_.reset();
    if (lost_) return;
    lost_ = true;
    ++losses_;
    lostAttachment_ = attachmentId_;
    delayMs_ = 0;
    nextAttempt_ = Clock::now();
    lastAttemptError_.clear();
    WriteLog(QStringLiteral("Utracono połączenie z bazą danych :: ") + QString(e.text()).replace('\n', ' '));
    if (onConnection) onConnection(ConnectionEvent::Lost, {});
}

Tdm::Attempt Tdm::attach(const fb::ConnectOptions& o) {
    Attempt a;
    try {
        a.db = std::make_unique<fb::Attachment>(o);
        a.id = a.db->id();
    } catch (const fb::Error& e) {
        a.db.reset();
        a.error = e;
    }
    return a;
}

void Tdm::attemptFailed(const fb::Error& e) {
    delayMs_ = delayMs_ ? qMin(2 * delayMs_, kMaxDelayMs) : kFirstDelayMs;
    nextAttempt_ = Clock::now() + std::chrono::milliseconds(delayMs_);
    // One log line per kind of failure, not one per attempt.
    if (e.text() != lastAttemptError_) {
        lastAttemptError_ = e.text();
        WriteLog(QStringLiteral("Ponowne połączenie z bazą danych nieudane :: ") +
                 QString(e.text()).replace('\n', ' '));
    }
}

bool Tdm::adopt(Attempt a) {
    if (a.error) {
        attemptFailed(*a.error);
        return false;
    }
    db_ = std::move(a.db);
    attachmentId_ = a.id;
    ++generation_;
    lost_ = false;
    delayMs_ = 0;
    ConnState = 0;
    QStringList messages;
    try {
        checkRole();
        WriteLog(QStringLiteral("Połączenie z bazą danych przywrócone"));
        // What was in doubt is settled before anything else is written.
        resolveDoubts(messages);
        if (!lost_) replayKept(messages);
    } catch (const fb::Error& e) {
        // A loss on the way has been handled; anything else does not undo the reconnect.
        if (!e.isConnectionLost())
            WriteLog(QStringLiteral("Po przywróceniu połączenia :: ") + QString(e.text()).replace('\n', ' '));
    }
    if (lost_) return false; // lost again on the way
    if (onConnection) onConnection(ConnectionEvent::Restored, messages);
    return true;
}

bool Tdm::takeBackground() {
    if (!pending_.valid()) return false;
    if (pending_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    return adopt(pending_.get());
}

bool Tdm::ensureConnected() {
    if (isConnected()) return true;
    if (!lost_ || !options_ || holds_ > 0) return false;
    if (takeBackground()) return true;
    if (pending_.valid() || Clock::now() < nextAttempt_) return false;
    fb::ConnectOptions o = *options_;
    o.connectTimeoutSec = kReconnectTimeoutSec;
    if (background_) {
        pending_ = std::async(std::launch::async, [o] { return attach(o); });
        return false;
    }
    return adopt(attach(o));
}

bool Tdm::reconnect() {
    if (isConnected()) return true;
    if (!lost_ || !options_ || holds_ > 0) return false;
    if (pending_.valid()) {
        pending_.wait();
        if (takeBackground()) return true;
    }
    nextAttempt_ = Clock::now();
    const bool was = background_;
    background_ = false;
    const bool ok = ensureConnected();
    background_ = was;
    return ok;
}

bool Tdm::probe() {
    if (lost_) {
        ensureConnected();
    } else if (db_ && !txOpen_) {
        try {
            db_->id();
        } catch (const fb::Error& e) {
            if (e.isConnectionLost()) handleLost(e);
        }
    }
    if (isConnected() && !doubts_.empty() && !txOpen_) {
        QStringList messages;
        resolveDoubts(messages);
        if (!messages.isEmpty() && onConnection) onConnection(ConnectionEvent::Restored, messages);
    }
    return isConnected();
}

// ------------------------------------------------------------------ kept writes

bool Tdm::RunSQLKept(const QString& sql, const QString& what, const fb::Params& params) {
    if (txOpen_) return RunSQL(sql, params);
    if (RunSQL(sql, params)) return true;
    if (!LastConnectionLost) return false;
    deferred_.push_back({sql, what, params});
    WriteLog(QStringLiteral("Zapis odłożony do przywrócenia połączenia z bazą danych: ") + what);
    return true;
}

QStringList Tdm::keptWrites() const {
    QStringList out;
    for (const Deferred& k : deferred_)
        out << k.what;
    return out;
}

void Tdm::replayKept(QStringList& messages) {
    while (!deferred_.empty() && !lost_) {
        const Deferred k = deferred_.front();
        if (RunSQL(k.sql, k.params)) {
            WriteLog(QStringLiteral("Zapisano po przywróceniu połączenia z bazą danych: ") + k.what);
        } else if (LastConnectionLost) {
            return; // kept for the next reconnect
        } else {
            messages << QStringLiteral("Nie zapisano: ") + k.what + QStringLiteral(" - ") + LastError;
        }
        deferred_.erase(deferred_.begin());
    }
}

// ------------------------------------------------------------------ commits in doubt

bool Tdm::lostAttachmentGone(qint64 id) {
    if (id <= 0) return true;
    const qint64 pid = QCoreApplication::applicationPid();
    const QString present = QStringLiteral(
        "select mon$attachment_id from mon$attachments where mon$attachment_id=? and mon$remote_pid=?");
    // The monitoring tables are a snapshot per transaction: each look is a transaction of its own.
    const auto there = [&] {
        fb::Transaction tr(*db_, fb::Transaction::Kind::ReadOnly);
        fb::Statement s(tr, present);
        return !s.run({id, pid}).data.empty();
    };
    const auto waitGone = [&](int ms) {
        for (int waited = 0;; waited += kPollMs) {
            if (!there()) return true;
            if (waited >= ms) return false;
            QThread::msleep(kPollMs);
        }
    };
    if (waitGone(kNoticeMs)) return true;
    // The server has not noticed: it is told to end the attachment, which rolls back what it had
    // not committed.
    WriteLog(QStringLiteral("Kończenie utraconego połączenia %1 na serwerze").arg(id));
    {
        fb::Transaction tr(*db_);
        fb::Statement s(tr, QStringLiteral("delete from mon$attachments where mon$attachment_id=? and "
                                           "mon$remote_pid=?"));
        s.run({id, pid});
        tr.commit();
    }
    return waitGone(kEndMs);
}

int Tdm::settleAndCheck(const InDoubt& d, qint64 lostAttachment) {
    try {
        if (!lostAttachmentGone(lostAttachment)) return -1;
        fb::Transaction tr(*db_, fb::Transaction::Kind::ReadOnly);
        fb::Statement s(tr, d.check);
        const bool landed = !s.run(d.params).data.empty();
        WriteLog(QStringLiteral("Zapis przerwany przy zatwierdzaniu: ") + d.what +
                 (landed ? QStringLiteral(" - zapisany") : QStringLiteral(" - niezapisany")));
        return landed ? 1 : 0;
    } catch (const fb::Error& e) {
        if (e.isConnectionLost())
            handleLost(e);
        else
            WriteLog(QStringLiteral("Nie ustalono, czy zapis doszedł do bazy danych: ") + d.what +
                     QStringLiteral(" :: ") + e.text());
        return -1;
    }
}

int Tdm::resolveInDoubt(InDoubt d) {
    const qint64 lostAttachment = lostAttachment_;
    if (reconnect()) {
        const int r = settleAndCheck(d, lostAttachment);
        if (r >= 0) return r;
    }
    doubts_.push_back({std::move(d), lostAttachment});
    return -1;
}

void Tdm::resolveDoubts(QStringList& messages) {
    for (auto it = doubts_.begin(); it != doubts_.end() && !lost_;) {
        const int r = settleAndCheck(it->d, it->attachment);
        if (r < 0) {
            ++it;
            continue;
        }
        messages << it->d.what +
                        (r ? QStringLiteral(": zapisane w bazie danych.")
                           : QStringLiteral(": NIE zostało zapisane w bazie danych - trzeba je powtórzyć."));
        const auto told = it->d.resolved;
        it = doubts_.erase(it);
        if (told) told(r == 1);
    }
}

} // namespace wg
