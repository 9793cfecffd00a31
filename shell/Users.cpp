/*
 * Reads and sets the wr flag of MYUSERS rows; only users with typ 0 are listed, optionally just
 * those with wr = 1.
 */
#include "shell/Users.h"

#include "core/Literals.h"
#include "core/State.h"
#include "db/Query.h"

namespace wg {

DataSet UsersList(bool terminalUsersOnly) {
    SetTrace(QStringLiteral("TfmUs"), QStringLiteral("FormShow"));
    return dm().Open(terminalUsersOnly ? QStringLiteral("select * from MyUsers where typ=0 and wr=1")
                                       : QStringLiteral("select * from MyUsers where typ=0"));
}

bool SetUserFlag(const QString& iduz, bool on) {
    return dm().RunSQL(QStringLiteral("update myusers set wr=") + IntLit(on ? 1 : 0) +
                       QStringLiteral(" where iduz=") + Q(iduz));
}

bool ToggleUserFlag(const QString& iduz, const QVariant& wr) {
    // A null wr, or any value other than 1, counts as off, so the user's flag becomes 1.
    const bool isOn = !wr.isNull() && wr.toInt() == 1;
    return SetUserFlag(iduz, !isOn);
}

} // namespace wg
