#include "db/History.h"

#include "core/Cp1250.h"
#include "core/Literals.h"
#include "core/State.h"
#include "core/StationContext.h"
#include "db/Query.h"

#include <QDateTime>
#include <QMutex>
#include <QSet>

namespace wg {

namespace {

// A value as the history stores it: only characters of the code page, no longer than its column
// (Q turns apostrophes into double quotes, as for every text literal of the program).
QString column(const QString& text, int width = -1) {
    const QString v = fromCp1250(toCp1250Lossy(text));
    return width > 0 ? v.left(width) : v;
}

// Whether the connection's database has the history table. A table once seen is remembered for
// the connection; its absence is asked again, since a refresh may create it.
bool hasHistory(Tdm& db) {
    static QMutex mutex;
    static QSet<QPair<const void*, unsigned>> known;
    const QPair<const void*, unsigned> key(&db, *db.attachment().handle());
    {
        QMutexLocker lock(&mutex);
        if (known.contains(key)) return true;
    }
    if (!db.Jest(QStringLiteral("select 1 from rdb$relations where rdb$relation_name='WR_HST'")))
        return false;
    QMutexLocker lock(&mutex);
    known.insert(key);
    return true;
}

bool write(Tdm& db, const QString& station, int kind, int protocol, const QString& text) {
    if (&db == &dm()) SetTraceRoutine(QStringLiteral("WriteHist"));
    const QString sql = QStringLiteral(
        "insert into WR_Hst (czas,operator,stnwsk,vrs,typ,protok_wagi,opis) values(?,?,?,?,?,?,"
        "cast(? as varchar(32000)))");
    const fb::Params params{SV(QDateTime::currentDateTime()),
                            QV(column(st().DbUser, 12)),
                            QV(column(station, 12)),
                            QV(column(kVersion, 20)),
                            kind,
                            protocol,
                            QV(column(text, 32000))};
    try {
        if (!db.connectionLost() && (!db.isConnected() || !hasHistory(db))) return false;
    } catch (const fb::Error&) {
        // Lost on the way: the row is kept below.
    }
    // A row of no transaction written while the connection is lost goes in after the reconnect,
    // with the time of the event.
    if (db.connectionLost() && !db.inTransaction())
        return db.RunSQLKept(sql, QStringLiteral("wpis historii zdarzeń"), params);
    return db.RunOptional(sql, params);
}

} // namespace

bool WriteHist(Tdm& db, const StationContext& stn, const QString& text) {
    return write(db, stn.Stnwsk, stn.TypStnwsk, stn.ProtokWagi, text);
}

bool WriteHist(Tdm& db, const QString& text) {
    return write(db, QString(), -1, 1, text);
}

} // namespace wg
