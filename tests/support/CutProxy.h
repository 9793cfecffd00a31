#pragma once
// A TCP proxy on loopback in front of a server, on a thread of its own, that a test uses to break
// a connection at a chosen moment: the next request a client sends is either passed on and its
// answer swallowed, or swallowed itself; then both sides of that connection are closed. The client
// sees its connection broken; the server sees it closed after (or without) the request.
#include "db/Firebird.h"

#include <atomic>
#include <memory>
#include <thread>

namespace wg::test {

class ScratchDb;

class CutProxy {
public:
    explicit CutProxy(int serverPort);
    ~CutProxy();
    CutProxy(const CutProxy&) = delete;
    CutProxy& operator=(const CutProxy&) = delete;

    int port() const { return port_; }
    // The options of a connection to `db` that goes through this proxy.
    fb::ConnectOptions through(const ScratchDb& db) const;

    enum class Cut {
        None,
        AfterRequest,  // the request reaches the server, its answer never reaches the client
        BeforeRequest, // the request never reaches the server
    };
    // Applies to the next data a client sends.
    void arm(Cut cut) { armed_ = cut; }
    // Closes every connection now.
    void cutAll() { cutAll_ = true; }
    // While on, the server seems away: a new connection is accepted and closed at once (an attach
    // attempt fails with a network error); the connections already open are left alone.
    void refuse(bool on) { refuse_ = on; }
    // Connections cut so far, and connections clients opened (attach attempts).
    int cuts() const { return cuts_; }
    int connections() const { return connections_; }

private:
    void run();
    int port_ = 0, serverPort_ = 0, listen_ = -1;
    std::atomic<Cut> armed_{Cut::None};
    std::atomic<bool> cutAll_{false}, refuse_{false}, stop_{false};
    std::atomic<int> cuts_{0}, connections_{0};
    std::thread thread_;
};

} // namespace wg::test
