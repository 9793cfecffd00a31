// Connecting and the credential check go through the server, never the embedded engine.
#include "core/Cp1250.h"
#include "core/State.h"
#include "support/Hostile.h"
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

// Hostile passwords through the login: each is either checked by the server or refused with what
// is wrong with it; none spills into further items, and none is written or shown.
TEST_F(Connection, HostilePasswordsAreRefusedClearlyAndNeverShown) {
    for (const test::HostilePassword& c : test::HostilePasswords()) {
        SCOPED_TRACE(c.name);
        q.disconnect();
        shown.clear();
        st().DbPass = c.text;
        EXPECT_FALSE(q.BazaConnect());
        EXPECT_FALSE(q.isConnected());
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].startsWith(c.message)) << shown[0].toStdString();
        EXPECT_FALSE(shown[0].contains(c.secretPart));
        EXPECT_FALSE(q.LastError.contains(c.secretPart));
        EXPECT_FALSE(log().contains(c.secretPart));
    }
}

// The crafted password against a file named without a server: refused before anything is sent, so
// the embedded engine (which takes any password) never opens the file.
TEST_F(Connection, CraftedPasswordNeverReachesTheEmbeddedEngine) {
    fb::ConnectOptions o = db->options(test::TestServer::user(), test::CraftedPassword());
    o.path = db->file();
    try {
        fb::Attachment a(o);
        ADD_FAILURE() << "the file was opened";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.isInput()) << e.text().toStdString();
        EXPECT_FALSE(e.text().contains(QStringLiteral("Providers")));
    }
    EXPECT_THROW(
        fb::checkService(test::TestServer::host(), test::TestServer::user(), test::CraftedPassword()),
        fb::Error);
    // The user name and the role have the same limit.
    o.path = db->path();
    o.password = test::TestServer::password();
    o.user = QString(256, u'U');
    EXPECT_THROW(fb::Attachment{o}, fb::Error);
}

// A configuration that names no server, or that cannot be read, is said as it is.
TEST_F(Connection, ConfigurationProblemsAreSaidAsTheyAre) {
    for (const QString& path :
         {db->file(), QStringLiteral("C:\\Dane\\BAzaTarsk"), QStringLiteral(":/x.fdb")}) {
        q.disconnect();
        shown.clear();
        st().DbPath = path;
        EXPECT_FALSE(q.BazaConnect());
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].contains(QStringLiteral("nie wskazuje serwera"))) << shown[0].toStdString();
        EXPECT_FALSE(shown[0].contains(QStringLiteral("Błędna nazwa")));
    }
    EXPECT_TRUE(Tdm::pathProblem(QStringLiteral("srv:D:\\Dane\\BAzaTarsk")).isEmpty());
    EXPECT_TRUE(Tdm::pathProblem(QStringLiteral("127.0.0.1/3057:/d/x.fdb")).isEmpty());
    q.disconnect();
    shown.clear();
    st().DbPath = db->path();
    st().ConfigProblem = QStringLiteral("Plik konfiguracji Firma.ini nie ma sekcji [FK]");
    EXPECT_FALSE(q.BazaConnect());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], st().ConfigProblem);
    EXPECT_TRUE(log().contains(st().ConfigProblem));
}

// A statement with a password literal and a character outside the code page: the error names the
// statement, never the password.
TEST_F(Connection, ConversionErrorOfAStatementNeverQuotesItsPassword) {
    EXPECT_FALSE(q.RunSQL(QStringLiteral("create user WGX password 'Tajne\u65e5Haslo'")));
    EXPECT_TRUE(q.LastError.contains(QStringLiteral("polecenie SQL"))) << q.LastError.toStdString();
    EXPECT_FALSE(q.LastError.contains(QStringLiteral("Tajne")));
    EXPECT_FALSE(log().contains(QStringLiteral("Tajne")));
    // Ordinary text is quoted around the character, so the operator can find it.
    EXPECT_FALSE(q.RunSQL(QStringLiteral("update rdb$database set rdb$description = 'Kod \u65e5 wagi'")));
    EXPECT_TRUE(q.LastError.contains(QStringLiteral("Kod \u65e5 wagi"))) << q.LastError.toStdString();
}

// A text parameter longer than its 16-bit length field is refused, not sent with a wrapped length.
TEST_F(Connection, OverlongTextParameterIsRefused) {
    exec(QStringLiteral("create table WG_TP (V varchar(400))"));
    EXPECT_FALSE(q.RunSQL(QStringLiteral("insert into WG_TP values (?)"), {QString(40000, u'x')}));
    EXPECT_TRUE(q.LastError.startsWith(QStringLiteral("Parametr 1 ma 40000 bajtów")))
        << q.LastError.toStdString();
    EXPECT_TRUE(q.RunSQL(QStringLiteral("insert into WG_TP values (?)"), {QString(300, u'x')}))
        << q.LastError.toStdString();
}

TEST(ServerPart, IsWhatStandsBeforeTheFirstColon) {
    EXPECT_EQ(Tdm::serverPart(QStringLiteral("srv:D:\\Dane\\BAzaTarsk")), QStringLiteral("srv"));
    EXPECT_EQ(Tdm::serverPart(QStringLiteral("C:\\Dane\\x.fdb")), QStringLiteral("C"));
    EXPECT_EQ(Tdm::serverPart(QStringLiteral("/data/x.fdb")), QStringLiteral("/data/x.fdb"));
    EXPECT_EQ(Tdm::serverPart(QStringLiteral("127.0.0.1/3057:/d/x.fdb")), QStringLiteral("127.0.0.1/3057"));
}

} // namespace
