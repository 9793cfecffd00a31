/*
 * Wraps OpenSSL's EVP interface for Ed25519. Every key, context and memory BIO is owned by a
 * unique_ptr with its free function, so each early return releases them. Signing parses the
 * private key from PEM, and verifying builds the key from the raw 32 public bytes. The text forms
 * are plain base64 that the Parse functions check for the exact decoded length.
 */
#include "shell/update/Signature.h"

#include <memory>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace wg::sig {

namespace {
// The fixed Ed25519 sizes in bytes: raw public key 32, signature 64.
constexpr int kKeySize = 32, kSigSize = 64;

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;
using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;

// Takes the oldest queued OpenSSL error and then empties the queue, so a later call never reports
// an error left behind by this one.
QString sslError(const char* what) {
    char buf[256] = {};
    ERR_error_string_n(ERR_get_error(), buf, sizeof buf);
    ERR_clear_error();
    return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLatin1(buf);
}

// trimmed() drops the line end SignatureFile adds, and decoding aborts on any non-base64
// character; a wrong length, e.g. 31 bytes for a key, also gives nothing.
std::optional<QByteArray> fromBase64(const QByteArray& text, int size) {
    const auto r = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r || r.decoded.size() != size) return std::nullopt;
    return r.decoded;
}
} // namespace

std::optional<KeyPair> GenerateKeyPair(QString* error) {
    Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free);
    if (!key) {
        if (error) *error = sslError("keygen");
        return std::nullopt;
    }
    KeyPair kp;
    Bio bio(BIO_new(BIO_s_mem()), BIO_free);
    // With no cipher given, the private key is written unencrypted as PEM.
    if (!PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr)) {
        if (error) *error = sslError("PEM");
        return std::nullopt;
    }
    char* data = nullptr;
    // The pointer refers to the BIO's own buffer, so the bytes are copied into the QByteArray
    // before `bio` is freed.
    const long n = BIO_get_mem_data(bio.get(), &data);
    kp.privatePem = QByteArray(data, int(n));
    // `len` is both the buffer size passed in and the count written back; anything other than 32
    // is refused.
    size_t len = kKeySize;
    kp.publicKey.resize(kKeySize);
    if (!EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(kp.publicKey.data()),
                                     &len) ||
        len != kKeySize) {
        if (error) *error = sslError("public key");
        return std::nullopt;
    }
    return kp;
}

std::optional<QByteArray> Sign(const QByteArray& privatePem, const QByteArray& message, QString* error) {
    Bio bio(BIO_new_mem_buf(privatePem.constData(), int(privatePem.size())), BIO_free);
    Key key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    // A readable PEM key of another type, such as RSA, is refused here too; parse errors are
    // cleared from the queue because the message is fixed.
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) {
        if (error) *error = QStringLiteral("to nie jest klucz prywatny Ed25519");
        ERR_clear_error();
        return std::nullopt;
    }
    MdCtx ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    QByteArray sig(kSigSize, '\0');
    size_t len = kSigSize;
    // Ed25519 signs the whole message in one EVP_DigestSign call with a null digest, which is why
    // there is no update step.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &len,
                       reinterpret_cast<const unsigned char*>(message.constData()),
                       size_t(message.size())) != 1 ||
        len != kSigSize) {
        if (error) *error = sslError("sign");
        return std::nullopt;
    }
    return sig;
}

bool Verify(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature) {
    // Wrong sizes return false before OpenSSL is called, since the raw key constructor requires
    // exactly 32 bytes.
    if (publicKey.size() != kKeySize || signature.size() != kSigSize) return false;
    Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                        reinterpret_cast<const unsigned char*>(publicKey.constData()),
                                        kKeySize),
            EVP_PKEY_free);
    MdCtx ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // Any failed step short-circuits to false; EVP_DigestVerify returns 1 only for a valid
    // signature.
    const bool ok = key && ctx &&
                    EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
                    EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                                     kSigSize, reinterpret_cast<const unsigned char*>(message.constData()),
                                     size_t(message.size())) == 1;
    // A rejected signature queues errors; clearing them keeps a later sslError from reporting
    // them.
    ERR_clear_error();
    return ok;
}

QString PublicKeyText(const QByteArray& publicKey) {
    return QString::fromLatin1(publicKey.toBase64());
}
QByteArray SignatureFile(const QByteArray& signature) {
    return signature.toBase64() + '\n';
}
std::optional<QByteArray> ParsePublicKey(const QString& text) {
    return fromBase64(text.toLatin1(), kKeySize);
}
std::optional<QByteArray> ParseSignatureFile(const QByteArray& content) {
    return fromBase64(content, kSigSize);
}

} // namespace wg::sig
