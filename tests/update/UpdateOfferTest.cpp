// The update offer against a local FTP server: the offer text, which versions are offered, the
// folder listing layouts, "notFTP.dat" and the login with last year's password.
#include "UpdateFixture.h"

#include "core/Cp1250.h"
#include "core/State.h"
#include "shell/update/FtpClient.h"

#include <QDate>
#include <QDir>
#include <QFile>

namespace wg::test {
namespace {

class Offer : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        // A signed archive is always in place, so whether an offer appears depends only on the
        // version file and the connection.
        publishSigned(MakeZip({{QStringLiteral("wagorinal"), "#!/bin/sh\n"}}));
    }
    // "WERSJA.cfg" as a plant's Windows editor writes it: code page 1250, CR LF.
    void version(const QString& text) { publish(kVersionFile, *toCp1250(text)); }
    // Clears notices, runs an offer that must install nothing, and reports whether any notice
    // appeared.
    bool offered() {
        notices->views.clear();
        EXPECT_FALSE(updater()->OfferAtStart()) << "nothing is installed when the answer is no";
        return !notices->views.empty();
    }
};

TEST_F(Offer, ShowsTheVersionAndEveryLineOfTheChangeNote) {
    serve();
    configure();
    // The first CR LF line is the version; each following line appears as its own line of the
    // notice.
    version(
        QStringLiteral("1.6.4 [23.120]\r\nEtykiety drukują się 2 razy szybciej\r\nNowy raport nr 15\r\n"));
    ASSERT_TRUE(offered());
    ASSERT_EQ(notices->views.size(), 1u);
    const NoticeView& v = notices->views[0];
    EXPECT_EQ(v.lines,
              (QStringList{QStringLiteral("Jest nowa wersja programu 1.6.4 [23.120]. "),
                           QStringLiteral("Etykiety drukują się 2 razy szybciej"),
                           QStringLiteral("Nowy raport nr 15"), QStringLiteral("Instalować nową wersję?")}));
    EXPECT_TRUE(v.question);
    EXPECT_EQ(v.colour, kTeal);
    EXPECT_TRUE(st().UpdateInfo.isEmpty());
    EXPECT_TRUE(scriptsRun.isEmpty());
    EXPECT_FALSE(QFile::exists(exeDir + kScriptFile));
}

// The own version is " 1.6.3 [23.107]". Each note carries digits that, read together with the
// version as one number, would hide an update or invent one.
TEST_F(Offer, OnlyANewerVersionIsOffered) {
    serve();
    configure();
    // 1.6.10 beats 1.6.3 number by number (10 > 3), where a text comparison would not. 1.6.2
    // [99.999] loses because the bracket only counts when the main numbers match. A bare 1.6.3 is
    // not newer than 1.6.3 [23.107]. A version inside other text is still found, and a line
    // without one is never offered.
    const struct {
        const char* first;
        bool offered;
    } cases[] = {
        {"1.6.3 [23.107]", false},
        {"1.7", true},
        {"1.6.3 [23.108]", true},
        {"1.6.2 [99.999]", false},
        {"1.6.3", false},
        {"1.6.10 [1.1]", true},
        {"2", true},
        {"1.6.2", false},
        {"Wersja 1.6.4 [23.120] z 12.03.2024", true},
        {"bez numeru", false},
    };
    for (const auto& c : cases) {
        version(QString::fromUtf8(c.first) + QStringLiteral("\r\nZmiany 2024: 123456789012345678901234\r\n"));
        EXPECT_EQ(offered(), c.offered) << c.first;
    }
}

TEST_F(Offer, FoundInEveryFolderListingLayout) {
    // Each round, serve() replaces the previous server with one using the next layout, and
    // configure() writes its port.
    for (const QString& layout : {QStringLiteral("unix"), QStringLiteral("short"), QStringLiteral("dos")}) {
        serve(QStringLiteral("tajne"), layout);
        configure();
        version(QStringLiteral("1.7"));
        EXPECT_TRUE(offered()) << layout.toStdString();
    }
}

TEST_F(Offer, NotFtpMarkerMeansNoConnectionAtAll) {
    serve();
    configure();
    version(QStringLiteral("1.7"));
    const QString cwd = QDir::currentPath();
    // The marker is an empty file looked up in the current folder, so the current folder is
    // switched to root and restored after the calls.
    WriteBytes(root + QStringLiteral("notFTP.dat"), {});
    ASSERT_TRUE(QDir::setCurrent(root));
    auto u = updater();
    // All four entry points run while root is current.
    const bool atStart = u->OfferAtStart(), onDemand = u->OnDemand();
    const int get =
        u->FtpGet(u->plantFolder(), QStringLiteral("WAGORINAL.zip"), exeDir + QStringLiteral("Temp/"));
    const bool remote = u->RemoteSupport();
    QDir::setCurrent(cwd);
    EXPECT_FALSE(atStart || onDemand || remote);
    EXPECT_EQ(get, 2) << "nothing fetched is never reported as done";
    // The four calls produce only these two notices.
    ASSERT_EQ(notices->views.size(), 2u);
    EXPECT_EQ(notices->views[0].lines, QStringList{QStringLiteral("Nie ma nowszej wersji programu.")});
    EXPECT_EQ(notices->views[1].lines, QStringList{QStringLiteral("Operacja nieudana. Kod błędu 2")});
    // An empty server log shows that not even a connection was opened.
    EXPECT_TRUE(server->log().isEmpty()) << server->log().join(u',').toStdString();
    EXPECT_TRUE(programsStarted.isEmpty());
}

TEST_F(Offer, RefusedLoginTriesLastYearsPasswordWithoutEverLoggingIt) {
    const int year = QDate::currentDate().year();
    // Last year's last two digits, zero-padded; in 2025 this gives 24. The server accepts only
    // tajne followed by them.
    const QString last = QString::number((year - 1) % 100).rightJustified(2, u'0');
    serve(QStringLiteral("tajne") + last);
    // With PasswordYear set, the first login attempt must be refused and a second one must
    // succeed.
    ini[QStringLiteral("Password")] = QStringLiteral("tajne##");
    ini[QStringLiteral("PasswordYear")] = QStringLiteral("1");
    configure();
    version(QStringLiteral("1.7"));
    EXPECT_TRUE(offered());
    EXPECT_EQ(server->log().count(QStringLiteral("login failed")), 1) << "this year's password first";

    // Without the derivation a refused password is not tried again; the log says why, not what.
    ini[QStringLiteral("PasswordYear")] = QStringLiteral("0");
    ini[QStringLiteral("Password")] = QStringLiteral("tajne-zle");
    configure();
    EXPECT_FALSE(offered());
    EXPECT_EQ(server->log().count(QStringLiteral("login failed")), 2);
    const QString log = logText();
    // The log carries the failure and the server's 530 reply, never the password text.
    EXPECT_TRUE(log.contains(QStringLiteral("FTPConnect: "))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("530"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("tajne"))) << log.toStdString();
    for (const NoticeView& v : notices->views)
        EXPECT_FALSE(v.lines.join(u' ').contains(QStringLiteral("tajne")));
}

TEST(FtpListing, NamesInEveryLayout) {
    // Each line must give its name and directory flag. A link counts as a file, its name ends
    // before the arrow, and "total" lines and blanks give nothing.
    const struct {
        const char* line;
        const char* name;
        bool dir;
    } cases[] = {
        // pyftpdlib and most Unix servers: the name at column 56
        {"drwxr-xr-x   2 root     root         4096 Dec 13 04:53 WAGORW", "WAGORW", true},
        {"-rw-r--r--   1 root     root       123456 Dec 13  2023 WAGORINAL.zip", "WAGORINAL.zip", false},
        // the same fields unpadded, a name with blanks, a link
        {"-rw-r--r-- 1 ftp ftp 10 Jan 01 12:00 Nowa wersja.txt", "Nowa wersja.txt", false},
        {"lrwxrwxrwx 1 ftp ftp 9 Jan 01 12:00 biezaca -> WAGORW", "biezaca", false},
        {"drwxr-xr-x 1 0 0 0 Feb  3 2024 9137", "9137", true},
        // a Windows server
        {"12-31-24  09:15AM       <DIR>          WAGORW", "WAGORW", true},
        {"12-31-24  09:15AM              123456 WAGORINAL.zip", "WAGORINAL.zip", false},
        // anything else: the last field
        {"WERSJA.cfg", "WERSJA.cfg", false},
    };
    for (const auto& c : cases) {
        const auto e = ParseListingLine(QString::fromUtf8(c.line));
        ASSERT_TRUE(e) << c.line;
        EXPECT_EQ(e->name, QString::fromUtf8(c.name)) << c.line;
        EXPECT_EQ(e->dir, c.dir) << c.line;
    }
    EXPECT_FALSE(ParseListingLine(QStringLiteral("total 12")));
    EXPECT_FALSE(ParseListingLine(QStringLiteral("  ")));
}

} // namespace
} // namespace wg::test
