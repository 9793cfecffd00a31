#pragma once
// Subcommands of wagorinal-admin. Each source file registers its own with a static AdminCommand.
#include <QStringList>
#include <functional>

namespace wg::admin {

struct AdminCommand {
    using Run = std::function<int(const QStringList& args)>;
    // `name` is the subcommand; `usage` is one line shown by "wagorinal-admin help".
    AdminCommand(const char* name, const char* usage, Run run);
};

// Prints to standard output / standard error (UTF-8).
void out(const QString& line);
void err(const QString& line);

// Value of "--name VALUE" in args; `def` when absent.
QString option(const QStringList& args, const QString& name, const QString& def = {});
bool flag(const QStringList& args, const QString& name);

// Connects the program's data module the way the terminal does: "--dir PROGRAM_FOLDER" reads the
// folder's configuration files; otherwise "--database SERWER:PLIK" and "--user USER" (default
// SYSDBA) with the password from the environment variable ISC_PASSWORD, never from the command
// line. Prints what is wrong and returns false when it cannot connect. (DbCommands.cpp)
bool connectDatabase(const QStringList& args, const QString& command);
// The server's check of user and password alone (the terminal's first step of the login), for a
// command that may create the database: false, with what is wrong printed, when refused.
bool checkLogin(const QString& command, const QString& database, const QString& user,
                const QString& password);

} // namespace wg::admin
