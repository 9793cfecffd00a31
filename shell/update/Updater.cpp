/*
 * Checks the plant's folder on the FTP server for a newer program, downloads the archive and its
 * detached signature, verifies it with the configured public key and unpacks the program from the
 * verified bytes. It then writes a replace script and runs it; the script waits for this process
 * to end. It also fetches, verifies and starts the remote-support tool. PrepareFtp sets the
 * password and the notFTP marker once (prepared_) for the lazy callers, FtpConnect retries with
 * last year's password, and each FtpGet disconnects when done. runScript, startProgram and year
 * are replaceable function members.
 */
#include "shell/update/Updater.h"

#include "core/Config.h"
#include "core/Cp1250.h"
#include "core/Files.h"
#include "core/Log.h"
#include "core/Notice.h"
#include "core/State.h"
#include "shell/update/Archive.h"
#include "shell/update/ReplaceScript.h"
#include "shell/update/Signature.h"
#include "shell/update/Version.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace wg {

// The archive name is the program name up to its first dot, uppercased: "wagorinal.bin" gives
// "WAGORINAL.zip"; a client number of 0 becomes an empty string.
UpdateTarget UpdateTarget::FromState(const QString& programFile, qint64 pid, const QStringList& arguments) {
    const State& s = st();
    UpdateTarget t;
    t.exeDir = s.ExeDir;
    t.tempDir = s.TempDir;
    t.programFile = programFile;
    t.programName = QFileInfo(programFile).fileName();
    t.archiveName = t.programName.section(u'.', 0, 0).toUpper() + QStringLiteral(".zip");
    t.client = s.UpdateClient ? QString::number(s.UpdateClient) : QString();
    t.version = kVersion;
    t.pid = pid;
    t.arguments = arguments;
    return t;
}

// Calls busy(true) when made and busy(false) when destroyed, so every return inside its scope
// resets the indicator; a null callback is skipped.
struct Updater::Busy {
    const Updater& u;
    explicit Busy(const Updater& up) : u(up) {
        if (u.busy) u.busy(true);
    }
    ~Busy() {
        if (u.busy) u.busy(false);
    }
};

namespace {
// Accepts any of the three line ends and drops one empty last element, so "a\r\nb\n" gives ["a",
// "b"].
QStringList textLines(const QString& text) {
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// An empty result with *ok false lets callers tell an unreadable file from an empty one.
QByteArray readAll(const QString& path, bool* ok) {
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? f.readAll() : QByteArray();
}

// A file name from the configuration that must stay in the folder it is put in.
bool bareName(const QString& name) {
    // Rejects "", "sub/tool", "a\\b", "." and "..", so exeDir + name stays inside exeDir.
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != QStringLiteral(".") &&
           name != QStringLiteral("..");
}
} // namespace

// The defaults run /bin/sh with the script path as its only argument, start a program without
// arguments, and read the year from the system date.
Updater::Updater(UpdateSettings settings, UpdateTarget target)
    : s_(std::move(settings)), t_(std::move(target)) {
    runScript = [](const QString& script) { return RunProgram(QStringLiteral("/bin/sh"), {script}); };
    startProgram = [](const QString& program) { return RunProgram(program, {}); };
    year = [] { return QDate::currentDate().year(); };
}

// With Folder "/updates" and client "9137" this is "/updates/9137/" followed by programWord and
// '/'.
QString Updater::plantFolder() const {
    return s_.folder + u'/' + t_.client + u'/' + t_.programWord + u'/';
}

// OfferAtStart, OnDemand and RemoteSupport call this directly to refresh the year's password and
// the marker; the others only when prepared_ is still false.
void Updater::PrepareFtp() {
    password_ = s_.passwordFor(year());
    notFtp_ = MarkerInCurrentDir(QStringLiteral("notFTP.dat"));
    prepared_ = true;
}

bool Updater::FtpConnect() {
    if (!prepared_) PrepareFtp();
    if (notFtp_) return false;
    error_.clear();
    if (s_.host.isEmpty()) {
        error_ = QStringLiteral("FTPConnect: brak serwera aktualizacji w konfiguracji ([Update] Host)");
        return false;
    }
    FtpLogin login{s_.host, s_.port, s_.user, password_, s_.timeoutSeconds};
    // At most two attempts. A refused login with PasswordYear retries with the previous year's
    // password and keeps it in password_ for later connects; other errors retry once with the same
    // login.
    for (int attempt = 0; attempt < 2 && !ftp_.connected(); ++attempt) {
        if (ftp_.connect(login)) break;
        error_ = QStringLiteral("FTPConnect: ") + ftp_.error();
        if (ftp_.loginDenied()) {
            // A password derived from the year may still be last year's on the server.
            if (!s_.passwordYear) break;
            password_ = login.password = s_.passwordFor(year() - 1);
        }
    }
    // Clears the message a failed first attempt left behind.
    if (ftp_.connected()) {
        error_.clear();
        return true;
    }
    WriteLog(error_);
    return false;
}

bool Updater::FtpConnected() {
    if (!ftp_.connected()) FtpConnect();
    return ftp_.connected();
}

void Updater::FtpDisconnect() {
    ftp_.disconnect();
}

// Walks the folder one component at a time from the login folder, requiring a directory entry of
// exactly that name not starting with '.'. "/updates/9137" lists "", then "/updates", then
// "/updates/9137" for the file. A missing part returns false with error_ empty; only a failed
// listing logs and shows a notice.
bool Updater::FtpFileExist(const QString& folder, const QString& file) {
    error_.clear();
    if (!FtpConnected()) return false;
    const auto failed = [&] {
        error_ = QStringLiteral("FTPFileExist: ") + folder + QStringLiteral(" \r\n") + ftp_.error();
        // Line ends become spaces so the log entry stays on one line.
        WriteLog(QString(error_).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
        ShowNotice(error_);
        return false;
    };
    QString current;
    for (const QString& part : folder.split(u'/', Qt::SkipEmptyParts)) {
        const auto entries = ftp_.list(current);
        if (!entries) return failed();
        const bool found = std::any_of(entries->begin(), entries->end(), [&](const FtpEntry& e) {
            return e.dir && e.name == part && !e.name.startsWith(u'.');
        });
        if (!found) return false;
        current += u'/' + part;
    }
    const auto entries = ftp_.list(current);
    if (!entries) return failed();
    return std::any_of(entries->begin(), entries->end(),
                       [&](const FtpEntry& e) { return !e.dir && e.name == file; });
}

bool Updater::FtpReceive(const QString& remoteFile, const QString& localFile) {
    error_.clear();
    // A leading '/' is added when missing, so the remote name is always given from the root.
    const QString remote = remoteFile.startsWith(u'/') ? remoteFile : u'/' + remoteFile;
    if (FtpConnected() && ftp_.download(remote, localFile)) return true;
    error_ = QStringLiteral("FTPRec: \r\n") + remote + QStringLiteral("\r\n") + localFile +
             QStringLiteral("\r\n") +
             (ftp_.connected() ? ftp_.error() : QStringLiteral("brak połączenia z serwerem"));
    WriteLog(QString(error_).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    return false;
}

// Returns 0 when fetched, 1 when the file is not on the server, 2 without connection or with
// "notFTP.dat", 3 when the download failed. An empty localName keeps the remote name.
int Updater::FtpGet(const QString& folder, const QString& file, const QString& localFolder,
                    const QString& localName) {
    if (!prepared_) PrepareFtp();
    // With "notFTP.dat" nothing was fetched, and saying so keeps a stale local file from being used.
    if (notFtp_) return 2;
    int code = 0;
    if (!FtpConnected())
        code = 2;
    else if (!FtpFileExist(folder, file))
        code = 1;
    else if (!FtpReceive(DropSep(folder, QStringLiteral("/")) + u'/' + file,
                         localFolder + (localName.isEmpty() ? file : localName)))
        code = 3;
    // Each call ends the connection, so the next FTP call connects again.
    FtpDisconnect();
    return code;
}

bool Updater::NewVersionAvailable() {
    Busy b(*this);
    if (!prepared_) PrepareFtp();
    bool result = false;
    info_.clear();
    // A client that is empty or "0" never checks; the archive must exist before the version file
    // is fetched.
    if (!t_.client.isEmpty() && t_.client != QStringLiteral("0") && FtpConnected() &&
        FtpFileExist(plantFolder(), t_.archiveName)) {
        const QString local = t_.tempDir + kVersionFile;
        if (FtpReceive(plantFolder() + kVersionFile, local)) {
            info_ = textLines(ReadFileText(local));
            const auto own = ParseVersion(t_.version);
            const auto published = ParseVersion(info_.value(0));
            if (!published)
                WriteLog(
                    QStringLiteral("Aktualizacja: pierwszy wiersz pliku WERSJA.cfg nie podaje wersji: ") +
                    info_.value(0).left(60));
            // Newer only when both versions parse and the first line of the version file is
            // greater than the own version; info_ keeps the lines for the notice.
            result = own && published && CompareVersions(*published, *own) > 0;
        }
    }
    FtpDisconnect();
    return result;
}

// True only when the replace script has been started, which means the caller should end the
// program.
bool Updater::OfferAtStart() {
    if (!st().UpdateCheck || t_.client.isEmpty() || t_.client == QStringLiteral("0")) return false;
    PrepareFtp();
    if (!NewVersionAvailable()) return false;
    st().UpdateInfo = info_;
    AddNoticeLine(QStringLiteral("Jest nowa wersja programu ") + info_.value(0) + QStringLiteral(". "));
    for (qsizetype i = 1; i < info_.size(); ++i)
        AddNoticeLine(info_[i]);
    AddNoticeLine(QStringLiteral("Instalować nową wersję?"));
    // Installation runs only when ShowNotice returns true; UpdateInfo is published in the state
    // during the notice and cleared afterwards.
    const bool ending = ShowNotice(QString(), kTeal, true) && InstallNewVersion();
    st().UpdateInfo.clear();
    return ending;
}

bool Updater::OnDemand() {
    PrepareFtp();
    if (!NewVersionAvailable()) {
        ShowNotice(QStringLiteral("Nie ma nowszej wersji programu."));
        return false;
    }
    if (!ShowNotice(QStringLiteral("Jest nowa wersja programu. Wymienić aktualną wersję?"), kTeal, true))
        return false;
    return InstallNewVersion();
}

// Always false, so callers can write `return fail(...)`.
bool Updater::fail(const QString& reason) {
    error_ = reason;
    WriteLog(QStringLiteral("Aktualizacja: ") + reason);
    ShowNotice(QStringLiteral("Operacja nieudana. ") + reason, kRed);
    return false;
}

// Each failure sets *why and returns false; `content` is filled only when the signature matches,
// so the caller uses the exact bytes checked.
bool Updater::verified(const QString& file, const QString& signatureFile, QByteArray* content, QString* why) {
    const QString name = QFileInfo(file).fileName();
    const auto key = sig::ParsePublicKey(s_.publicKey);
    if (!key) {
        *why = QStringLiteral("Brak klucza publicznego producenta w konfiguracji ([Update] PublicKey) - nie "
                              "można sprawdzić podpisu pliku ") +
               name + u'.';
        return false;
    }
    bool okFile = false, okSig = false;
    const QByteArray bytes = readAll(file, &okFile);
    const auto signature = sig::ParseSignatureFile(readAll(signatureFile, &okSig));
    // A missing file and an unreadable signature get the same message.
    if (!okFile || !okSig || !signature) {
        *why =
            QStringLiteral("Brak podpisu pliku ") + name + QStringLiteral(" albo podpis jest nieczytelny.");
        return false;
    }
    if (!sig::Verify(*key, bytes, *signature)) {
        *why = QStringLiteral("Podpis pliku ") + name +
               QStringLiteral(" nie zgadza się z kluczem producenta - plik odrzucony.");
        return false;
    }
    if (content) *content = bytes;
    return true;
}

bool Updater::writeScript(QString* why) {
    const State& s = st();
    ReplaceJob job;
    job.pid = t_.pid;
    job.programFile = t_.programFile;
    // The old copy goes beside the program; the new file is the one unpacked into tempDir under
    // the program's name.
    job.oldCopy = QFileInfo(t_.programFile).absolutePath() + u'/' + OldCopyName(t_.programName);
    job.newFile = t_.tempDir + t_.programName;
    job.arguments = t_.arguments;
    job.logFile = s.HistFile;
    job.logPrefix = toCp1250Lossy(QStringLiteral("GA[") + kVersion + QStringLiteral("] ") + s.LogStation +
                                  u' ' + s.DbUser + u' ');
    const QString path = t_.exeDir + kScriptFile;
    const QByteArray text = ReplaceScriptText(job);
    // QSaveFile writes to a temporary file and renames it on commit, so no half-written script is
    // left; permissions are then owner read, write and execute only.
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly) && f.write(text) == text.size() && f.commit() &&
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return true;
    *why = path + QStringLiteral(": ") + f.errorString();
    return false;
}

// Steps run in order: key check, archive, signature, verification, unpacking, old version record,
// script. The key is checked first so nothing is fetched that cannot be verified.
bool Updater::InstallNewVersion() {
    QString why;
    {
        Busy b(*this);
        if (!sig::ParsePublicKey(s_.publicKey))
            return fail(
                QStringLiteral("Brak klucza publicznego producenta w konfiguracji ([Update] PublicKey) "
                               "- nie można sprawdzić podpisu archiwum."));
        const QString archive = t_.archiveName, signature = archive + kSignatureSuffix;
        // FtpGet's code (1, 2 or 3) is shown to the user as it stands.
        if (const int code = FtpGet(plantFolder(), archive, t_.tempDir, archive)) {
            WriteLog(QStringLiteral("Aktualizacja: pobranie archiwum nieudane, kod błędu %1").arg(code));
            ShowNotice(QStringLiteral("Operacja nieudana. Kod błędu %1").arg(code), kRed);
            return false;
        }
        if (const int code = FtpGet(plantFolder(), signature, t_.tempDir, signature))
            return fail(QStringLiteral("Brak podpisu archiwum %1 na serwerze (kod błędu %2).")
                            .arg(archive)
                            .arg(code));
        QByteArray bytes;
        if (!verified(t_.tempDir + archive, t_.tempDir + signature, &bytes, &why)) return fail(why);
        // The program file is taken from the checked bytes, never from the file read again.
        bool unpacked = false;
        // Unpacking is tried at most twice, each time from the same verified bytes.
        for (int attempt = 0; attempt < 2 && !unpacked; ++attempt)
            unpacked = ExtractBareFile(bytes, archive, t_.programName, t_.tempDir + t_.programName, &why);
        if (!unpacked) return fail(why);
        QString error;
        // The running version is recorded in exeDir before the script exists.
        if (!WriteFileText(t_.version, t_.exeDir + kOldVersionFile, &error)) return fail(error);
        if (!writeScript(&why)) return fail(why);
    }
    // Busy ended with the block above, so the indicator is reset before the script starts.
    const QString script = t_.exeDir + kScriptFile;
    if (!runScript(script)) return fail(QStringLiteral("Nie można uruchomić skryptu ") + script);
    WriteLog(QStringLiteral("Aktualizacja: wymiana programu na wersję ") + info_.value(0).trimmed() +
             QStringLiteral(" (skrypt ") + script + u')');
    return true;
}

// A local tool whose signature file beside it verifies is started as it is; otherwise the tool and
// its signature are fetched into tempDir, verified there, and copied into exeDir before starting.
bool Updater::RemoteSupport() {
    const QString tool = s_.supportTool;
    if (!bareName(tool) || s_.supportFolder.isEmpty()) {
        ShowNotice(QStringLiteral("Zdalne połączenie nie jest skonfigurowane ([Update] SupportTool i "
                                  "SupportFolder)."),
                   kRed);
        return false;
    }
    const QString local = t_.exeDir + tool;
    QString why;
    {
        Busy b(*this);
        PrepareFtp();
        if (!QFileInfo(local).isFile() || !verified(local, local + kSignatureSuffix, nullptr, &why)) {
            const QString signature = tool + kSignatureSuffix;
            if (const int code = FtpGet(s_.supportFolder, tool, t_.tempDir, tool)) {
                ShowNotice(QStringLiteral("Operacja nieudana. Kod błędu %1").arg(code), kRed);
                return false;
            }
            if (const int code = FtpGet(s_.supportFolder, signature, t_.tempDir, signature))
                return fail(QStringLiteral("Brak podpisu programu %1 na serwerze (kod błędu %2).")
                                .arg(tool)
                                .arg(code));
            if (!verified(t_.tempDir + tool, t_.tempDir + signature, nullptr, &why)) return fail(why);
            // The signature is copied too, so the next call can verify the local tool without
            // downloading. Each old file is removed first because QFile::copy does not overwrite.
            for (const QString& name : {tool, signature}) {
                QFile::remove(t_.exeDir + name);
                if (!QFile::copy(t_.tempDir + name, t_.exeDir + name))
                    return fail(QStringLiteral("Nie można zapisać pliku ") + t_.exeDir + name);
            }
            // Adds owner execute to whatever permissions the copy got, so startProgram can run it.
            QFile::setPermissions(local, QFile::permissions(local) | QFile::ExeOwner);
        }
    }
    if (!startProgram(local)) return fail(QStringLiteral("Nie można uruchomić programu ") + local);
    WriteLog(QStringLiteral("Zdalne połączenie: uruchomiono ") + local);
    return true;
}

} // namespace wg
