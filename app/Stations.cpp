// The windows of this build: each station kind's window and the main window's other windows.
// A station folder's window library adds its registration here, e.g.
//   registerStationWindow(1, [](StationSession& s, QWidget* parent) { return new TurnoverWindow(s, parent);
//   });
// Kind 12 (container verification) has no window.
#include "app/Stations.h"

#include "shell/ui/StationWindows.h"

#include "batches/ui/BrowserWindow.h"
#include "batches/ui/CorrectionWindow.h"
#include "batches/ui/ReportPages.h"
#include "core/State.h"
#include "core/Station.h"
#include "core/StationContext.h"
#include "db/Query.h"
#include "dispatch/ui/DispatchWindow.h"
#include "dispatch/ui/StationParamsWindow.h"
#include "labels/ui/LabelParamsWindow.h"
#include "labels/ui/LabelPreview.h"
#include "ops/StationParams.h"
#include "production/ui/CuttingWindow.h"
#include "production/ui/PurchaseWindow.h"
#include "production/ui/SpiceWindow.h"
#include "production/ui/TurnoverWWindow.h"
#include "production/ui/TurnoverWindow.h"
#include "shell/MainControl.h"
#include "shell/ui/GeneralParamsWindow.h"

#include <QDir>

namespace wg {

namespace {

// The plant's corrections warehouse and the build's batch mode, read when a window opens.
batches::BrowserEnv batchEnv() {
    return batches::BrowserEnv{st().plant.MagKPart, st().BatchMode};
}

// The label printer and plant settings of the chosen station, read when a printout starts.
std::function<labels::LabelSettings()> labelSettingsOf(StationContext& choice) {
    return [&choice] {
        return labels::labelSettingsFrom(choice.par, st().plant, choice.TypStnwsk, QDir::currentPath());
    };
}

batches::PageEnv pageEnv(StationContext& choice) {
    return batches::PageEnv{[&choice] { return choice.Stnwsk; }, labelSettingsOf(choice),
                            [&choice] { UstalParam(dm(), choice); }};
}

} // namespace

void registerWindows() {
    registerStationWindow(0,
                          [](StationSession& s, QWidget* parent) { return new DispatchWindow(s, parent); });
    registerStationWindow(1,
                          [](StationSession& s, QWidget* parent) { return new TurnoverWindow(s, parent); });
    registerStationWindow(10,
                          [](StationSession& s, QWidget* parent) { return new TurnoverWWindow(s, parent); });
    // The stations of other kinds, when the build enables them (WG_KINDS).
    for (int kind : {2, 3, 4, 8})
        if (KindEnabled(kind))
            registerStationWindow(
                kind, [](StationSession& s, QWidget* parent) { return new PurchaseWindow(s, parent); });
    for (int kind : {5, 6, 7})
        if (KindEnabled(kind))
            registerStationWindow(
                kind, [](StationSession& s, QWidget* parent) { return new CuttingWindow(s, parent); });
    if (KindEnabled(9))
        registerStationWindow(9,
                              [](StationSession& s, QWidget* parent) { return new SpiceWindow(s, parent); });
    registerShellWindow(kParamWindow, [](StationContext& choice, QWidget* parent) {
        return new StationParamsWindow(dm(), choice.Stnwsk, parent);
    });
    registerShellWindow(kParamOgWindow, [](StationContext& choice, QWidget* parent) {
        return new GeneralParamsWindow(dm(), choice.DataDok, parent);
    });
    registerShellWindow(kLabelsWindow, [](StationContext& choice, QWidget* parent) {
        return new labels::LabelParamsWindow(dm(), choice.DataDok, parent);
    });
    registerShellWindow(kBatchCorrWindow, [](StationContext& choice, QWidget* parent) {
        return new batches::CorrectionWindow(dm(), choice, batchEnv(), QString(), QString(),
                                             QDate::currentDate(), parent);
    });
    registerShellWindow(kBatchesWindow, [](StationContext& choice, QWidget* parent) {
        return new batches::BrowserWindow(dm(), choice, batchEnv(), labelSettingsOf(choice), parent);
    });
    // The carcass receipt card for the purchase stations (kinds 2 and 3, which other builds
    // enable); the identification-mark labels' page is hidden in this build.
    registerFunctionPage({QStringLiteral("Wydruki"),
                          [](StationContext& choice, QWidget* parent) {
                              return new batches::ReceiptPage(dm(), pageEnv(choice), parent);
                          },
                          [](const MainControl& m) { return m.printsPage; }});
    registerFunctionPage({QStringLiteral("Etykiety"),
                          [](StationContext& choice, QWidget* parent) {
                              return new batches::MarkLabelsPage(pageEnv(choice), parent);
                          },
                          [](const MainControl&) { return false; }});
    labels::installLabelPreview();
}

} // namespace wg
