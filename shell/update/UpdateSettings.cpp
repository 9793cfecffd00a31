/*
 * Reads section "Update" of the configuration into the plain struct, each key with its own
 * default, and derives the login password for a given year.
 */
#include "shell/update/UpdateSettings.h"

#include "core/IniFile.h"

namespace wg {

UpdateSettings UpdateSettings::Load(const IniFile& ini) {
    UpdateSettings s;
    const auto str = [&](const char* key) {
        return ini.readString(kUpdateSection, QString::fromLatin1(key));
    };
    s.host = str("Host");
    s.port = ini.readInteger(kUpdateSection, QStringLiteral("Port"), 21);
    s.user = str("User");
    s.password = str("Password");
    s.passwordYear = ini.readBool(kUpdateSection, QStringLiteral("PasswordYear"), false);
    s.folder = str("Folder");
    s.publicKey = str("PublicKey");
    s.supportTool = str("SupportTool");
    s.supportFolder = str("SupportFolder");
    // The timeout is clamped to 1..600 seconds, so 0 gives 1 and 5000 gives 600.
    s.timeoutSeconds = qBound(1, ini.readInteger(kUpdateSection, QStringLiteral("Timeout"), 10), 600);
    return s;
}

QString UpdateSettings::passwordFor(int year) const {
    if (!passwordYear) return password;
    QString p = password;
    // Every "##" is replaced: a year ending in 05 gives "05" through rightJustified, and one
    // ending in 24 gives "24".
    return p.replace(kYearPlaceholder, QString::number(year % 100).rightJustified(2, u'0'));
}

} // namespace wg
