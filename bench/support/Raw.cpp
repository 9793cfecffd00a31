/*
 * Measures the client library directly: each call of RawQuery::once() runs one statement through
 * the raw API. messagesSent counts TCP segments sent to the server's port by walking the process's
 * open descriptors. A Kept query starts its read-only transaction in the constructor and commits
 * it in the destructor. An Own query starts and commits a read-write transaction inside each
 * once(). Every library failure along these paths ends the benchmark through fail.
 */
#include "support/Raw.h"

#include "support/BenchPlant.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <dirent.h>
#include <ibase.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <vector>

namespace wg::bench {

int serverPort() {
    const int port = env("WG_FB_HOST", "127.0.0.1/3057").section('/', 1).toInt();
    return port > 0 ? port : 3050;
}

long messagesSent() {
    // Read once per process, so a later change to WG_FB_HOST is not seen.
    static const int port = serverPort();
    long total = 0;
    DIR* d = opendir("/proc/self/fd");
    if (!d) return 0;
    while (dirent* e = readdir(d)) {
        const int fd = std::atoi(e->d_name);
        // The entries "." and ".." parse to 0 and are skipped together with the standard
        // descriptors 0 to 2.
        if (fd <= 2) continue;
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        // Descriptors that are not sockets fail getpeername and are skipped, as are peers that are
        // not IPv4 on the server's port; this includes the directory's own descriptor.
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0 || peer.sin_family != AF_INET ||
            ntohs(peer.sin_port) != port)
            continue;
        tcp_info info{};
        socklen_t il = sizeof info;
        if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &il) == 0) total += info.tcpi_data_segs_out;
    }
    closedir(d);
    return total;
}

namespace {
// Transaction parameter blocks: read committed with record versions, waiting on lock conflicts;
// kWrite is used for Own runs, kRead for the kept transaction.
const char kWrite[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                       isc_tpb_wait};
const char kRead[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                      isc_tpb_wait};
} // namespace

RawQuery::RawQuery(const fb::ConnectOptions& o, const QString& sql, Tx tx)
    : sql_(sql.toLatin1()), a_(o), tx_(tx) {
    if (tx_ != Tx::Kept) return;
    ISC_STATUS_ARRAY s;
    isc_db_handle db = *a_.handle();
    if (isc_start_transaction(s, &kept_, 1, &db, sizeof kRead, kRead)) fail(QStringLiteral("raw: start"));
}

RawQuery::~RawQuery() {
    ISC_STATUS_ARRAY s;
    if (kept_) isc_commit_transaction(s, &kept_);
}

int RawQuery::once() {
    ISC_STATUS_ARRAY s;
    isc_db_handle db = *a_.handle();
    isc_tr_handle own = 0;
    if (tx_ == Tx::Own && isc_start_transaction(s, &own, 1, &db, sizeof kWrite, kWrite))
        fail(QStringLiteral("raw: start"));
    isc_tr_handle tr = tx_ == Tx::Own ? own : kept_;
    isc_stmt_handle stmt = 0;
    if (isc_dsql_allocate_statement(s, &db, &stmt)) fail(QStringLiteral("raw: allocate"));
    constexpr short kColumns = 32;
    // Room is described for up to 32 output columns at prepare; a statement with more ends the
    // benchmark rather than being described again.
    std::vector<char> daBuf(XSQLDA_LENGTH(kColumns));
    auto* da = reinterpret_cast<XSQLDA*>(daBuf.data());
    da->version = SQLDA_VERSION1;
    da->sqln = kColumns;
    // Dialect 3; the length 0 tells the library the SQL text is nul-terminated, which the
    // QByteArray's data is.
    if (isc_dsql_prepare(s, &tr, &stmt, 0, sql_.constData(), 3, da)) fail(QStringLiteral("raw: prepare"));
    if (da->sqld > da->sqln) fail(QStringLiteral("raw: too many columns"));
    std::vector<std::vector<char>> cells(da->sqld);
    std::vector<short> nulls(da->sqld);
    for (int i = 0; i < da->sqld; ++i) {
        XSQLVAR& v = da->sqlvar[i];
        // The two extra bytes hold the length prefix of VARCHAR columns, which sqllen does not
        // include.
        cells[i].resize(v.sqllen + 2);
        v.sqldata = cells[i].data();
        v.sqlind = &nulls[i];
    }
    // Executed with no input parameters.
    if (isc_dsql_execute(s, &tr, &stmt, 3, nullptr)) fail(QStringLiteral("raw: execute"));
    int rows = 0;
    // Any nonzero status ends the count; end of data returns 100.
    while (isc_dsql_fetch(s, &stmt, 3, da) == 0)
        ++rows;
    // DSQL_drop closes the cursor and also frees the statement handle.
    isc_dsql_free_statement(s, &stmt, DSQL_drop);
    if (tx_ == Tx::Own && isc_commit_transaction(s, &own)) fail(QStringLiteral("raw: commit"));
    return rows;
}

} // namespace wg::bench
