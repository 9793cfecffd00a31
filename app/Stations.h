#pragma once

namespace wg {

// Registers the station windows of this build and the other windows of the main window's buttons
// (shell/ui/StationWindows.h).
void registerWindows();

} // namespace wg
