#pragma once
// Scratch databases on the test server: created for a test, dropped after it.
// The server comes from WG_FB_HOST (default 127.0.0.1/3057), its folder from WG_FB_DATA and the
// SYSDBA password from WG_FB_PASSWORD (scripts/firebird sets all three).
#include "db/Firebird.h"
#include "db/Query.h"

#include <QString>
#include <gtest/gtest.h>

namespace wg::test {

struct TestServer {
    static QString host();
    static QString dataDir();
    static QString password();
    static QString user() { return QStringLiteral("SYSDBA"); }
};

// Creates the role ADMINISTRATOR and grants it to SYSDBA (each in its own transaction).
void CreateAdministratorRole(fb::Attachment& a);

// A database created on the test server (dialect 3, WIN1250, role ADMINISTRATOR), dropped
// when the object goes. Creation failure is a test failure with the reason.
class ScratchDb {
public:
    explicit ScratchDb(const QString& tag = QStringLiteral("t"));
    // On another server (a private one): its server part ("127.0.0.1/port") and data folder.
    ScratchDb(const QString& tag, const QString& host, const QString& dataDir);
    ~ScratchDb();
    // A copy of a database file in the server's folder (on this machine), made while no connection
    // holds it: a prepared database for many tests (PreparedDb.h). Null, with the reason in
    // `error`, when the file cannot be copied.
    static std::unique_ptr<ScratchDb> copyOf(const QString& file, QString* error = nullptr);
    ScratchDb(const ScratchDb&) = delete;
    ScratchDb& operator=(const ScratchDb&) = delete;

    const QString& path() const { return path_; } // host:file, as DbPath
    const QString& file() const { return file_; } // the file on the server
    fb::ConnectOptions options(const QString& user = TestServer::user(),
                               const QString& password = TestServer::password()) const;

private:
    ScratchDb(const QString& file, bool);
    QString path_, file_;
};

// A test with a scratch database and the program's data module connected to it as SYSDBA,
// with the working state pointing at it (DbPath, DbUser, DbPass) and a temporary program folder.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs SQL that must succeed (DDL and fixtures), failing the test otherwise.
    void exec(const QString& sql);
    // The server the scratch database is made on (the shared test server unless a test says).
    virtual QString serverHost() const { return TestServer::host(); }
    virtual QString serverDataDir() const { return TestServer::dataDir(); }

    std::unique_ptr<ScratchDb> db;
    Tdm& q = dm();
    QString dir; // temporary program folder (ExeDir)
};

} // namespace wg::test
