// The refresh on an old-state trade database: it creates every object the program needs for the
// document year, and a second run changes nothing.
#include "ops/Refresh.h"
#include "schema/Catalogue.h"
#include "support/TradeDb.h"

#include "core/State.h"

using namespace wg;

namespace {

// Fixture on the trade database of TradeDbTest; every test here builds its own Refresh objects
// over the shared connection q and station stn, and gathers the messages of all its refreshes in
// one list.
class RefreshTest : public test::TradeDbTest {
protected:
    // Sets the message sink before running, so that a failed assertion can print what the refresh
    // said; returns the result of UpdtBaza unchanged.
    bool refresh(Refresh& r) {
        r.message = [this](const QString& m) { messages << m; };
        return r.UpdtBaza();
    }
    // The document year as text, for names built per year such as the movement table MAGA plus the
    // year.
    QString y() const { return QString::number(tradeYear()); }
    // Shared by every refresh of a test, so a failure in the second run also prints the first
    // run's messages.
    QStringList messages;
};

TEST_F(RefreshTest, FirstRefreshCreatesEveryObjectAndSecondChangesNothing) {
    Refresh r(q, &stn);
    QStringList steps;
    // Each progress step is kept; the first run must report at least 15 of them.
    r.progress = [&](const QString& s) { steps << s; };
    ASSERT_TRUE(refresh(r)) << messages.join('\n').toStdString();
    EXPECT_GE(steps.size(), 15);
    // The first run lists what it altered; the second run below reports through its change
    // callback instead.
    EXPECT_FALSE(r.changes().isEmpty());

    for (const char* t : {"WR_HST", "ASORT_FAZY", "PARTIE_FAKTUR", "TMPV", "WR_KAMPART", "WR_KAMPART1",
                          "WR_KAMPARTK", "WR_MSC", "WR_MSCPART", "WR_EANPOJ", "WR_PARAMS", "WR_PARAMS4",
                          "WR_PARTIE", "WR_PARTIEL", "WR_RP01"})
        EXPECT_TRUE(tableExists(QString::fromLatin1(t))) << t;
    // Two of the columns are on the movement table of the document year, so its name is built with
    // y().
    const QList<std::pair<QString, QString>> columns = {
        {"WAZENIA", "NR_ZLEC"},      {"WAZENIA", "DATA_OBTE"},    {"WAZENIA", "PARTIA_WE"},
        {"WAZENIA", "IDW"},          {"DYSPONENT", "MAGAZYN"},    {"DYSPONENT", "TYPM"},
        {"GRUPYAS", "TEMPP"},        {"GRUPYAS", "TERMP"},        {"MYUSERS", "WR"},
        {"ASORT_FAZY", "PARTIA_WE"}, {"MAGA" + y(), "PARTIA_WE"}, {"MAGA" + y(), "DATA_OBTE"}};
    for (const auto& [t, c] : columns)
        EXPECT_TRUE(columnExists(t, c)) << t.toStdString() << "." << c.toStdString();
    // Indices are looked up by name in rdb$indices, with the name bound as a parameter.
    for (const char* i : {"IDX_SKAN_WR0", "IDX_SKAN_WR1", "IDX_SKAN_WR2", "ASORT_FAZY0", "WR_KAMPART1",
                          "WR_KAMPARTK_IDX", "TMPV0", "WR_PARAMS0"})
        EXPECT_TRUE(q.Jest(QStringLiteral("select 1 from rdb$indices where rdb$index_name = ?"),
                           {QString::fromLatin1(i)}))
            << i;
    EXPECT_TRUE(generatorExists(QStringLiteral("G_ID_WR")));
    for (const char* t : {"T_WR_HST", "T_ASORT_FAZY", "T_WR_PARAMS"})
        EXPECT_TRUE(q.Jest(QStringLiteral("select 1 from rdb$triggers where rdb$trigger_name = ?"),
                           {QString::fromLatin1(t)}))
            << t;
    // Procedures without a year in their name are checked under the name as listed.
    for (const QString& p : Refresh::yearIndependent())
        EXPECT_TRUE(procedureExists(p)) << p.toStdString();
    // p is a copy, so replacing XXXX with the year leaves the template list itself unchanged.
    for (QString p : Refresh::yearTemplates()) {
        p.replace(QLatin1String("XXXX"), y());
        EXPECT_TRUE(procedureExists(p)) << p.toStdString();
    }
    // Seeds: the countries, six old-style stations, migrated to one row per parameter.
    EXPECT_EQ(count(QStringLiteral("WR_MSC")), 27);
    // One seeded country is checked by content, not only by the count of 27.
    EXPECT_EQ(
        q.ReadString(QStringLiteral("NAZWA"), QStringLiteral("select nazwa from wr_msc where kod='UK'")),
        QStringLiteral("Zjednoczone Królestwo"));
    // Six old-style stations migrated: SW03's PROTOK_WAGI became a single type-0 row whose integer
    // is 7, and each station got one type -1 STNWSKOPIS row.
    EXPECT_EQ(count(QStringLiteral("WR_PARAMS")), 6);
    EXPECT_EQ(
        count(QStringLiteral("WR_PARAMS4"), QStringLiteral("stnwsk='SW03' and typ=0 and pole='PROTOK_WAGI'")),
        1);
    EXPECT_EQ(
        q.ReadInteger(
            QStringLiteral("PINTEGER"),
            QStringLiteral("select pinteger from wr_params4 where stnwsk='SW03' and pole='PROTOK_WAGI'"), 0),
        7);
    EXPECT_EQ(count(QStringLiteral("WR_PARAMS4"), QStringLiteral("typ=-1 and pole='STNWSKOPIS'")), 6);
    // Rights go to the role, never to PUBLIC.
    EXPECT_FALSE(q.Jest(QStringLiteral("select 1 from rdb$user_privileges where rdb$user = 'PUBLIC' and "
                                       "rdb$relation_name starting with 'P'")));
    // The role gets execute rights ('X') on the year procedure, whose name carries the document
    // year.
    EXPECT_TRUE(
        q.Jest(QStringLiteral("select 1 from rdb$user_privileges where rdb$user = 'ADMINISTRATOR' and "
                              "rdb$relation_name = 'PBL_PARTIE6N_") +
               y() + QStringLiteral("' and rdb$privilege = 'X'")));
    // PWR_RET1 must have execute rights for no user other than SYSDBA.
    EXPECT_FALSE(
        q.Jest(QStringLiteral("select 1 from rdb$user_privileges where rdb$relation_name = 'PWR_RET1' and "
                              "rdb$privilege = 'X' and rdb$user <> 'SYSDBA'")));
    // The history tells what ran; the first row has ID 0.
    EXPECT_EQ(q.ReadInteger(QStringLiteral("ID"), QStringLiteral("select min(id) as id from wr_hst"), -1), 0);
    // LIKE with a trailing % matches a description that starts with UpdtBaza- and the step list 1
    // to 13, whatever follows.
    EXPECT_GE(count(QStringLiteral("WR_HST"),
                    QStringLiteral("opis like 'UpdtBaza-1,2,3,4,5,6,7,8,9,10,11,12,13%'")),
              1);

    // A second refresh on the database the first one made current.
    Refresh again(q, &stn);
    std::vector<QString> changed;
    // Each change is recorded as it happens, so an empty vector means the second run altered
    // nothing.
    again.change = [&](const QString& s) { changed.push_back(s); };
    ASSERT_TRUE(refresh(again)) << messages.join('\n').toStdString();
    // The message is streamed only when the expectation fails, that is when changed has an
    // element, so front() is never called on an empty vector.
    EXPECT_TRUE(changed.empty()) << changed.front().toStdString();
    // Seeding again must not add a second copy of the 27 rows.
    EXPECT_EQ(count(QStringLiteral("WR_MSC")), 27);
}

TEST_F(RefreshTest, CheckReportsWithoutChangingThenNothingAfterTheRefresh) {
    Refresh check(q, &stn);
    // In a dry run the refresh lists its statements without running them: the table, column and
    // procedure checked below are still missing afterwards.
    check.setDryRun(true);
    ASSERT_TRUE(refresh(check)) << messages.join('\n').toStdString();
    const QStringList planned = check.changes();
    // filter matches substrings, so this counts the plan lines that contain the CREATE TABLE of
    // WR_HST: there must be exactly one.
    EXPECT_TRUE(planned.filter(QStringLiteral("CREATE TABLE WR_HST")).size() == 1)
        << planned.join('\n').toStdString();
    EXPECT_FALSE(planned.filter(QStringLiteral("PBL_PARTIE6N_") + y()).isEmpty());
    EXPECT_FALSE(tableExists(QStringLiteral("WR_HST")));
    EXPECT_FALSE(columnExists(QStringLiteral("WAZENIA"), QStringLiteral("NR_ZLEC")));
    EXPECT_FALSE(procedureExists(QStringLiteral("PBL_PISZ_DY_ZAM")));

    // A real refresh, then a second dry run whose plan must be empty.
    Refresh r(q, &stn);
    ASSERT_TRUE(refresh(r)) << messages.join('\n').toStdString();
    Refresh after(q, &stn);
    after.setDryRun(true);
    ASSERT_TRUE(refresh(after));
    EXPECT_TRUE(after.changes().isEmpty()) << after.changes().join('\n').toStdString();
}

TEST_F(RefreshTest, OldIndexOnStationOnlyIsRebuiltWithStationKind) {
    // An old ASORT_FAZY with one row and an index on STANOWISKO alone.
    exec(QStringLiteral(
        "create table ASORT_FAZY (ID INTEGER NOT NULL, NR_TERM INTEGER, STANOWISKO VARCHAR(12))"));
    exec(QStringLiteral("insert into ASORT_FAZY (ID, NR_TERM, STANOWISKO) values (1, 1, 'SW01')"));
    exec(QStringLiteral("create index ASORT_FAZY0 on ASORT_FAZY (STANOWISKO)"));
    Refresh r(q, &stn);
    ASSERT_TRUE(refresh(r)) << messages.join('\n').toStdString();
    // After the refresh the index lists STANOWISKO then NR_TERM, the missing SKAD column is added,
    // and the existing row survives.
    EXPECT_EQ(r.schema().ListaPolIdnx(QStringLiteral("ASORT_FAZY0")), QStringLiteral("STANOWISKO, NR_TERM"));
    EXPECT_TRUE(columnExists(QStringLiteral("ASORT_FAZY"), QStringLiteral("SKAD")));
    EXPECT_EQ(count(QStringLiteral("ASORT_FAZY")), 1);
}

// Combination rows repeated by stations that appended at once before the key existed: the refresh
// keeps the oldest row of each combination and then lets no repeat in.
TEST_F(RefreshTest, RepeatedCombinationsGiveWayToTheUniqueKey) {
    // The table already has its primary key on ID but no key over the combination.
    exec(QStringLiteral(
        "create table ASORT_FAZY (ID INTEGER NOT NULL, NR_TERM INTEGER, SKAD VARCHAR(3), "
        "DOKAD VARCHAR(3), ASORT VARCHAR(20), KOD_POJ VARCHAR(20), WAGA NUMERIC(15,4), "
        "OPERATOR VARCHAR(12), STANOWISKO VARCHAR(12), CONSTRAINT ASORT_FAZY PRIMARY KEY (ID))"));
    // Rows 1, 2 and 5 share NR_TERM 1, M01, P01, WOL01 and SW01; 3 differs only by station, 4 only
    // by NR_TERM; 6 and 7 share a null SKAD with SWI02. The oldest of each group stays: 1, 3, 4
    // and 6, so two rows with null SKAD count as the same combination.
    for (const char* row :
         {"1,1,'M01','P01','WOL01','SW01'", "2,1,'M01','P01','WOL01','SW01'",
          "3,1,'M01','P01','WOL01','SW02'", "4,10,'M01','P01','WOL01','SW01'",
          "5,1,'M01','P01','WOL01','SW01'", "6,1,null,'P01','SWI02','SW01'", "7,1,null,'P01','SWI02','SW01'"})
        exec(QStringLiteral("insert into ASORT_FAZY (ID,NR_TERM,SKAD,DOKAD,ASORT,STANOWISKO) values (") +
             QString::fromLatin1(row) + ')');
    Refresh r(q, &stn);
    ASSERT_TRUE(refresh(r)) << messages.join('\n').toStdString();
    // list() joins the ids in the ascending order of the subquery.
    EXPECT_EQ(q.ReadString(
                  QStringLiteral("IDS"),
                  QStringLiteral("select list(id, ',') as ids from (select id from asort_fazy order by id)")),
              QStringLiteral("1,3,4,6"));
    EXPECT_TRUE(q.Jest(QStringLiteral("select 1 from rdb$indices where rdb$index_name='ASORT_FAZY1' and "
                                      "rdb$unique_flag=1")));
    // Another copy of row 1's combination is refused, and the failure is marked as a unique
    // violation.
    EXPECT_FALSE(
        q.RunSQL(QStringLiteral("insert into ASORT_FAZY (NR_TERM,SKAD,DOKAD,ASORT,STANOWISKO) values "
                                "(1,'M01','P01','WOL01','SW01')")));
    EXPECT_TRUE(q.LastUniqueViolation);
}

} // namespace
