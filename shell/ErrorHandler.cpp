/*
 * Handles errors no routine caught: the message is redacted, then logged with the Trace location,
 * shown through the caller's callback, and checked for the permission text that ends the program.
 */
#include "shell/ErrorHandler.h"

#include "core/Log.h"
#include "core/Notice.h"
#include "core/State.h"
#include "db/Query.h"

namespace wg {

// Shape: "FORM :" window " ; " routine " , " detail, a CRLF, then "!!!!!!!!!!! " and the message.
QString UncaughtErrorText(const QString& message) {
    const TraceInfo& t = st().Trace;
    return QStringLiteral("FORM :") + t.window + QStringLiteral(" ; ") + t.routine + QStringLiteral(" , ") +
           t.detail + QStringLiteral("\r\n!!!!!!!!!!! ") + message;
}

bool HandleUncaughtError(const QString& message, const std::function<void(const QString&)>& show) {
    // A statement quoted in the message may carry a password literal.
    const QString safe = redactSecrets(message);
    WriteLog(UncaughtErrorText(safe));
    // An empty callback shows nothing.
    if (show) show(safe);
    const bool end = safe.contains(QStringLiteral("no permission"));
    if (end) ShowNotice(QStringLiteral("Brak uprawnień do pracy"));
    // Trace is reset so the next error does not carry this location.
    st().Trace = {};
    return end;
}

} // namespace wg
