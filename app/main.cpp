// The terminal: start-up order, the login, the main window and the event loop.
//
//   wagorinal [--exedir DIR]            the program folder (configuration, Hist/, Temp/)
//   wagorinal --check [--shots DIR]     without an operator: logs in with the configured user,
//                                       prints what the main window shows, optionally saves
//                                       login.png and main.png into DIR, and exits (0: logged in
//                                       and stations listed)
//   wagorinal --exit-at-login           exits as soon as the login window is shown (start-up time)
#include "app/Stations.h"
#include "core/Config.h"
#include "core/Log.h"
#include "core/Notice.h"
#include "core/State.h"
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

// The check run: the login with the configured user, then the main window, shown and described.
int checkRun(MainWindow& mw, const QString& shots) {
    setNoticePresenter(std::make_shared<StderrNoticePresenter>());
    setDbMessageSink([](const QString& m) { std::fprintf(stderr, "%s\n", m.toUtf8().constData()); });
    setErrorBox([](const QString& m) { std::fprintf(stderr, "%s\n", m.toUtf8().constData()); });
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
    return rc;
}
