/*
 * Creates, copies and drops scratch databases on the test server, and sets up the DbTest fixture
 * around them. The server address, data folder and password come from the environment, with fixed
 * defaults. Each database gets a random 16-character file name and is dropped by the ScratchDb
 * destructor. DbTest points the program's global state at a temporary folder and at the new
 * database before it connects the data module.
 */
#include "support/ScratchDb.h"

#include "core/State.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QFile>
#include <QUuid>

namespace wg::test {

namespace {
QString env(const char* name, const char* def) {
    const QByteArray v = qgetenv(name);
    // An empty variable counts as unset, so the default applies.
    return v.isEmpty() ? QString::fromLatin1(def) : QString::fromLocal8Bit(v);
}
} // namespace

QString TestServer::host() {
    return env("WG_FB_HOST", "127.0.0.1/3057");
}
QString TestServer::dataDir() {
    return env("WG_FB_DATA", "/var/tmp/wagorinal-fb/data");
}
QString TestServer::password() {
    return env("WG_FB_PASSWORD", "tollbrick");
}

void CreateAdministratorRole(fb::Attachment& a) {
    for (const char* sql : {"create role ADMINISTRATOR", "grant ADMINISTRATOR to SYSDBA"}) {
        fb::Transaction tr(a);
        fb::executeImmediate(a, tr, QString::fromLatin1(sql));
        tr.commit();
    }
}

ScratchDb::ScratchDb(const QString& tag) : ScratchDb(tag, TestServer::host(), TestServer::dataDir()) {}

ScratchDb::ScratchDb(const QString& tag, const QString& host, const QString& dataDir) {
    file_ = dataDir + '/' + tag + '_' + QUuid::createUuid().toString(QUuid::Id128).left(16) +
            QStringLiteral(".fdb");
    path_ = host + ':' + file_;
    try {
        fb::ConnectOptions o = options();
        // The creating attachment carries no role, because ADMINISTRATOR is made only afterwards
        // on it.
        o.role.clear();
        fb::Attachment a = fb::Attachment::create(o);
        CreateAdministratorRole(a);
    } catch (const fb::Error& e) {
        ADD_FAILURE() << "Cannot create a scratch database on the test server " << host.toStdString()
                      << " (start it with scripts/firebird start): " << e.text().toStdString();
        // Rethrown after the report: the constructor does not finish, so no destructor runs and no
        // drop is tried.
        throw;
    }
}

// Wraps an existing file without creating anything; the bool only tells this overload apart. The
// destructor still drops the file.
ScratchDb::ScratchDb(const QString& file, bool) : path_(TestServer::host() + ':' + file), file_(file) {}

std::unique_ptr<ScratchDb> ScratchDb::copyOf(const QString& original, QString* error) {
    const QString file = TestServer::dataDir() + QStringLiteral("/c_") +
                         QUuid::createUuid().toString(QUuid::Id128).left(16) + QStringLiteral(".fdb");
    QFile source(original);
    // QFile::copy fails when the target already exists, so the random name also keeps concurrent
    // copies apart.
    if (!source.copy(file)) {
        if (error) *error = source.errorString();
        return nullptr;
    }
    return std::unique_ptr<ScratchDb>(new ScratchDb(file, true));
}

ScratchDb::~ScratchDb() {
    try {
        fb::Attachment a(options());
        a.drop();
    } catch (const fb::Error& e) {
        ADD_FAILURE() << "Cannot drop scratch database " << file_.toStdString() << ": "
                      << e.text().toStdString();
    }
}

fb::ConnectOptions ScratchDb::options(const QString& user, const QString& password) const {
    fb::ConnectOptions o;
    o.path = path_;
    o.user = user;
    o.password = password;
    return o;
}

void DbTest::SetUp() {
    // Resets the state before any field is set, so nothing from an earlier test carries over.
    // HistDir and HistFile lie inside the temporary folder, whose path ends with '/'.
    resetState();
    dir = makeTempDir(QStringLiteral("db"));
    st().ExeDir = dir;
    st().HistDir = dir + QStringLiteral("Hist/");
    st().HistFile = dir + QStringLiteral("log.txt");
    db = std::make_unique<ScratchDb>(QStringLiteral("t"), serverHost(), serverDataDir());
    st().DbPath = db->path();
    st().DbUser = TestServer::user();
    st().DbPass = TestServer::password();
    ASSERT_TRUE(q.connectWith(db->options())) << q.LastError.toStdString();
}

void DbTest::TearDown() {
    // Disconnects first, because the drop in ~ScratchDb cannot succeed while this attachment still
    // holds the database.
    q.disconnect();
    db.reset();
    removeTempDir(dir);
}

void DbTest::exec(const QString& sql) {
    ASSERT_TRUE(q.RunSQL(sql)) << sql.toStdString() << "\n" << q.LastError.toStdString();
}

} // namespace wg::test
