/*
 * Turns label body lines into a small rich-text document in code page 1250, and parses such a
 * document back into bold and plain runs. On writing, escapeLine turns square brackets into bold
 * on and off switches and escapes "\", "{" and "}", encodeCp1250 turns the result into bytes, and
 * PrepareRTF saves RtfBody's bytes through QSaveFile. ReadRtf walks the bytes once. It tracks the
 * group depth, a group being skipped, the bold state and one fallback character to drop after each
 * Unicode escape.
 */
#include "labels/Rtf.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace wg::labels {

namespace {

QByteArray encodeCp1250(const QString& text) {
    QByteArray out;
    QStringEncoder enc("windows-1250");
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            out += char(c.unicode());
            continue;
        }
        const QByteArray b = enc.encode(QString(c));
        if (!enc.hasError() && b.size() == 1) {
            out += b;
        } else {
            // Clears the error state, so the next character's hasError check does not report this
            // character's failure.
            enc.resetState();
            out += "\\u" + QByteArray::number(qint16(c.unicode())) + '?';
        }
    }
    return out;
}

// Newlines become blanks, so a line never breaks the one-line body; for example "[Ser] 1" becomes
// "\b Ser\b0  1".
QString escapeLine(const QString& line) {
    QString out;
    for (const QChar c : line) {
        switch (c.unicode()) {
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'{':
            out += QStringLiteral("\\{");
            break;
        case u'}':
            out += QStringLiteral("\\}");
            break;
        case u'[':
            out += QStringLiteral("\\b ");
            break;
        case u']':
            out += QStringLiteral("\\b0 ");
            break;
        case u'\r':
        case u'\n':
            out += u' ';
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

QByteArray RtfBody(const QStringList& lines, int smallFontSize) {
    // The size is written in half-points, so smallFontSize 10 writes \fs16, which ReadRtf reads
    // back as 8 points. Lines are joined with a blank after each and no paragraph mark, and
    // ReadRtf ignores the CR LF pairs.
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1045{\\fonttbl{\\f0\\fnil Arial;}}"
                     "\\viewkind4\\uc1\\pard\\fs" +
                     QByteArray::number(smallFontSize + 6) + "\r\n";
    for (const QString& line : lines)
        out += encodeCp1250(escapeLine(line) + u' ');
    out += "\r\n}\r\n";
    return out;
}

bool PrepareRTF(const QStringList& lines, int smallFontSize, const QString& path, QString* error) {
    QSaveFile f(path);
    // QSaveFile replaces the file at path only on a successful commit, so a failed write leaves
    // any earlier file as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(RtfBody(lines, smallFontSize)) < 0 || !f.commit()) {
        if (error) *error = QStringLiteral("Nie można zapisać pliku %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

RtfText ReadRtf(const QByteArray& rtf) {
    RtfText out;
    QStringDecoder dec("windows-1250");
    bool bold = false;
    int depth = 0, skipDepth = -1; // groups at or below skipDepth are skipped (font table)
    int skipChars = 0;             // characters after a Unicode escape
    QString cur;
    // Appends the pending text to the last run when that run has the same bold state, else starts
    // a new run. It is called before each bold change, so no run mixes weights.
    const auto flush = [&] {
        if (cur.isEmpty()) return;
        if (!out.runs.isEmpty() && out.runs.last().bold == bold)
            out.runs.last().text += cur;
        else
            out.runs << RichRun{cur, bold};
        cur.clear();
    };
    const auto put = [&](const QString& s) {
        // Text inside a skipped group is dropped. In {\rtf1...{\fonttbl{\f0\fnil Arial;}},
        // \fonttbl is read at depth 2 and the inner group at depth 3 is skipped. The brace that
        // closes depth 2 then ends the skipping.
        if (skipDepth >= 0 && depth >= skipDepth) return;
        if (skipChars > 0) {
            --skipChars;
            return;
        }
        cur += s;
    };
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            ++depth;
            continue;
        }
        if (c == '}') {
            if (skipDepth >= 0 && depth == skipDepth) skipDepth = -1;
            --depth;
            continue;
        }
        if (c == '\r' || c == '\n') continue;
        if (c != '\\') {
            // Bytes outside control words are decoded one at a time as code page 1250.
            put(dec.decode(QByteArray(1, c)));
            continue;
        }
        if (++i >= rtf.size()) break;
        const char n = rtf[i];
        if (n == '\\' || n == '{' || n == '}') {
            put(QString(QChar(n)));
            continue;
        }
        if (n == '\'') { // \'hh
            const QByteArray hex = rtf.mid(i + 1, 2);
            i += 2;
            put(dec.decode(QByteArray(1, char(hex.toInt(nullptr, 16)))));
            continue;
        }
        // A control word: letters, an optional signed number, an optional blank that ends it.
        QByteArray word;
        while (i < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[i])))
            word += rtf[i++];
        QByteArray num;
        if (i < rtf.size() && (rtf[i] == '-' || std::isdigit(static_cast<unsigned char>(rtf[i])))) {
            num += rtf[i++];
            while (i < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[i])))
                num += rtf[i++];
        }
        // When the delimiter is a blank, i stays on it and the loop's ++i consumes it. Otherwise
        // stepping back lets the next pass read that character as text or as a new control.
        if (!(i < rtf.size() && rtf[i] == ' ')) --i; // the delimiter belongs to the text
        if (word.isEmpty()) {
            ++i; // an escaped symbol we do not know: dropped
            continue;
        }
        if (word == "fonttbl" || word == "colortbl" || word == "stylesheet") {
            skipDepth = depth;
        } else if (word == "b") {
            flush();
            bold = num.isEmpty() || num.toInt() != 0;
        } else if (word == "fs" && !num.isEmpty()) {
            // \fs16 gives 8 points; when there are several, the last \fs wins.
            out.points = num.toInt() / 2.0;
        } else if (word == "u" && !num.isEmpty()) {
            int u = num.toInt();
            // The number is a signed 16-bit value, so -255 becomes 65281. skipChars then drops the
            // one fallback character that follows the escape.
            if (u < 0) u += 65536;
            put(QString(QChar(char16_t(u))));
            skipChars = 1;
        } else if (word == "par" || word == "line") {
            put(QStringLiteral(" "));
        }
    }
    flush();
    return out;
}

} // namespace wg::labels
