// The refresh on databases it cannot or may not fully bring up to date: clear messages, and
// nothing changed that it does not tell about.
#include "core/State.h"
#include "ops/Refresh.h"
#include "support/TradeDb.h"

#include <QProcess>
#include <QUuid>

using namespace wg;

namespace {

// refresh() routes a Refresh's messages into this fixture's list before running UpdtBaza, and
// all() joins them for the checks.
class RefreshBadInputTest : public test::TradeDbTest {
protected:
    bool refresh(Refresh& r) {
        r.message = [this](const QString& m) { messages << m; };
        return r.UpdtBaza();
    }
    QString all() const { return messages.join('\n'); }
    QStringList messages;
};

TEST_F(RefreshBadInputTest, MissingAssortmentCardOfTheYearStopsBeforeProcedures) {
    // The year's P_CENNIK is dropped before its KARTAS table.
    exec(QStringLiteral("drop procedure P_CENNIK") + QString::number(tradeYear()));
    exec(QStringLiteral("drop table KARTAS") + QString::number(tradeYear()));
    Refresh r(q, &stn);
    EXPECT_FALSE(refresh(r));
    EXPECT_TRUE(
        all().contains(QStringLiteral("W bazie nie ma kartoteki asortymentów na rok %1").arg(tradeYear())))
        << all().toStdString();
    // WR_HST exists while PBL_PISZ_DY_ZAM does not, so the refresh stopped at the year's card,
    // after its earlier steps had run.
    EXPECT_TRUE(tableExists(QStringLiteral("WR_HST")));
    EXPECT_FALSE(procedureExists(QStringLiteral("PBL_PISZ_DY_ZAM")));
}

TEST_F(RefreshBadInputTest, MissingRoleIsNamedAndNothingIsGrantedToAUserOfThatName) {
    // The role is dropped through a separate attachment and committed before q reconnects, so the
    // refresh sees the database without it.
    q.disconnect();
    {
        fb::Attachment a = attach();
        fb::Transaction tr(a);
        fb::executeImmediate(a, tr, QStringLiteral("drop role ADMINISTRATOR"));
        tr.commit();
    }
    ASSERT_TRUE(q.connectWith(db->options()));
    Refresh r(q, &stn);
    EXPECT_FALSE(refresh(r));
    EXPECT_TRUE(all().contains(QLatin1String("Brak roli ADMINISTRATOR"))) << all().toStdString();
    EXPECT_TRUE(tableExists(QStringLiteral("WR_HST"))); // the rest of the refresh still ran
    // The missing role must not be turned into grants to a user named ADMINISTRATOR.
    EXPECT_EQ(count(QStringLiteral("RDB$USER_PRIVILEGES"), QStringLiteral("rdb$user = 'ADMINISTRATOR'")), 0);

    // Once the role exists, the next refresh grants what the first could not, and a check after
    // it has nothing left to do.
    q.disconnect();
    {
        fb::Attachment a = attach();
        test::CreateAdministratorRole(a);
    }
    ASSERT_TRUE(q.connectWith(db->options()));
    messages.clear();
    Refresh withRole(q, &stn);
    // With the role back, this refresh grants SELECT on each of the four tables exactly once.
    EXPECT_TRUE(refresh(withRole)) << all().toStdString();
    for (const char* table : {"WR_PARAMS", "WR_PARAMS4", "WR_HST", "ASORT_FAZY"})
        EXPECT_EQ(count(QStringLiteral("RDB$USER_PRIVILEGES"),
                        QStringLiteral("rdb$user = 'ADMINISTRATOR' and rdb$relation_name = '%1' and "
                                       "rdb$privilege = 'S'")
                            .arg(QLatin1String(table))),
                  1)
            << table;
    Refresh check(q, &stn);
    // In dry-run mode changes() lists what would be done, so an empty list means the second
    // refresh left nothing undone.
    check.setDryRun(true);
    EXPECT_TRUE(refresh(check)) << all().toStdString();
    EXPECT_TRUE(check.changes().isEmpty()) << check.changes().join('\n').toStdString();
}

TEST_F(RefreshBadInputTest, SecondRefreshAtTheSameTimeIsRefused) {
    fb::Attachment other = attach();
    fb::Transaction running(other);
    // The uncommitted ODSWIEZANIE_BAZY row in the other transaction stands for a refresh already
    // running. This refresh must refuse and create nothing.
    fb::executeImmediate(
        other, running,
        QStringLiteral("insert into PARAMETRY (LOKALIZACJA, SEKCJA, NAZWA) values ('GLOBAL', 'WRB', "
                       "'ODSWIEZANIE_BAZY')"));
    Refresh r(q, &stn);
    EXPECT_FALSE(refresh(r));
    EXPECT_TRUE(all().contains(QStringLiteral("już uruchomione"))) << all().toStdString();
    EXPECT_FALSE(tableExists(QStringLiteral("WR_HST")));
    running.rollback();
    messages.clear();
    Refresh after(q, &stn);
    EXPECT_TRUE(refresh(after)) << all().toStdString();
    // A completed refresh leaves no ODSWIEZANIE_BAZY row behind.
    EXPECT_EQ(count(QStringLiteral("PARAMETRY"), QStringLiteral("nazwa = 'ODSWIEZANIE_BAZY'")), 0);

    // A refused refresh still leaves its line in the history.
    const int lines = count(QStringLiteral("WR_HST"), QStringLiteral("opis starting with 'UpdtBaza-'"));
    fb::Transaction again(other);
    fb::executeImmediate(
        other, again,
        QStringLiteral("insert into PARAMETRY (LOKALIZACJA, SEKCJA, NAZWA) values ('GLOBAL', 'WRB', "
                       "'ODSWIEZANIE_BAZY')"));
    Refresh refused(q, &stn);
    EXPECT_FALSE(refresh(refused));
    again.rollback();
    // The count taken after the successful refresh makes the refused run's history line exactly
    // one more.
    EXPECT_EQ(count(QStringLiteral("WR_HST"), QStringLiteral("opis starting with 'UpdtBaza-'")), lines + 1);
}

TEST_F(RefreshBadInputTest, ReadOnlyDatabaseIsReportedAndUntouched) {
    q.disconnect();
    // Runs gfix with the test server's credentials in ISC_USER and ISC_PASSWORD. Success requires
    // both finishing within 30 seconds and exit code 0.
    const auto gfix = [this](const char* mode) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ISC_USER"), test::TestServer::user());
        env.insert(QStringLiteral("ISC_PASSWORD"), test::TestServer::password());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("gfix"), {QStringLiteral("-mode"), QString::fromLatin1(mode), db->path()});
        return p.waitForFinished(30000) && p.exitCode() == 0;
    };
    ASSERT_TRUE(gfix("read_only"));
    ASSERT_TRUE(q.connectWith(db->options()));
    Refresh r(q, &stn);
    EXPECT_FALSE(refresh(r));
    EXPECT_TRUE(all().contains(QLatin1String("tylko do odczytu"))) << all().toStdString();
    // A read-only database yields the message and an empty change list.
    EXPECT_TRUE(r.changes().isEmpty());
    q.disconnect();
    // The mode is restored before reconnecting. The missing WR_HST then shows that the refused
    // refresh created nothing.
    EXPECT_TRUE(gfix("read_write"));
    ASSERT_TRUE(q.connectWith(db->options()));
    EXPECT_FALSE(tableExists(QStringLiteral("WR_HST")));
}

class EmptyDatabaseTest : public test::DbTest {};

TEST_F(EmptyDatabaseTest, DatabaseWithoutTradeTablesIsLeftAlone) {
    // A bare DbTest database has no trade tables, and this Refresh is built without a station.
    Refresh r(q);
    QStringList messages;
    r.message = [&](const QString& m) { messages << m; };
    EXPECT_FALSE(r.UpdtBaza());
    const QString all = messages.join('\n');
    // The message names the missing tables WAZENIA and PARAMETRY.
    EXPECT_TRUE(all.contains(QLatin1String("WAZENIA, PARAMETRY"))) << all.toStdString();
    EXPECT_TRUE(r.changes().isEmpty());
    EXPECT_FALSE(q.Jest(QStringLiteral("select 1 from rdb$relations where rdb$relation_name = 'WR_HST'")));
}

// A user other than the administrator: the year's procedures are checked, not replaced.
class OtherUserTest : public RefreshBadInputTest {
protected:
    // The administrator refreshes first, so every object exists. The test then creates a user
    // "WGT" plus eight upper-case hex digits of a fresh UUID, with password "Pw-" plus that name.
    // It grants the user ADMINISTRATOR, reconnects as them and records the name in st().DbUser.
    void SetUp() override {
        RefreshBadInputTest::SetUp();
        // Stops here if the base SetUp failed, so no user is created on a broken fixture.
        if (HasFatalFailure()) return;
        Refresh admin(q, &stn);
        ASSERT_TRUE(refresh(admin)) << all().toStdString();
        messages.clear();
        user = QStringLiteral("WGT") + QUuid::createUuid().toString(QUuid::Id128).left(8).toUpper();
        exec(QStringLiteral("create user %1 password 'Pw-%1' using plugin Srp").arg(user));
        exec(QStringLiteral("grant ADMINISTRATOR to %1").arg(user));
        q.disconnect();
        ASSERT_TRUE(q.connectWith(db->options(user, QStringLiteral("Pw-") + user)))
            << q.LastError.toStdString();
        st().DbUser = user;
    }
    void TearDown() override {
        q.disconnect();
        // The user is dropped through a fresh connection with the default options, and only if
        // SetUp got as far as naming one.
        if (!user.isEmpty()) {
            q.connectWith(db->options());
            q.RunSQL(QStringLiteral("drop user %1 using plugin Srp").arg(user));
        }
        RefreshBadInputTest::TearDown();
    }
    QString user;
};

TEST_F(OtherUserTest, MissingYearProcedureIsReportedNotCreated) {
    const QString y = QString::number(tradeYear());
    q.disconnect();
    {
        fb::Attachment a = attach();
        fb::Transaction tr(a);
        // The year procedure is dropped as the administrator, so the other user's refresh finds it
        // missing.
        fb::executeImmediate(a, tr, QStringLiteral("drop procedure PBL_PWA_") + y);
        tr.commit();
    }
    ASSERT_TRUE(q.connectWith(db->options(user, QStringLiteral("Pw-") + user)));
    Refresh r(q, &stn);
    EXPECT_FALSE(refresh(r));
    // The message puts "\r\n" between its heading and the procedure name.
    EXPECT_TRUE(all().contains(QStringLiteral("Brakujące procedury: \r\nPBL_PWA_") + y))
        << all().toStdString();
    EXPECT_FALSE(procedureExists(QStringLiteral("PBL_PWA_") + y));
    // No PROCEDURE statement appears among the changes: the procedure was reported, not created.
    EXPECT_TRUE(r.changes().filter(QLatin1String("PROCEDURE")).isEmpty())
        << r.changes().join('\n').toStdString();
    // The repair run is the administrator's only.
    EXPECT_FALSE(q.RunSQL(QStringLiteral("execute procedure PWR_RET1")));
}

// A user the plant let run the repair procedure reads its own refusal, not a missing right to its
// exception.
TEST_F(OtherUserTest, RepairProcedureRefusesWithItsOwnMessage) {
    q.disconnect();
    {
        fb::Attachment a = attach();
        fb::Transaction tr(a);
        // The grant lets the user reach the procedure's own check, which must fail with its own
        // text instead of a permission error.
        fb::executeImmediate(a, tr, QStringLiteral("grant execute on procedure PWR_RET1 to %1").arg(user));
        tr.commit();
    }
    ASSERT_TRUE(q.connectWith(db->options(user, QStringLiteral("Pw-") + user)));
    EXPECT_FALSE(q.RunSQL(QStringLiteral("execute procedure PWR_RET1")));
    EXPECT_TRUE(
        q.LastError.contains(QStringLiteral("Tylko administrator systemu może uruchomić tę procedurę")))
        << q.LastError.toStdString();
}

} // namespace
