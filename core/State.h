#pragma once
// The working state: what is one per process (folders, login, marker files, build switches,
// plant-wide parameters, the trace). What belongs to a station at work (its key and kind, dates,
// parameters, records, bindings and scale flags) is in its StationContext (StationContext.h).
#include "core/IniFile.h"
#include "core/Params.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace wg {

inline const QString kVersion = QStringLiteral(" 1.6.3 [23.107]");

struct TraceInfo {
    QString window;
    QString routine;
    QString detail;
};

struct State {
    // Folders and files; ExeDir ends with a separator.
    QString ExeDir, HistDir, TempDir, HistFile;
    QString IniPath; // path of the configuration file in use ("Firma.ini" or "WRB.ini"); empty when none
    IniFile Ini;     // that file; with neither file present "WRB.ini", created by its first write
    // What is wrong with the configuration file, in words for the operator (unreadable, or
    // "Firma.ini" without its [FK] section); empty when nothing is. The login shows it.
    QString ConfigProblem;
    QString ProgramName; // the program file's name without folder, as it is

    // Database login. DbUser "SYSDBA" is the administrator.
    QString DbPath, DbUser = QStringLiteral("SYSDBA"), DbPass;
    // Default administrator password of the server, a setting (key "DefaultPass" of [Main]).
    QString DefaultPass = QStringLiteral("tollbrick");

    // The working date set at start: today, or the date in "Data.dat". A station opens on it.
    QDate WorkDate;
    // The station key the local log's lines carry when no station writes them (the main window's
    // choice).
    QString LogStation;

    bool NetBook = false, TestMode = false, BezTaro = false, OldCopy = false;
    QString PlantName, PlantNameAddress, VetNumber;
    QString AppTitle = QStringLiteral("Wagorinal");
    QStringList StationKinds;
    int StationKindsLast = -1;

    // Build switches of this customer build.
    bool OrdersDispatch = true, ScanPanelOnOpen = true, InvoicePrint = true, ShowOrderInfo = true,
         WarehouseDocs = true, BatchMode = true;
    int LabelTextLines = 8, LabelFormLines = 10;
    bool UpdateCheck = true;
    int UpdateClient = 0; // [Update] Client of the configuration file
    QStringList UpdateInfo;

    // Plant-wide parameters.
    PlantParams plant;

    TraceInfo Trace;
};

// The one working state of the process.
State& st();
// Tests start from a fresh state.
void resetState();

void SetTrace(const QString& window, const QString& routine, const QString& detail = {});
void SetTraceRoutine(const QString& routine);

} // namespace wg
