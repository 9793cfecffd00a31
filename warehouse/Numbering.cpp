#include "warehouse/Numbering.h"

#include "core/Literals.h"
#include "core/Log.h"
#include "core/Records.h"
#include "core/State.h"
#include "db/Query.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace wg {

namespace {

QString readTradePar(Tdm& db, const QString& name, const QString& section, bool integer) {
    // The trade program's numbering settings in the parameter store, read on the caller's
    // connection (several stations may run in one process).
    const QString col = integer ? QStringLiteral("pInteger") : QStringLiteral("pString");
    const QString sql = QStringLiteral("select ") + col +
                        QStringLiteral(" from PARAMETRY where LOKALIZACJA=") + Q(QStringLiteral("GLOBAL")) +
                        QStringLiteral(" and Sekcja=") + Q(section.toUpper()) +
                        QStringLiteral(" and NAZWA=") + Q(name.trimmed().toUpper());
    return db.ReadString(col.toUpper(), sql);
}

QString counterWhere(const CounterKey& k) {
    return QStringLiteral(" WHERE ROK=") + QString::number(k.rok) + QStringLiteral(" AND NAZWA=") +
           Q(k.nazwa) + QStringLiteral(" AND RDOK=") + Q(k.rdok) + QStringLiteral(" AND REJ=") +
           QString::number(k.rej) + QStringLiteral(" AND MAG=") + Q(k.mag);
}

bool diagnostics() {
    return QFileInfo::exists(QStringLiteral("HNrDok.dat"));
}

} // namespace

CounterKey counterKeyFor(Tdm& db, const QString& kind, const QString& mag, const QDate& date, bool handMode,
                         const QString& handMag, int rejZakupu) {
    const QString ymd = date.toString(QStringLiteral("yyyyMMdd"));
    const QString yyyy = ymd.left(4), yy = ymd.mid(2, 2), y = ymd.mid(3, 1), mm = ymd.mid(4, 2),
                  dd = ymd.mid(6, 2);
    CounterKey k;
    k.rok = date.year();
    k.rdok = kind;
    k.mc = date.month();
    k.data = date;
    if (handMode) {
        k.pattern = kind + '/' + yy + mm + handMag + QStringLiteral("[LICZ4]");
        k.nazwa = kind + mm + yy;
        k.rej = 0;
        k.mag = QString();
        k.typ = QStringLiteral("M");
        return k;
    }
    int period = 0;
    int rej = 0;
    if (kind == QLatin1String("PZ") || kind == QLatin1String("WZ")) {
        const QString section =
            kind == QLatin1String("PZ") ? QStringLiteral("ZAKUP") : QStringLiteral("SPRZEDAZ");
        k.pattern = readTradePar(db, QStringLiteral("WZOR_") + kind, section, false);
        const QString rn = readTradePar(db, QStringLiteral("RN_") + kind, section, true);
        period = rn.isEmpty() ? 0 : rn.toInt();
        rej = rejZakupu;
        k.typlicz = QStringLiteral("S");
    } else {
        // One read for both: the pattern of the code in any letter case, the period only of the
        // code as given.
        DataSet ds = db.Open(QStringLiteral("select kierunek,wzor,rn from kierunki where Upper(kierunek)=") +
                             Q(mag.toUpper()));
        for (ds.first(); !ds.eof(); ds.next()) {
            if (ds.recNo() == 0) k.pattern = ds.str(QStringLiteral("WZOR")).toUpper();
            if (ds.str(QStringLiteral("KIERUNEK")) == mag)
                period = static_cast<int>(ds.integer(QStringLiteral("RN"), 0));
        }
    }
    if (period == 0) {
        k.nazwa = kind + yyyy;
        k.typ = QStringLiteral("R");
    } else if (period == 1) {
        k.nazwa = kind + mm + yy;
        k.typ = QStringLiteral("M");
    } else {
        k.nazwa = kind + dd + mm + yy;
        k.typ = QStringLiteral("D");
    }
    if (k.pattern.contains(QLatin1String("[MAG]"))) {
        k.mag = mag.trimmed();
        k.pattern.replace(QLatin1String("[MAG]"), k.mag);
    } else {
        k.mag = QStringLiteral("_");
    }
    if (k.pattern.contains(QLatin1String("[REJ]"))) {
        k.rej = rej;
        k.pattern.replace(QLatin1String("[REJ]"), QString::number(rej));
    } else {
        k.rej = 0;
    }
    k.pattern.replace(QLatin1String("[RDOK]"), kind);
    k.pattern.replace(QLatin1String("[DZIEN]"), dd);
    k.pattern.replace(QLatin1String("[ROK1]"), y);
    k.pattern.replace(QLatin1String("[ROK2]"), yy);
    k.pattern.replace(QLatin1String("[ROK4]"), yyyy);
    k.pattern.replace(QLatin1String("[MC]"), mm);
    return k;
}

QString applyCounter(const QString& pattern, int counter) {
    static const QRegularExpression re(QStringLiteral("\\[LICZ(\\d)\\]"));
    QString out = pattern;
    for (;;) {
        const QRegularExpressionMatch m = re.match(out);
        if (!m.hasMatch()) break;
        const int n = m.captured(1).toInt();
        const QString padded = (QString(n, '0') + QString::number(counter)).right(n);
        out.replace(m.capturedStart(), m.capturedLength(), padded);
    }
    return out;
}

int advanceCounter(Tdm& db, const CounterKey& k) {
    const QString where = counterWhere(k);
    // Outside a transaction each statement commits on its own: a station that lost the race for
    // the first row simply finds the row on the next round. Inside one, a failure ends the save
    // and the caller repeats the whole save.
    const int rounds = db.inTransaction() ? 1 : 5;
    for (int round = 0; round < rounds; ++round) {
        const QString upd = QStringLiteral("UPDATE LICZNIKDOK SET LICZNIK=LICZNIK+1") + where +
                            QStringLiteral(" RETURNING LICZNIK");
        if (diagnostics()) WriteLog(upd);
        std::optional<DataSet> ds = db.OpenWrite(upd);
        if (!ds) return 0;
        if (!ds->isEmpty() && !ds->isNull(QStringLiteral("LICZNIK"))) {
            const int n = static_cast<int>(ds->integer(QStringLiteral("LICZNIK")));
            if (diagnostics()) WriteLog(QStringLiteral("nrdok: ") + QString::number(n));
            return n;
        }
        const QString ins =
            QStringLiteral(
                "INSERT INTO LICZNIKDOK(ROK,NAZWA,RDOK,REJ,MAG,MC,DATA,LICZNIK,TYP,TYPLICZ) values (") +
            QString::number(k.rok) + ',' + Q(k.nazwa) + ',' + Q(k.rdok) + ',' + QString::number(k.rej) + ',' +
            Q(k.mag) + ',' + QString::number(k.mc) + ',' + D(k.data) + QStringLiteral(",1,") + Q(k.typ) +
            ',' + Q(k.typlicz) + ')';
        if (db.RunSQL(ins)) {
            if (diagnostics()) WriteLog(QStringLiteral("nrdok: 1"));
            return 1;
        }
        if (!db.LastUniqueViolation && !db.LastConflict) return 0;
    }
    return 0;
}

QString DajNrDokum(Tdm& db, TRekWaga& rw, const QString& kind, const QString& mag, const QDate& date,
                   bool handMode) {
    try {
        const CounterKey k = counterKeyFor(db, kind, mag, date, handMode, rw.MAGAZYN, st().plant.RejZakupu);
        const int counter = advanceCounter(db, k);
        if (counter <= 0) return {};
        if (diagnostics()) {
            const int stored =
                db.ReadInteger(QStringLiteral("LICZNIK"),
                               QStringLiteral("select LICZNIK FROM LICZNIKDOK") + counterWhere(k), 0);
            WriteLog(QStringLiteral("Odczyt po zapisie: ") + QString::number(stored));
        }
        const QString number = applyCounter(k.pattern, counter);
        if (handMode)
            rw.NR_ZAMOW = number;
        else
            rw.NUMFAK = number;
        return number;
    } catch (const fb::Error& e) {
        WriteLog(QStringLiteral("ZapisPWW\r\n") + e.text());
        db.LastError = e.text();
        return {};
    }
}

} // namespace wg
