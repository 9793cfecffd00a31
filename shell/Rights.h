#pragma once
// Rights of the logged-in user.
namespace wg {

// The administrator is the database user exactly "SYSDBA" (a lower-case "sysdba" is not).
bool IsAdministrator();
// The administrator, or a user marked in MYUSERS with the terminal flag (wr = 1).
bool HasBatchRights();

} // namespace wg
