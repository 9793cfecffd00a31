#pragma once
// The main window's use of the program update: the offer at start, "Nowa wersja programu" and
// "Zdalne połącznie z TARSK". Each returns true when the program must end (a new version is
// being installed).
#include "shell/update/Updater.h"

#include <memory>

namespace wg {

// An updater with the configuration's settings and the running program; the hourglass cursor
// while it talks to the server.
std::unique_ptr<Updater> MakeUpdater();

bool OfferUpdateAtStart();
bool UpdateOnDemand();
void StartRemoteSupport();

} // namespace wg
