#pragma once
// Files, folders and processes.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace wg {

// False for an empty path; true when the folder exists or could be created with its parents.
bool ForceDir(const QString& path);
// Appends a separator unless the path is empty, ends with ":" or already ends with it. Without
// `sep` the separator is "\" when the path contains "\" and "/" otherwise.
QString AddSep(const QString& path, const QString& sep = {});
// Removes one trailing separator (same choice of separator).
QString DropSep(const QString& path, const QString& sep = {});
// The whole file as text (code page 1250, line ends kept); empty when the file does not exist or
// is no regular file (a pipe or a device would block the program).
QString ReadFileText(const QString& path);
// The whole file as bytes; empty when it does not exist or is no regular file (as above).
QByteArray ReadFileBytes(const QString& path);
// Replaces the file's content by the text in code page 1250. False (with `error`) when the text
// does not fit the code page or the file cannot be written; the old content then stays.
bool WriteFileText(const QString& text, const QString& path, QString* error = nullptr);
// The path of the file `name` in `dir` looked up without regard to the case of its name;
// empty when there is none.
QString FindFileNoCase(const QString& dir, const QString& name);
// Starts a program with an argument list (no shell) and returns without waiting for its end.
bool RunProgram(const QString& program, const QStringList& arguments, QString* error = nullptr);

} // namespace wg
