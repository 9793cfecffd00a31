/*
 * Keeps one prepared database per build of the test program in the server's data folder, and hands
 * each caller a fresh copy of it. A lock file named after the program's stem serialises
 * preparation across processes. Preparation happens on a work file that is renamed to the final
 * name only after `prepare` succeeds.
 */
#include "support/PreparedDb.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QUuid>

namespace wg::test {

namespace {
// Takes the first 10 hex digits of the SHA-1 of the UTF-8 text, which is short enough for a file
// name and the same for the same text.
QString hash(const QString& text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().left(10));
}

QString programPath() {
    const QString path = QCoreApplication::applicationFilePath();
    // Falls back to the link of the running executable when Qt gives an empty path.
    return path.isEmpty() ? QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath() : path;
}
} // namespace

std::unique_ptr<ScratchDb>
copyOfPrepared(const QString& name, const std::function<bool(const fb::ConnectOptions&, QString&)>& prepare,
               QString& error) {
    const QDir dir(TestServer::dataDir());
    // "p_<name>_<program>_<build>.fdb"
    const QString program = programPath();
    const QString stem = QStringLiteral("p_") + name + u'_' + hash(program) + u'_';
    const QString file = dir.filePath(
        stem + hash(QFileInfo(program).lastModified().toString(Qt::ISODateWithMs)) + QStringLiteral(".fdb"));
    QLockFile lock(dir.filePath(stem + QStringLiteral("lock")));
    lock.setStaleLockTime(15 * 60 * 1000);
    // Waits up to 15 minutes while another process prepares the same stem; a lock older than that
    // counts as stale and is taken over.
    if (!lock.tryLock(15 * 60 * 1000)) {
        error = QStringLiteral("the prepared database is locked: ") + lock.fileName();
        return nullptr;
    }
    if (!QFileInfo::exists(file)) {
        // Older builds' files go; the new one is made under a name of its own and renamed when whole.
        for (const QString& old : dir.entryList({stem + QStringLiteral("*.fdb")}, QDir::Files))
            QFile::remove(dir.filePath(old));
        const QString work =
            dir.filePath(QStringLiteral("w_") + QUuid::createUuid().toString(QUuid::Id128).left(16) +
                         QStringLiteral(".fdb"));
        fb::ConnectOptions o;
        o.path = TestServer::host() + u':' + work;
        o.user = TestServer::user();
        o.password = TestServer::password();
        bool ok = false;
        try {
            {
                fb::ConnectOptions c = o;
                c.role.clear();
                fb::Attachment a = fb::Attachment::create(c);
                CreateAdministratorRole(a);
            }
            ok = prepare(o, error);
        } catch (const fb::Error& e) {
            error = e.text();
        }
        // On a failed prepare or rename, the work database is dropped through the server and any
        // error from the drop is ignored. A failed rename sets its own message, since `prepare`
        // left `error` alone.
        if (!ok || !QFile::rename(work, file)) {
            if (ok) error = QStringLiteral("cannot rename ") + work;
            try {
                fb::Attachment(o).drop();
            } catch (...) {
            }
            return nullptr;
        }
    }
    return ScratchDb::copyOf(file, &error);
}

} // namespace wg::test
