#pragma once
// Program update and remote support from the maker's FTP server. At start and on demand the
// program compares its version with the one published in the plant's folder
// (Folder/Client/WAGORW/ "WERSJA.cfg"); installing downloads the archive and its signature,
// installs only an archive whose Ed25519 signature verifies with the maker's public key, unpacks
// the program file, writes the replacement script "bt.sh" and runs it. The remote-support tool is
// fetched and checked the same way before it is started. Operator messages go to the notices.
#include "shell/update/FtpClient.h"
#include "shell/update/UpdateSettings.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace wg {

// What the main window hands over at start.
struct UpdateTarget {
    QString exeDir, tempDir; // end with a separator
    QString programFile;     // the running program's file (full path)
    QString programName;     // its name without folder
    QString archiveName;     // the name up to its first ".", upper-cased, + ".zip"
    QString client;          // the client number as text; "" or "0": no update
    QString programWord = QStringLiteral("WAGORW");
    QString version;       // " 1.6.3 [23.107]"
    qint64 pid = 0;        // the running program's process
    QStringList arguments; // the running program's arguments (without the program)

    // From the working state and the running program.
    static UpdateTarget FromState(const QString& programFile, qint64 pid, const QStringList& arguments);
};

inline const QString kVersionFile = QStringLiteral("WERSJA.cfg");
inline const QString kScriptFile = QStringLiteral("bt.sh");
inline const QString kOldVersionFile = QStringLiteral("OldVer.dat");
inline const QString kSignatureSuffix = QStringLiteral(".sig");

class Updater {
public:
    Updater(UpdateSettings settings, UpdateTarget target);

    // ---- what the caller provides
    std::function<void(bool on)> busy;                        // hourglass cursor
    std::function<bool(const QString& script)> runScript;     // default: /bin/sh, detached
    std::function<bool(const QString& program)> startProgram; // default: started detached
    std::function<int()> year;                                // default: the current year

    // ---- the steps
    // The connection data and the plant's folder; notes whether "notFTP.dat" exists.
    void PrepareFtp();
    // Logs in; on a refused login with a derived password, tries the previous year's once.
    bool FtpConnect();
    bool FtpConnected();
    void FtpDisconnect();
    bool FtpFileExist(const QString& folder, const QString& file);
    bool FtpReceive(const QString& remoteFile, const QString& localFile);
    // 0 done, 1 not found on the server, 2 no connection, 3 download failed. Disconnects.
    int FtpGet(const QString& folder, const QString& file, const QString& localFolder,
               const QString& localName = {});
    bool NewVersionAvailable();
    // Downloads, checks and unpacks the new version, writes and runs the replacement script.
    // True when the script runs: the program must end at once.
    bool InstallNewVersion();
    // The offer at start; true when the program must end (the new version is being installed).
    bool OfferAtStart();
    // "Nowa wersja programu"; true when the program must end.
    bool OnDemand();
    // "Zdalne połącznie": fetches the tool when needed, checks its signature and starts it.
    bool RemoteSupport();

    const QString& lastError() const { return error_; }
    QString plantFolder() const;
    const QStringList& info() const { return info_; } // lines of the downloaded "WERSJA.cfg"

private:
    struct Busy;
    bool fail(const QString& reason);
    bool verified(const QString& file, const QString& signatureFile, QByteArray* content, QString* why);
    bool writeScript(QString* why);

    UpdateSettings s_;
    UpdateTarget t_;
    FtpClient ftp_;
    QString password_, error_;
    bool notFtp_ = false, prepared_ = false;
    QStringList info_;
};

} // namespace wg
