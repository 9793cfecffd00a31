#pragma once
// The program archive: a ZIP from which exactly one file is taken, by its bare name.
#include <QByteArray>
#include <QString>

namespace wg {

// Writes the entry whose name is `fileName` (no folder, letter case aside) of the ZIP archive held
// in `archive` to `target` (replaced whole, made executable). An archive holding any name that is
// absolute, has a drive, or has a ".." part is refused whole, so nothing is ever written outside
// the target's folder. False with a Polish `error` naming `archiveName`.
bool ExtractBareFile(const QByteArray& archive, const QString& archiveName, const QString& fileName,
                     const QString& target, QString* error);

// A name that could lead out of the folder it is unpacked into.
bool UnsafeEntryName(const QString& name);

} // namespace wg
