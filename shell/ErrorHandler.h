#pragma once
// The program-wide handler of errors that no routine caught.
#include <QString>
#include <functional>

namespace wg {

// The local log text of an uncaught error: where the program was (Trace) and the message.
QString UncaughtErrorText(const QString& message);

// Logs the error with Trace, shows it through `show` and clears Trace. Returns true when the
// program must end: the message says "no permission" (the operator is then told
// "Brak uprawnień do pracy"). Otherwise the program goes on where the operator was.
bool HandleUncaughtError(const QString& message, const std::function<void(const QString&)>& show);

} // namespace wg
