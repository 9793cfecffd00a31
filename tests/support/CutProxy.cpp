/*
 * Relays TCP between local clients and a database server on the loopback, and can cut connections
 * on request. The constructor listens on a free port and starts a thread running `run`; `through`
 * points a scratch database's connection path at that port. `run` polls the listening socket and
 * each client/server pair, copying bytes both ways, and reads flags set from other threads:
 * `cutAll_` resets every pair, `armed_` cuts the next client request before or after it is
 * forwarded, and `refuse_` resets new connections. `connections_` and `cuts_` count accepts and
 * cuts, and the destructor stops the loop via `stop_`.
 */
#include "support/CutProxy.h"

#include "support/ScratchDb.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace wg::test {

namespace {
sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    return a;
}

// Keeps sending until every byte is written, since `send` may accept only part; MSG_NOSIGNAL makes
// a closed peer an error return instead of SIGPIPE.
bool sendAll(int fd, const char* p, ssize_t n) {
    while (n > 0) {
        const ssize_t w = ::send(fd, p, static_cast<size_t>(n), MSG_NOSIGNAL);
        if (w <= 0) return false;
        p += w;
        n -= w;
    }
    return true;
}

struct Pair {
    int client = -1, server = -1;
    // -1 marks a closed socket; closed pairs are removed at the top of the next loop.
    bool awaitingAnswer = false; // armed AfterRequest: the request went on, the answer is swallowed
};
} // namespace

CutProxy::CutProxy(int serverPort) : serverPort_(serverPort) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Port 0 lets the kernel choose; `getsockname` reads the chosen port back into `port_`.
    sockaddr_in a = loopback(0);
    socklen_t len = sizeof a;
    ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    ::listen(listen_, 16);
    // Started last, so `listen_` and `port_` are set before the thread uses them.
    thread_ = std::thread([this] { run(); });
}

CutProxy::~CutProxy() {
    stop_ = true;
    // `run` polls with a 20 ms timeout and checks `stop_` on every pass, so the join waits for at
    // most about one poll.
    thread_.join();
    ::close(listen_);
}

fb::ConnectOptions CutProxy::through(const ScratchDb& db) const {
    fb::ConnectOptions o = db.options();
    o.path = QStringLiteral("127.0.0.1/%1:%2").arg(port_).arg(db.file());
    return o;
}

void CutProxy::run() {
    std::vector<Pair> pairs;
    const auto closePair = [&](Pair& p) {
        // A reset rather than an orderly close: neither side waits for anything more.
        const linger hard{1, 0};
        for (int fd : {p.client, p.server}) {
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            ::close(fd);
        }
        p.client = p.server = -1;
    };
    char buf[65536];
    while (!stop_) {
        // `exchange` consumes the request, so one call to cut everything acts once, on the pairs
        // open at that moment.
        if (cutAll_.exchange(false)) {
            for (Pair& p : pairs)
                if (p.client >= 0) {
                    ++cuts_; // counted before the client can see it
                    closePair(p);
                }
        }
        // Closed pairs are dropped before the poll list is built, so pair i always matches fds[1 +
        // 2i] and fds[2 + 2i].
        std::erase_if(pairs, [](const Pair& p) { return p.client < 0; });
        std::vector<pollfd> fds{{listen_, POLLIN, 0}};
        for (const Pair& p : pairs) {
            fds.push_back({p.client, POLLIN, 0});
            fds.push_back({p.server, POLLIN, 0});
        }
        // On timeout or error the loop starts over, so `stop_` and `cutAll_` are still checked
        // every 20 ms.
        if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
        const size_t polled = pairs.size(); // a connection accepted below is polled next time
        if (fds[0].revents & POLLIN) {
            const int c = ::accept(listen_, nullptr, nullptr);
            // Counts every accept, including refused connections and ones whose server connect
            // fails.
            ++connections_;
            if (refuse_ && c >= 0) {
                const linger hard{1, 0};
                ::setsockopt(c, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                ::close(c);
                continue; // the open connections are served at the next poll
            }
            const int s = ::socket(AF_INET, SOCK_STREAM, 0);
            const sockaddr_in a = loopback(serverPort_);
            const int one = 1;
            ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            // The server connect blocks; if it fails both sockets are closed and the client sees
            // its connection end.
            if (c >= 0 && ::connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) {
                pairs.push_back({c, s});
            } else {
                if (c >= 0) ::close(c);
                ::close(s);
            }
        }
        for (size_t i = 0; i < polled; ++i) {
            Pair& p = pairs[i];
            const pollfd& fc = fds[1 + 2 * i];
            const pollfd& fs = fds[2 + 2 * i];
            if (p.client < 0) continue;
            // Hang-up and error are read too, so `recv` returns 0 or -1 and the pair is closed.
            if (fc.revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::recv(p.client, buf, sizeof buf, 0);
                if (n <= 0) {
                    closePair(p);
                    continue;
                }
                // The armed cut is used once and hits whichever pair sends next.
                const Cut cut = armed_.exchange(Cut::None);
                // The request is dropped unforwarded, so the server never sees it.
                if (cut == Cut::BeforeRequest) {
                    ++cuts_;
                    closePair(p);
                    continue;
                }
                // The request still goes to the server; the pair is reset as soon as the server
                // answers or closes.
                if (cut == Cut::AfterRequest) p.awaitingAnswer = true;
                if (!sendAll(p.server, buf, n)) {
                    closePair(p);
                    continue;
                }
            }
            if (fs.revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::recv(p.server, buf, sizeof buf, 0);
                if (n <= 0 || p.awaitingAnswer) {
                    // A cut is counted only when it actually hits a pending answer; a plain server
                    // close is not counted.
                    if (p.awaitingAnswer) ++cuts_;
                    closePair(p);
                    continue;
                }
                if (!sendAll(p.client, buf, n)) closePair(p);
            }
        }
    }
    // On stop, pairs still open are reset rather than left for the clients to time out.
    for (Pair& p : pairs)
        if (p.client >= 0) closePair(p);
}

} // namespace wg::test
