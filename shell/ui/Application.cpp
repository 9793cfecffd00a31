/*
 * Routes errors that escape event handlers to a single reporter: notify runs each event through
 * Guarded, which turns a caught exception into a message and a sentence of what failed.
 * ReportUncaught shows them through the replaceable error box. It calls the end-program function
 * only when HandleUncaughtError returns true and such a function is set.
 */
#include "shell/ui/Application.h"

#include "core/Notice.h"
#include "db/Firebird.h"
#include "db/Query.h"
#include "shell/ErrorHandler.h"

namespace wg {

namespace {
void noticeBox(const QString& m) {
    ShowNotice(m, kRed);
}
// Function-local statics, so the defaults exist on first use whatever the order of static
// initialization.
std::function<void(const QString&)>& errorBox() {
    static std::function<void(const QString&)> f = noticeBox;
    return f;
}

// A lost connection is tested before an input error; any other error counts as a failed read.
QString whatFailed(const fb::Error& e) {
    // The text of a lost connection says that it is being restored (the query layer's own).
    if (e.isConnectionLost()) return QStringLiteral("Ta czynność nie została wykonana.");
    if (e.isInput()) return QStringLiteral("Danych nie można przesłać do bazy danych.");
    return QStringLiteral("Odczyt danych z bazy danych nie powiódł się.");
}
std::function<void()>& endProgram() {
    static std::function<void()> f;
    return f;
}
} // namespace

void setErrorBox(std::function<void(const QString&)> show) {
    // An empty function restores the red notice rather than leaving nothing to call.
    errorBox() = show ? std::move(show) : noticeBox;
}
void setEndProgram(std::function<void()> end) {
    endProgram() = std::move(end);
}

void ReportUncaught(const QString& message, const QString& what) {
    const QString sentence =
        what.isEmpty() ? QStringLiteral("Program nie mógł dokończyć tej czynności.") : what;
    const auto show = [&sentence](const QString& safe) { errorBox()(DbErrorText(sentence, safe)); };
    // Nothing ends the program while no end function has been set.
    if (HandleUncaughtError(message, show) && endProgram()) endProgram()();
}

void Guarded(const std::function<void()>& f) {
    try {
        f();
    } catch (const fb::Error& e) {
        // A lost connection is said in the query layer's Polish words, not the client library's.
        ReportUncaught(e.isConnectionLost() ? Tdm::lostText() : e.text(), whatFailed(e));
    } catch (const std::exception& e) {
        ReportUncaught(QString::fromUtf8(e.what()));
    } catch (...) {
        ReportUncaught(QStringLiteral("Nieznany błąd"));
    }
}

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    // result stays false when the handler throws, so the event counts as unhandled.
    bool result = false;
    Guarded([&] { result = QApplication::notify(receiver, event); });
    return result;
}

} // namespace wg
