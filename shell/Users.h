#pragma once
// User administration: the users of MYUSERS and their terminal flag (wr), which opens the batch
// functions of the main window. Adding users and passwords belong to the server's administration.
#include "db/DataSet.h"

#include <QString>

namespace wg {

// "Użytkownicy ŚT" (only users with wr = 1) or "Wszyscy użytkownicy"; the window sorts by login.
DataSet UsersList(bool terminalUsersOnly);
// "Ustaw" / "Cofnij": sets wr of the user row.
bool SetUserFlag(const QString& iduz, bool on);
// Double-click or a click in "Partie": wr 1 becomes 0, anything else (0, empty) becomes 1.
bool ToggleUserFlag(const QString& iduz, const QVariant& wr);

} // namespace wg
