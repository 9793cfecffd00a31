#pragma once
// Hostile input for the login and the tools, and running a tool as a separate process.
#include <QString>
#include <QStringList>
#include <vector>

namespace wg::test {

// 259 bytes whose one-byte length reads 3: the rest would follow as items of their own, here a
// provider setting that opens a file through the embedded engine (which takes any password).
QString CraftedPassword();

// Passwords that must be checked by the server or refused with what is wrong with them, and whose
// text must appear nowhere. For the administrator SYSDBA (the 255-byte one is wrong).
struct HostilePassword {
    const char* name;
    QString text;
    QString message;    // what the operator reads (its beginning)
    QString secretPart; // what of the password must not be written or shown
};
std::vector<HostilePassword> HostilePasswords();

// A tool run to its end: exit code (-1 after a crash, -2 when killed after two minutes) and output.
struct ToolRun {
    int code = -1;
    QString out, err;
    QString all() const { return out + err; }
};
// Runs `program` with ISC_PASSWORD set to `password` (removed when null) and no input.
ToolRun RunTool(const QString& program, const QStringList& args, const QString& password = {});

} // namespace wg::test
