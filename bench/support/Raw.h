#pragma once
// The raw client library as the benchmarks' baseline: a query prepared, executed and fetched to
// its last row with nothing else around it, and the messages the process has sent to the server.
#include "db/Firebird.h"

#include <QByteArray>
#include <QString>

namespace wg::bench {

// The server's port (WG_FB_HOST "host/port", 3057 by default).
int serverPort();
// Messages the process has sent to the server: data segments sent on every TCP socket whose peer
// is the server's port (TCP_INFO). The client sends each message with TCP_NODELAY, one segment
// each, so the difference around an operation is its messages on the wire.
long messagesSent();

class RawQuery {
public:
    enum class Tx {
        Own,  // a read-write transaction of its own for each run, committed after the fetch (a
              // procedure that writes its work rows)
        Kept, // a read-only read-committed transaction started once and kept, as the program's reads
    };
    RawQuery(const fb::ConnectOptions& o, const QString& sql, Tx tx = Tx::Own);
    ~RawQuery();
    RawQuery(const RawQuery&) = delete;
    RawQuery& operator=(const RawQuery&) = delete;
    // Allocates, prepares (describing the columns), executes, fetches every row into buffers and
    // frees the statement; returns the rows fetched.
    int once();

private:
    QByteArray sql_;
    fb::Attachment a_;
    Tx tx_;
    unsigned int kept_ = 0; // the kept transaction's handle
};

} // namespace wg::bench
