// wagorinal-admin create-trade-db as a plant's IT runs it.
#include "support/Hostile.h"
#include "support/TradeDb.h"

#include <QCoreApplication>
#include <QFile>

#ifdef WG_ADMIN_EXE

using namespace wg;

namespace {

// Runs the admin executable named by WG_ADMIN_EXE with create-trade-db ahead of the given
// arguments. The password goes to RunTool apart from the arguments; with none given, the tool's
// error below names ISC_PASSWORD.
test::ToolRun admin(const QStringList& args, const QString& password) {
    return test::RunTool(QStringLiteral(WG_ADMIN_EXE), QStringList{QStringLiteral("create-trade-db")} + args,
                         password);
}

// Runs the command end to end on a real server: usage errors, a refused login, creation with the
// demo, a re-run, then dropping the file.
TEST(TradeCommand, CreatesTheDatabaseFileThenTheObjectsAndTheDemo) {
    // The process id in the file name keeps concurrent test runs on separate databases.
    const QString file = test::TestServer::dataDir() +
                         QStringLiteral("/trade_cmd_%1.fdb").arg(QCoreApplication::applicationPid());
    const QString path = test::TestServer::host() + QLatin1Char(':') + file;
    const QString pw = test::TestServer::password();

    // Usage errors change nothing: no password, a password on the command line, a bad year.
    test::ToolRun r = admin({QStringLiteral("--database"), path}, QString());
    // Exit code 2 marks a usage error, here a missing password.
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("ISC_PASSWORD")));
    // A --password argument is refused with code 2 even when the password is also supplied the
    // other way.
    r = admin({QStringLiteral("--database"), path, QStringLiteral("--password"), pw}, pw);
    EXPECT_EQ(r.code, 2);
    // A year that is not a number is a usage error too.
    r = admin({QStringLiteral("--database"), path, QStringLiteral("--year"), QStringLiteral("20x4")}, pw);
    EXPECT_EQ(r.code, 2);
    r = admin({QStringLiteral("--database"), path}, QStringLiteral("wrong-password"));
    // A refused login exits with 1 and must not leave a database file behind.
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(QFile::exists(file)) << "nothing is created with a refused login";

    // Full run: objects for 2024, then the demo dated 20.05.2024, given in dd.MM.yyyy form.
    r = admin({QStringLiteral("--database"), path, QStringLiteral("--year"), QStringLiteral("2024"),
               QStringLiteral("--demo"), QStringLiteral("--date"), QStringLiteral("20.05.2024")},
              pw);
    ASSERT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    // The tool reports in Polish; these checks look for the creation message and the checksum
    // line.
    EXPECT_TRUE(r.out.contains(QStringLiteral("Utworzono bazę"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("suma kontrolna")));
    {
        Tdm q;
        fb::ConnectOptions o;
        o.path = path;
        o.user = test::TestServer::user();
        o.password = pw;
        ASSERT_TRUE(q.connectWith(o)) << q.LastError.toStdString();
        // The connection runs with the ADMINISTRATOR role.
        EXPECT_EQ(q.currentRole(), QStringLiteral("ADMINISTRATOR"));
        EXPECT_GT(
            q.ReadInteger(QStringLiteral("N"), QStringLiteral("select count(*) as n from maga2024"), -1), 0);
        // The procedure for 2023 exists, so a run for 2024 also creates the previous year's
        // objects.
        EXPECT_TRUE(
            q.Jest(QStringLiteral("select 1 from rdb$procedures where rdb$procedure_name = 'P_CENNIK2023'")));
        q.disconnect();
    }
    // Again on the existing database: the objects are there; demo data is not written twice.
    r = admin({QStringLiteral("--database"), path, QStringLiteral("--year"), QStringLiteral("2024")}, pw);
    // A second run without --demo on the existing database succeeds and reports that it already
    // exists.
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("istnieje")));
    r = admin({QStringLiteral("--database"), path, QStringLiteral("--year"), QStringLiteral("2024"),
               QStringLiteral("--demo"), QStringLiteral("--date"), QStringLiteral("20.05.2024")},
              pw);
    // A second demo run exits with 1 and says the database already contains data.
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("zawiera już dane"))) << r.err.toStdString();

    fb::ConnectOptions o;
    o.path = path;
    o.user = test::TestServer::user();
    o.password = pw;
    // Drops the test database at the end; an ASSERT failing earlier returns before this line, so
    // the file then stays behind.
    fb::Attachment(o).drop();
}

} // namespace

#endif
