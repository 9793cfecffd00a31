#pragma once
// What the program information window shows.
#include <QString>

namespace wg {

struct ProgramInfo {
    QString title;    // AppTitle
    QString vet;      // VetNumber
    QString owner;    // PlantName
    QString address;  // empty in this build
    QString version;  // " 1.6.3 [23.107]"
    QString exe;      // full path of the program file
    QString exeStamp; // "( dd.MM.yyyy hh:mm:ss )"; date 0 when the time cannot be read
    QString database; // DbPath
    QString kinds;    // the station kinds this build enables, "0;1;10;12"
};

ProgramInfo CollectProgramInfo(const QString& programFile);

} // namespace wg
