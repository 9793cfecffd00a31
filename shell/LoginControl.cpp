/*
 * Drives the login window: FormShow fills the fields from the shared state and decides whether
 * user and password show, showPath and pathExit toggle the path field and move the focus, and
 * login writes the fields back to the state before connecting. The visibility flags and focus are
 * plain fields that the window mirrors. After login or cancel, endProgram tells the caller whether
 * to close.
 */
#include "shell/LoginControl.h"

#include "core/Config.h"
#include "core/Files.h"
#include "core/State.h"
#include "db/Query.h"

#include <QFileInfo>

namespace wg {

namespace {
bool localDatabase(const QString& path) {
    // A database counts as local when "127.0." appears anywhere in the path; this is a substring
    // test, not a parse of the host.
    return path.contains(QStringLiteral("127.0."));
}
} // namespace

QString LoginControl::normalizeUser(const QString& text) {
    // Upper-cases first, then cuts to kUserMaxLength, so a 14-letter "abcdefghijklmn" becomes
    // "ABCDEFGHIJKL".
    return text.toUpper().left(kUserMaxLength);
}

void LoginControl::FormShow() {
    const State& s = st();
    path = s.DbPath;
    user = s.DbUser;
    password = s.DbPass;
    // User and password are hidden only when both hold: a "WRB.ini" is found in ExeDir (the name
    // matched without regard to case) and the path is local.
    userPassVisible =
        !(!FindFileNoCase(s.ExeDir, QStringLiteral("WRB.ini")).isEmpty() && localDatabase(path));
    pathVisible = false;
    infoVisible = false;
    focus = userPassVisible ? Focus::User : Focus::Enter;
}

void LoginControl::showPath() {
    pathVisible = true;
    focus = Focus::Path;
}

void LoginControl::pathExit() {
    // Unlike FormShow, only the path decides here; "WRB.ini" is not looked for again.
    userPassVisible = !localDatabase(path);
    focus = userPassVisible ? Focus::User : Focus::Enter;
    pathVisible = false;
}

bool LoginControl::escape() {
    if (pathVisible) {
        pathExit();
        return false;
    }
    cancel();
    return true;
}

LoginControl::Result LoginControl::login() {
    State& s = st();
    s.DbPath = path;
    s.DbUser = user;
    s.DbPass = password;
    pathVisible = false;
    // A blank path has already been copied into the state above; the path field opens instead of a
    // connection attempt.
    if (path.trimmed().isEmpty()) {
        showPath();
        return Result::NeedPath;
    }
    infoVisible = true;
    // The connection layer shows and logs its own message (with the user name only).
    connected = dm().BazaConnect();
    // A failed connection sets endProgram, so the caller closes the program.
    if (!connected) {
        endProgram = true;
        return Result::Failed;
    }
    // User and path are saved only when the ini file's name lacks "Firma" (case-insensitive), and
    // the path only after the user was saved.
    if (!QFileInfo(s.Ini.path()).fileName().contains(QStringLiteral("Firma"), Qt::CaseInsensitive)) {
        // A failure is shown and logged; the login itself stands.
        if (SaveSetting(QStringLiteral("User"), s.DbUser)) SaveSetting(QStringLiteral("IbPths"), path);
    }
    infoVisible = false;
    endProgram = false;
    return Result::Connected;
}

void LoginControl::cancel() {
    endProgram = true;
}

} // namespace wg
