/*
 * Reads and edits INI text byte by byte. parse splits the raw bytes into lines with offsets,
 * locate finds a section header and a key under it, and iniValue and iniSetValue work on those
 * offsets, so an edit splices only the value bytes or inserts new lines. IniFile methods load the
 * file afresh on each call and then run these functions; writeString saves through QSaveFile and
 * skips the write when the bytes did not change. Names are matched without regard to case, and
 * only the first section with a given name is searched.
 */
#include "core/IniFile.h"

#include "core/Cp1250.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <vector>

namespace wg {

namespace {

enum class Kind { Other, Section, Key };

// One physical line as byte offsets into the content; valueStart is meaningful only for Key lines.
struct Line {
    qsizetype start, end, termEnd; // content [start, end), line end [end, termEnd)
    Kind kind = Kind::Other;
    QString name;         // section or key name, trimmed
    qsizetype valueStart; // first byte of the value text (after "=" and blanks)
};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::vector<Line> parse(const QByteArray& c) {
    std::vector<Line> lines;
    // A UTF-8 byte order mark is skipped so the first header or key is still recognized.
    qsizetype pos = c.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (pos < c.size()) {
        Line l{};
        l.start = pos;
        qsizetype nl = c.indexOf('\n', pos);
        // termEnd includes the "\n"; a last line without one ends at the content's size, so there
        // termEnd equals end.
        l.termEnd = nl < 0 ? c.size() : nl + 1;
        l.end = nl < 0 ? c.size() : nl;
        // A CR before the LF is kept out of the content, so CR LF and LF files yield the same
        // names and values.
        if (l.end > l.start && c[l.end - 1] == '\r') --l.end;
        qsizetype a = l.start;
        while (a < l.end && isBlank(c[a]))
            ++a;
        if (a < l.end && c[a] == '[') {
            qsizetype close = c.indexOf(']', a);
            // A header without "]" on its own line takes the rest of the line as its name.
            if (close < 0 || close > l.end) close = l.end;
            l.kind = Kind::Section;
            l.name = fromCp1250(c.mid(a + 1, close - a - 1)).trimmed();
        } else if (a < l.end && c[a] != ';' && c[a] != '#') {
            // Lines starting with ";" or "#" are comments. Any other line is a key only when "="
            // occurs before its end, so "a=b=c" has the key "a" and the value "b=c".
            const qsizetype eq = c.indexOf('=', a);
            if (eq >= 0 && eq < l.end) {
                l.kind = Kind::Key;
                l.name = fromCp1250(c.mid(a, eq - a)).trimmed();
                l.valueStart = eq + 1;
                // Blanks before the value are skipped; trailing blanks stay in the raw value and
                // are trimmed later by readString.
                while (l.valueStart < l.end && isBlank(c[l.valueStart]))
                    ++l.valueStart;
            }
        }
        pos = l.termEnd;
        lines.push_back(std::move(l));
    }
    return lines;
}

bool same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the first header of `section` (or -1) and, within that section, of `key` (or -1).
std::pair<int, int> locate(const std::vector<Line>& lines, const QString& section, const QString& key) {
    int sec = -1;
    for (int i = 0; i < int(lines.size()); ++i) {
        const Line& l = lines[i];
        if (l.kind == Kind::Section) {
            // The next header after the found section ends the search, so a key under a later
            // section of the same name is not found.
            if (sec >= 0) break;
            if (same(l.name, section)) sec = i;
        } else if (sec >= 0 && l.kind == Kind::Key && same(l.name, key)) {
            return {sec, i};
        }
    }
    return {sec, -1};
}

// Reuses the file's own line end, judged by its first "\n"; an empty file or one without any line
// end gets CR LF.
QByteArray lineEnd(const QByteArray& c) {
    const qsizetype nl = c.indexOf('\n');
    if (nl > 0 && c[nl - 1] == '\r') return "\r\n";
    if (nl >= 0) return "\n";
    return "\r\n";
}

bool fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

// Returns the 1250 bytes, or nothing with a message naming what was being encoded and the
// character that did not fit.
std::optional<QByteArray> encode(const QString& text, const QString& what, QString* error) {
    QChar bad;
    auto b = toCp1250(text, &bad);
    if (!b)
        fail(error, QStringLiteral("%1: znak \"%2\" nie mieści się w stronie kodowej 1250").arg(what, bad));
    return b;
}

} // namespace

std::optional<QString> iniValue(const QByteArray& content, const QString& section, const QString& key) {
    const auto lines = parse(content);
    const auto [sec, k] = locate(lines, section, key);
    if (k < 0) return std::nullopt;
    const Line& l = lines[k];
    // The raw value runs from valueStart to the line's content end, so trailing blanks and quotes
    // are kept.
    return fromCp1250(content.mid(l.valueStart, l.end - l.valueStart));
}

std::optional<QByteArray> iniSetValue(const QByteArray& content, const QString& section, const QString& key,
                                      const QString& value, QString* error) {
    // A line break in the value would split the key line and change the file's structure, so it is
    // refused before anything is parsed.
    if (value.contains(u'\r') || value.contains(u'\n')) {
        fail(error, QStringLiteral("%1: wartość nie może zawierać końca wiersza").arg(key));
        return std::nullopt;
    }
    const QString k = key.trimmed(), s = section.trimmed();
    // Names that parse would read back differently are refused: a key containing "=", one starting
    // with "[" or ";" (read as a header or a comment), or a section containing "]".
    if (k.isEmpty() || k.contains(u'=') || k.startsWith(u'[') || k.startsWith(u';') || s.contains(u']') ||
        k.contains(u'\n') || s.contains(u'\n') || k.contains(u'\r') || s.contains(u'\r')) {
        fail(error, QStringLiteral("Niepoprawna nazwa klucza [%1] %2").arg(s, k));
        return std::nullopt;
    }
    const auto v = encode(value, k, error);
    const auto kb = encode(k, k, error);
    const auto sb = encode(s, s, error);
    // All three encodings must succeed before the content is touched.
    if (!v || !kb || !sb) return std::nullopt;

    const auto lines = parse(content);
    const auto [sec, idx] = locate(lines, s, k);
    QByteArray out = content;
    if (idx >= 0) {
        const Line& l = lines[idx];
        // For an existing key only the bytes from valueStart to the content end are replaced, so
        // the key's spelling, the blanks and the line end stay. For "Port = 1\r\n" with the value
        // 2 the result is "Port = 2\r\n".
        out.replace(l.valueStart, l.end - l.valueStart, *v);
        return out;
    }
    const QByteArray eol = lineEnd(content);
    const QByteArray keyLine = *kb + '=' + *v;
    if (sec >= 0) {
        // After the last non-blank line of the section, so blank lines before the next one stay.
        int last = sec;
        // Scans up to the next header. Lines of only spaces or tabs are passed over, but comment
        // lines count as non-blank, so the key can land after a comment.
        for (int i = sec + 1; i < int(lines.size()) && lines[i].kind != Kind::Section; ++i) {
            const Line& l = lines[i];
            bool blank = true;
            for (qsizetype p = l.start; p < l.end && blank; ++p)
                blank = isBlank(content[p]);
            if (!blank) last = i;
        }
        const Line& l = lines[last];
        // When that line has no line end, the new key line is preceded by one; otherwise it goes
        // right after the line's end and gets its own.
        if (l.termEnd == l.end)
            out.insert(l.termEnd, eol + keyLine); // last line without a line end
        else
            out.insert(l.termEnd, keyLine + eol);
        return out;
    }
    // For a missing section a new header and key are appended at the end, after a line end is
    // added to a last line that lacks one.
    if (!out.isEmpty() && !out.endsWith('\n')) out += eol;
    out += '[' + *sb + ']' + eol + keyLine + eol;
    return out;
}

namespace {
// The file's bytes; nothing (with an error) when it exists but cannot be read.
std::optional<QByteArray> load(const QString& path, QString* error) {
    const QFileInfo fi(path);
    // A file that does not exist reads as empty content, so writeString creates it; a dangling
    // link goes on to the isFile test and fails there.
    if (!fi.exists() && !fi.isSymLink()) return QByteArray();
    // A pipe or a device would block the program; a dangling link is as unreadable.
    if (!fi.isFile()) {
        fail(error, path + QStringLiteral(": to nie jest zwykły plik"));
        return std::nullopt;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        fail(error, path + QStringLiteral(": ") + f.errorString());
        return std::nullopt;
    }
    return f.readAll();
}
} // namespace

QString IniFile::readString(const QString& section, const QString& key, const QString& dflt) const {
    if (path_.isEmpty()) return dflt;
    // Read errors are ignored here and give the default; readError reports them separately.
    const auto content = load(path_, nullptr);
    if (!content) return dflt;
    const auto v = iniValue(*content, section, key);
    if (!v) return dflt;
    QString s = v->trimmed();
    // One pair of surrounding quotes is removed after trimming, e.g. ' "a b" ' gives a b; a lone "
    // is left as it is.
    if (s.size() >= 2 && s.startsWith(u'"') && s.endsWith(u'"')) s = s.mid(1, s.size() - 2);
    return s;
}

int IniFile::readInteger(const QString& section, const QString& key, int dflt) const {
    const QString s = readString(section, key);
    bool ok = false;
    int v = 0;
    // Hex is accepted with a "$" or "0x" prefix: "$1F" and "0x1f" both give 31. An empty value or
    // one that is not a number gives the default.
    if (s.startsWith(u'$'))
        v = s.mid(1).toInt(&ok, 16);
    else if (s.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        v = s.mid(2).toInt(&ok, 16);
    else
        v = s.toInt(&ok, 10);
    return ok ? v : dflt;
}

bool IniFile::readBool(const QString& section, const QString& key, bool dflt) const {
    // The default is passed as 1 or 0, so a missing or non-integer value returns dflt unchanged.
    return readInteger(section, key, dflt ? 1 : 0) != 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const {
    if (path_.isEmpty()) return false;
    const auto content = load(path_, nullptr);
    return content && iniValue(*content, section, key).has_value();
}

QString IniFile::readError() const {
    QString error;
    // Runs load only for its error text; the content is discarded.
    if (!path_.isEmpty()) load(path_, &error);
    return error;
}

QStringList IniFile::sections() const {
    QStringList out;
    const auto content = load(path_, nullptr);
    if (!content) return out;
    // Every header in file order, duplicates included; a missing or unreadable file gives an empty
    // list.
    for (const Line& l : parse(*content))
        if (l.kind == Kind::Section) out << l.name;
    return out;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    // Cleared first so that lastError describes only this call.
    error_.clear();
    if (path_.isEmpty()) return fail(&error_, QStringLiteral("Brak pliku konfiguracji"));
    const auto content = load(path_, &error_);
    if (!content) return false;
    const auto out = iniSetValue(*content, section, key, value, &error_);
    if (!out) return false;
    // When the bytes are unchanged, e.g. the same value written again, nothing is written and the
    // file's modification time stays.
    if (*out == *content) return true;
    QSaveFile f(path_);
    if (f.open(QIODevice::WriteOnly) && f.write(*out) == out->size() && f.commit()) return true;
    return fail(&error_, path_ + QStringLiteral(": ") + f.errorString());
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value) {
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value) {
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace wg
