#include "shell/History.h"

#include "core/Cp1250.h"
#include "core/Log.h"
#include "core/State.h"
#include "db/Query.h"

#include <QDateTime>

namespace wg {

namespace {
// A value as the history stores it: apostrophes as double quotes (as every text literal of the
// program), only characters of the code page, and no longer than its column.
QString column(const QString& text, int width = -1) {
    QString v = fromCp1250(toCp1250Lossy(text));
    v.replace('\'', '"');
    return width > 0 ? v.left(width) : v;
}
} // namespace

bool WriteHist(const QString& text) {
    SetTraceRoutine(QStringLiteral("WriteHist"));
    Tdm& q = dm();
    if (!q.isConnected()) return false;
    static const QString insert = QStringLiteral(
        "insert into WR_Hst (czas,operator,stnwsk,vrs,typ,protok_wagi,opis) values(?,?,?,?,?,?,?)");
    try {
        fb::Transaction tr(q.attachment(), fb::Transaction::Kind::ReadWrite, q.LockTimeoutSec);
        {
            fb::Statement exists(
                tr, QStringLiteral("select 1 from rdb$relations where rdb$relation_name = 'WR_HST'"));
            if (exists.run().data.empty()) return false;
        }
        const State& s = st();
        QDateTime now = QDateTime::currentDateTime();
        now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
        {
            fb::Statement ins(tr, insert);
            ins.run({now, column(s.DbUser, 12), column(s.Stnwsk, 12), column(kVersion, 20), s.TypStnwsk,
                     s.ProtokWagi, column(text)});
        }
        tr.commit();
        return true;
    } catch (const fb::Error& e) {
        WriteLog(QStringLiteral("WriteHist: ") + QString(e.text()).replace('\n', ' ') +
                 QStringLiteral(" :: ") + text);
        return false;
    }
}

} // namespace wg
