/*
 * Derives the user's rights from the logged-in database user; for anyone but the administrator,
 * batch rights come from a MYUSERS query.
 */
#include "shell/Rights.h"

#include "core/Literals.h"
#include "core/State.h"
#include "db/Query.h"

namespace wg {

bool IsAdministrator() {
    return st().DbUser == QStringLiteral("SYSDBA");
}

bool HasBatchRights() {
    if (IsAdministrator()) return true;
    return dm().Jest(QStringLiteral("select iduz from myusers where loguz=") + Q(st().DbUser) +
                     QStringLiteral(" and wr=1"));
}

} // namespace wg
