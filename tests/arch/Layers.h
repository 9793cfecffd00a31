#pragma once
// The layer table of ARCHITECTURE.md (section "Layers": one row per folder with the folders it may
// include) and the checks of the sources and CMake files against it.
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

namespace wg::arch {

struct LayerTable {
    QMap<QString, QStringList> rows; // folder ("ops/ui", no trailing slash) -> folders it may use
    QSet<QString> any;               // folders that may use every folder ("any")
    QStringList errors;              // rows that could not be read
};

// Reads the table of the "## Layers" section: rows "| `folder/` | `a/`, `b/` |", "—" for none,
// "any" for every folder. A folder named in a row must have a row of its own.
LayerTable parseLayerTable(const QString& markdown);

// The row a file belongs to: the longest row folder that starts its path (relative to the root,
// "/" separated); empty when no row does.
QString folderOf(const LayerTable& t, const QString& path);
bool mayUse(const LayerTable& t, const QString& from, const QString& to);

// Every cycle of the table (a folder reaching itself through other rows), as "a/ -> b/ -> a/".
QStringList tableCycles(const LayerTable& t);

// Every `#include "…"` of the C++ sources under `root` (build folders and hidden folders skipped)
// that names a file of a folder its own folder may not use, as "file:line: …", and every folder
// holding sources without a row. Sorted.
QStringList checkIncludes(const LayerTable& t, const QString& root);

// Every target_link_libraries of a CMakeLists.txt under `root` that links a project target (one
// added by add_library/add_executable) of a folder the linking target's folder may not use. Sorted.
QStringList checkLinks(const LayerTable& t, const QString& root);

} // namespace wg::arch
