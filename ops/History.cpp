/*
 * Writes one WR_Hst row with the current time, operator, station, version, station type, scale
 * protocol and the given text, but only when the table exists. hasHistory caches that check per
 * connection and attachment, behind a mutex.
 */
#include "ops/History.h"

#include "core/Literals.h"
#include "core/State.h"
#include "db/Query.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>

namespace wg {

namespace {

// Whether the connection's database has the history table, asked once per attachment.
bool hasHistory(Tdm& db) {
    static QMutex mutex;
    static QHash<QPair<const void*, unsigned>, bool> known;
    // The attachment handle is part of the key, so a reconnect asks again.
    const QPair<const void*, unsigned> key(&db, *db.attachment().handle());
    {
        QMutexLocker lock(&mutex);
        const auto it = known.constFind(key);
        if (it != known.constEnd()) return *it;
    }
    // The query runs outside the lock, so two threads may both ask; both store the same answer.
    const bool has = db.Jest(QStringLiteral("select 1 from rdb$relations where rdb$relation_name='WR_HST'"));
    QMutexLocker lock(&mutex);
    known.insert(key, has);
    return has;
}

} // namespace

bool WriteHistOn(Tdm& db, const QString& text) {
    if (&db == &dm()) SetTraceRoutine(QStringLiteral("WriteHist"));
    // A missing table counts as success, so callers carry on.
    if (!hasHistory(db)) return true;
    const State& s = st();
    return db.RunSQL(
        QStringLiteral("insert into WR_Hst (czas,operator,stnwsk,vrs,typ,protok_wagi,opis) values(") +
        StampLitC(QDateTime::currentDateTime()) + QC(s.DbUser) + QC(s.Stnwsk) + QC(kVersion) +
        IntLitC(s.TypStnwsk) + IntLitC(s.ProtokWagi) + Q(text) + ')');
}

} // namespace wg
