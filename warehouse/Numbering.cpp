/*
 * Draws document numbers. counterKeyFor turns kind, warehouse, date and numbering settings into a
 * counter key and a pattern with date, warehouse and register tokens filled in. advanceCounter
 * increments the key's LICZNIKDOK row, or creates it, in one statement. applyCounter writes the
 * counter into the [LICZn] tokens. DajNrDokum chains the three and stores the number on the
 * record. When HNrDok.dat exists in the working directory, the counter statement and values go to
 * the log.
 */
#include "warehouse/Numbering.h"

#include "core/Literals.h"
#include "core/Log.h"
#include "core/Records.h"
#include "core/State.h"
#include "db/Block.h"
#include "db/Query.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace wg {

namespace {

// The section is upper-cased and the name trimmed and upper-cased. integer picks pInteger over
// pString. A missing row gives an empty string.
QString readTradePar(Tdm& db, const QString& name, const QString& section, bool integer) {
    // The trade program's numbering settings in the parameter store, read on the caller's
    // connection (several stations may run in one process).
    const QString col = integer ? QStringLiteral("pInteger") : QStringLiteral("pString");
    const QString sql = QStringLiteral("select first 1 ") + col +
                        QStringLiteral(" from PARAMETRY where LOKALIZACJA=? and Sekcja=? and NAZWA=?");
    const DataSet ds =
        db.ReadRow(sql, {QV(QStringLiteral("GLOBAL")), QV(section.toUpper()), QV(name.trimmed().toUpper())});
    return ds.isEmpty() ? QString() : ds.str(col.toUpper());
}

// Literal form of the counter key, used only for the diagnostic log and read-back.
QString counterWhere(const CounterKey& k) {
    return QStringLiteral(" WHERE ROK=") + QString::number(k.rok) + QStringLiteral(" AND NAZWA=") +
           Q(k.nazwa) + QStringLiteral(" AND RDOK=") + Q(k.rdok) + QStringLiteral(" AND REJ=") +
           QString::number(k.rej) + QStringLiteral(" AND MAG=") + Q(k.mag);
}

// Checked on every call, as a path relative to the working directory.
bool diagnostics() {
    return QFileInfo::exists(QStringLiteral("HNrDok.dat"));
}

} // namespace

CounterKey counterKeyFor(Tdm& db, const QString& kind, const QString& mag, const QDate& date, bool handMode,
                         const QString& handMag, int rejZakupu) {
    // A date of 2024-03-07 gives yyyy 2024, yy 24, y 4, mm 03 and dd 07.
    const QString ymd = date.toString(QStringLiteral("yyyyMMdd"));
    const QString yyyy = ymd.left(4), yy = ymd.mid(2, 2), y = ymd.mid(3, 1), mm = ymd.mid(4, 2),
                  dd = ymd.mid(6, 2);
    CounterKey k;
    k.rok = date.year();
    k.rdok = kind;
    k.mc = date.month();
    k.data = date;
    // Hand mode counts per month, with no register or warehouse in the key. PZ on 2024-03-07 with
    // hand warehouse M1 gives pattern PZ/2403M1[LICZ4] and counter name PZ0324.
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
        // An empty or non-numeric period reads as 0, a yearly counter.
        period = rn.isEmpty() ? 0 : rn.toInt();
        // PZ and WZ both take the purchase register, and it enters the key only through a [REJ]
        // token.
        rej = rejZakupu;
        k.typlicz = QStringLiteral("S");
    } else {
        // One read for both: the pattern of the code in any letter case, the period only of the
        // code as given.
        DataSet ds = db.Open(QStringLiteral("select kierunek,wzor,rn from kierunki where Upper(kierunek)=?"),
                             {QV(mag.toUpper())});
        for (ds.first(); !ds.eof(); ds.next()) {
            // The pattern comes from the first row returned, whatever its letter case. The period
            // comes only from the exact-case code. No row leaves an empty pattern and a yearly
            // counter.
            if (ds.recNo() == 0) k.pattern = ds.str(QStringLiteral("WZOR")).toUpper();
            if (ds.str(QStringLiteral("KIERUNEK")) == mag)
                period = static_cast<int>(ds.integer(QStringLiteral("RN"), 0));
        }
    }
    // PZ on 2024-03-07 is counted as PZ2024 for period 0, PZ0324 for period 1, and PZ070324 for
    // any other period.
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
    // [MAG] gives each warehouse its own counter; without it, all warehouses share the key _.
    if (k.pattern.contains(QLatin1String("[MAG]"))) {
        k.mag = mag.trimmed();
        k.pattern.replace(QLatin1String("[MAG]"), k.mag);
    } else {
        k.mag = QStringLiteral("_");
    }
    // Likewise [REJ] splits counters by register; otherwise rej is 0.
    if (k.pattern.contains(QLatin1String("[REJ]"))) {
        k.rej = rej;
        k.pattern.replace(QLatin1String("[REJ]"), QString::number(rej));
    } else {
        k.rej = 0;
    }
    // The remaining date tokens are filled here. [LICZn] is left for applyCounter, since the
    // counter is drawn later.
    k.pattern.replace(QLatin1String("[RDOK]"), kind);
    k.pattern.replace(QLatin1String("[DZIEN]"), dd);
    k.pattern.replace(QLatin1String("[ROK1]"), y);
    k.pattern.replace(QLatin1String("[ROK2]"), yy);
    k.pattern.replace(QLatin1String("[ROK4]"), yyyy);
    k.pattern.replace(QLatin1String("[MC]"), mm);
    return k;
}

// Each [LICZn] becomes the counter padded with zeros to n digits, keeping only its last n digits.
// With n 4, 57 gives 0057 and 12345 gives 2345. The match restarts after each replacement, so
// every token is filled.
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

// Returns the new counter value, or 0 when the block gave no row. A missing or non-positive value
// sets LastError unless one is already set. The lock is taken on the direction row of the trimmed
// warehouse code.
int advanceCounter(Tdm& db, const CounterKey& k, const QString& mag, int* waits) {
    // One statement: the counter's row is advanced, or made when the period has none yet (under
    // the warehouse's lock, so that two stations never make two rows, with or without a key on
    // the table). A station that waited for the row while another one's save held it draws again
    // as soon as that save ends: the counter is locked only from here to the commit.
    static const QString sql = conflictRetryingBlock(
        QStringLiteral("rok bigint = ?, nazwa varchar(250) = ?, rdok varchar(250) = ?, rej bigint = ?, "
                       "mag varchar(250) = ?, mc bigint = ?, data date = ?, typ varchar(250) = ?, "
                       "typlicz varchar(250) = ?, kier varchar(250) = ?"),
        QStringLiteral("licznik integer"), QStringLiteral("declare k varchar(250);"),
        QStringLiteral(
            "    licznik = null;\n"
            "    UPDATE LICZNIKDOK SET LICZNIK=LICZNIK+1 WHERE ROK=:rok AND NAZWA=:nazwa AND RDOK=:rdok AND "
            "REJ=:rej AND MAG=:mag RETURNING LICZNIK into :licznik;\n"
            "    if (row_count = 0) then\n"
            "    begin\n"
            "      select kierunek from kierunki where kierunek=:kier with lock into :k;\n"
            "      UPDATE LICZNIKDOK SET LICZNIK=LICZNIK+1 WHERE ROK=:rok AND NAZWA=:nazwa AND RDOK=:rdok "
            "AND "
            "REJ=:rej AND MAG=:mag RETURNING LICZNIK into :licznik;\n"
            "      if (row_count = 0) then\n"
            "      begin\n"
            "        INSERT INTO LICZNIKDOK(ROK,NAZWA,RDOK,REJ,MAG,MC,DATA,LICZNIK,TYP,TYPLICZ) values "
            "(:rok,:nazwa,:rdok,:rej,:mag,:mc,:data,1,:typ,:typlicz);\n"
            "        licznik = 1;\n"
            "      end\n"
            "    end"));
    if (diagnostics())
        WriteLog(QStringLiteral("UPDATE LICZNIKDOK SET LICZNIK=LICZNIK+1") + counterWhere(k) +
                 QStringLiteral(" RETURNING LICZNIK"));
    const std::optional<DataSet> ds =
        db.OpenWrite(sql, {k.rok, QV(k.nazwa), QV(k.rdok), k.rej, QV(k.mag), k.mc, DV(k.data), QV(k.typ),
                           QV(k.typlicz), QV(mag.trimmed())});
    if (!ds || ds->isEmpty()) return 0;
    // waits is optional: null skips the count of passes that waited.
    if (waits) *waits += static_cast<int>(ds->integer(QStringLiteral("WAITS"), 0));
    const int n = static_cast<int>(ds->integer(QStringLiteral("LICZNIK"), 0));
    if (n <= 0 && db.LastError.isEmpty()) db.LastError = QStringLiteral("Licznik dokumentów bez wartości");
    if (diagnostics()) WriteLog(QStringLiteral("nrdok: ") + QString::number(n));
    return n;
}

// Hand mode uses the record's own warehouse in the pattern and stores the number in NR_ZAMOW,
// otherwise in NUMFAK. On failure the result is empty and the record is left unchanged.
QString DajNrDokum(Tdm& db, TRekWaga& rw, const QString& kind, const QString& mag, const QDate& date,
                   bool handMode, int* waits) {
    try {
        const CounterKey k = counterKeyFor(db, kind, mag, date, handMode, rw.MAGAZYN, st().plant.RejZakupu);
        const int counter = advanceCounter(db, k, mag, waits);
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
