// The layer table of ARCHITECTURE.md held against the code: every `#include "…"` of every source
// file and every library linked in a CMakeLists.txt must point to a folder the including folder
// may use. A failure names the file and line.
#include "arch/Layers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include <gtest/gtest.h>

using namespace wg::arch;

namespace {

// The real source tree, whose root the build passes in as WG_SOURCE_DIR; the first three tests
// check the project itself, not a copy.
const QString kRoot = QStringLiteral(WG_SOURCE_DIR);

QString readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// Joins the findings one per line, so a failure message lists each offending file and line.
std::string joined(const QStringList& lines) {
    return lines.join(QLatin1Char('\n')).toStdString();
}

LayerTable projectTable() {
    return parseLayerTable(readFile(kRoot + QStringLiteral("/ARCHITECTURE.md")));
}

} // namespace

// Errors are asserted first: a table with unreadable rows would make every later check
// meaningless. tableCycles runs a second time only to print the cycles it found.
TEST(Layers, TableIsReadFromArchitectureAndHasNoCycle) {
    const LayerTable t = projectTable();
    ASSERT_TRUE(t.errors.isEmpty()) << joined(t.errors);
    ASSERT_FALSE(t.rows.empty()) << "ARCHITECTURE.md has no layer table";
    for (const char* f : {"core", "db", "ops", "warehouse", "shell", "app"})
        EXPECT_TRUE(t.rows.contains(QString::fromLatin1(f))) << f;
    EXPECT_TRUE(tableCycles(t).isEmpty()) << joined(tableCycles(t));
}

// The fatal check on errors stops the test before includes are held against a partly read table.
TEST(Layers, EveryIncludePointsDownTheTable) {
    const LayerTable t = projectTable();
    ASSERT_TRUE(t.errors.isEmpty()) << joined(t.errors);
    const QStringList bad = checkIncludes(t, kRoot);
    EXPECT_TRUE(bad.isEmpty()) << joined(bad);
}

TEST(Layers, EveryLibraryLinksOnlyDownTheTable) {
    const LayerTable t = projectTable();
    ASSERT_TRUE(t.errors.isEmpty()) << joined(t.errors);
    const QStringList bad = checkLinks(t, kRoot);
    EXPECT_TRUE(bad.isEmpty()) << joined(bad);
}

// The checks themselves, on a small tree with one include and one link of each kind.
class LayersOnTree : public ::testing::Test {
protected:
    // Each test gets a fresh temporary folder from SetUp, which the QTemporaryDir removes when it
    // is destroyed.
    QString root;
    std::unique_ptr<QTemporaryDir> tmp;
    void SetUp() override {
        tmp = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(tmp->isValid());
        root = tmp->path();
    }
    void write(const QString& path, const QString& text) {
        // Creates the parent folders first, so nested paths such as "ops/ui/W.h" can be written.
        QDir().mkpath(QFileInfo(root + '/' + path).path());
        QFile f(root + '/' + path);
        // ASSERT_TRUE in a void helper ends only this helper; the test itself continues.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    LayerTable table() {
        // The rows after "## Next" lie outside the Layers section and must be ignored; "—" gives
        // an empty row and "any" marks tests/ as free to use every folder.
        return parseLayerTable(QStringLiteral("# A\n\n## Layers\n\n| folder | may include |\n|---|---|\n"
                                              "| `core/` | — |\n"
                                              "| `db/` | `core/` |\n"
                                              "| `ops/` | `db/`, `core/` |\n"
                                              "| `ops/ui/` | `ops/`, `core/` |\n"
                                              "| `tests/` | any |\n"
                                              "\n## Next\n| `x/` | `y/` |\n"));
    }
};

TEST_F(LayersOnTree, TableRowsAndTheirFolders) {
    const LayerTable t = table();
    ASSERT_TRUE(t.errors.isEmpty()) << joined(t.errors);
    // Five rows: core, db, ops, ops/ui and tests; x/ is not one of them.
    EXPECT_EQ(t.rows.size(), 5);
    EXPECT_FALSE(t.rows.contains(QStringLiteral("x"))); // outside the section
    EXPECT_TRUE(t.rows.value(QStringLiteral("core")).isEmpty());
    EXPECT_EQ(t.rows.value(QStringLiteral("ops")), (QStringList{"db", "core"}));
    EXPECT_TRUE(t.any.contains(QStringLiteral("tests")));
    // ops/ui wins over ops because it is the longer matching prefix; labels/ matches no row, so
    // the result is empty.
    EXPECT_EQ(folderOf(t, QStringLiteral("ops/ui/W.cpp")), QStringLiteral("ops/ui"));
    EXPECT_EQ(folderOf(t, QStringLiteral("ops/Save.cpp")), QStringLiteral("ops"));
    EXPECT_EQ(folderOf(t, QStringLiteral("tests/ops/SaveTest.cpp")), QStringLiteral("tests"));
    EXPECT_EQ(folderOf(t, QStringLiteral("labels/Label.cpp")), QString());
}

TEST_F(LayersOnTree, BackIncludeUnknownFolderAndCycleAreNamed) {
    write("core/A.h", "#pragma once\n");
    write("db/B.h", "#pragma once\n#include \"core/A.h\"\n");
    write("ops/C.cpp", "#include \"db/B.h\"\n#include \"ops/ui/W.h\"\n#include <QString>\n");
    write("ops/ui/W.h", "#pragma once\n#include \"ops/C.h\"\n");
    write("ops/C.h", "#pragma once\n");
    write("core/D.cpp", "// #include \"db/B.h\" in a comment is no include\n"
                        "  #  include \"db/B.h\"\n");
    write("labels/E.cpp", "#include \"core/A.h\"\n");
    write("tests/ops/T.cpp", "#include \"ops/ui/W.h\"\n#include \"support/S.h\"\n");
    write("tests/support/S.h", "#pragma once\n");
    write("build/x/G.cpp", "#include \"ops/C.h\"\n");
    const QStringList bad = checkIncludes(table(), root);
    ASSERT_EQ(bad.size(), 3) << joined(bad);
    EXPECT_TRUE(bad[0].startsWith(QStringLiteral("core/D.cpp:2: includes \"db/B.h\" (folder db/)")))
        << joined(bad);
    EXPECT_TRUE(bad[1].startsWith(QStringLiteral("labels/E.cpp: folder labels/ has no row"))) << joined(bad);
    EXPECT_TRUE(bad[2].startsWith(QStringLiteral("ops/C.cpp:2: includes \"ops/ui/W.h\" (folder ops/ui/)")))
        << joined(bad);

    LayerTable cyclic = table();
    // Adding ops to core's row closes the loop core -> ops -> db -> core.
    cyclic.rows[QStringLiteral("core")] << QStringLiteral("ops");
    const QStringList cycles = tableCycles(cyclic);
    ASSERT_FALSE(cycles.isEmpty());
    EXPECT_TRUE(cycles[0].contains(QStringLiteral("core/ -> ops/"))) << joined(cycles);
}

TEST_F(LayersOnTree, LinkAgainstTheTableAndLinkOfAnotherFolder) {
    write("core/CMakeLists.txt", "add_library(wg_core STATIC a.cpp)\n");
    write("db/CMakeLists.txt",
          "add_library(wg_db STATIC b.cpp)\ntarget_link_libraries(wg_db PUBLIC wg_core)\n");
    write("ops/CMakeLists.txt", "add_library(wg_ops STATIC c.cpp)\n"
                                "target_link_libraries(wg_ops\n  PUBLIC wg_db wg_core Qt6::Core)\n"
                                "add_subdirectory(ui)\n");
    write("ops/ui/CMakeLists.txt",
          "add_library(wg_ops_ui STATIC w.cpp)\n"
          "target_link_libraries(wg_ops_ui PUBLIC wg_ops)\n"
          "# the cycle: db links back\ntarget_link_libraries(wg_db PUBLIC wg_ops)\n");
    const QStringList bad = checkLinks(table(), root);
    ASSERT_EQ(bad.size(), 1) << joined(bad);
    EXPECT_TRUE(bad[0].startsWith(QStringLiteral("ops/ui/CMakeLists.txt:4: wg_db (folder db/) links wg_ops "
                                                 "(folder ops/)")))
        << joined(bad);
}
