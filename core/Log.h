#pragma once
// The local log: one line per event in the day's file HistFile of the working state.
#include <QString>
#include <functional>

namespace wg {

struct StationContext;

// Appends one line "GA[ 1.6.3 [23.107]] <station> <user> hh:mm:ss: <text>" to HistFile (code page
// 1250, CR LF). With "StrEcho.dat" in the current folder the whole file is rewritten instead.
// Returns false when the file could not be written; the failure is reported through the
// log error sink (a message box in the terminal, stderr elsewhere). Never pass a password.
// <station> is the station's key, or without one LogStation of the working state.
bool WriteLog(const QString& text);
bool WriteLog(const StationContext& stn, const QString& text);

// Where write failures of the local log are reported. Default: standard error.
void setLogErrorSink(std::function<void(const QString&)> sink);
// Where the lines go while no log file is set (a tool run without a program folder). Without it
// such a line is a write failure.
void setLogEcho(std::function<void(const QString& line)> echo);

// The opening lines of a production station's work (user, warehouse and, for kind 1 with a
// document number, the document's number, date and directions).
void LogDocHeader(const StationContext& stn);
// The dispatch station's settings.
void LogStationSettings(const StationContext& stn);

} // namespace wg
