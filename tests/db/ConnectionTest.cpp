// Connecting and the credential check go through the server, never the embedded engine.
#include "core/Cp1250.h"
#include "core/State.h"
#include "support/ScratchDb.h"

#include <QFile>

using namespace wg;

namespace {

class Connection : public test::DbTest {
protected:
    QString log() {
        QFile f(st().HistFile);
        return f.open(QIODevice::ReadOnly) ? fromCp1250(f.readAll()) : QString();
    }
    void SetUp() override {
        DbTest::SetUp();
        setDbMessageSink([this](const QString& m) { shown << m; });
    }
    void TearDown() override {
        setDbMessageSink([](const QString&) {});
        DbTest::TearDown();
    }
    QStringList shown;
};

TEST_F(Connection, LoginWithTheRightPasswordConnectsWithTheRole) {
    q.disconnect();
    EXPECT_TRUE(q.BazaConnect());
    EXPECT_EQ(q.ConnState, 0);
    EXPECT_EQ(q.currentRole(), QStringLiteral("ADMINISTRATOR"));
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(Connection, WrongPasswordIsRefusedAndNeverLogged) {
    q.disconnect();
    st().DbPass = QStringLiteral("Zle-Haslo-77");
    EXPECT_FALSE(q.BazaConnect());
    EXPECT_EQ(q.ConnState, -1);
    EXPECT_FALSE(q.isConnected());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QStringLiteral("Błędna nazwa użytkownika lub hasło SYSDBA"));
    EXPECT_FALSE(log().contains(QStringLiteral("Zle-Haslo-77")));
    EXPECT_TRUE(log().contains(QStringLiteral("Błędna nazwa użytkownika lub hasło SYSDBA")));
}

TEST_F(Connection, PathWithoutServerPartNeverOpensTheFileDirectly) {
    q.disconnect();
    // The embedded engine would accept any password for a local file; the layer must refuse it.
    st().DbPath = db->file();
    st().DbPass = QStringLiteral("anything");
    EXPECT_FALSE(q.BazaConnect());
    EXPECT_FALSE(q.dbConnect());
    EXPECT_FALSE(q.isConnected());
    st().DbPass = test::TestServer::password();
    EXPECT_FALSE(q.dbConnect()) << "a local path is not opened even with the right password";
}

TEST_F(Connection, MissingRoleIsLogged) {
    q.disconnect();
    {
        fb::Attachment a(db->options());
        fb::Transaction tr(a);
        fb::executeImmediate(a, tr, QStringLiteral("drop role ADMINISTRATOR"));
        tr.commit();
    }
    ASSERT_TRUE(q.connectWith(db->options()));
    EXPECT_EQ(q.currentRole(), QStringLiteral("NONE"));
    EXPECT_TRUE(log().contains(QStringLiteral("Połączenie bez roli ADMINISTRATOR")));
}

TEST(ServerPart, IsWhatStandsBeforeTheFirstColon) {
    EXPECT_EQ(Tdm::serverPart(QStringLiteral("srv:D:\\Dane\\BAzaTarsk")), QStringLiteral("srv"));
    EXPECT_EQ(Tdm::serverPart(QStringLiteral("C:\\Dane\\x.fdb")), QStringLiteral("C"));
    EXPECT_EQ(Tdm::serverPart(QStringLiteral("/data/x.fdb")), QStringLiteral("/data/x.fdb"));
    EXPECT_EQ(Tdm::serverPart(QStringLiteral("127.0.0.1/3057:/d/x.fdb")), QStringLiteral("127.0.0.1/3057"));
}

} // namespace
