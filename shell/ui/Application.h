#pragma once
// The application object with the program-wide error handler: an error that no routine caught is
// logged with Trace, shown in the notice window (a plain Polish sentence of what failed, the
// server's text below it), and the program goes on where the operator was, except when the error
// says "no permission" (then the main window closes).
#include <QApplication>
#include <functional>

namespace wg {

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Handles an uncaught error (what the application does for errors thrown out of event handlers;
// windows call it for errors they catch at their handlers' edge). `what` is the operator's
// sentence of what failed; by default that the program could not finish what it was doing.
void ReportUncaught(const QString& message, const QString& what = {});
// Runs f; an error thrown out of it goes to ReportUncaught.
void Guarded(const std::function<void()>& f);

// Where the error is shown (default, and after an empty function: a red notice) and what ends the
// program.
void setErrorBox(std::function<void(const QString&)> show);
void setEndProgram(std::function<void()> end);

} // namespace wg
