// The schema engine on small tables of its own: existence tests, structure comparison, the two
// script runners, checked commits, procedure replacement and the dry run.
#include "db/Schema.h"
#include "support/ScratchDb.h"

#include <map>

using namespace wg;

namespace {

// Fixture on a scratch database: the Schema works over q and gets the text of a named object from
// catalogue, where an absent name yields an empty list.
class SchemaEngineTest : public test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // The lambda reads catalogue through this at call time, so a test can fill catalogue after
        // the engine is built, as several below do.
        engine = std::make_unique<Schema>(q, [this](const QString& n) {
            const auto it = catalogue.find(n);
            return it == catalogue.end() ? QStringList() : it->second;
        });
    }
    std::map<QString, QStringList> catalogue;
    // Built in SetUp, once the base fixture has set up q.
    std::unique_ptr<Schema> engine;
};

TEST_F(SchemaEngineTest, ExistenceTestsIgnoreTheCaseOfTheNameGiven) {
    exec(QStringLiteral("create table T1 (A integer, B varchar(3))"));
    exec(QStringLiteral("create index T1_A on T1 (A, B)"));
    exec(QStringLiteral("create generator G1"));
    Schema& s = *engine;
    // The names are given in lower case and are still found.
    EXPECT_TRUE(s.JestTabela(QStringLiteral("t1")));
    EXPECT_FALSE(s.JestTabela(QStringLiteral("T2")));
    EXPECT_TRUE(s.JestPole(QStringLiteral("t1"), QStringLiteral("b")));
    EXPECT_FALSE(s.JestPole(QStringLiteral("T1"), QStringLiteral("C")));
    EXPECT_TRUE(s.JestIndeks(QStringLiteral("t1"), QStringLiteral("t1_a")));
    // An empty table name finds the index by its own name alone; a wrong table name does not find
    // it.
    EXPECT_TRUE(s.JestIndeks(QString(), QStringLiteral("T1_A")));
    EXPECT_FALSE(s.JestIndeks(QStringLiteral("OTHER"), QStringLiteral("T1_A")));
    EXPECT_TRUE(s.JestGenerator(QStringLiteral("g1")));
    // The role is found although this test never creates it.
    EXPECT_TRUE(s.JestRola(QStringLiteral("administrator")));
    EXPECT_FALSE(s.JestProcedura(QStringLiteral("P1")));
    // Column names come back upper-cased, in the order of the table definition.
    EXPECT_EQ(s.ListaPol(QStringLiteral("t1"), false),
              (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // The index's fields are joined with ", " in index order.
    EXPECT_EQ(s.ListaPolIdnx(QStringLiteral("t1_a")), QStringLiteral("A, B"));
    // A name with an apostrophe is only a value: it finds nothing and breaks nothing.
    EXPECT_FALSE(s.JestTabela(QStringLiteral("T1' or 1=1 --")));
}

TEST_F(SchemaEngineTest, StructureComparisonAddsOnlyMissingColumns) {
    exec(QStringLiteral("create table T1 (A integer)"));
    // The table text has one column per line, between the CREATE line and the closing line.
    const QStringList def = {QStringLiteral("CREATE TABLE T1 ("), QStringLiteral("A INTEGER,"),
                             QStringLiteral("B VARCHAR(3) DEFAULT 'x',"), QStringLiteral("C NUMERIC(15,4)"),
                             QStringLiteral(");")};
    ASSERT_TRUE(engine->SpStru(QStringLiteral("t1"), def));
    // B and C are both missing, yet they are added in one ALTER statement, reported as one change
    // whose text starts with B's clause.
    ASSERT_EQ(engine->changes().size(), 1);
    EXPECT_TRUE(
        engine->changes()[0].startsWith(QLatin1String("ALTER TABLE T1 ADD B VARCHAR(3) DEFAULT 'x',")));
    EXPECT_TRUE(engine->JestPole(QStringLiteral("T1"), QStringLiteral("C")));
    // The report is emptied so the second comparison can show that it changes nothing.
    engine->clearReport();
    ASSERT_TRUE(engine->SpStru(QStringLiteral("T1"), def));
    EXPECT_TRUE(engine->changes().isEmpty());
    // A table that does not exist is left alone.
    EXPECT_TRUE(engine->SpStru(QStringLiteral("NONE"), def));
    EXPECT_TRUE(engine->changes().isEmpty());
}

TEST_F(SchemaEngineTest, NotNullColumnOnATableWithRowsKeepsTheOtherColumns) {
    exec(QStringLiteral("create table T1 (A integer)"));
    exec(QStringLiteral("insert into T1 (A) values (1)"));
    // Added in one statement this would fail at commit and take B and D down with it.
    const QStringList def = {QStringLiteral("CREATE TABLE T1 ("),
                             QStringLiteral("A INTEGER,"),
                             QStringLiteral("B INTEGER,"),
                             QStringLiteral("C VARCHAR(5) DEFAULT 'n' NOT NULL,"),
                             QStringLiteral("D INTEGER NOT NULL,"),
                             QStringLiteral("PRIMARY KEY (A)"),
                             QStringLiteral(");")};
    // All three columns are added and the call returns true.
    EXPECT_TRUE(engine->SpStru(QStringLiteral("T1"), def)) << engine->errors().join('\n').toStdString();
    for (const char* c : {"B", "C", "D"})
        EXPECT_TRUE(engine->JestPole(QStringLiteral("T1"), QString::fromLatin1(c))) << c;
    // The existing row received C's default 'n' and 0 for D.
    DataSet ds = q.Open(QStringLiteral("select c, d from T1"));
    EXPECT_EQ(ds.str(QStringLiteral("C")), QStringLiteral("n"));
    EXPECT_EQ(ds.integer(QStringLiteral("D"), -1), 0);
    // rdb$null_flag 1 shows that D carries NOT NULL after it was filled.
    EXPECT_EQ(q.ReadInteger(QStringLiteral("F"),
                            QStringLiteral("select rdb$null_flag as f from rdb$relation_fields where "
                                           "rdb$relation_name='T1' and rdb$field_name='D'"),
                            0),
              1);
    EXPECT_FALSE(q.RunSQL(QStringLiteral("insert into T1 (A, C) values (2, 'x')"))); // D is NOT NULL now
}

TEST_F(SchemaEngineTest, FailureAtCommitCountsAsFailure) {
    exec(QStringLiteral("create table T1 (A integer)"));
    exec(QStringLiteral("insert into T1 (A) values (1)"));
    QStringList errors;
    engine->onError = [&](const QString& e) { errors << e; };
    // A nullable B and a NOT NULL C without default, on a table that has a row: the statement
    // fails, one error goes to onError, and no change is recorded.
    EXPECT_FALSE(engine->RunScr({QStringLiteral("ALTER TABLE T1 ADD B INTEGER, ADD C INTEGER NOT NULL;")},
                                QStringLiteral("test")));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(engine->changes().isEmpty());
    // B is not left behind either: the whole statement failed.
    EXPECT_FALSE(engine->JestPole(QStringLiteral("T1"), QStringLiteral("B")));
    // The NOT NULL column alone also fails through exec.
    EXPECT_FALSE(
        engine->exec(QStringLiteral("ALTER TABLE T1 ADD C INTEGER NOT NULL"), QStringLiteral("test")));
}

TEST_F(SchemaEngineTest, ScriptRunners) {
    // The second block creates T1 again and fails because T1 already exists, while the blocks
    // around it succeed.
    const QStringList twoBlocks = {QStringLiteral("create table T1 (A integer)#"), QStringLiteral("COMMIT;"),
                                   QStringLiteral("create table T1 (B integer)#"),
                                   QStringLiteral("create table T2 (A integer);")};
    // RunScript: the failing middle block does not stop the last one.
    EXPECT_FALSE(engine->RunScript(twoBlocks, QStringLiteral("test")));
    EXPECT_TRUE(engine->JestTabela(QStringLiteral("T1")));
    EXPECT_TRUE(engine->JestTabela(QStringLiteral("T2")));
    // RunScr: one statement per line, the first failure stops and rolls back the rest.
    EXPECT_FALSE(engine->RunScr({QStringLiteral("insert into T1 (A) values (1);"), QStringLiteral("COMMIT;"),
                                 QStringLiteral("insert into T9 (A) values (1);"),
                                 QStringLiteral("insert into T2 (A) values (1);")},
                                QStringLiteral("test")));
    // T1 stays empty although its insert came before the COMMIT; line, so that line did not keep
    // the insert once T9, which does not exist, failed; the T2 insert never ran.
    EXPECT_TRUE(q.EmptyTable(QStringLiteral("T1")));
    EXPECT_TRUE(q.EmptyTable(QStringLiteral("T2")));
    // An empty script counts as success.
    EXPECT_TRUE(engine->RunScr({}, QStringLiteral("empty")));
}

TEST_F(SchemaEngineTest, ProcedureIsAlteredInPlaceAndLeftAloneWhenCurrent) {
    exec(QStringLiteral("create table T1 (A integer)"));
    // The catalogue holds the template under its XXXX name; ProcNaRok puts the given year in for
    // XXXX, here making P_2025.
    QStringList text = {QStringLiteral("CREATE PROCEDURE P_XXXX (X INTEGER)"),
                        QStringLiteral("RETURNS (Y INTEGER)"),
                        QStringLiteral("AS"),
                        QStringLiteral("BEGIN"),
                        QStringLiteral("  Y = X + 1;"),
                        QStringLiteral("  SUSPEND;"),
                        QStringLiteral("END#")};
    catalogue[QStringLiteral("P_XXXX")] = text;
    ASSERT_TRUE(engine->ProcNaRok(QStringLiteral("P_XXXX"), 2025))
        << engine->errors().join('\n').toStdString();
    // The id is kept to show later that the procedure was altered in place, not dropped and
    // created anew.
    const int id = q.ReadInteger(QStringLiteral("I"),
                                 QStringLiteral("select rdb$procedure_id as i from rdb$procedures where "
                                                "rdb$procedure_name='P_2025'"),
                                 -1);
    // The body adds 1, so P_2025(1) gives 2.
    EXPECT_EQ(q.ReadInteger(QStringLiteral("Y"), QStringLiteral("select y from P_2025(1)"), 0), 2);
    engine->clearReport();
    // The same text again leaves the procedure as it is and reports no change.
    EXPECT_TRUE(engine->ProcNaRok(QStringLiteral("P_XXXX"), 2025));
    EXPECT_TRUE(engine->changes().isEmpty()) << engine->changes().join('\n').toStdString();

    catalogue[QStringLiteral("P_XXXX")][4] = QStringLiteral("  Y = X + XXXX - YYYY + 1;");
    ASSERT_TRUE(engine->ProcNaRok(QStringLiteral("P_XXXX"), 2025));
    EXPECT_TRUE(engine->changes()[0].startsWith(QLatin1String("ALTER PROCEDURE P_2025")));
    // The new body is read back over a fresh connection.
    q.disconnect();
    ASSERT_TRUE(q.connectWith(db->options()));
    EXPECT_EQ(q.ReadInteger(QStringLiteral("Y"), QStringLiteral("select y from P_2025(1)"), 0), 3);
    EXPECT_EQ(q.ReadInteger(QStringLiteral("I"),
                            QStringLiteral("select rdb$procedure_id as i from rdb$procedures where "
                                           "rdb$procedure_name='P_2025'"),
                            -1),
              id);
    // Granted to the role, not to PUBLIC.
    EXPECT_TRUE(engine->MaPrawa(QStringLiteral("ADMINISTRATOR"), QStringLiteral("P_2025"),
                                QStringLiteral("X"), false));
    // The role gets execute rights and PUBLIC does not.
    EXPECT_FALSE(
        engine->MaPrawa(QStringLiteral("PUBLIC"), QStringLiteral("P_2025"), QStringLiteral("X"), false));
}

TEST_F(SchemaEngineTest, YearProcedureReportsMissingYearTablesBeforeRunning) {
    // Only MAGA2025 exists; for the year 2025 the template reads MAGA2025 and MAGA2024.
    exec(QStringLiteral("create table MAGA2025 (A integer)"));
    catalogue[QStringLiteral("P_XXXX")] = {QStringLiteral("CREATE PROCEDURE P_XXXX RETURNS (N INTEGER)"),
                                           QStringLiteral("AS"),
                                           QStringLiteral("BEGIN"),
                                           QStringLiteral("  N = (SELECT COUNT(*) FROM MAGAXXXX) + "
                                                          "(SELECT COUNT(*) FROM MAGAYYYY);"),
                                           QStringLiteral("  SUSPEND;"),
                                           QStringLiteral("END#")};
    QStringList errors;
    engine->onError = [&](const QString& e) { errors << e; };
    // The missing MAGA2024 is named in a single error, and the procedure is neither created nor
    // reported as a change.
    EXPECT_FALSE(engine->ProcNaRok(QStringLiteral("P_XXXX"), 2025));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QLatin1String("MAGA2024"))) << errors[0].toStdString();
    EXPECT_TRUE(engine->changes().isEmpty());
    EXPECT_FALSE(engine->JestProcedura(QStringLiteral("P_2025")));
}

TEST_F(SchemaEngineTest, DryRunReportsAndChangesNothing) {
    // Table text under C_T1 and its index under C_T1_IDX; both are found although the table is
    // named in lower case, as the two planned changes show.
    catalogue[QStringLiteral("C_T1")] = {QStringLiteral("CREATE TABLE T1 ("), QStringLiteral("A INTEGER"),
                                         QStringLiteral(");")};
    catalogue[QStringLiteral("C_T1_IDX")] = {QStringLiteral("CREATE INDEX T1_A ON T1 (A);")};
    engine->setDryRun(true);
    // 0 when the table is made, or only planned in a dry run, and 1 when it already exists.
    EXPECT_EQ(engine->DopiszTabele(QStringLiteral("t1")), 0);
    EXPECT_EQ(engine->changes().size(), 2);
    EXPECT_TRUE(engine->JestTabela(QStringLiteral("T1"))); // as if made
    EXPECT_TRUE(engine->JestIndeks(QStringLiteral("T1"), QStringLiteral("T1_A")));
    EXPECT_EQ(engine->DopiszTabele(QStringLiteral("T1")), 1);
    engine->setDryRun(false);
    engine->clearReport();
    // Once the dry run is off and the report cleared, the table is really absent: the dry run's
    // "as if made" state is gone.
    EXPECT_FALSE(engine->JestTabela(QStringLiteral("T1")));
    // Now it is really made, together with its index, and a second call finds it present.
    EXPECT_EQ(engine->DopiszTabele(QStringLiteral("T1")), 0);
    EXPECT_TRUE(engine->JestIndeks(QStringLiteral("T1"), QStringLiteral("T1_A")));
    EXPECT_EQ(engine->DopiszTabele(QStringLiteral("T1")), 1);
}

} // namespace
