#pragma once
// Start-up configuration: folders, configuration file, marker files, build switches, station kinds.
#include <QDate>
#include <QString>
#include <QStringList>

namespace wg {

// Where the program's folder is taken from when it is not the folder of the program file.
inline const QString kExeDirEnv = QStringLiteral("WG_EXEDIR");
inline const QString kExeDirOption = QStringLiteral("--exedir");

// The value of "--exedir=PATH" or "--exedir PATH" among the arguments; empty when absent.
QString ExeDirFromArgs(const QStringList& args);

struct ConfigOverrides {
    QString exeDir;      // the program's folder (else WG_EXEDIR, else the program file's folder)
    QString programFile; // the program file (else the running program's file)
};

// Fills the working state; runs once at start before the login.
void InitConfig(const ConfigOverrides& o = {});
inline void InitConfig(const QString& exeDirOverride) {
    InitConfig(ConfigOverrides{exeDirOverride, {}});
}

// Writes [Main] key=value into the configuration file in use. A failure is logged and shown in a
// red notice naming the setting and the reason, so the operator's choice is not lost unsaid.
bool SaveSetting(const QString& key, const QString& value);

// Today, or the date in "Data.dat" of ExeDir when that file has text (date 0 when the text is not a
// "dd.MM.yyyy" date; a log line says so). Used at start and by the main window's "R" button.
QDate WorkingDateAtStart();
// Number formats of the whole run: "." as the point, no group separator, whatever the system says.
void FixFormats();

// Marker files: their existence switches behaviour. Names are matched without regard to case.
bool MarkerInExeDir(const QString& name);     // looked up in ExeDir
bool MarkerInCurrentDir(const QString& name); // looked up in the process's current folder

// Plant identity of this customer build.
inline const QString kPlantName = QStringLiteral("Zakłady Mięsne Przykład");
inline const QString kPlantNameAddress =
    QStringLiteral("Zakłady Mięsne Przykład Sp. z o.o., ul. Polna 1, 00-001 Przykładowo");
inline const QString kVetNumber = QStringLiteral("00000001");

} // namespace wg
