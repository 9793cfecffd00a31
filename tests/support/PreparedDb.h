#pragma once
// A database prepared once per build of a test program and kept in the test server's folder: each
// test gets a copy of it instead of preparing its own (a demo plant with the program's refresh
// takes many seconds; a copy takes a fraction of one). The server's folder must be on this
// machine.
//
// The prepared file's name carries the test program's path and build time: a rebuilt program
// prepares it anew and removes the files of its older builds. Test processes that start together
// prepare it once (a lock file in the server's folder).
#include "support/ScratchDb.h"

#include <functional>
#include <memory>

namespace wg::test {

// A copy of the prepared database `name`; `prepare` fills a new database (given its connection
// options, connected as SYSDBA without a role) when the prepared one does not exist yet. Null,
// with the reason in `error`, when it could not be prepared or copied.
std::unique_ptr<ScratchDb>
copyOfPrepared(const QString& name, const std::function<bool(const fb::ConnectOptions&, QString&)>& prepare,
               QString& error);

} // namespace wg::test
