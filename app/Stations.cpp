// The windows of this build: each station kind's window and the main window's other windows.
// A station folder's window library adds its registration here, e.g.
//   registerStationWindow(1, [](StationSession& s, QWidget* parent) { return new TurnoverWindow(s, parent);
//   });
// Kind 12 (container verification) has no window.
#include "app/Stations.h"

#include "shell/ui/StationWindows.h"

#include "core/Station.h"
#include "core/StationContext.h"
#include "db/Query.h"
#include "labels/ui/DefinitionsWindow.h"
#include "labels/ui/LabelPreview.h"
#include "production/ui/CuttingWindow.h"
#include "production/ui/SpiceWindow.h"
#include "production/ui/TurnoverWindow.h"

namespace wg {

void registerWindows() {
    registerStationWindow(1,
                          [](StationSession& s, QWidget* parent) { return new TurnoverWindow(s, parent); });
    // The stations of other kinds, when the build enables them (WG_KINDS).
    for (int kind : {5, 6, 7})
        if (KindEnabled(kind))
            registerStationWindow(
                kind, [](StationSession& s, QWidget* parent) { return new CuttingWindow(s, parent); });
    if (KindEnabled(9))
        registerStationWindow(9,
                              [](StationSession& s, QWidget* parent) { return new SpiceWindow(s, parent); });
    registerShellWindow(kLabelsWindow, [](StationContext& choice, QWidget* parent) {
        return new labels::DefinitionsWindow(dm(), choice.DataDok, parent);
    });
    labels::installLabelPreview();
}

} // namespace wg
