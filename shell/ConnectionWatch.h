#pragma once
// Keeps the terminal going while the database server is away and the operator told about it.
// While connected it asks the server now and then whether it still answers; when the connection is
// lost (found by it or by any operation) it says so in the notice window, attaches again in the
// background with the query layer's back-off (the windows, their entries and the weight display go
// on meanwhile), and, when the connection is back, closes that notice and says that it is back
// (with what the reconnect found: saves in doubt resolved, kept writes the server refused).
#include "db/Query.h"

#include <QObject>
#include <QTimer>

namespace wg {

class ConnectionWatch : public QObject {
    Q_OBJECT
public:
    // `heartbeatMs`: how often the server is asked while connected; `retryMs`: how often a
    // reconnect is looked at while lost.
    explicit ConnectionWatch(Tdm& db, int heartbeatMs = 3000, int retryMs = 100, QObject* parent = nullptr);
    ~ConnectionWatch() override;

    bool lost() const { return lost_; }
    static QString backText();

private:
    void event(Tdm::ConnectionEvent e, const QStringList& messages);
    void tick();
    void announceLost();
    void announceBack();

    Tdm& db_;
    QTimer timer_;
    int heartbeatMs_, retryMs_;
    bool lost_ = false;
    bool lostSaid_ = false;
    QStringList backMessages_;
    bool backPending_ = false;
};

} // namespace wg
