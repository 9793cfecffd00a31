#pragma once
// A Windows INI file read and written in place. Section and key names are matched without regard
// to case; a write changes only the value text of its key (or appends the key to its section, or
// the section to the file) and keeps every other byte as it was: line ends, comments, order,
// backslashes, commas, semicolons, blank lines. Text is in code page 1250. Every call goes to the
// file itself, so changes made by another program sharing the file are kept.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace wg {

class IniFile {
public:
    IniFile() = default;
    explicit IniFile(QString path) : path_(std::move(path)) {}

    const QString& path() const { return path_; }
    bool isNull() const { return path_.isEmpty(); }

    // Reading: a missing file, section or key gives the default. Values are trimmed of blanks;
    // one pair of enclosing double quotes is removed.
    QString readString(const QString& section, const QString& key, const QString& dflt = {}) const;
    int readInteger(const QString& section, const QString& key, int dflt) const;
    // An integer value; not 0 is true. A value that is not an integer gives the default.
    bool readBool(const QString& section, const QString& key, bool dflt) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList sections() const;
    // Why the file cannot be read (it exists but is unreadable or no regular file); empty when
    // it can, or when it does not exist.
    QString readError() const;

    // Writing: false with lastError() when the value does not fit code page 1250, contains a
    // line break, or the file cannot be written. A missing file is created.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);

    const QString& lastError() const { return error_; }

private:
    QString path_;
    QString error_;
};

// The pure edit behind writeString: `content` with the key's value set. Exposed for tests.
// Returns nothing when a name or the value cannot be written (see IniFile::writeString).
std::optional<QByteArray> iniSetValue(const QByteArray& content, const QString& section, const QString& key,
                                      const QString& value, QString* error = nullptr);
// The raw value text of the key in `content`, or nothing when the key is absent.
std::optional<QString> iniValue(const QByteArray& content, const QString& section, const QString& key);

} // namespace wg
