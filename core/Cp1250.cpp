/*
 * Converts between Qt strings and code page 1250 through Qt's windows-1250 codec, with each call
 * building its own stateless encoder or decoder. The strict encoder accepts a result only when the
 * encoder reports no error and decoding the bytes gives back the exact text. When it rejects a
 * text it can also tell the caller which character caused it.
 */
#include "core/Cp1250.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace wg {

namespace {
// The first character of the text that code page 1250 cannot hold.
QChar firstUnmappable(const QString& text) {
    for (const QChar c : text) {
        // A fresh encoder per character keeps one character's error from carrying over to the
        // next; each character is round-tripped on its own.
        QStringEncoder enc("windows-1250", QStringConverter::Flag::Stateless);
        const QByteArray b = enc.encode(QString(c));
        QStringDecoder dec("windows-1250", QStringConverter::Flag::Stateless);
        if (enc.hasError() || QString(dec.decode(b)) != QString(c)) return c;
    }
    // '?' is returned when no single character fails on its own.
    return QChar(u'?');
}
} // namespace

std::optional<QByteArray> toCp1250(const QString& text, QChar* bad) {
    QStringEncoder enc("windows-1250", QStringConverter::Flag::Stateless);
    QByteArray out = enc.encode(text);
    if (enc.hasError()) {
        if (bad) *bad = firstUnmappable(text);
        return std::nullopt;
    }
    // ICU substitutes unmappable characters instead of flagging them: verify by decoding back.
    QStringDecoder dec("windows-1250", QStringConverter::Flag::Stateless);
    QString back = dec.decode(out);
    if (back != text) {
        if (bad) {
            // The first position where the decoded text differs, or where it runs out, names the
            // bad character; if the decoded text is longer but starts with the whole input, bad is
            // left unset.
            for (qsizetype i = 0; i < text.size(); ++i)
                if (i >= back.size() || back[i] != text[i]) {
                    *bad = text[i];
                    break;
                }
        }
        return std::nullopt;
    }
    return out;
}

QByteArray toCp1250Lossy(const QString& text) {
    QStringEncoder enc("windows-1250", QStringConverter::Flag::Stateless);
    // No error check: whatever the codec puts in place of unmappable characters is returned.
    return enc.encode(text);
}

QString fromCp1250(const QByteArray& bytes) {
    QStringDecoder dec("windows-1250", QStringConverter::Flag::Stateless);
    return dec.decode(bytes);
}

} // namespace wg
