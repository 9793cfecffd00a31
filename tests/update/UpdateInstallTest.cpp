// Installing a new version from a local FTP server: only a signed archive with a bare program
// name is installed; the replacement script, run against a copy of the program folder, keeps the
// old program and starts the new one. Downloads continue only what came from the same file; the
// remote-support tool starts only with a good signature.
#include "UpdateFixture.h"

#include "core/State.h"
#include "shell/update/FtpClient.h"
#include "shell/update/ReplaceScript.h"
#include "shell/update/Signature.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <functional>

namespace wg::test {
namespace {

// These are the same bytes SetUp writes as the installed program, so equality with kOld means the
// program is untouched.
const QByteArray kOld = "#!/bin/sh\necho stara wersja\n";
// The new program notes its arguments in its folder when it starts.
const QByteArray kNew = "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/uruchomiona\"\n";
// Path relative to ftp; it matches the default folder of publish().
const QString kPlant = QStringLiteral("aktualizacje/9137/WAGORW");

class Install : public UpdateTest {
protected:
    // Each test starts with a running server, a configuration pointing at it, a version file
    // naming 1.6.4 [23.120], and notices that answer yes to every question.
    void SetUp() override {
        UpdateTest::SetUp();
        serve();
        configure();
        publish(kVersionFile, "1.6.4 [23.120]\r\nNowa wersja\r\n");
        notices->answer = true;
    }
    // Nothing of the program folder changed, nothing left to run.
    void expectNothingReplaced(const std::string& what) {
        // Checks every trace an install leaves: the replaced program, the kept old copy, the
        // script, the old-version file, the extracted program, and a script that was run.
        EXPECT_EQ(ReadBytes(program), kOld) << what;
        EXPECT_FALSE(QFile::exists(exeDir + QStringLiteral("wagorinal_old"))) << what;
        EXPECT_FALSE(QFile::exists(exeDir + kScriptFile)) << what;
        EXPECT_FALSE(QFile::exists(exeDir + kOldVersionFile)) << what;
        EXPECT_FALSE(QFile::exists(exeDir + QStringLiteral("Temp/wagorinal"))) << what;
        EXPECT_TRUE(scriptsRun.isEmpty()) << what;
    }
    // Runs WG_ADMIN synchronously with a 30 s limit. A non-zero exit adds a failure showing
    // stderr, and the trimmed stdout is returned.
    QString admin(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(WG_ADMIN), args);
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
};

TEST_F(Install, RefusedArchivesReplaceNothingAndSayWhy) {
    // A second pair whose signatures must be refused.
    const auto other = sig::GenerateKeyPair();
    ASSERT_TRUE(other);
    const QByteArray good = MakeZip({{QStringLiteral("wagorinal"), kNew}});
    const QString zip = ftp + kPlant + QStringLiteral("/WAGORINAL.zip");
    // Each case arranges the server; the offer is then accepted, and the install must fail with
    // the given reason in red.
    const struct {
        const char* what;
        std::function<void()> arrange;
        const char* reason;
    } cases[] = {
        {"signed with another key",
         [&] {
             publish(QStringLiteral("WAGORINAL.zip"), good);
             publish(QStringLiteral("WAGORINAL.zip.sig"),
                     sig::SignatureFile(*sig::Sign(other->privatePem, good)));
         },
         "Podpis pliku WAGORINAL.zip nie zgadza się z kluczem producenta - plik odrzucony."},
        {"changed after signing",
         [&] {
             publishSigned(good);
             // Published after signing, so the .sig still covers good while the served archive
             // differs.
             publish(QStringLiteral("WAGORINAL.zip"),
                     MakeZip({{QStringLiteral("wagorinal"), "#!/bin/sh\nrm -rf /\n"}}));
         },
         "Podpis pliku WAGORINAL.zip nie zgadza się z kluczem producenta - plik odrzucony."},
        {"no signature",
         [&] {
             publishSigned(good);
             // Removes the signature publishSigned just wrote, leaving the archive alone.
             QFile::remove(zip + QStringLiteral(".sig"));
         },
         "Brak podpisu archiwum WAGORINAL.zip na serwerze (kod błędu 1)."},
        {"a name leading out of the folder",
         [&] {
             // The bad entry comes first here and last in the next case, so entry order cannot
             // decide the refusal.
             publishSigned(
                 MakeZip({{QStringLiteral("../wagorinal"), "zla"}, {QStringLiteral("wagorinal"), kNew}}));
         },
         "Archiwum WAGORINAL.zip zawiera niedozwoloną nazwę pliku \"../wagorinal\""},
        {"an absolute name",
         [&] {
             publishSigned(
                 MakeZip({{QStringLiteral("wagorinal"), kNew}, {QStringLiteral("/tmp/wagorinal"), "zla"}}));
         },
         "Archiwum WAGORINAL.zip zawiera niedozwoloną nazwę pliku \"/tmp/wagorinal\""},
        {"the program only in a subfolder",
         [&] {
             // A program found only under a subfolder does not count; it has to sit at the
             // archive's top level.
             publishSigned(MakeZip({{QStringLiteral("bin/wagorinal"), kNew}}));
         },
         "W archiwum WAGORINAL.zip nie ma pliku wagorinal"},
    };
    for (const auto& c : cases) {
        // Temp is emptied and recreated each round, so a file extracted in an earlier case cannot
        // affect this round's Temp check.
        QDir(exeDir + QStringLiteral("Temp")).removeRecursively();
        QDir().mkpath(exeDir + QStringLiteral("Temp"));
        notices->views.clear();
        c.arrange();
        // false: the program need not end after a refused install.
        EXPECT_FALSE(updater()->OfferAtStart()) << c.what;
        ASSERT_EQ(notices->views.size(), 2u) << c.what; // the offer, then the refusal
        const NoticeView& v = notices->views[1];
        EXPECT_EQ(v.colour, kRed) << c.what;
        // The lines are joined with blanks, so the reason may span several notice lines.
        EXPECT_EQ(v.lines.join(u' '), QStringLiteral("Operacja nieudana. ") + QString::fromUtf8(c.reason))
            << c.what;
        expectNothingReplaced(c.what);
    }
    // Without the maker's key in the configuration nothing can be checked, so nothing is fetched.
    ini.remove(QStringLiteral("PublicKey"));
    // Rewrites WRB.ini without the key; the server keeps running.
    configure();
    publishSigned(good);
    notices->views.clear();
    EXPECT_FALSE(updater()->OfferAtStart());
    ASSERT_EQ(notices->views.size(), 2u);
    EXPECT_TRUE(notices->views[1].lines.join(u' ').startsWith(
        QStringLiteral("Operacja nieudana. Brak klucza publicznego producenta")));
    expectNothingReplaced("no key");
    // The reason reaches the local log as well as the notice.
    EXPECT_TRUE(logText().contains(QStringLiteral("Aktualizacja: Brak klucza publicznego")));
}

// The plant's whole road: the maker's key pair and signature by wagorinal-admin, the offer, the
// installation, and the script run against the program folder while the program still runs.
TEST_F(Install, SignedArchiveIsInstalledByTheScriptOnceTheProgramHasEnded) {
    // The admin tool writes the private key to this file and prints the public key as a PublicKey=
    // line.
    const QString key = root + QStringLiteral("klucz.pem");
    const QString line = admin({QStringLiteral("update-keygen"), QStringLiteral("--private"), key});
    ASSERT_TRUE(line.startsWith(QStringLiteral("PublicKey="))) << line.toStdString();
    // Skips the 10 characters of "PublicKey=".
    ini[QStringLiteral("PublicKey")] = line.mid(10);
    configure();
    const QString zip = ftp + kPlant + QStringLiteral("/WAGORINAL.zip");
    // The program entry is upper-case WAGORINAL, yet Temp/wagorinal must hold kNew below. The
    // extra text entry rides along.
    WriteBytes(zip, MakeZip({{QStringLiteral("CZYTAJ.txt"), "zmiany"}, {QStringLiteral("WAGORINAL"), kNew}}));
    // Signed by the admin tool rather than sig::Sign, so the tool and the updater must agree on
    // the signature format.
    admin({QStringLiteral("update-sign"), QStringLiteral("--private"), key, zip});

    QProcess running; // stands for the running program
    // sleep 60 plays the running program, and its pid goes to updater().
    running.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(running.waitForStarted());
    EXPECT_TRUE(updater(running.processId())->OfferAtStart()) << "the program must end";
    const QString script = exeDir + kScriptFile;
    EXPECT_EQ(scriptsRun, QStringList{script});
    // The old-version file holds the program's own version, leading blank included.
    EXPECT_EQ(ReadBytes(exeDir + kOldVersionFile), " 1.6.3 [23.107]");
    EXPECT_EQ(ReadBytes(exeDir + QStringLiteral("Temp/wagorinal")), kNew);
    const QByteArray text = ReadBytes(script);
    // Each path, the history file among them, must appear in its shell-quoted form.
    for (const QString& path : {program, exeDir + QStringLiteral("wagorinal_old"),
                                exeDir + QStringLiteral("Temp/wagorinal"), st().HistFile})
        EXPECT_TRUE(text.contains(ShellQuote(QFile::encodeName(path)))) << path.toStdString();
    EXPECT_FALSE(text.contains(exeDir.toUtf8())) << "no path stands unquoted";
    EXPECT_FALSE(text.contains("pause")) << text.toStdString();

    QProcess sh;
    sh.start(QStringLiteral("/bin/sh"), {script});
    // Not finishing within 800 ms shows the script is waiting, and the program file must still be
    // the old one.
    EXPECT_FALSE(sh.waitForFinished(800)) << "the script waits while the program runs";
    EXPECT_EQ(ReadBytes(program), kOld);
    // Ending sleep releases the script, which then has 10 s to replace the program.
    running.kill();
    running.waitForFinished();
    ASSERT_TRUE(sh.waitForFinished(10000));
    EXPECT_EQ(sh.exitCode(), 0) << sh.readAllStandardError().toStdString();
    EXPECT_EQ(ReadBytes(program), kNew);
    EXPECT_EQ(ReadBytes(exeDir + QStringLiteral("wagorinal_old")), kOld);
    EXPECT_TRUE(QFileInfo(program).isExecutable());
    const QString started = exeDir + QStringLiteral("uruchomiona");
    // The marker file may appear after the script ends, so it is polled for up to 100 × 50 ms = 5
    // s.
    for (int i = 0; i < 100 && ReadBytes(started).isEmpty(); ++i)
        QThread::msleep(50);
    // kNew writes "$@" and a newline, so this checks the restart reused the --exedir exeDir
    // arguments.
    EXPECT_EQ(ReadBytes(started), QStringLiteral("--exedir %1\n").arg(exeDir).toUtf8())
        << "started as before";
    EXPECT_TRUE(logText().contains(QStringLiteral("Aktualizacja: zainstalowano nową wersję programu")));
}

TEST_F(Install, FailedReplacementKeepsTheOldProgramAndSaysSoInTheLog) {
    publishSigned(MakeZip({{QStringLiteral("wagorinal"), kNew}}));
    // Supplies the pid of a process that has already finished.
    QProcess ended;
    ended.start(QStringLiteral("true"));
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 pid = ended.processId();
    ended.waitForFinished();
    // The install only fills Temp and writes the script. Deleting the extracted program afterwards
    // makes the script's copy step fail.
    ASSERT_TRUE(updater(pid)->OfferAtStart());
    QFile::remove(exeDir + QStringLiteral("Temp/wagorinal")); // the new program is gone
    QProcess sh;
    sh.start(QStringLiteral("/bin/sh"), {exeDir + kScriptFile});
    ASSERT_TRUE(sh.waitForFinished(10000));
    // Exit code 1 marks a failed replacement: no .new file is left and the new program never
    // started.
    EXPECT_EQ(sh.exitCode(), 1);
    EXPECT_EQ(ReadBytes(program), kOld);
    EXPECT_FALSE(QFile::exists(program + QStringLiteral(".new")));
    EXPECT_FALSE(QFile::exists(exeDir + QStringLiteral("uruchomiona")));
    EXPECT_TRUE(logText().contains(
        QStringLiteral("Aktualizacja nieudana: nie można skopiować nowej wersji, została poprzednia wersja")))
        << logText().toStdString();
}

TEST_F(Install, PartialDownloadContinuedOnlyForTheSameFileOnTheServer) {
    // 300000 bytes where byte i is (i × 7919) mod 251. For example, byte 1 is 7919 − 31 × 251 =
    // 138, so any wrong offset changes the content.
    QByteArray big(300000, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(qint64(i) * 7919 % 251);
    publish(QStringLiteral("WAGORINAL.zip"), big);
    const QString remote = kPlant + QStringLiteral("/WAGORINAL.zip"),
                  local = root + QStringLiteral("pobrane.zip");
    // One connection serves all the downloads below.
    FtpClient c;
    ASSERT_TRUE(c.connect(
        {QStringLiteral("127.0.0.1"), server->port(), QStringLiteral("wagi"), QStringLiteral("tajne"), 5}))
        << c.error().toStdString();
    ASSERT_TRUE(c.download(remote, local)) << c.error().toStdString();
    EXPECT_EQ(ReadBytes(local), big);

    // An interrupted download (its first byte marked, so that a continuation shows).
    QByteArray head = big.left(100000);
    // A continuation keeps this X; a fresh download brings back big's first byte, 0.
    head[0] = 'X';
    WriteBytes(local, head);
    ASSERT_TRUE(c.download(remote, local));
    // Only bytes from offset 100000 on came from the server.
    EXPECT_EQ(ReadBytes(local), head + big.mid(100000)) << "continued";

    // The file on the server changed: the partial file belongs to the old one.
    const QByteArray newer = big.mid(7) + "nowsze";
    publish(QStringLiteral("WAGORINAL.zip"), newer);
    // The same partial file as before, but the server's file has changed since it was fetched.
    WriteBytes(local, head);
    ASSERT_TRUE(c.download(remote, local));
    EXPECT_EQ(ReadBytes(local), newer) << "downloaded afresh";

    // A local file of unknown origin is never continued.
    QFile::remove(FtpClient::stampFile(local));
    WriteBytes(local, newer.left(5000) + "obce");
    ASSERT_TRUE(c.download(remote, local));
    EXPECT_EQ(ReadBytes(local), newer);
}

TEST_F(Install, RemoteSupportToolStartsOnlyWithAGoodSignature) {
    // Served from pomoc, as SupportFolder names it, and first signed with the other key.
    const QByteArray tool = "#!/bin/sh\necho pomoc\n";
    const QString folder = QStringLiteral("pomoc"), local = exeDir + QStringLiteral("pomoc-zdalna");
    const auto other = sig::GenerateKeyPair();
    publish(QStringLiteral("pomoc-zdalna"), tool, folder);
    publish(QStringLiteral("pomoc-zdalna.sig"), sig::SignatureFile(*sig::Sign(other->privatePem, tool)),
            folder);
    // A bad signature starts nothing, leaves no file in the program folder, and gives one red
    // notice.
    EXPECT_FALSE(updater()->RemoteSupport());
    EXPECT_TRUE(programsStarted.isEmpty());
    EXPECT_FALSE(QFile::exists(local));
    ASSERT_EQ(notices->views.size(), 1u);
    EXPECT_EQ(notices->views[0].colour, kRed);
    EXPECT_EQ(
        notices->views[0].lines.join(u' '),
        QStringLiteral("Operacja nieudana. Podpis pliku pomoc-zdalna nie zgadza się z kluczem producenta - "
                       "plik odrzucony."));

    // Re-signs the same tool bytes with the maker's key.
    publish(QStringLiteral("pomoc-zdalna.sig"), sig::SignatureFile(*sig::Sign(privateKey, tool)), folder);
    EXPECT_TRUE(updater()->RemoteSupport());
    EXPECT_EQ(programsStarted, QStringList{local});
    EXPECT_EQ(ReadBytes(local), tool);
    EXPECT_TRUE(QFileInfo(local).isExecutable());

    // A tool changed in the program folder is fetched again, not started as it is.
    WriteBytes(local, "#!/bin/sh\necho podmieniony\n");
    // Starting again brings the count to 2, and the signed server copy has replaced the local one.
    EXPECT_TRUE(updater()->RemoteSupport());
    EXPECT_EQ(programsStarted.size(), 2);
    EXPECT_EQ(ReadBytes(local), tool);
}

} // namespace
} // namespace wg::test
