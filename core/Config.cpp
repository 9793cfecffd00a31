#include "core/Config.h"

#include "core/Dates.h"
#include "core/Files.h"
#include "core/Log.h"
#include "core/Notice.h"
#include "core/State.h"
#include "core/Station.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace wg {

QString ExeDirFromArgs(const QStringList& args) {
    for (int i = 0; i < args.size(); ++i) {
        if (args[i].startsWith(kExeDirOption + u'=')) return args[i].mid(kExeDirOption.size() + 1);
        if (args[i] == kExeDirOption && i + 1 < args.size()) return args[i + 1];
    }
    return {};
}

bool MarkerInExeDir(const QString& name) {
    return !FindFileNoCase(st().ExeDir, name).isEmpty();
}
bool MarkerInCurrentDir(const QString& name) {
    return !FindFileNoCase(QDir::currentPath(), name).isEmpty();
}

namespace {

QString programFile(const ConfigOverrides& o) {
    if (!o.programFile.isEmpty()) return o.programFile;
    if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

QString exeDir(const ConfigOverrides& o, const QString& program) {
    QString dir = o.exeDir;
    if (dir.isEmpty()) dir = qEnvironmentVariable(kExeDirEnv.toLatin1().constData());
    if (dir.isEmpty()) dir = QFileInfo(program).absolutePath();
    dir = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    return dir.endsWith(u'/') ? dir : dir + u'/';
}

// Server part of the connection string: ":" appended when not empty and not already there.
QString serverPart(const QString& server) {
    return server.isEmpty() || server.endsWith(u':') ? server : server + u':';
}

// Folder part: stays when it ends with ":"; otherwise ends with "\" when it holds one, else "/".
QString folderPart(const QString& folder) {
    return AddSep(folder);
}

// Says what keeps "Firma.ini" from giving the connection settings: the login cannot do without
// them. (An unreadable "WRB.ini" only loses its defaults: the operator types user and path.)
QString configProblem(const IniFile& ini, bool firma) {
    const QString name = QFileInfo(ini.path()).fileName();
    const QString error = ini.readError();
    if (!error.isEmpty() && !firma) {
        WriteLog(QStringLiteral("Nie można odczytać pliku konfiguracji %1 (%2)").arg(name, error));
        return {};
    }
    if (!error.isEmpty())
        return QStringLiteral("Nie można odczytać pliku konfiguracji %1 (%2)").arg(name, error);
    if (firma && !ini.sections().contains(QStringLiteral("FK"), Qt::CaseInsensitive))
        return QStringLiteral("Plik konfiguracji %1 nie ma sekcji [FK] z ustawieniami połączenia z bazą "
                              "danych (SerwerBazy, SciezkaDoBazy, BazaSQL, USER, HLDS)")
            .arg(name);
    return {};
}

void readConnection(State& s) {
    const QString firma = FindFileNoCase(s.ExeDir, QStringLiteral("Firma.ini"));
    const QString wrb = FindFileNoCase(s.ExeDir, QStringLiteral("WRB.ini"));
    if (!firma.isEmpty()) {
        s.Ini = IniFile(firma);
        const IniFile& ini = s.Ini;
        s.DefaultPass = ini.readString(QStringLiteral("Main"), QStringLiteral("DefaultPass"), s.DefaultPass);
        s.DbPass = ini.readString(QStringLiteral("FK"), QStringLiteral("HLDS"));
        s.DbUser = s.DbPass != s.DefaultPass ? ini.readString(QStringLiteral("FK"), QStringLiteral("USER"))
                                             : QStringLiteral("SYSDBA");
        s.DbPath =
            serverPart(ini.readString(QStringLiteral("FK"), QStringLiteral("SerwerBazy"))) +
            folderPart(ini.readString(QStringLiteral("FK"), QStringLiteral("SciezkaDoBazy"))) +
            ini.readString(QStringLiteral("FK"), QStringLiteral("BazaSQL"), QStringLiteral("BAzaTarsk"));
    } else {
        // "WRB.ini"; when it is missing too, its defaults, and the file appears at the first write.
        s.Ini = IniFile(wrb.isEmpty() ? s.ExeDir + QStringLiteral("WRB.ini") : wrb);
        const IniFile& ini = s.Ini;
        s.DefaultPass = ini.readString(QStringLiteral("Main"), QStringLiteral("DefaultPass"), s.DefaultPass);
        s.DbUser = ini.readString(QStringLiteral("Main"), QStringLiteral("User"), QStringLiteral("SYSDBA"));
        s.DbPass = ini.readString(QStringLiteral("Main"), QStringLiteral("Pass"), s.DefaultPass);
        s.DbPath = ini.readString(QStringLiteral("Main"), QStringLiteral("Ibpths"));
    }
    s.IniPath = s.Ini.path();
    s.ConfigProblem = configProblem(s.Ini, !firma.isEmpty());
    if (!s.ConfigProblem.isEmpty()) WriteLog(s.ConfigProblem);
}

} // namespace

QDate WorkingDateAtStart() {
    const QString dataDat = FindFileNoCase(st().ExeDir, QStringLiteral("Data.dat"));
    if (dataDat.isEmpty()) return QDate::currentDate();
    // Only a regular file is read: a pipe would wait for a writer for ever.
    if (!QFileInfo(dataDat).isFile()) {
        WriteLog(QStringLiteral("Data.dat nie jest zwykłym plikiem - pominięty, data pracy: dzisiejsza"));
        return QDate::currentDate();
    }
    // A final line end (the file was saved by an editor) does not make the date unreadable.
    const QString text = ReadFileText(dataDat).trimmed();
    if (text.isEmpty()) return QDate::currentDate();
    const QDate d = DateFromText(text);
    if (d == kDate0)
        WriteLog(QStringLiteral("Data.dat: \"%1\" nie jest datą dd.MM.yyyy - data pracy 30.12.1899")
                     .arg(text.left(40)));
    return d;
}

bool SaveSetting(const QString& key, const QString& value) {
    State& s = st();
    if (s.Ini.writeString(QStringLiteral("Main"), key, value)) return true;
    const QString error = s.Ini.lastError();
    WriteLog(QStringLiteral("Nie zapisano %1=%2 w pliku konfiguracji :: %3").arg(key, value, error));
    ShowNotice(QStringLiteral("Nie udało się zapisać ustawienia %1=%2 w pliku konfiguracji.\r\n\r\n%3")
                   .arg(key, value, error),
               kRed);
    return false;
}

void FixFormats() {
    // Numbers without group separators and with "." as the point, whatever the system's settings.
    QLocale c(QLocale::C);
    c.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    QLocale::setDefault(c);
}

void InitConfig(const ConfigOverrides& o) {
    State& s = st();
    // General parameters start with these values until they are read from the database.
    s.UpdateInfo.clear();
    s.plant.KierZakupu = QStringLiteral("999");
    s.plant.RejZakupu = 0;
    s.plant.mKrtSzukPocz = true;

    s.AppTitle = QStringLiteral("Wagorinal");
    s.VetNumber.clear();

    const QString program = programFile(o);
    s.ProgramName = QFileInfo(program).fileName();
    s.OldCopy = s.ProgramName.toUpper().contains(QStringLiteral("OLD"));

    s.ExeDir = exeDir(o, program);
    s.HistDir = s.ExeDir + QStringLiteral("Hist/");
    ForceDir(s.HistDir); // a failure shows later, when the local log cannot be written
    s.HistFile = s.HistDir + QStringLiteral("H_") + QDate::currentDate().toString(QStringLiteral("yyMMdd")) +
                 QStringLiteral(".txt");
    s.TempDir = s.ExeDir + QStringLiteral("Temp/");
    ForceDir(s.TempDir);

    FixFormats();
    readConnection(s);
    s.NetBook = s.Ini.readBool(QStringLiteral("Main"), QStringLiteral("NetBook"), false);

    s.OrdersDispatch = s.ScanPanelOnOpen = s.InvoicePrint = s.ShowOrderInfo = true;
    s.WarehouseDocs = s.BatchMode = true;
    s.LabelTextLines = 8;
    s.LabelFormLines = 10;
    s.UpdateCheck = true;
    // The plant's client number on the update server; without it no update is looked for.
    s.UpdateClient = s.Ini.readInteger(QStringLiteral("Update"), QStringLiteral("Client"), 0);

    s.PlantName = kPlantName;
    s.PlantNameAddress = kPlantNameAddress;
    s.VetNumber = kVetNumber;

    s.StationKinds = BuildStationKinds();
    s.StationKindsLast = int(s.StationKinds.size()) - 1;

    s.TestMode = MarkerInExeDir(QStringLiteral("Test.dat"));
    s.BezTaro = MarkerInExeDir(QStringLiteral("BezTaro.dat"));
    s.WorkDate = WorkingDateAtStart();
}

} // namespace wg
