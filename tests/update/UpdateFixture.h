#pragma once
// A program folder with its configuration, a local FTP server (pyftpdlib) with the plant's folder
// "aktualizacje/9137/WAGORW/", the maker's key pair, signed archives, and notices recorded.
#include "shell/update/Updater.h"
#include "support/NoticeRecorder.h"

#include <QMap>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace wg::test {

// pyftpdlib serving `root` to one user on a free port of 127.0.0.1; stopped by the destructor.
class FtpServer {
public:
    FtpServer(const QString& root, const QString& user, const QString& password,
              const QString& layout = QStringLiteral("unix"));
    ~FtpServer();
    int port() const { return port_; }
    // One line per connection ("connect") and per refused login ("login failed").
    QStringList log() const;

private:
    QProcess p_;
    QString log_;
    int port_ = 0;
};

// A ZIP archive with the given entries (name, content).
QByteArray MakeZip(const QList<std::pair<QString, QByteArray>>& entries);
QByteArray ReadBytes(const QString& path);
void WriteBytes(const QString& path, const QByteArray& bytes);

class UpdateTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the configuration: [Update] from `ini` (pointing at the server once it runs), then
    // runs the start-up configuration on it.
    void configure();
    // Starts the server with the user's password and a listing layout.
    void serve(const QString& password = QStringLiteral("tajne"),
               const QString& layout = QStringLiteral("unix"));
    // Publishes a file in the plant's folder (or another folder of the server).
    void publish(const QString& name, const QByteArray& bytes,
                 const QString& folder = QStringLiteral("aktualizacje/9137/WAGORW"));
    void publishVersion(const QString& text) { publish(kVersionFile, text.toUtf8()); }
    // Publishes the archive and its signature made with the maker's key.
    void publishSigned(const QByteArray& archive);
    // An updater of the program folder; the replacement script waits for process `pid`. Scripts
    // and programs are recorded instead of run.
    std::unique_ptr<Updater> updater(qint64 pid = 0);
    QString logText() const; // the day's local log

    QString root, ftp, exeDir, program;
    QMap<QString, QString> ini;       // [Update]
    QByteArray privateKey, publicKey; // the maker's
    std::unique_ptr<FtpServer> server;
    std::shared_ptr<NoticeRecorder> notices = std::make_shared<NoticeRecorder>();
    QStringList scriptsRun, programsStarted;
};

} // namespace wg::test
