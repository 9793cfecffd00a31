// wagorinal-admin: the terminal's functions for a plant's IT and for scripts.
#include "AdminCommand.h"

#include "core/Log.h"

#include <QCoreApplication>
#include <cstdio>
#include <map>

namespace wg::admin {

namespace {
// usage is the line printed by help; run gets the arguments after the command name, and its return
// value becomes the process exit status.
struct Entry {
    QString usage;
    AdminCommand::Run run;
};
// The map is created on first use, so an AdminCommand constructed during static initialisation
// still finds it ready.
std::map<QString, Entry>& registry() {
    static std::map<QString, Entry> r;
    return r;
}
} // namespace

AdminCommand::AdminCommand(const char* name, const char* usage, Run run) {
    // A second registration under the same name replaces the first.
    registry()[QString::fromUtf8(name)] = {QString::fromUtf8(usage), std::move(run)};
}

void out(const QString& line) {
    std::fputs((line + '\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}
void err(const QString& line) {
    std::fputs((line + '\n').toUtf8().constData(), stderr);
    std::fflush(stderr);
}

// Returns the word after the first occurrence of name. For {"--db", "x"} and "--db" that is "x".
// If name is absent, or is the last argument, def is returned.
QString option(const QStringList& args, const QString& name, const QString& def) {
    const qsizetype i = args.indexOf(name);
    return (i >= 0 && i + 1 < args.size()) ? args[i + 1] : def;
}
bool flag(const QStringList& args, const QString& name) {
    return args.contains(name);
}

} // namespace wg::admin

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    using namespace wg::admin;
    // mid(1) drops the program path.
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args[0] == QLatin1String("help") || args[0] == QLatin1String("--help") ||
        args[0] == QLatin1String("-h")) {
        out(QStringLiteral("użycie: wagorinal-admin POLECENIE [opcje]"));
        // std::map keeps its keys sorted, so commands are listed in name order.
        for (const auto& [name, e] : registry())
            out(QStringLiteral("  ") + e.usage);
        // A bare call with no command is a usage error and exits 2; an explicit help request exits
        // 0.
        return args.isEmpty() ? 2 : 0;
    }
    // takeFirst removes the command name, so the command's run sees only its own options.
    const QString name = args.takeFirst();
    const auto it = registry().find(name);
    if (it == registry().end()) {
        err(QStringLiteral("wagorinal-admin: nieznane polecenie %1 (zob. wagorinal-admin help)").arg(name));
        return 2;
    }
    // Without a program folder there is no local log file: its lines go to standard error.
    wg::setLogEcho([](const QString& line) { err(QStringLiteral("log: ") + line); });
    return it->second.run(args);
}
