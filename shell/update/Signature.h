#pragma once
// Ed25519 detached signatures of the files the update server publishes. The maker signs with the
// private key (PEM, PKCS#8); the terminal holds only the public key (32 bytes, base64 in its
// configuration). A signature file holds the 64-byte signature in base64 on one line.
#include <QByteArray>
#include <QString>
#include <optional>

namespace wg::sig {

struct KeyPair {
    QByteArray privatePem; // secret: never logged or shown
    QByteArray publicKey;  // 32 bytes
};

std::optional<KeyPair> GenerateKeyPair(QString* error = nullptr);
// The 64-byte signature of `message`; nothing (with `error`) when the key is no Ed25519 key.
std::optional<QByteArray> Sign(const QByteArray& privatePem, const QByteArray& message,
                               QString* error = nullptr);
bool Verify(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature);

// The text forms: base64 of the public key; a signature file's content (base64 and a line end).
QString PublicKeyText(const QByteArray& publicKey);
QByteArray SignatureFile(const QByteArray& signature);
// Reading them back; nothing when the text is not base64 of the right length.
std::optional<QByteArray> ParsePublicKey(const QString& text);
std::optional<QByteArray> ParseSignatureFile(const QByteArray& content);

} // namespace wg::sig
