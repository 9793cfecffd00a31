#include "shell/ui/Application.h"

#include "db/Firebird.h"
#include "shell/ErrorHandler.h"

#include <QMessageBox>

namespace wg {

namespace {
std::function<void(const QString&)>& errorBox() {
    static std::function<void(const QString&)> f = [](const QString& m) {
        QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("Błąd"), m);
    };
    return f;
}
std::function<void()>& endProgram() {
    static std::function<void()> f;
    return f;
}
} // namespace

void setErrorBox(std::function<void(const QString&)> show) {
    errorBox() = std::move(show);
}
void setEndProgram(std::function<void()> end) {
    endProgram() = std::move(end);
}

void ReportUncaught(const QString& message) {
    if (HandleUncaughtError(message, errorBox()) && endProgram()) endProgram()();
}

void Guarded(const std::function<void()>& f) {
    try {
        f();
    } catch (const fb::Error& e) {
        ReportUncaught(e.text());
    } catch (const std::exception& e) {
        ReportUncaught(QString::fromUtf8(e.what()));
    } catch (...) {
        ReportUncaught(QStringLiteral("Nieznany błąd"));
    }
}

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    bool result = false;
    Guarded([&] { result = QApplication::notify(receiver, event); });
    return result;
}

} // namespace wg
