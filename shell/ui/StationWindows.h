#pragma once
// The station windows by kind of work. Each station registers a factory that creates its window
// over a station session (the connection, the station's context, its reading loop); the main
// window gives it the caption, places it and shows it modally. A kind without a window (12,
// container verification) opens none.
//
// Other windows the main window opens (station parameters, general parameters, labels, batches)
// register the same way under their button's name.
#include "shell/StationSession.h"

#include <QList>
#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace wg {

using StationWindowFactory = std::function<QDialog*(StationSession& session, QWidget* parent)>;
// The main window's other windows get its choice of station (key, kind, parameters, dates).
using WindowFactory = std::function<QDialog*(StationContext& choice, QWidget* parent)>;

void registerStationWindow(int kind, StationWindowFactory factory);
// The factory of the kind; empty when the kind has no window in this build.
StationWindowFactory stationWindow(int kind);

// Names of the main window's other windows.
inline const QString kParamWindow = QStringLiteral("Parametry stanowisk");
inline const QString kParamOgWindow = QStringLiteral("Parametry ogólne");
inline const QString kLabelsWindow = QStringLiteral("Etykiety");
inline const QString kBatchesWindow = QStringLiteral("Partie");
inline const QString kBatchCorrWindow = QStringLiteral("Korekty partii");

void registerShellWindow(const QString& name, WindowFactory factory);
WindowFactory shellWindow(const QString& name);

class MainControl;

// Pages of the administrator's function panel that other folders give (reports, labels): made
// once by the main window over its choice of station, shown while `shown` holds for what the main
// window shows.
struct FunctionPage {
    QString title;
    std::function<QWidget*(StationContext& choice, QWidget* parent)> make;
    std::function<bool(const MainControl& main)> shown;
};
void registerFunctionPage(FunctionPage page);
QList<FunctionPage> functionPages();

} // namespace wg
