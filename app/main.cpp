// The terminal: start-up order, the login, the main window and the event loop.
//
//   wagorinal [--exedir DIR]            the program folder (configuration, Hist/, Temp/)
//   wagorinal --check [--shots DIR]     without an operator: logs in with the configured user,
//                                       prints what the main window shows, optionally saves
//                                       login.png and main.png into DIR, and exits (0: logged in
//                                       and stations listed)
//   wagorinal --exit-at-login           exits as soon as the login window is shown (start-up time)
//
// SIGTERM and SIGINT end it cleanly at any time: the station choice is written back, the scale and
// the connection are closed.
#include "app/Stations.h"
#include "app/Termination.h"
#include "core/Config.h"
#include "core/Log.h"
#include "core/Notice.h"
#include "core/State.h"
#include "core/StationContext.h"
#include "db/Query.h"
#include "shell/StationScale.h"
#include "shell/ui/Application.h"
#include "shell/ui/LoginWindow.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/NoticeWindow.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cstdio>

using namespace wg;

namespace {

void print(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
}

// Messages of Qt's platforms that say nothing to an operator or an administrator: a platform
// without window size hints, a run without a session's runtime folder.
QtMessageHandler qtHandler = nullptr;
void quietHarmless(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("This plugin does not support propagateSizeHints")) ||
        message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (qtHandler) qtHandler(type, context, message);
}

void printError(const QString& m) {
    std::fprintf(stderr, "%s\n", m.toUtf8().constData());
}

// The check run never waits for an operator: every message goes to standard error.
void checkSinks() {
    setNoticePresenter(std::make_shared<StderrNoticePresenter>());
    setDbMessageSink(printError);
    setErrorBox(printError);
    setLogErrorSink(printError);
}

// The check run: the login with the configured user, then the main window, shown and described.
int checkRun(MainWindow& mw, const QString& shots) {
    if (!shots.isEmpty()) QDir().mkpath(shots);
    LoginWindow login(&mw);
    login.show();
    ProcessEventsFor(50);
    if (!shots.isEmpty()) login.grab().save(shots + QStringLiteral("/login.png"));
    const bool ok = login.control().login() == LoginControl::Result::Connected;
    login.hide();
    if (!ok) {
        print(QStringLiteral("login failed: ") + dm().LastError);
        return 2;
    }
    struct Disconnect {
        ~Disconnect() { dm().disconnect(); }
    } disconnectAtEnd;
    mw.afterLogin();
    mw.resize(1024, 768);
    mw.show();
    ProcessEventsFor(50);
    if (!shots.isEmpty()) mw.grab().save(shots + QStringLiteral("/main.png"));
    const MainControl& c = mw.control();
    print(QStringLiteral("user: ") + st().DbUser +
          (c.admin ? QStringLiteral(" (administrator)") : QString()));
    print(QStringLiteral("caption: ") + c.caption);
    for (int i = 0; i < c.stations.size(); ++i)
        print(QStringLiteral("station: ") + c.stations[i] +
              (i == c.stationIndex ? QStringLiteral(" *") : QString()));
    for (int i = 0; i < c.kinds.size(); ++i)
        print(QStringLiteral("kind: ") + c.kinds[i] + (i == c.kindIndex ? QStringLiteral(" *") : QString()));
    print(QStringLiteral("Ważenie: ") +
          (c.wazenieEnabled ? QStringLiteral("enabled") : QStringLiteral("disabled")));
    mw.close();
    return c.stations.isEmpty() ? 3 : 0;
}

} // namespace

int main(int argc, char** argv) {
    qtHandler = qInstallMessageHandler(quietHarmless);
    GuardedApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool check = args.contains(QStringLiteral("--check")) || qEnvironmentVariableIsSet("WG_CHECK");
    const bool exitAtLogin = args.contains(QStringLiteral("--exit-at-login"));
    const int shotsAt = int(args.indexOf(QStringLiteral("--shots")));
    const QString shots = shotsAt >= 0 && shotsAt + 1 < args.size() ? args[shotsAt + 1] : QString();

    // Start-up order: the data module, the main window, the notice window, then the event loop;
    // the configuration is read when the login window is created.
    dm();
    MainWindow mw;
    InstallTermination([&mw](int sig) {
        WriteLog(QStringLiteral("Koniec programu: sygnał ") + QLatin1String(SignalName(sig)));
        // The open station's loop ends first, so that nothing on the way out waits for an operator.
        if (StationContext* open = mw.control().openStationContext()) open->StopRequested = true;
        QCoreApplication::exit(0);
        mw.close();
    });
    auto* notice = new NoticeWindow(&mw); // lives as long as the main window
    setNoticePresenter(std::shared_ptr<NoticePresenter>(notice, [](NoticePresenter*) {}));
    setDbMessageSink([](const QString& m) { ShowNotice(m, kRed); });
    setLogErrorSink([&mw](const QString& m) { QMessageBox::warning(&mw, QString(), m); });
    setEndProgram([&mw] { mw.close(); });
    registerWindows();
    StationScale scale;
    mw.control().loop = &scale;

    // Nothing may show a notice once the windows are gone.
    struct Detach {
        ~Detach() { setNoticePresenter(std::make_shared<StderrNoticePresenter>()); }
    } detach;

    if (check) {
        checkSinks();
        InitConfig(ExeDirFromArgs(args));
        return checkRun(mw, shots);
    }

    mw.resize(1024, 768);
    mw.show();
    int rc = 0;
    QTimer::singleShot(0, &mw, [&] {
        InitConfig(ExeDirFromArgs(args));
        LoginWindow login(&mw);
        if (exitAtLogin) {
            QTimer::singleShot(0, &login, [&] { login.reject(); });
            login.exec();
            app.quit();
            return;
        }
        const bool ok =
            mw.startUp([&] { return login.exec() == QDialog::Accepted && login.control().connected; });
        if (!ok) {
            mw.close();
            app.quit();
        }
    });
    rc = app.exec();
    scale.stop();
    dm().disconnect();
    return rc;
}
