#pragma once
// A Firebird server of a test's own, on a free loopback port and in a folder of its own (set up
// by scripts/firebird with WG_FB_PORT and WG_FB_DIR), which the test may kill, stop and start
// again. The shared test server is never touched.
#include "support/ScratchDb.h"

#include <QString>
#include <gtest/gtest.h>

namespace wg::test {

class PrivateServer {
public:
    // Starts the server; a failure is a test failure (started() says whether it runs).
    PrivateServer();
    // Stops it and removes its folder.
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    bool started() const { return started_; }
    int port() const { return port_; }
    QString host() const; // "127.0.0.1/port", the server part of a database path
    QString dataDir() const { return dir_ + QStringLiteral("/data"); }

    // kill -9 of the server process; returns once its port no longer answers.
    void kill();
    // Stops it the way an administrator does (SIGTERM, then SIGKILL after 5 s).
    void stop();
    // Starts it (again); returns once it answers a login. False when it did not start.
    bool start();
    bool listening() const;

private:
    bool script(const QString& command);
    QString dir_;
    int port_ = 0;
    bool started_ = false;
};

// A free TCP port on loopback (taken by binding port 0, then let go).
int FreePort();

// A database test fixture (a DbTest) moved onto a private server that the suite's tests share and
// may kill, stop and start; each test begins and ends with it running and the program's connection
// attached again.
template <class Base> class OnPrivateServer : public Base {
protected:
    static void SetUpTestSuite() { server = new PrivateServer; }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(server->started());
        if (!server->listening()) {
            ASSERT_TRUE(server->start());
        }
        Base::SetUp();
    }
    void TearDown() override {
        if (!server->listening()) server->start();
        this->q.probe();
        this->q.reconnect();
        Base::TearDown();
    }
    QString serverHost() const override { return server->host(); }
    QString serverDataDir() const override { return server->dataDir(); }

    static inline PrivateServer* server = nullptr;
};

} // namespace wg::test
