/*
 * Provides path helpers, whole-file reading and writing in code page 1250, a case-insensitive file
 * lookup and the start of a detached program. AddSep and DropSep share sepFor to choose the
 * separator, and ForceDir relies on DropSep before it tests the folder. Reading text is
 * ReadFileBytes followed by the 1250 decoder. Writing encodes first, so the file is not touched
 * when a character does not fit.
 */
#include "core/Files.h"

#include "core/Cp1250.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

namespace wg {

namespace {
// An explicit separator wins; otherwise the path's own style decides, e.g. "C:\data" gives "\" and
// "/tmp" gives "/".
QString sepFor(const QString& path, const QString& sep) {
    if (!sep.isEmpty()) return sep;
    return path.contains(u'\\') ? QStringLiteral("\\") : QStringLiteral("/");
}
} // namespace

bool ForceDir(const QString& path) {
    if (path.isEmpty()) return false;
    // The trailing separator is dropped so "a/b/" and "a/b" are tested and created the same way.
    const QString dir = DropSep(path);
    if (QFileInfo(dir).isDir()) return true;
    return QDir().mkpath(dir);
}

QString AddSep(const QString& path, const QString& sep) {
    const QString s = sepFor(path, sep);
    if (path.isEmpty() || path.endsWith(u':') || path.endsWith(s)) return path;
    return path + s;
}

QString DropSep(const QString& path, const QString& sep) {
    const QString s = sepFor(path, sep);
    return path.endsWith(s) ? path.left(path.size() - s.size()) : path;
}

QByteArray ReadFileBytes(const QString& path) {
    if (!QFileInfo(path).isFile()) return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

QString ReadFileText(const QString& path) {
    return fromCp1250(ReadFileBytes(path));
}

bool WriteFileText(const QString& text, const QString& path, QString* error) {
    QChar bad;
    const auto bytes = toCp1250(text, &bad);
    if (!bytes) {
        if (error)
            *error = QStringLiteral("Znak \"%1\" nie mieści się w stronie kodowej 1250 (%2)").arg(bad, path);
        return false;
    }
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a short
    // write or a failed commit leaves the old file intact.
    if (f.open(QIODevice::WriteOnly) && f.write(*bytes) == bytes->size() && f.commit()) return true;
    if (error) *error = path + QStringLiteral(": ") + f.errorString();
    return false;
}

QString FindFileNoCase(const QString& dir, const QString& name) {
    const QString folder = dir.isEmpty() ? QStringLiteral(".") : dir;
    const QString exact = QDir(folder).filePath(name);
    if (QFileInfo(exact).isFile()) return exact;
    // Hidden and system entries are listed too, so a case variant of such a file is still found;
    // the first case-insensitive match in the listing is returned.
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return QDir(folder).filePath(e);
    return {};
}

bool RunProgram(const QString& program, const QStringList& arguments, QString* error) {
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    // startDetached does not wait for the program, and the started process outlives this QProcess
    // object.
    if (p.startDetached()) return true;
    if (error) *error = program + QStringLiteral(": ") + p.errorString();
    return false;
}

} // namespace wg
