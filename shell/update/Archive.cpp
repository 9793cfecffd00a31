/*
 * Extracts one named file from a ZIP archive held in memory, using libzip. ExtractBareFile first
 * checks every entry name with UnsafeEntryName and refuses the archive if any name fails. It then
 * streams the first entry whose whole name matches, letter case aside, into a QSaveFile and checks
 * the byte count against the entry's recorded size. Only after that does it commit and add execute
 * permission.
 */
#include "shell/update/Archive.h"

#include <QFile>
#include <QSaveFile>
#include <memory>
#include <zip.h>

namespace wg {

namespace {
using Zip = std::unique_ptr<zip_t, decltype(&zip_discard)>;
using ZipFile = std::unique_ptr<zip_file_t, decltype(&zip_fclose)>;

QString zipError(zip_error_t* e) {
    return QString::fromLocal8Bit(zip_error_strerror(e));
}
} // namespace

bool UnsafeEntryName(const QString& name) {
    // Names that start with either slash are unsafe, and so are names whose second character is a
    // colon, such as "C:x".
    if (name.startsWith(u'/') || name.startsWith(u'\\') || (name.size() > 1 && name[1] == u':')) return true;
    // Backslashes are treated as separators, so "a\..\b" is caught just like "a/../b".
    for (const QString& part : QString(name).replace(u'\\', u'/').split(u'/'))
        if (part == QStringLiteral("..")) return true;
    return false;
}

bool ExtractBareFile(const QByteArray& archive, const QString& archiveName, const QString& fileName,
                     const QString& target, QString* error) {
    const auto fail = [&](const QString& text) {
        if (error) *error = text;
        return false;
    };
    zip_error_t ze;
    zip_error_init(&ze);
    // With a last-but-one argument of 0 the source reads the QByteArray's bytes in place and does
    // not free them, so archive must outlive zip.
    zip_source_t* src = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &ze);
    Zip zip(src ? zip_open_from_source(src, ZIP_RDONLY, &ze) : nullptr, zip_discard);
    if (!zip) {
        // If zip_open_from_source fails, the caller still owns the source and frees it here. On
        // success the archive owns it and zip_discard releases it.
        if (src) zip_source_free(src);
        const QString why = zipError(&ze);
        zip_error_fini(&ze);
        return fail(QStringLiteral("Nie można otworzyć archiwum ") + archiveName + QStringLiteral(" (") +
                    why + u')');
    }
    zip_error_fini(&ze);

    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    zip_int64_t found = -1;
    // The scan goes through all entries even after a match, so an unsafe name anywhere fails the
    // whole archive.
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(zip.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS));
        if (UnsafeEntryName(name))
            return fail(QStringLiteral("Archiwum ") + archiveName +
                        QStringLiteral(" zawiera niedozwoloną nazwę pliku \"") + name + QStringLiteral("\""));
        // The whole entry name is compared, so "dir/setup.exe" does not match "setup.exe". Only
        // the first match is used.
        if (found < 0 && name.compare(fileName, Qt::CaseInsensitive) == 0) found = i;
    }
    if (found < 0)
        return fail(QStringLiteral("W archiwum ") + archiveName + QStringLiteral(" nie ma pliku ") +
                    fileName);

    zip_stat_t zs;
    ZipFile in(zip_fopen_index(zip.get(), zip_uint64_t(found), 0), zip_fclose);
    // The entry's size must be known, because it is checked against the copied byte count after
    // the loop.
    if (!in || zip_stat_index(zip.get(), zip_uint64_t(found), 0, &zs) != 0 || !(zs.valid & ZIP_STAT_SIZE))
        return fail(QStringLiteral("Nie można rozpakować pliku ") + fileName +
                    QStringLiteral(" z archiwum ") + archiveName + QStringLiteral(" (") +
                    QString::fromLocal8Bit(zip_strerror(zip.get())) + u')');
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) return fail(target + QStringLiteral(": ") + out.errorString());
    char buf[65536];
    zip_uint64_t total = 0;
    // zip_fread returns 0 at the end of the entry and a negative count on a read error.
    for (zip_int64_t n; (n = zip_fread(in.get(), buf, sizeof buf)) != 0; total += zip_uint64_t(n)) {
        if (n < 0 || out.write(buf, n) != n)
            return fail(QStringLiteral("Nie można rozpakować pliku ") + fileName +
                        QStringLiteral(" z archiwum ") + archiveName + QStringLiteral(" (") +
                        QString::fromLocal8Bit(zip_file_strerror(in.get())) + u')');
    }
    // A copy that ends early with no reported error still fails here. For example, 60000 bytes
    // written for an entry recorded as 65536 bytes.
    if (total != zs.size)
        return fail(QStringLiteral("Plik ") + fileName + QStringLiteral(" w archiwum ") + archiveName +
                    QStringLiteral(" jest niepełny"));
    // Until commit the target keeps its old contents; every earlier return discards the temporary
    // file.
    if (!out.commit()) return fail(target + QStringLiteral(": ") + out.errorString());
    // Execute permission for owner, group and others is added on top of the permissions the
    // committed file already has.
    QFile::setPermissions(target,
                          QFile::permissions(target) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    return true;
}

} // namespace wg
