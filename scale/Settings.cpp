/*
 * Derives a scale's port values: the baud rate from its stored text, the device path of a port
 * name, line times, protocol names and display texts. Port names resolve through a mapping held
 * under a mutex: the text given to setPortMap, else the WG_SCALE_PORTS variable, then the
 * configuration file, then the /dev/ttyS fallback.
 */
#include "scale/Settings.h"

#include "core/State.h"

#include <QMutex>
#include <QStringList>
#include <cmath>

namespace wg::scale {

int ScaleSettings::baud() const {
    return MatchBaud(baudText);
}

QString ScaleSettings::devicePath() const {
    if (!device.isEmpty()) return device;
    return PortDevice(QStringLiteral("COM") + QString::number(port));
}

int ScaleSettings::lineMs(int chars) const {
    const long long b = baud();
    // Rounds up; baud() is never below 110, so the division is defined. Example: 12 characters at
    // 9600 baud give (120000 + 9599) / 9600 = 13 ms.
    return int((chars * 10LL * 1000 + b - 1) / b);
}

QString ProtocolName(int protocol) {
    static const char* names[] = {"RadWag",  "Axis",  "Lublin", "WPT",   "DIGI",
                                  "Soehnle", "Axis2", "Dibal",  "AxisBA"};
    // Guards the index into the nine names.
    if (protocol < 1 || protocol > 9) return {};
    return QString::fromLatin1(names[protocol - 1]);
}

int MatchBaud(const QString& text) {
    static const int rates[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                19200, 38400, 56000, 57600, 115200, 128000, 256000};
    const QString t = text.trimmed();
    for (int r : rates)
        if (t.compare(QString::number(r), Qt::CaseInsensitive) == 0) return r;
    return kDefaultBaud;
}

namespace {
QMutex mapMutex;
QString mapOverride;
bool mapOverridden = false;

QString lookup(const QString& mapping, const QString& name) {
    const QStringList parts = mapping.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        // Skips parts with no '=' or with nothing before it; the first part whose name matches
        // wins.
        if (eq <= 0) continue;
        if (part.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return part.mid(eq + 1).trimmed();
    }
    return {};
}
} // namespace

void setPortMap(const QString& mapping) {
    QMutexLocker lock(&mapMutex);
    mapOverride = mapping;
    // An empty text clears the override, so the environment variable is read again.
    mapOverridden = !mapping.isEmpty();
}

QString PortDevice(const QString& portName) {
    const QString name = portName.trimmed();
    if (name.startsWith(QLatin1Char('/'))) return name;
    QString mapping;
    {
        QMutexLocker lock(&mapMutex);
        mapping = mapOverridden ? mapOverride : qEnvironmentVariable("WG_SCALE_PORTS");
    }
    QString mapped = lookup(mapping, name);
    if (mapped.isEmpty() && !st().Ini.isNull()) mapped = st().Ini.readString(QStringLiteral("Main"), name);
    if (!mapped.isEmpty()) return mapped;
    if (name.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)) {
        bool ok = false;
        const int n = name.mid(3).toInt(&ok);
        // COM1 becomes /dev/ttyS0; COM0 and non-numeric suffixes fall through and are returned
        // unchanged.
        if (ok && n >= 1) return QStringLiteral("/dev/ttyS") + QString::number(n - 1);
    }
    return name;
}

QString ReadingCaption(bool on) {
    return on ? QStringLiteral("Odczyt\rciężaru") : QStringLiteral("Bez odczytu\r ciężaru");
}

QString DisplayText(double weight, const ScaleSettings& s) {
    // A negative nrnd shows no decimals.
    const int decimals = s.stationKind == 9 ? 3 : std::max(0, s.nrnd);
    return QStringLiteral("   ") + QString::number(weight, 'f', decimals);
}

} // namespace wg::scale
