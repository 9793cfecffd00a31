// wagorinal-admin update-*: the maker's signing key and the signatures of published files.
//   update-keygen --private PLIK            makes a key pair: PLIK (private, PEM, mode 600) and
//                                           PLIK.pub; prints the line for [Update] PublicKey=
//   update-sign --private PLIK ARCHIWUM     writes ARCHIWUM.sig beside the archive
//   update-verify --public BASE64 ARCHIWUM  checks ARCHIWUM against ARCHIWUM.sig (exit 0 when good)
#include "AdminCommand.h"

#include "shell/update/Signature.h"

#include <QFile>
#include <QSaveFile>

namespace wg::admin {

namespace {

// Reads the whole file into bytes; on failure prints the path with Qt's error text and leaves
// bytes unchanged.
bool readFile(const QString& path, QByteArray* bytes) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        err(path + QStringLiteral(": ") + f.errorString());
        return false;
    }
    *bytes = f.readAll();
    return true;
}

// QSaveFile writes to a temporary file and replaces path only on commit; a failed open, permission
// change, short write or commit leaves the old file in place, and the uncommitted data is
// discarded when f goes out of scope.
bool writeFile(const QString& path, const QByteArray& bytes, QFile::Permissions perms) {
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly) && f.setPermissions(perms) && f.write(bytes) == bytes.size() &&
        f.commit())
        return true;
    err(path + QStringLiteral(": ") + f.errorString());
    return false;
}

// Never overwrites an existing private key (exit 1); writes the private key owner-only (600) and
// PLIK.pub readable by all (644), then prints the PublicKey= line.
int keygen(const QStringList& args) {
    const QString path = option(args, QStringLiteral("--private"));
    if (path.isEmpty()) {
        err(QStringLiteral("użycie: wagorinal-admin update-keygen --private PLIK"));
        return 2;
    }
    if (QFile::exists(path)) {
        err(path + QStringLiteral(": istnieje; klucza podpisu nigdy się nie nadpisuje"));
        return 1;
    }
    QString error;
    const auto kp = sig::GenerateKeyPair(&error);
    if (!kp) {
        err(QStringLiteral("update-keygen: ") + error);
        return 1;
    }
    // The .pub file holds the same text as the printed PublicKey= line, plus a newline.
    const QByteArray pub = sig::PublicKeyText(kp->publicKey).toLatin1() + '\n';
    if (!writeFile(path, kp->privatePem, QFile::ReadOwner | QFile::WriteOwner) ||
        !writeFile(path + QStringLiteral(".pub"), pub,
                   QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther))
        return 1;
    out(QStringLiteral("PublicKey=") + sig::PublicKeyText(kp->publicKey));
    return 0;
}

int sign(const QStringList& args) {
    const QString key = option(args, QStringLiteral("--private"));
    // The archive is the last argument; with only "--private k.pem" the last argument is the key
    // path itself, which the archive == key test turns into a usage error.
    const QString archive = args.isEmpty() ? QString() : args.last();
    if (key.isEmpty() || archive.isEmpty() || archive == key) {
        err(QStringLiteral("użycie: wagorinal-admin update-sign --private PLIK ARCHIWUM"));
        return 2;
    }
    QByteArray pem, bytes;
    if (!readFile(key, &pem) || !readFile(archive, &bytes)) return 1;
    QString error;
    // Signs the archive's bytes with the PEM key; an unusable key is reported with its path.
    const auto signature = sig::Sign(pem, bytes, &error);
    if (!signature) {
        err(QStringLiteral("update-sign: ") + key + QStringLiteral(": ") + error);
        return 1;
    }
    // Written beside the archive as ARCHIWUM.sig, replacing any earlier signature atomically
    // through writeFile.
    const QString sigPath = archive + QStringLiteral(".sig");
    if (!writeFile(sigPath, sig::SignatureFile(*signature),
                   QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther))
        return 1;
    out(sigPath);
    return 0;
}

int verify(const QStringList& args) {
    // A --public value that does not parse as a key is reported as a usage error (exit 2).
    const auto key = sig::ParsePublicKey(option(args, QStringLiteral("--public")));
    const QString archive = args.isEmpty() ? QString() : args.last();
    if (!key || archive.isEmpty()) {
        err(QStringLiteral("użycie: wagorinal-admin update-verify --public BASE64 ARCHIWUM"));
        return 2;
    }
    QByteArray bytes, sigText;
    // A missing archive or .sig file exits 1 after readFile prints why.
    if (!readFile(archive, &bytes) || !readFile(archive + QStringLiteral(".sig"), &sigText)) return 1;
    const auto signature = sig::ParseSignatureFile(sigText);
    // An unparseable signature file and a signature that does not match both end as "NIEPOPRAWNY"
    // with exit 1.
    if (signature && sig::Verify(*key, bytes, *signature)) {
        out(QStringLiteral("podpis poprawny: ") + archive);
        return 0;
    }
    err(QStringLiteral("podpis NIEPOPRAWNY: ") + archive);
    return 1;
}

// Registered at static initialisation like the other subcommands; the usage strings are what help
// prints.
const AdminCommand keygenCommand("update-keygen",
                                 "update-keygen --private PLIK  tworzy parę kluczy podpisu aktualizacji "
                                 "(PLIK prywatny, PLIK.pub publiczny)",
                                 keygen);
const AdminCommand signCommand("update-sign",
                               "update-sign --private PLIK ARCHIWUM  podpisuje archiwum (ARCHIWUM.sig)",
                               sign);
const AdminCommand verifyCommand("update-verify",
                                 "update-verify --public BASE64 ARCHIWUM  sprawdza podpis archiwum "
                                 "(kod 0 gdy poprawny)",
                                 verify);

} // namespace

} // namespace wg::admin
