#pragma once
// The working state: one object for the whole process, read and written by every subsystem.
#include "core/Bindings.h"
#include "core/IniFile.h"
#include "core/Params.h"
#include "core/Records.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <atomic>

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

    // Current station and kind of work.
    QString Stnwsk;
    int TypStnwsk = -1;
    QString RodzajPracy;
    int ProtokWagi = 1;

    QDate DataPracy, DataDok;
    QString KartasCurrent;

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

    // Station and plant-wide parameters of the current station and kind.
    Params par;

    // The current weighing record and the browse copy (the row selected in a station's lists).
    TRekWaga RekWaga, RekWagaB;
    TRekPartia RekPartia;

    // Controls of the open station window.
    ScreenBindings Bindings;

    TraceInfo Trace;

    // Scale flags, shared with the reading loop's worker thread.
    std::atomic<bool> BezWagi{false}, AktywnaWaga{false}, trybSkanowania{false}, StopRequested{false};
};

// The one working state of the process.
State& st();
// Tests start from a fresh state.
void resetState();

void SetTrace(const QString& window, const QString& routine, const QString& detail = {});
void SetTraceRoutine(const QString& routine);

} // namespace wg
