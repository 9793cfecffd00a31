// wagorinal-admin and scale-sim as separate processes: hostile passwords through every command
// that connects, the admin tool's own log, and the help of both tools.
#include "support/Hostile.h"
#include "support/TradeDb.h"

#include <QCoreApplication>
#include <QFile>

using namespace wg;

namespace {

test::ToolRun admin(const QStringList& args, const QString& password = {}) {
    return test::RunTool(QStringLiteral(WG_ADMIN_EXE), args, password);
}

class AdminTool : public test::TradeDbTest {};

// Every command that connects meets the same login as the terminal: the server checks user and
// password first, values that do not fit the connection are refused with what is wrong, and no
// password appears in anything the tool prints.
TEST_F(AdminTool, HostilePasswordsThroughEveryCommand) {
    q.disconnect();
    const QString newFile = test::TestServer::dataDir() +
                            QStringLiteral("/admin_hostile_%1.fdb").arg(QCoreApplication::applicationPid());
    const QString newPath = test::TestServer::host() + u':' + newFile;
    const QList<QStringList> commands = {
        {QStringLiteral("refresh"), QStringLiteral("--database"), db->path()},
        {QStringLiteral("check"), QStringLiteral("--database"), db->path()},
        {QStringLiteral("create-trade-db"), QStringLiteral("--database"), newPath},
    };
    for (const QStringList& command : commands) {
        for (const test::HostilePassword& p : test::HostilePasswords()) {
            SCOPED_TRACE(command[0].toStdString() + " / " + p.name);
            const test::ToolRun r = admin(command, p.text);
            EXPECT_NE(r.code, 0);
            EXPECT_TRUE(r.err.contains(p.message)) << r.err.toStdString();
            EXPECT_FALSE(r.all().contains(p.secretPart)) << r.all().toStdString();
        }
    }
    EXPECT_FALSE(QFile::exists(newFile)) << "nothing is created with a refused login";
    // A file named without its server is refused before anything is sent: the embedded engine,
    // which takes any password, never opens it.
    for (const QString& command : {QStringLiteral("refresh"), QStringLiteral("create-trade-db")}) {
        const test::ToolRun r =
            admin({command, QStringLiteral("--database"), db->file()}, test::CraftedPassword());
        EXPECT_NE(r.code, 0);
        EXPECT_TRUE(r.err.contains(QStringLiteral("nie wskazuje serwera"))) << r.err.toStdString();
    }
    ASSERT_TRUE(q.connectWith(db->options()));
    EXPECT_FALSE(tableExists(QStringLiteral("WR_HST"))) << "a refused refresh changed the database";
}

// Without a program folder the tool has no log file: the log's lines go to standard error.
TEST_F(AdminTool, LogLinesArePrintedWithoutAProgramFolder) {
    q.disconnect();
    {
        fb::Attachment a = attach();
        fb::Transaction tr(a);
        fb::executeImmediate(a, tr, QStringLiteral("drop role ADMINISTRATOR"));
        tr.commit();
    }
    const test::ToolRun r = admin({QStringLiteral("check"), QStringLiteral("--database"), db->path()},
                                  test::TestServer::password());
    EXPECT_TRUE(r.err.contains(QStringLiteral("log: GA[ 1.6.3 [23.107]]"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Połączenie bez roli ADMINISTRATOR"))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("nie ustalono pliku logu"))) << r.err.toStdString();
}

// The help of both tools, in one language; a simulator is started only when asked for.
TEST(ToolHelp, BothToolsExplainThemselvesInPolish) {
    test::ToolRun r = admin({QStringLiteral("help")});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("użycie: wagorinal-admin POLECENIE"))) << r.out.toStdString();
    for (const char* english : {"usage", "check a", "unknown", "command"})
        EXPECT_FALSE(r.all().contains(QLatin1String(english), Qt::CaseInsensitive)) << english;
    for (const char* command : {"refresh", "check", "create-trade-db", "scale"})
        EXPECT_TRUE(r.out.contains(QStringLiteral("\n  ") + QLatin1String(command))) << command;
    r = admin({QStringLiteral("nic-takiego")});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("nieznane polecenie nic-takiego"))) << r.err.toStdString();

    for (const char* help : {"--help", "-h"}) {
        r = test::RunTool(QStringLiteral(WG_SIM_EXE), {QLatin1String(help)});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.startsWith(QStringLiteral("użycie: scale-sim --protocol"))) << r.out.toStdString();
        EXPECT_FALSE(r.out.contains(QStringLiteral("/dev/pts"))) << "a simulator was started";
    }
    r = test::RunTool(QStringLiteral(WG_SIM_EXE), {QStringLiteral("--protocl"), QStringLiteral("1")});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("użycie:"))) << r.err.toStdString();
}

} // namespace
