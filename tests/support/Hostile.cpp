/*
 * Builds the hostile passwords that the login tests give the tools, and runs a tool as a child
 * process with its password in the ISC_PASSWORD environment variable. HostilePasswords reuses
 * CraftedPassword for its provider-setting case. RunTool returns the exit code and both outputs,
 * decoded as UTF-8.
 */
#include "support/Hostile.h"

#include <QProcess>
#include <ibase.h>

namespace wg::test {

QString CraftedPassword() {
    const QByteArray config = "Providers=Engine12";
    QByteArray b = "abc";
    b += char(isc_dpb_config);
    b += char(config.size());
    b += config;
    // Pads the value to 259 bytes. "abc" (3), the tag byte, the length byte and the 18-byte
    // setting make 23, so 236 'x' follow. fromLatin1 keeps one character per byte.
    b += QByteArray(259 - b.size(), 'x');
    return QString::fromLatin1(b);
}

std::vector<HostilePassword> HostilePasswords() {
    const QString tooLong = QStringLiteral("Za długie pole \"hasło\"");
    return {
        {"255 bytes reach the server", QString(255, u'p'),
         QStringLiteral("Błędna nazwa użytkownika lub hasło SYSDBA"), QString(40, u'p')},
        {"256 bytes", QString(256, u'q'), tooLong, QString(40, u'q')},
        {"300 bytes", QString(300, u'r'), tooLong, QString(40, u'r')},
        {"259 bytes carrying a provider setting", CraftedPassword(), tooLong,
         QStringLiteral("Providers=Engine12")},
        {"a character outside code page 1250", QStringLiteral("Tajne\u65e5Haslo"),
         QStringLiteral("Hasło zawiera znak, którego nie można przesłać do bazy danych"),
         QStringLiteral("Tajne")},
    };
}

ToolRun RunTool(const QString& program, const QStringList& args, const QString& password) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removed first so that a password inherited from the caller's environment never reaches the
    // tool when `password` is null.
    env.remove(QStringLiteral("ISC_PASSWORD"));
    if (!password.isNull()) env.insert(QStringLiteral("ISC_PASSWORD"), password);
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return {-2, {}, QStringLiteral("did not end")};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace wg::test
