/*
 * Gathers what the program information window shows, from the shared state and the program file;
 * address is left empty.
 */
#include "shell/ProgramInfo.h"

#include "core/Dates.h"
#include "core/State.h"
#include "core/Station.h"

namespace wg {

ProgramInfo CollectProgramInfo(const QString& programFile) {
    const State& s = st();
    ProgramInfo i;
    i.title = s.AppTitle;
    i.vet = s.VetNumber;
    i.owner = s.PlantName;
    i.version = kVersion;
    i.exe = programFile;
    QString stamp = FileStamp(programFile);
    // An unreadable file time is shown as this fixed date-zero text.
    if (stamp.isEmpty()) stamp = QStringLiteral("30.12.1899 00:00:00"); // date 0
    i.exeStamp = QStringLiteral("( ") + stamp + QStringLiteral(" )");
    i.database = s.DbPath;
    i.kinds = EnabledKindsText();
    return i;
}

} // namespace wg
