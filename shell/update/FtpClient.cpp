/*
 * Wraps one libcurl easy handle for FTP. connect checks the host and probes the server's root,
 * list fetches and parses a folder listing, and remoteInfo reads a file's size and time. download
 * fetches a file, continuing a partial local copy when its stamp file shows the same remote file.
 * Every transfer goes through perform, which encodes the path, resets the handle, applies the
 * login and timeouts and keeps the error text. The login kept by connect is reused by every later
 * call.
 */
#include "shell/update/FtpClient.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <curl/curl.h>

namespace wg {

// Returns nothing for an empty line or the "total" line. Any other line gives an entry, because
// the last fallback always takes the line's last word as the name.
std::optional<FtpEntry> ParseListingLine(const QString& raw) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(QStringLiteral("total "))) return std::nullopt;
    // Unix: permissions, links, owner, group, size, then the date and the name; the name is
    // whatever follows the time or year (at column 56 when owner and group are padded to 8).
    static const QRegularExpression unix(QStringLiteral(
        R"(^([-dlbcps])[-rwxsStT]{9}[+.@]?\s.*?\s(?:Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)\s+\d{1,2}\s+(?:\d{1,2}:\d{2}|\d{4})\s+(.+)$)"));
    // Windows: "12-31-24  09:15AM       <DIR>          name" or a size instead of "<DIR>".
    static const QRegularExpression dos(
        QStringLiteral(R"(^\d{2}-\d{2}-\d{2,4}\s+\d{1,2}:\d{2}\s*(?:[AP]M)?\s+(<DIR>|\d+)\s+(.+)$)"),
        QRegularExpression::CaseInsensitiveOption);
    if (const auto m = unix.match(line); m.hasMatch()) {
        QString name = m.captured(2);
        // For a symbolic link "name -> target" only the part before the arrow is kept, and the
        // link is not marked as a folder.
        if (m.captured(1) == QStringLiteral("l")) name = name.section(QStringLiteral(" -> "), 0, 0);
        return FtpEntry{name, m.captured(1) == QStringLiteral("d")};
    }
    if (const auto m = dos.match(line); m.hasMatch())
        return FtpEntry{m.captured(2),
                        m.captured(1).compare(QStringLiteral("<DIR>"), Qt::CaseInsensitive) == 0};
    // Fallback for other formats: the last whitespace-separated word is the name, and the entry is
    // a folder when the line starts with 'd'. A name containing spaces keeps only its last word.
    return FtpEntry{line.section(QRegularExpression(QStringLiteral("\\s+")), -1), line.startsWith(u'd')};
}

namespace {
CURL* handle(void* p) {
    return static_cast<CURL*>(p);
}

struct Sink {
    QByteArray* buffer = nullptr;
    QFile* file = nullptr;
};

// libcurl's write callback. It may feed a buffer, a file or both. Returning 0 when the file write
// is short makes libcurl stop the transfer with a write error.
size_t writeTo(char* data, size_t size, size_t n, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const qint64 len = qint64(size * n);
    if (sink->buffer) sink->buffer->append(data, len);
    if (sink->file && sink->file->write(data, len) != len) return 0;
    return size_t(len);
}

bool validHost(const QString& host) {
    // Accepts only host-name characters or an IPv6 literal in brackets. A space, slash, "@" or
    // ":port" makes the host invalid, so it cannot change the URL built from it.
    static const QRegularExpression re(QStringLiteral(R"(^(?:[A-Za-z0-9._-]+|\[[0-9A-Fa-f:.]+\])$)"));
    return re.match(host).hasMatch();
}

// Folder and file names from the configuration and the server: no control characters, no "."
// or ".." (the address must not lead elsewhere than it says).
std::optional<QByteArray> encodePath(const QString& path) {
    QByteArray out;
    // Empty parts are skipped, so "a//b/" encodes as "/a/b" and an empty path as nothing. Each
    // part is percent-encoded on its own.
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QStringLiteral(".") || part == QStringLiteral("..")) return std::nullopt;
        for (QChar c : part)
            if (c.unicode() < 0x20 || c.unicode() == 0x7f) return std::nullopt;
        out += '/' + QUrl::toPercentEncoding(part);
    }
    return out;
}
} // namespace

FtpClient::FtpClient() {
    // The static's initialiser runs curl_global_init only once, on the first construction in the
    // process.
    static const bool init = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)init;
    curl_ = curl_easy_init();
}

FtpClient::~FtpClient() {
    curl_easy_cleanup(handle(curl_));
}

void FtpClient::disconnect() {
    // Dropping the handle also drops any connection libcurl keeps on it. The new handle starts
    // clean.
    curl_easy_cleanup(handle(curl_));
    curl_ = curl_easy_init();
    connected_ = false;
}

QByteArray FtpClient::url(const QString& path) const {
    return "ftp://" + login_.host.toLatin1() + ':' + QByteArray::number(login_.port) + path.toLatin1();
}

bool FtpClient::perform(const QString& path, bool noBody, void* sink, qint64 resumeFrom) {
    CURL* c = handle(curl_);
    // A path that is empty or ends in '/' is a folder. encodePath drops the trailing slash, so it
    // is added back so that libcurl lists the folder. For example, "pub/" becomes "/pub/", and the
    // empty path becomes "/".
    const bool folder = path.isEmpty() || path.endsWith(u'/');
    const auto encoded = encodePath(path);
    if (!c || !encoded) {
        error_ = c ? QStringLiteral("Nieprawidłowa nazwa na serwerze: ") + path
                   : QStringLiteral("Biblioteka FTP nie działa");
        return false;
    }
    // Resetting clears the options of the previous transfer, such as a resume offset or
    // header-only mode, so they do not carry over.
    curl_easy_reset(c);
    char errbuf[CURL_ERROR_SIZE] = {};
    const int t = login_.timeoutSeconds;
    curl_easy_setopt(c, CURLOPT_URL, url(QString::fromLatin1(*encoded) + (folder ? "/" : "")).constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_USERNAME, login_.user.toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, login_.password.toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(t));
    // With timeoutSeconds 10, connecting may take 10 s and each server reply 30 s. The transfer is
    // also aborted after 30 s below 1 byte per second.
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(3 * t));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(3 * t));
    curl_easy_setopt(c, CURLOPT_FTPPORT, nullptr); // passive mode
    curl_easy_setopt(c, CURLOPT_NOBODY, noBody ? 1L : 0L);
    // The file time is requested only for header-only probes; remoteInfo reads it back afterwards.
    curl_easy_setopt(c, CURLOPT_FILETIME, noBody ? 1L : 0L);
    if (resumeFrom > 0) curl_easy_setopt(c, CURLOPT_RESUME_FROM_LARGE, curl_off_t(resumeFrom));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeTo);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, sink);
    const CURLcode rc = curl_easy_perform(c);
    // errbuf lives on this stack frame, so the handle's pointer to it is cleared before returning.
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    if (rc == CURLE_OK) return true;
    // loginDenied_ is updated on every failed transfer and cleared by connect.
    loginDenied_ = rc == CURLE_LOGIN_DENIED;
    error_ = QString::fromUtf8(errbuf[0] ? errbuf : curl_easy_strerror(rc));
    // The password is replaced by "***" in the error text only when it has at least three
    // characters.
    if (login_.password.size() >= 3) error_.replace(login_.password, QStringLiteral("***"));
    return false;
}

bool FtpClient::connect(const FtpLogin& login) {
    // Disconnecting first means a new login always starts on a fresh handle with connected_ false,
    // even when the host check below fails.
    disconnect();
    login_ = login;
    error_.clear();
    loginDenied_ = false;
    if (!validHost(login.host)) {
        error_ = QStringLiteral("Nieprawidłowa nazwa serwera: \"") + login.host + u'"';
        return false;
    }
    Sink none;
    // The probe is a header-only request for the root folder ("/"), and its result alone decides
    // connected_.
    connected_ = perform(QString(), true, &none);
    return connected_;
}

std::optional<QList<FtpEntry>> FtpClient::list(const QString& folder) {
    QByteArray text;
    Sink sink{&text, nullptr};
    // The added slash makes perform treat the request as a listing. Lines are split on '\n', and
    // any '\r' is removed by the trim in ParseListingLine.
    if (!perform(folder + u'/', false, &sink)) return std::nullopt;
    QList<FtpEntry> out;
    for (const QString& line : QString::fromUtf8(text).split(u'\n'))
        if (const auto e = ParseListingLine(line)) out << *e;
    return out;
}

std::optional<FtpClient::Remote> FtpClient::remoteInfo(const QString& path) {
    Sink none;
    if (!perform(path, true, &none)) return std::nullopt;
    Remote r;
    curl_off_t size = -1, time = -1;
    // A value the server does not report stays -1.
    curl_easy_getinfo(handle(curl_), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
    curl_easy_getinfo(handle(curl_), CURLINFO_FILETIME_T, &time);
    r.size = size;
    r.time = time;
    return r;
}

bool FtpClient::download(const QString& remoteFile, const QString& localFile) {
    error_.clear();
    const auto remote = remoteInfo(remoteFile);
    if (!remote) return false;
    // Only when both size and time are known is a stamp written or compared, and only then can a
    // download resume.
    const bool known = remote->size >= 0 && remote->time >= 0;
    const QByteArray stamp = remoteFile.toUtf8() + '\n' + QByteArray::number(remote->size) + '\n' +
                             QByteArray::number(remote->time) + '\n';
    QFile stampIn(stampFile(localFile));
    // sameFile holds only when the saved stamp is byte for byte the current path, size and time,
    // one per line.
    const bool sameFile = known && stampIn.open(QIODevice::ReadOnly) && stampIn.readAll() == stamp;
    stampIn.close();
    const QFileInfo have(localFile);
    // Only a partial file is continued; a whole one may be an older file of the same size.
    const bool resume = sameFile && have.isFile() && have.size() > 0 && have.size() < remote->size;

    QFile out(localFile);
    if (!resume) {
        // A fresh download: its stamp first, so that an interruption can be continued later.
        QSaveFile s(stampFile(localFile));
        // With size or time unknown, any old stamp is removed so a later call cannot resume
        // against it.
        if (!known) {
            QFile::remove(stampFile(localFile));
        } else if (!s.open(QIODevice::WriteOnly) || s.write(stamp) != stamp.size() || !s.commit()) {
            error_ = stampFile(localFile) + QStringLiteral(": ") + s.errorString();
            return false;
        }
    }
    // When resuming the file is opened for appending; otherwise it is truncated.
    if (!out.open(resume ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate)) {
        error_ = localFile + QStringLiteral(": ") + out.errorString();
        return false;
    }
    Sink sink{nullptr, &out};
    // The resume offset equals the local size, so the received bytes land right after the ones
    // already on disk.
    const bool ok = perform(remoteFile, false, &sink, resume ? have.size() : 0);
    out.close();
    if (!ok) return false;
    // The size check runs only when the remote size is known. A short file stays on disk with its
    // stamp, so the next call can continue it.
    if (remote->size >= 0 && QFileInfo(localFile).size() != remote->size) {
        error_ = QStringLiteral("Plik pobrany niepełny (%1 z %2 bajtów)")
                     .arg(QFileInfo(localFile).size())
                     .arg(remote->size);
        return false;
    }
    return true;
}

} // namespace wg
