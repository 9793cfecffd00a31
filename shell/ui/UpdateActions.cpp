/*
 * Builds a new Updater for each action from the configuration's update settings and the running
 * program (its path, process id and arguments without the program name), then runs one operation
 * on it. The busy callback shows the wait cursor when called with true and restores the cursor
 * when called with false, so calls must come in pairs.
 */
#include "shell/ui/UpdateActions.h"

#include "core/State.h"

#include <QApplication>

namespace wg {

std::unique_ptr<Updater> MakeUpdater() {
    auto u = std::make_unique<Updater>(UpdateSettings::Load(st().Ini),
                                       UpdateTarget::FromState(QCoreApplication::applicationFilePath(),
                                                               QCoreApplication::applicationPid(),
                                                               QCoreApplication::arguments().mid(1)));
    u->busy = [](bool on) {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    return u;
}

bool OfferUpdateAtStart() {
    return MakeUpdater()->OfferAtStart();
}

bool UpdateOnDemand() {
    return MakeUpdater()->OnDemand();
}

void StartRemoteSupport() {
    MakeUpdater()->RemoteSupport();
}

} // namespace wg
