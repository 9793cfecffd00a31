#pragma once
// An FTP client in passive mode over libcurl: login, folder listing, file size and time, download
// with resume. Credentials go to the library apart from the address, so no text it produces
// carries the password.
#include <QString>
#include <QStringList>
#include <optional>

namespace wg {

struct FtpLogin {
    QString host;
    int port = 21;
    QString user, password;
    int timeoutSeconds = 10;
};

// One line of a folder listing.
struct FtpEntry {
    QString name;
    bool dir = false;
};
// Reads a listing line of a Unix-style server (names at column 56 or anywhere after the date) or
// of a Windows server ("<DIR>"); any other layout gives its last field. Nothing for an empty line
// or a "total" line.
std::optional<FtpEntry> ParseListingLine(const QString& line);

class FtpClient {
public:
    FtpClient();
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // Connects and logs in. False with error(); loginDenied() when the server refused the login.
    bool connect(const FtpLogin& login);
    bool connected() const { return connected_; }
    // Closes the connection.
    void disconnect();

    // The entries of a folder ("a/b"; "" is the login folder).
    std::optional<QList<FtpEntry>> list(const QString& folder);
    // Downloads a file ("a/b/file") into `localFile`. A partial local file (shorter than the
    // server's) is continued only when the stamp beside it (".ftp": the remote name, size and time)
    // says it came from the same file on the server; otherwise the file is downloaded afresh.
    // True when the local file is complete.
    bool download(const QString& remoteFile, const QString& localFile);

    const QString& error() const { return error_; }
    bool loginDenied() const { return loginDenied_; }

    // The stamp file beside a downloaded file.
    static QString stampFile(const QString& localFile) { return localFile + QStringLiteral(".ftp"); }

private:
    struct Remote {
        qint64 size = -1, time = -1;
    };
    bool perform(const QString& path, bool noBody, void* sink, qint64 resumeFrom = 0);
    std::optional<Remote> remoteInfo(const QString& path);
    QByteArray url(const QString& path) const;

    void* curl_ = nullptr;
    FtpLogin login_;
    bool connected_ = false, loginDenied_ = false;
    QString error_;
};

} // namespace wg
