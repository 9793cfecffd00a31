/*
 * Checks the source tree against the layer table in ARCHITECTURE.md. parseLayerTable reads the "##
 * Layers" section into rows that map each folder to the folders it may use, plus the folders that
 * may use any; tableCycles finds loops among the rows. checkIncludes and checkLinks place each
 * source file or CMake target in its deepest listed folder and report each quoted include or link
 * that mayUse refuses, sorted.
 */
#include "arch/Layers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>

namespace wg::arch {

namespace {

// Turns a cell such as "`shell/update/`" into "shell/update": the backquotes go only when
// something lies between them, and then every trailing slash goes.
QString folderName(QString cell) {
    cell = cell.trimmed();
    if (cell.startsWith(QLatin1Char('`')) && cell.endsWith(QLatin1Char('`')) && cell.size() > 2)
        cell = cell.mid(1, cell.size() - 2);
    while (cell.endsWith(QLatin1Char('/')))
        cell.chop(1);
    return cell;
}

QString shown(const QString& folder) {
    return folder + QLatin1Char('/');
}

QString shownList(const QStringList& folders) {
    if (folders.isEmpty()) return QStringLiteral("—");
    QStringList out;
    for (const QString& f : folders)
        out << shown(f);
    return out.join(QStringLiteral(", "));
}

// Hidden folders and any folder whose name starts with "build" (build, build-debug) are never
// walked.
bool skippedDir(const QString& name) {
    return name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1String("build"));
}

// Files under root whose names match, relative to root, skipping build and hidden folders.
QStringList filesUnder(const QString& root, const QStringList& patterns) {
    QStringList out;
    // A std::function lets the lambda call itself; rel is relative to root and is empty at the
    // top.
    std::function<void(const QString&)> walk = [&](const QString& rel) {
        const QDir dir(rel.isEmpty() ? root : root + QLatin1Char('/') + rel);
        for (const QFileInfo& fi : dir.entryInfoList(patterns, QDir::Files)) {
            out << (rel.isEmpty() ? fi.fileName() : rel + QLatin1Char('/') + fi.fileName());
        }
        for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (skippedDir(sub)) continue;
            walk(rel.isEmpty() ? sub : rel + QLatin1Char('/') + sub);
        }
    };
    walk(QString());
    out.sort();
    return out;
}

QStringList linesOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
}

// The file an include names, relative to root: beside the including file, then in tests/ for a
// test (its include folder), then from the root. Empty when none exists (a generated file).
QString resolve(const QString& root, const QString& includer, const QString& name) {
    // For "core/Cp1250.h" included by tests/app/ProgramTest.cpp, this tries tests/app/core/, then
    // tests/core/, then core/. A file directly in root has the base ".", which is handled like the
    // empty base.
    QStringList bases{QFileInfo(includer).path()};
    if (includer.startsWith(QLatin1String("tests/"))) bases << QStringLiteral("tests");
    bases << QString();
    for (const QString& base : bases) {
        const QString rel = QDir::cleanPath(
            base.isEmpty() || base == QLatin1String(".") ? name : base + QLatin1Char('/') + name);
        if (!rel.startsWith(QLatin1String("../")) && QFileInfo::exists(root + QLatin1Char('/') + rel))
            return rel;
    }
    return {};
}

} // namespace

LayerTable parseLayerTable(const QString& markdown) {
    LayerTable t;
    bool inSection = false;
    const QStringList lines = markdown.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.startsWith(QLatin1String("#"))) {
            // Any heading opens or closes the section, so tables under other headings are ignored.
            inSection = line == QLatin1String("## Layers");
            continue;
        }
        if (!inSection || !line.startsWith(QLatin1Char('|'))) continue;
        QStringList cells = line.split(QLatin1Char('|'));
        // Splitting "| `a/` | `b/` |" gives four cells, the outer two empty; fewer than four means
        // the row has under two cells.
        if (cells.size() < 4) {
            t.errors << QStringLiteral("ARCHITECTURE.md:%1: a row needs two cells").arg(i + 1);
            continue;
        }
        const QString first = cells[1].trimmed();
        if (!first.startsWith(QLatin1Char('`'))) continue; // heading and rule rows
        const QString folder = folderName(first);
        if (t.rows.contains(folder) || t.any.contains(folder)) {
            t.errors << QStringLiteral("ARCHITECTURE.md:%1: %2 has two rows").arg(i + 1).arg(shown(folder));
            continue;
        }
        const QString uses = cells[2].trimmed();
        if (uses == QLatin1String("any")) {
            t.any.insert(folder);
            // An any folder also gets an empty row, so it counts as known and adds no edges to the
            // cycle search, while mayUse lets it use everything.
            t.rows.insert(folder, {});
            continue;
        }
        QStringList allowed;
        if (uses != QStringLiteral("—")) {
            for (const QString& cell : uses.split(QLatin1Char(','))) {
                const QString c = cell.trimmed();
                if (!c.startsWith(QLatin1Char('`')) || !c.endsWith(QLatin1Char('`'))) {
                    t.errors
                        << QStringLiteral("ARCHITECTURE.md:%1: \"%2\" is not a `folder/`").arg(i + 1).arg(c);
                    continue;
                }
                allowed << folderName(c);
            }
        }
        t.rows.insert(folder, allowed);
    }
    // This runs after all rows are read, because a row may name a folder listed further down.
    for (auto it = t.rows.cbegin(); it != t.rows.cend(); ++it)
        for (const QString& used : it.value())
            if (!t.rows.contains(used))
                t.errors << QStringLiteral("ARCHITECTURE.md: the row of %1 names %2, which has no row")
                                .arg(shown(it.key()), shown(used));
    return t;
}

QString folderOf(const LayerTable& t, const QString& path) {
    QString best;
    for (auto it = t.rows.cbegin(); it != t.rows.cend(); ++it) {
        const QString& f = it.key();
        // The longest prefix wins: for shell/update/Updater.h with rows shell and shell/update,
        // the result is shell/update. The result is empty when no row matches, as for a file
        // directly in root.
        if (path.startsWith(f + QLatin1Char('/')) && f.size() > best.size()) best = f;
    }
    return best;
}

bool mayUse(const LayerTable& t, const QString& from, const QString& to) {
    // Uses are not transitive: a folder may use its own folder, what its own row names, or
    // anything when it is in any.
    return from == to || t.any.contains(from) || t.rows.value(from).contains(to);
}

QStringList tableCycles(const LayerTable& t) {
    QStringList out;
    QSet<QString> done;
    QStringList stack;
    // Depth-first: stack is the current path and done holds the folders fully explored. Reaching a
    // folder already on the stack reports the path from it back to itself, such as a/ -> b/ -> a/;
    // self-uses are skipped because mayUse allows them anyway.
    std::function<void(const QString&)> visit = [&](const QString& f) {
        const qsizetype at = stack.indexOf(f);
        if (at >= 0) {
            QStringList cycle = stack.mid(at);
            cycle << f;
            QStringList names;
            for (const QString& c : cycle)
                names << shown(c);
            out << names.join(QStringLiteral(" -> "));
            return;
        }
        if (done.contains(f)) return;
        stack << f;
        for (const QString& used : t.rows.value(f))
            if (used != f) visit(used);
        stack.removeLast();
        done.insert(f);
    };
    for (auto it = t.rows.cbegin(); it != t.rows.cend(); ++it)
        visit(it.key());
    return out;
}

QStringList checkIncludes(const LayerTable& t, const QString& root) {
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"));
    QStringList bad;
    QSet<QString> unknownDirs;
    for (const QString& file : filesUnder(root, {"*.cpp", "*.h", "*.hpp", "*.cc"})) {
        const QString from = folderOf(t, file);
        if (from.isEmpty()) {
            const QString dir = QFileInfo(file).path();
            // A folder without a row is reported once, at its first file in sorted order, not for
            // each of its files.
            if (!unknownDirs.contains(dir)) {
                unknownDirs.insert(dir);
                bad << QStringLiteral("%1: folder %2 has no row in the layer table of ARCHITECTURE.md")
                           .arg(file, shown(dir));
            }
            continue;
        }
        const QStringList lines = linesOf(root + QLatin1Char('/') + file);
        for (int i = 0; i < lines.size(); ++i) {
            const QRegularExpressionMatch m = include.match(lines[i]);
            if (!m.hasMatch()) continue;
            const QString target = resolve(root, file, m.captured(1));
            // An include that resolves nowhere, such as a generated file, is skipped, and so is
            // one whose target lies outside every row.
            if (target.isEmpty()) continue;
            const QString to = folderOf(t, target);
            if (to.isEmpty() || mayUse(t, from, to)) continue;
            bad << QStringLiteral("%1:%2: includes \"%3\" (folder %4), but %5 may include only: %6")
                       .arg(file)
                       .arg(i + 1)
                       .arg(m.captured(1), shown(to), shown(from), shownList(t.rows.value(from)));
        }
    }
    bad.sort();
    return bad;
}

QStringList checkLinks(const LayerTable& t, const QString& root) {
    static const QRegularExpression add(QStringLiteral(R"(\badd_(?:library|executable)\s*\(\s*([\w.-]+))"));
    static const QRegularExpression link(QStringLiteral(R"(\btarget_link_libraries\s*\(([^)]*)\))"));
    struct Link {
        QString file;
        int line;
        QStringList words;
    };
    QHash<QString, QString> folderOfTarget;
    QList<Link> links;
    for (const QString& file : filesUnder(root, {"CMakeLists.txt"})) {
        QFile f(root + QLatin1Char('/') + file);
        if (!f.open(QIODevice::ReadOnly)) continue;
        QString text = QString::fromUtf8(f.readAll());
        // Comments out, line breaks kept.
        static const QRegularExpression comment(QStringLiteral("#[^\n]*"));
        // The line breaks must stay so that the newline count below gives the right line.
        text.replace(comment, QString());
        const QString folder = folderOf(t, file);
        for (auto it = add.globalMatch(text); it.hasNext();)
            folderOfTarget.insert(it.next().captured(1), folder);
        for (auto it = link.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // The line is 1 plus the newlines before the match, so a match on the third line has
            // two newlines before it.
            const int line = int(text.left(m.capturedStart()).count(QLatin1Char('\n'))) + 1;
            // simplified folds spaces and newlines into single spaces, so the words are the
            // linking target and then what it links; keywords such as PRIVATE are skipped below
            // unless some target bears that name.
            links.append({file, line, m.captured(1).simplified().split(QLatin1Char(' '))});
        }
    }
    QStringList bad;
    for (const Link& l : links) {
        if (l.words.isEmpty()) continue;
        const QString target = l.words.first();
        // Targets not added by add_library or add_executable in the tree are skipped, both as the
        // linker and as what is linked.
        if (!folderOfTarget.contains(target)) continue;
        const QString from = folderOfTarget.value(target);
        for (const QString& used : l.words.mid(1)) {
            if (!folderOfTarget.contains(used) || from.isEmpty()) continue;
            const QString to = folderOfTarget.value(used);
            if (to.isEmpty() || mayUse(t, from, to)) continue;
            bad << QStringLiteral("%1:%2: %3 (folder %4) links %5 (folder %6), but %4 may use only: %7")
                       .arg(l.file)
                       .arg(l.line)
                       .arg(target, shown(from), used, shown(to), shownList(t.rows.value(from)));
        }
    }
    bad.sort();
    return bad;
}

} // namespace wg::arch
