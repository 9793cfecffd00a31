#pragma once
// SIGTERM and SIGINT (a plant's shutdown, Ctrl+C) end the terminal cleanly whenever they come.
#include <functional>

namespace wg {

// Installs the handlers; call it first in main(), before any database call (the database client
// installs handlers of its own on its first call and then passes the signal on to these).
// `onSignal` runs on the user-interface thread from the event loop (also inside a modal window);
// it ends the event loops so that the program closes the scale and the connection on its way out.
// A second signal, or a clean end that has not come `graceMs` after the first, ends the process
// at once.
void InstallTermination(std::function<void(int signal)> onSignal, int graceMs = 10000);

// The name of a signal for the log ("SIGTERM", "SIGINT").
const char* SignalName(int signal);

} // namespace wg
