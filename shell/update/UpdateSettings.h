#pragma once
// The update server and the remote-support tool as the plant configures them: section "Update"
// of the configuration file. Nothing of it is built into the program.
//
//   [Update]
//   Host=ftp.example.com       server (no scheme, no path)
//   Port=21
//   User=plant
//   Password=secret##          with PasswordYear=1, "##" stands for the last two digits of the year
//   PasswordYear=0
//   Folder=/updates            base folder; the plant's folder is Folder/Client/WAGORW/
//   Client=9137                the plant's client number (read into UpdateClient by InitConfig)
//   PublicKey=…                the maker's Ed25519 public key, base64 (wagorinal-admin update-keygen)
//   SupportTool=support-tool   the remote-support tool's file name
//   SupportFolder=/support     its folder on the server
//   Timeout=10                 seconds to wait for the server
#include <QString>

namespace wg {

class IniFile;

struct UpdateSettings {
    QString host;
    int port = 21;
    QString user;
    QString password; // never logged or shown
    bool passwordYear = false;
    QString folder;
    QString publicKey;
    QString supportTool, supportFolder;
    int timeoutSeconds = 10;

    static UpdateSettings Load(const IniFile& ini);

    // The password for the given year: with `passwordYear` every "##" becomes the year's last two
    // digits; otherwise the password as it stands.
    QString passwordFor(int year) const;
};

inline const QString kUpdateSection = QStringLiteral("Update");
// The placeholder of the year in a derived password.
inline const QString kYearPlaceholder = QStringLiteral("##");

} // namespace wg
