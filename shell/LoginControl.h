#pragma once
// The login window's logic: which fields show, the keys, and the login itself. The password is
// only handed to the connection layer: it is never shown, logged or written anywhere.
#include <QString>

namespace wg {

class LoginControl {
public:
    enum class Focus { User, Password, Path, Enter };
    enum class Result { NeedPath, Connected, Failed };

    // Field contents.
    QString path, user, password;
    // What the window shows.
    bool pathVisible = false;
    bool userPassVisible = true;
    bool infoVisible = false; // "Brak dostępu do bazy danych" while connecting
    Focus focus = Focus::User;
    // Results of the login.
    bool endProgram = false;
    bool connected = false;

    // Fills the fields from the configuration; with "WRB.ini" and a database on this machine
    // ("127.0." in the path) the user and password fields are hidden and the stored ones used.
    void FormShow();
    // F2: shows the path field and focuses it.
    void showPath();
    // Leaving the path field (also Enter or Escape in it).
    void pathExit();
    // Escape in the window: hides a visible path field (false), otherwise cancels (true: close).
    bool escape();
    // "&Wejście".
    Result login();
    // "&Zamknij".
    void cancel();

    // The user field keeps upper case and at most 12 characters.
    static QString normalizeUser(const QString& text);
    static constexpr int kUserMaxLength = 12;
};

} // namespace wg
