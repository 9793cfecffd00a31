/*
 * Writes the local log. Each line is stamped with the program version, the station, the database
 * user and the time, encoded in code page 1250, and either appended to the working state's
 * HistFile or, with a marker file present, written by rewriting the whole file. Two replaceable
 * callbacks, kept as function-local statics, receive write failures and lines that have no file to
 * go to. The two WriteLog overloads differ only in the station name they stamp; LogDocHeader and
 * LogStationSettings are built from several WriteLog calls.
 */
#include "core/Log.h"

#include "core/Config.h"
#include "core/Cp1250.h"
#include "core/Dates.h"
#include "core/State.h"
#include "core/StationContext.h"

#include <QFile>
#include <QSaveFile>
#include <QTime>
#include <cstdio>

namespace wg {

namespace {
std::function<void(const QString&)>& sink() {
    // The default sink; setLogErrorSink replaces it for the whole process.
    static std::function<void(const QString&)> s = [](const QString& m) {
        std::fprintf(stderr, "%s\n", m.toLocal8Bit().constData());
    };
    return s;
}

std::function<void(const QString&)>& echo() {
    // Empty until setLogEcho is called, so writeLine tests it before calling it.
    static std::function<void(const QString&)> e;
    return e;
}

// Rewrites the whole file: its lines, then the new one. The old content stays when this fails.
bool rewrite(const QString& path, const QByteArray& line, QString* error) {
    QByteArray old;
    QFile in(path);
    if (in.exists()) {
        if (!in.open(QIODevice::ReadOnly)) {
            *error = in.errorString();
            return false;
        }
        old = in.readAll();
    }
    // A last line without a line end gets CR LF so the new line starts on its own line.
    if (!old.isEmpty() && !old.endsWith('\n')) old += "\r\n";
    QSaveFile out(path);
    // QSaveFile replaces the file only on commit, so a failure leaves the old lines in place.
    if (out.open(QIODevice::WriteOnly) && out.write(old) == old.size() && out.write(line) == line.size() &&
        out.commit())
        return true;
    *error = out.errorString();
    return false;
}

bool append(const QString& path, const QByteArray& line, QString* error) {
    QFile f(path);
    // Append mode adds the line at the end without reading the file, and flush makes a write
    // failure show up here rather than when the file is closed.
    if (f.open(QIODevice::Append) && f.write(line) == line.size() && f.flush()) return true;
    *error = f.errorString();
    return false;
}
} // namespace

void setLogErrorSink(std::function<void(const QString&)> s) {
    sink() = std::move(s);
}

void setLogEcho(std::function<void(const QString&)> e) {
    echo() = std::move(e);
}

namespace {
bool writeLine(const QString& station, const QString& text) {
    const State& s = st();
    const QString line = QStringLiteral("GA[") + kVersion + QStringLiteral("] ") + station + ' ' + s.DbUser +
                         ' ' + QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) +
                         QStringLiteral(": ") + text;
    const QByteArray bytes = toCp1250Lossy(line) + "\r\n";
    QString error;
    bool ok;
    // Without a log file the echo, when set, takes the line and counts as success; no file is
    // touched.
    if (s.HistFile.isEmpty() && echo()) {
        echo()(line);
        return true;
    }
    if (s.HistFile.isEmpty()) {
        error = QStringLiteral("nie ustalono pliku logu");
        ok = false;
    } else if (MarkerInCurrentDir(QStringLiteral("StrEcho.dat"))) {
        // With the StrEcho.dat marker in the current folder the file is rewritten through
        // QSaveFile instead of appended to.
        ok = rewrite(s.HistFile, bytes, &error);
    } else {
        ok = append(s.HistFile, bytes, &error);
    }
    // Each failure goes to the sink together with the file name and is also returned.
    if (!ok) sink()(s.HistFile + QStringLiteral(": ") + error);
    return ok;
}
} // namespace

bool WriteLog(const QString& text) {
    return writeLine(st().LogStation, text);
}

bool WriteLog(const StationContext& stn, const QString& text) {
    return writeLine(stn.Stnwsk, text);
}

void LogDocHeader(const StationContext& stn) {
    const State& s = st();
    const TRekWaga& rw = stn.RekWaga;
    WriteLog(stn, QStringLiteral(":"));
    WriteLog(stn,
             QStringLiteral(":  Uzytkownik: ") + s.DbUser + QStringLiteral(" magazyn: ") + stn.par.MMAGAZYN);
    // The document lines are written only for station kind 1 with a document number.
    if (stn.TypStnwsk == 1 && !rw.NUMFAK.isEmpty()) {
        WriteLog(stn, QStringLiteral(":  Numfak: ") + rw.NUMFAK);
        WriteLog(stn, QStringLiteral(":  Data: ") + DateText(0, rw.DATA));
        WriteLog(stn, QStringLiteral(":  Skad: ") + rw.SKAD);
        WriteLog(stn, QStringLiteral(":  Dokad: ") + rw.DOKAD);
    }
}

void LogStationSettings(const StationContext& stn) {
    const StationParams& p = stn.par;
    // Picks one of two fixed captions, so each setting is logged as a full sentence.
    auto pick = [](bool on, const char16_t* yes, const char16_t* no) {
        return QString::fromUtf16(on ? yes : no);
    };
    auto log = [&](const QString& t) { WriteLog(stn, t); };
    log(QStringLiteral("Wyd: Uzytkownik: ") + st().DbUser + QStringLiteral(" Magazyn: ") + p.MMAGAZYN);
    log(QStringLiteral("Wyd: Program drukujący: ") + p.PRDRUK);
    log(pick(p.WAGAZEROWANIEAUTO, u"Wyd: Automatyczne zerowanie wagi", u"Wyd: Ręczne zerowanie wagi"));
    log(pick(p.WAGATAROWANIEAUTO, u"Wyd: Automatyczne tarowanie wagi", u"Wyd: Ręczne tarowanie wagi"));
    log(pick(p.ZMIANAWIERSZA, u"Wyd: Automatyczna zmiana wiersza po zapisie",
             u"Wyd: Bez zmiany wiersza po zapisie"));
    log(pick(p.ZAPISHIST, u"Wyd: Włączony zapis ważeń do logu", u"Wyd: Bez zapisu ważeń do logu"));
}

} // namespace wg
