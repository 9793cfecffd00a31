/*
 * Runs a private Firebird server through scripts/firebird, passing its folder, port and password
 * in WG_FB_* variables, and checks its state over loopback TCP. The constructor picks a folder per
 * process and per instance and a free port, then starts the server. start waits until a login
 * succeeds. kill sends SIGKILL to the pid read from server.pid and waits for the port to go quiet.
 */
#include "support/PrivateServer.h"

#include "support/ScratchDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <arpa/inet.h>
#include <csignal>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace wg::test {

int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    // Binding to port 0 lets the kernel choose a port, which getsockname then reads back; if
    // either call fails, 0 is returned.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

PrivateServer::PrivateServer() {
    // Keeps folders distinct when one process makes several servers, e.g. wg-private-fb-1234-1 and
    // then wg-private-fb-1234-2.
    static int n = 0;
    dir_ = QStringLiteral("/var/tmp/wg-private-fb-%1-%2").arg(QCoreApplication::applicationPid()).arg(++n);
    // Clears whatever an earlier run with the same pid and counter left behind.
    QDir(dir_).removeRecursively();
    port_ = FreePort();
    started_ = start();
    EXPECT_TRUE(started_) << "the private Firebird server on port " << port_ << " did not start";
}

PrivateServer::~PrivateServer() {
    stop();
    QDir(dir_).removeRecursively();
}

QString PrivateServer::host() const {
    return QStringLiteral("127.0.0.1/%1").arg(port_);
}

bool PrivateServer::script(const QString& command) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WG_FB_DIR"), dir_);
    env.insert(QStringLiteral("WG_FB_PORT"), QString::number(port_));
    env.insert(QStringLiteral("WG_FB_PASSWORD"), TestServer::password());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("bash"), {QStringLiteral(WG_SOURCE_DIR "/scripts/firebird"), command});
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    // A non-zero exit becomes a test failure carrying the script's standard error. A timeout kills
    // the script and returns false without adding a failure.
    if (p.exitCode() != 0)
        ADD_FAILURE() << "scripts/firebird " << command.toStdString() << ": "
                      << p.readAllStandardError().toStdString();
    return p.exitCode() == 0;
}

bool PrivateServer::listening() const {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port_));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

bool PrivateServer::start() {
    if (!script(QStringLiteral("start")) || !listening()) return false;
    // A listening port is not yet a server that serves: it is taken as started once it answers a
    // login (a services attach checks the user and password as an attach does).
    QElapsedTimer t;
    t.start();
    for (;;) {
        try {
            fb::checkService(host(), TestServer::user(), TestServer::password());
            return true;
        } catch (const fb::Error& e) {
            // Retries every 20 ms for up to 30 s, counted from the first time the port accepted a
            // connection.
            if (t.elapsed() > 30000) {
                ADD_FAILURE() << "the private Firebird server on port " << port_
                              << " listens but refuses a login: " << e.text().toStdString();
                return false;
            }
        }
        QThread::msleep(20);
    }
}

void PrivateServer::stop() {
    script(QStringLiteral("stop"));
}

void PrivateServer::kill() {
    QFile f(dir_ + QStringLiteral("/server.pid"));
    if (!f.open(QIODevice::ReadOnly)) return;
    const pid_t pid = f.readAll().trimmed().toInt();
    // A missing, unreadable or non-numeric pid file gives no pid, and then nothing is killed.
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    // Polls at most 200 times, 10 ms apart (about 2 s), then returns even if the port still
    // answers.
    for (int i = 0; i < 200 && listening(); ++i)
        QThread::msleep(10);
}

} // namespace wg::test
