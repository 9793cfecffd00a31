/*
 * Reads named SQL scripts from the resource directory ":/catalogue/" as lists of lines, and lists
 * the script names found there, sorted by file name.
 */
#include "schema/Catalogue.h"

#include <QDir>
#include <QFile>

namespace wg::schema {

namespace {
const QString kRoot = QStringLiteral(":/catalogue/");
}

QStringList DajSkrypt(const QString& name) {
    const QString n = name.trimmed().toUpper();
    // A name containing '/' or '.' gets an empty list, so only files directly under the root are
    // opened.
    if (n.isEmpty() || n.contains('/') || n.contains('.')) return {};
    QFile f(kRoot + n + QStringLiteral(".sql"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString text = QString::fromUtf8(f.readAll());
    text.remove('\r');
    QStringList lines = text.split('\n');
    // Trailing blank lines are dropped, so an empty file also gives an empty list.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList catalogueNames() {
    QStringList out;
    for (const QString& f : QDir(kRoot).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        out << f.chopped(4);
    return out;
}

} // namespace wg::schema
