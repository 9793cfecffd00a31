/*
 * Makes and removes uniquely named folders under the system temporary folder.
 */
#include "support/TempDir.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

namespace wg::test {

QString makeTempDir(const QString& tag) {
    const QString path = QDir::tempPath() + QStringLiteral("/wg_") + tag + '_' +
                         QUuid::createUuid().toString(QUuid::Id128).left(12) + '/';
    QDir().mkpath(path);
    return path;
}

void removeTempDir(const QString& path) {
    // Removes only paths that carry makeTempDir's prefix, so an empty or foreign path is left
    // alone.
    if (path.startsWith(QDir::tempPath() + QStringLiteral("/wg_"))) QDir(path).removeRecursively();
}

} // namespace wg::test
