// The login: a real database user, a refused password, the fields shown, what is written back.
#include "ShellFixture.h"

#include "core/Config.h"
#include "core/State.h"
#include "shell/LoginControl.h"
#include "shell/ui/LoginWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace wg::test {
namespace {

// A name of this run's own: the server's users are shared with every other test run.
const QString kOperator = QStringLiteral("WGLOGOP%1").arg(QCoreApplication::applicationPid());
const QString kSecret = QStringLiteral("Sekret#42");

class LoginTest : public ShellDbTest {
protected:
    bool refreshed() const override { return false; }
    // The scratch database named by "localhost": the window shows user and password.
    void useLocalhost() {
        st().DbPath = QString(db->path()).replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    }
    // A file of the program folder, then the start-up configuration on it.
    void programFile(const QString& name, const QByteArray& bytes) {
        QFile f(dir + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        InitConfig(dir);
    }
    // Everything the program wrote on this machine: configuration and local log.
    QByteArray writtenFiles() const {
        QByteArray all;
        for (const QString& p : {iniPath(), st().HistFile}) {
            QFile f(p);
            if (f.open(QIODevice::ReadOnly)) all += f.readAll();
        }
        return all;
    }
};

TEST_F(LoginTest, RealUserLogsInAndOnlyUserAndPathAreWrittenBack) {
    createUser(kOperator, kSecret);
    writeIni();
    q.disconnect();
    LoginControl c;
    c.FormShow();
    c.user = kOperator;
    c.password = kSecret;
    ASSERT_EQ(c.login(), LoginControl::Result::Connected) << dbMessages.join('\n').toStdString();
    EXPECT_TRUE(c.connected);
    EXPECT_FALSE(c.endProgram);
    EXPECT_TRUE(q.isConnected());
    EXPECT_EQ(
        q.ReadString(QStringLiteral("U"), QStringLiteral("select trim(current_user) as u from rdb$database")),
        kOperator);
    EXPECT_EQ(st().Ini.readString(QStringLiteral("Main"), QStringLiteral("User")), kOperator);
    EXPECT_EQ(st().Ini.readString(QStringLiteral("Main"), QStringLiteral("IbPths")), db->path());
    EXPECT_FALSE(writtenFiles().contains(kSecret.toUtf8()));
}

TEST_F(LoginTest, WrongPasswordEndsTheLoginWithTheUserNameOnly) {
    createUser(kOperator, kSecret);
    writeIni();
    const QByteArray before = iniBytes();
    q.disconnect();
    LoginControl c;
    c.FormShow();
    c.user = kOperator;
    c.password = QStringLiteral("Zle#haslo9");
    EXPECT_EQ(c.login(), LoginControl::Result::Failed);
    EXPECT_TRUE(c.endProgram);
    EXPECT_FALSE(c.connected);
    EXPECT_FALSE(q.isConnected());
    ASSERT_FALSE(dbMessages.isEmpty());
    EXPECT_TRUE(dbMessages.join('\n').contains(kOperator));
    EXPECT_FALSE(dbMessages.join('\n').contains(QStringLiteral("Zle#haslo9")));
    EXPECT_FALSE(writtenFiles().contains("Zle#haslo9"));
    EXPECT_EQ(iniBytes(), before); // nothing written back after a failure
}

TEST_F(LoginTest, UnreachableServerEndsTheLogin) {
    writeIni();
    q.disconnect();
    LoginControl c;
    c.FormShow();
    c.path = QStringLiteral("127.0.0.1/1:") + db->file(); // nothing listens on port 1
    EXPECT_EQ(c.login(), LoginControl::Result::Failed);
    EXPECT_TRUE(c.endProgram);
    EXPECT_FALSE(dbMessages.isEmpty());
}

TEST_F(LoginTest, FieldsAndKeysOfTheWindowLogic) {
    writeIni();
    LoginControl c;
    c.FormShow();
    // An empty path offers the path field instead of an attempt.
    c.path.clear();
    EXPECT_EQ(c.login(), LoginControl::Result::NeedPath);
    EXPECT_TRUE(c.pathVisible);
    EXPECT_EQ(c.focus, LoginControl::Focus::Path);
    EXPECT_FALSE(c.endProgram);
    // A database on this machine: leaving the path hides user and password.
    c.path = QStringLiteral("127.0.0.1:/data/baza.fdb");
    c.pathExit();
    EXPECT_FALSE(c.userPassVisible);
    EXPECT_FALSE(c.pathVisible);
    EXPECT_EQ(c.focus, LoginControl::Focus::Enter);
    // F2 again, another server: user and password come back.
    c.showPath();
    c.path = QStringLiteral("serwer:/data/baza.fdb");
    EXPECT_FALSE(c.escape()); // Escape first hides the path field ...
    EXPECT_TRUE(c.userPassVisible);
    EXPECT_FALSE(c.endProgram);
    EXPECT_TRUE(c.escape()); // ... then cancels
    EXPECT_TRUE(c.endProgram);
    EXPECT_EQ(LoginControl::normalizeUser(QStringLiteral("operator_dlugi1")), QStringLiteral("OPERATOR_DLU"));
}

TEST_F(LoginTest, LocalDatabaseWithWrbIniHidesUserAndPassword) {
    programFile(QStringLiteral("WRB.ini"), "[Main]\r\nIbpths=127.0.0.1:/var/data/baza.fdb\r\n");
    LoginControl c;
    c.FormShow();
    EXPECT_FALSE(c.userPassVisible);
    EXPECT_EQ(c.user, QStringLiteral("SYSDBA")); // the stored ones are used
}

TEST_F(LoginTest, FirmaIniIsNotWrittenBack) {
    const QString server = db->path().section(u':', 0, 0);
    const QString file = db->path().section(u':', 1);
    QFile f(dir + QStringLiteral("Firma.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray content = "[FK]\r\nHLDS=" + TestServer::password().toUtf8() +
                               "\r\nSerwerBazy=" + server.toUtf8() +
                               "\r\nSciezkaDoBazy=" + QFileInfo(file).path().toUtf8() +
                               "\r\nBazaSQL=" + QFileInfo(file).fileName().toUtf8() + "\r\n";
    f.write(content);
    f.close();
    InitConfig(dir);
    q.disconnect();
    LoginControl c;
    c.FormShow();
    ASSERT_EQ(c.login(), LoginControl::Result::Connected) << dbMessages.join('\n').toStdString();
    QFile back(dir + QStringLiteral("Firma.ini"));
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), content);
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("WRB.ini")));
}

// The login stands when the configuration file cannot be written, but the operator is told.
TEST_F(LoginTest, FailedWriteBackIsShownAndLogged) {
    ASSERT_TRUE(QDir().mkpath(iniPath())); // a folder where "WRB.ini" should be
    InitConfig(dir);
    q.disconnect();
    LoginControl c;
    c.FormShow();
    c.path = db->path();
    c.user = QStringLiteral("SYSDBA");
    c.password = TestServer::password();
    ASSERT_EQ(c.login(), LoginControl::Result::Connected) << dbMessages.join('\n').toStdString();
    ASSERT_EQ(notices->texts.size(), 1);
    EXPECT_TRUE(notices->texts[0].startsWith(QStringLiteral("Nie udało się zapisać ustawienia User=SYSDBA")))
        << notices->texts[0].toStdString();
    EXPECT_TRUE(writtenFiles().contains("Nie zapisano User=SYSDBA"));
}

// "Firma.ini" without its connection section: the login says so instead of a refused password.
TEST_F(LoginTest, FirmaIniWithoutItsSectionIsSaidAsItIs) {
    programFile(QStringLiteral("Firma.ini"), "[Main]\r\nNetBook=0\r\n");
    q.disconnect();
    LoginControl c;
    c.FormShow();
    EXPECT_EQ(c.login(), LoginControl::Result::Failed);
    ASSERT_EQ(dbMessages.size(), 1);
    EXPECT_TRUE(dbMessages[0].contains(QStringLiteral("nie ma sekcji [FK]"))) << dbMessages[0].toStdString();
    EXPECT_FALSE(dbMessages[0].contains(QStringLiteral("Błędna nazwa")));
}

// The window: typed user and password, Enter in the password logs in; the password is masked.
TEST_F(LoginTest, WindowLogsInFromTheKeyboard) {
    createUser(kOperator, kSecret);
    writeIni();
    useLocalhost();
    q.disconnect();
    LoginWindow w;
    bool accepted = false;
    QTimer::singleShot(2000, &w, [&] { w.done(2); }); // never wait for ever
    QTimer::singleShot(0, &w, [&] {
        EXPECT_EQ(w.passEdit()->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(w.pathEdit()->isVisible());
        w.userEdit()->clear();
        QTest::keyClicks(w.userEdit(), kOperator.toLower());
        EXPECT_EQ(w.userEdit()->text(), kOperator); // upper case
        QTest::keyClick(w.userEdit(), Qt::Key_Return);
        EXPECT_EQ(w.focusWidget(), w.passEdit());
        w.passEdit()->clear();
        QTest::keyClicks(w.passEdit(), kSecret);
        QTest::keyClick(w.passEdit(), Qt::Key_F2); // the path field opens and stays usable
        EXPECT_TRUE(w.pathEdit()->isVisible());
        QTest::keyClick(w.pathEdit(), Qt::Key_Return);
        EXPECT_FALSE(w.pathEdit()->isVisible());
        w.passEdit()->setFocus();
        QTest::keyClick(w.passEdit(), Qt::Key_Return);
    });
    accepted = w.exec() == QDialog::Accepted;
    EXPECT_TRUE(accepted) << dbMessages.join('\n').toStdString();
    EXPECT_TRUE(w.control().connected);
}

TEST_F(LoginTest, WindowWithWrongPasswordEndsTheProgram) {
    createUser(kOperator, kSecret);
    writeIni();
    useLocalhost();
    q.disconnect();
    LoginWindow w;
    QTimer::singleShot(0, &w, [&] {
        w.userEdit()->setText(kOperator);
        w.passEdit()->setText(QStringLiteral("nie-to"));
        QTest::mouseClick(w.enterButton(), Qt::LeftButton);
    });
    EXPECT_EQ(w.exec(), QDialog::Rejected);
    EXPECT_TRUE(w.control().endProgram);
}

} // namespace
} // namespace wg::test
