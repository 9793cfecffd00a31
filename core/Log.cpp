#include "core/Log.h"

#include "core/Cp1250.h"
#include "core/State.h"

#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <cstdio>

namespace wg {

namespace {
std::function<void(const QString&)>& sink() {
    static std::function<void(const QString&)> s = [](const QString& m) {
        std::fprintf(stderr, "%s\n", m.toLocal8Bit().constData());
    };
    return s;
}
} // namespace

void setLogErrorSink(std::function<void(const QString&)> s) { sink() = std::move(s); }

bool WriteLog(const QString& text) {
    const State& s = st();
    const QString line = QStringLiteral("GA[") + kVersion + QStringLiteral("] ") + s.Stnwsk + ' ' + s.DbUser +
                         ' ' + QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) +
                         QStringLiteral(": ") + text;
    QByteArray bytes = toCp1250Lossy(line) + "\r\n";
    if (s.HistFile.isEmpty()) return false;
    QFile f(s.HistFile);
    bool ok;
    if (QFileInfo::exists(QStringLiteral("StrEcho.dat"))) {
        // Rewrite the whole file through a list of lines.
        QByteArray old;
        if (f.exists() && f.open(QIODevice::ReadOnly)) {
            old = f.readAll();
            f.close();
        }
        if (!old.isEmpty() && !old.endsWith("\r\n")) old += "\r\n";
        ok = f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(old + bytes) == old.size() + bytes.size();
    } else {
        ok = f.open(QIODevice::Append) && f.write(bytes) == bytes.size();
    }
    if (!ok) sink()(f.errorString());
    return ok;
}

} // namespace wg
