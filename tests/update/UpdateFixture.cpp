/*
 * Sets up what every update test shares: a fresh temporary root holding a served FTP tree and a
 * program folder, a newly generated key pair, and an [Update] map that configure() writes into
 * WRB.ini. serve() starts a python FTP server over root/ftp and puts its port into that map, so it
 * has to run before configure() for the port to reach the configuration. publish() and
 * publishSigned() write files into the served tree. updater() builds an Updater from the loaded
 * state, with script and program launches swapped for recording lambdas. TearDown stops the server
 * before it resets state and deletes the root.
 */
#include "UpdateFixture.h"

#include "core/Config.h"
#include "core/Cp1250.h"
#include "core/State.h"
#include "shell/update/Signature.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <zip.h>

namespace wg::test {

FtpServer::FtpServer(const QString& root, const QString& user, const QString& password, const QString& layout)
    : log_(root + QStringLiteral("connections.log")) {
    // The script named by WG_FTP_SERVER runs under the system python3, and the first line it
    // prints to standard output is read as its port.
    p_.setProgram(QStringLiteral("/usr/bin/python3"));
    p_.setArguments({QStringLiteral(WG_FTP_SERVER), QStringLiteral("--root"), root + QStringLiteral("ftp"),
                     QStringLiteral("--user"), user, QStringLiteral("--password"), password,
                     QStringLiteral("--log"), log_, QStringLiteral("--layout"), layout});
    p_.start();
    // Allows 10 s to start and 15 s for the first output. readLine reads standard output, and
    // toInt gives 0 for text that is not a number, so port_ stays 0 on any of these failures.
    if (p_.waitForStarted(10000) && p_.waitForReadyRead(15000)) port_ = p_.readLine().trimmed().toInt();
    // Adds a non-fatal gtest failure, so the test goes on with port 0.
    if (!port_) ADD_FAILURE() << "FTP server did not start: " << p_.readAllStandardError().toStdString();
}

FtpServer::~FtpServer() {
    // On Unix kill() sends SIGKILL. Waiting reaps the process before TearDown removes the root it
    // logs into.
    p_.kill();
    p_.waitForFinished(5000);
}

QStringList FtpServer::log() const {
    // Rereads the whole file on each call, so the list grows over a test. A missing log gives an
    // empty list.
    return QString::fromUtf8(ReadBytes(log_)).split(u'\n', Qt::SkipEmptyParts);
}

QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    // A missing or unopenable file gives empty bytes, which look the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    // Creates parent folders first, so tests can publish into folders the server has never made.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A fatal assertion in a void helper returns only from the helper. The write is skipped and
    // the caller keeps running.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

QByteArray MakeZip(const QList<std::pair<QString, QByteArray>>& entries) {
    zip_error_t err;
    zip_error_init(&err);
    // An empty, growable memory buffer becomes the archive's store. zip_source_keep adds a
    // reference so the buffer outlives zip_close, which would otherwise free it with the archive.
    zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
    zip_source_keep(src);
    // ZIP_TRUNCATE starts from an empty archive in that buffer.
    zip_t* z = zip_open_from_source(src, ZIP_TRUNCATE, &err);
    for (const auto& [name, data] : entries) {
        // With freep 0 the source points at the QByteArray's data, which must stay valid until
        // zip_close writes it. ZIP_FL_OVERWRITE makes a repeated name replace the earlier entry.
        zip_source_t* s = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
        zip_file_add(z, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    }
    // zip_close writes the finished archive into src, and its bytes are then read back in
    // 4096-byte chunks.
    zip_close(z);
    QByteArray out;
    zip_source_open(src);
    char buf[4096];
    // Ends on 0 (end of data) or a negative value (error).
    for (zip_int64_t n; (n = zip_source_read(src, buf, sizeof buf)) > 0;)
        out.append(buf, n);
    zip_source_close(src);
    // Drops the reference from zip_source_keep, which frees the buffer.
    zip_source_free(src);
    zip_error_fini(&err);
    return out;
}

void UpdateTest::SetUp() {
    // Resets come before the presenter is set, so nothing from an earlier test leaks in. TearDown
    // repeats the resets in reverse order.
    resetState();
    resetNotices();
    setNoticePresenter(notices);
    root = makeTempDir(QStringLiteral("update"));
    ftp = root + QStringLiteral("ftp/");
    // Blanks, an apostrophe and a dollar sign: every path of the script must be quoted.
    exeDir = root + QStringLiteral("Program 'wagi' $HOME/");
    program = exeDir + QStringLiteral("wagorinal");
    // Creates the plant folder inside the served tree. It is also the default folder of publish().
    QDir().mkpath(ftp + QStringLiteral("aktualizacje/9137/WAGORW"));
    // The installed program is a tiny shell script. The install tests compare it with the same
    // bytes, kOld.
    WriteBytes(program, "#!/bin/sh\necho stara wersja\n");
    // A new pair for each test. Its public key becomes PublicKey in the ini, so only archives
    // signed with privateKey match it.
    const auto kp = sig::GenerateKeyPair();
    ASSERT_TRUE(kp);
    privateKey = kp->privatePem;
    publicKey = kp->publicKey;
    // No Port entry yet; serve() adds it.
    ini = {{QStringLiteral("Host"), QStringLiteral("127.0.0.1")},
           {QStringLiteral("User"), QStringLiteral("wagi")},
           {QStringLiteral("Password"), QStringLiteral("tajne")},
           {QStringLiteral("Folder"), QStringLiteral("/aktualizacje")},
           {QStringLiteral("Client"), QStringLiteral("9137")},
           {QStringLiteral("PublicKey"), sig::PublicKeyText(publicKey)},
           {QStringLiteral("SupportTool"), QStringLiteral("pomoc-zdalna")},
           {QStringLiteral("SupportFolder"), QStringLiteral("/pomoc")},
           {QStringLiteral("Timeout"), QStringLiteral("5")}};
}

void UpdateTest::TearDown() {
    // The server goes first, while the root it logs into still exists.
    server.reset();
    resetNotices();
    resetState();
    removeTempDir(root);
}

void UpdateTest::serve(const QString& password, const QString& layout) {
    // The new server is built before the assignment destroys the old one, so for a moment both
    // run.
    server = std::make_unique<FtpServer>(root, QStringLiteral("wagi"), password, layout);
    // Only the map changes here; the next configure() call writes the port out.
    ini[QStringLiteral("Port")] = QString::number(server->port());
}

void UpdateTest::configure() {
    // CR LF line ends and a fixed [Main] section come first. The [Update] keys follow in QMap's
    // sorted key order, not in the order they were added.
    QByteArray text = "[Main]\r\nUser=SYSDBA\r\n[Update]\r\n";
    for (auto it = ini.begin(); it != ini.end(); ++it)
        text += (it.key() + u'=' + it.value()).toUtf8() + "\r\n";
    WriteBytes(exeDir + QStringLiteral("WRB.ini"), text);
    // The file is written first, so InitConfig, given exeDir, reads this configuration.
    InitConfig(ConfigOverrides{exeDir, program});
}

void UpdateTest::publish(const QString& name, const QByteArray& bytes, const QString& folder) {
    // folder is relative to the served root and has no trailing slash. Publishing a name again
    // overwrites the file.
    WriteBytes(ftp + folder + u'/' + name, bytes);
}

void UpdateTest::publishSigned(const QByteArray& archive) {
    // The signature covers exactly these bytes. Republishing only the archive afterwards leaves a
    // signature that no longer matches.
    publish(QStringLiteral("WAGORINAL.zip"), archive);
    const auto signature = sig::Sign(privateKey, archive);
    // If signing fails, the helper returns with the archive published but unsigned.
    ASSERT_TRUE(signature);
    publish(QStringLiteral("WAGORINAL.zip.sig"), sig::SignatureFile(*signature));
}

std::unique_ptr<Updater> UpdateTest::updater(qint64 pid) {
    // Settings come from the state that configure() loaded, so configure() must come first. The
    // target's arguments, --exedir exeDir, are the ones the install test later sees the new
    // program started with.
    auto u = std::make_unique<Updater>(
        UpdateSettings::Load(st().Ini),
        UpdateTarget::FromState(program, pid, {QStringLiteral("--exedir"), exeDir}));
    // Both hooks only record and report success. Nothing runs inside Updater; tests run the script
    // themselves with /bin/sh.
    u->runScript = [this](const QString& s) {
        scriptsRun << s;
        return true;
    };
    u->startProgram = [this](const QString& p) {
        programsStarted << p;
        return true;
    };
    return u;
}

QString UpdateTest::logText() const {
    // The history file is read back as code page 1250.
    return fromCp1250(ReadBytes(st().HistFile));
}

} // namespace wg::test
