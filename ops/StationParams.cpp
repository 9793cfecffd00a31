/*
 * Loads, saves and lists the weighing stations' parameters. Per-station values are rows of
 * WR_PARAMS4, keyed by station and kind, with one row per key. Plant-wide values come through
 * ReadPar*. UstalParam is the entry point: it fills the station's settings from its rows, or
 * resets them when it has none, then loads the plant parameters and derives the weight display
 * format. Writes go through one insert built per key, so a key's row always carries its type and
 * its value in the matching column.
 */
#include "ops/StationParams.h"

#include "core/Literals.h"
#include "core/State.h"
#include "core/Station.h"
#include "core/StationContext.h"
#include "core/StationParamTable.h"
#include "db/Params.h"
#include "db/Query.h"

namespace wg {

namespace {

// Firebird keeps relation names in upper case, so the name is upper-cased before the lookup;
// InitCmbStnwsk uses this to return an empty list instead of failing where WR_PARAMS4 was never
// created.
bool tableExists(const QString& name) {
    return dm().Jest(QStringLiteral("select 1 from rdb$relations where rdb$relation_name=") +
                     Q(name.toUpper()));
}

// One parameter row: the key is stored upper-cased, and all three value columns are always
// written, with only the one for `tp` carrying the value and the others 0 or empty.
QString stnSql(const StationContext& stn, const QString& key, const QString& tp, int i, double f,
               const QString& s) {
    return StationInsertPrefix(stn) + QC(key.toUpper()) + QC(tp) + IntLitC(i) + FloatLitC(f) + QC(s) +
           Q(QString()) + ')';
}

bool writeStn(Tdm& db, const StationContext& stn, const QString& key, const QString& tp, int i, double f,
              const QString& s) {
    return db.RunSQL(stnSql(stn, key, tp, i, f, s));
}

// The insert of one parameter with the station's current value.
QString fieldSql(const StationContext& stn, const StationParamField& f) {
    // The value is read from the station through the field's getter, then placed in the column
    // chosen by its type letter.
    const QVariant v = f.get(stn);
    const QString tp(QChar::fromLatin1(f.type));
    switch (f.type) {
    case 'S':
        return stnSql(stn, f.key, tp, 0, 0, v.toString());
    case 'F':
        return stnSql(stn, f.key, tp, 0, v.toDouble(), QString());
    // A flag is stored as 1 or 0 in the integer column; InitZmienne4 reads it back as true only
    // for exactly 1.
    case 'L':
        return stnSql(stn, f.key, tp, v.toBool() ? 1 : 0, 0, QString());
    default:
        return stnSql(stn, f.key, tp, v.toInt(), 0, QString());
    }
}

} // namespace

// Empty pieces are dropped, so " A, ,B" gives Q("A"),Q("B"), and an empty text gives an empty
// list.
QString QuotedCodeList(const QString& commaSeparated) {
    QStringList out;
    for (const QString& code : commaSeparated.split(',')) {
        const QString c = code.trimmed();
        if (!c.isEmpty()) out << Q(c);
    }
    return out.join(',');
}

// nrnd 3 gives "0.000"; zero or a negative count gives just "0.".
QString WeightDisplayFormat(int nrnd) {
    return QStringLiteral("0.") + QString(qMax(0, nrnd), '0');
}

void ClearZmienne(StationContext& stn) {
    // MBLOKWYDP, BARKODVERT, PARAMETY, BCPRZP, BZWROTNICA and the second relay module are kept;
    // BEZWAGI goes to 1 (reading off, inverted once by the window's toggle).
    ResetStationParams(stn, true);
}

void InitZmienne4(Tdm& db, StationContext& stn) {
    // Cleared first, so any key without a row keeps its reset value rather than the previous
    // station's.
    ClearZmienne(stn);
    DataSet ds = db.Open(QStringLiteral(" select * from wr_params4 ") + QStringLiteral("where stnwsk=") +
                         Q(StationKey(stn)) + QStringLiteral(" and typ=") + QString::number(stn.TypStnwsk));
    for (ds.first(); !ds.eof(); ds.next()) {
        // Each key is read from the column of its type, whatever the row's TP; other keys are
        // ignored.
        const StationParamField* f = FindStationParam(ds.str(QStringLiteral("POLE")));
        if (!f) continue;
        switch (f->type) {
        case 'S':
            f->set(stn, ds.str(QStringLiteral("PSTRING")));
            break;
        case 'F':
            f->set(stn, ds.number(QStringLiteral("PFLOAT"), 0));
            break;
        case 'L':
            f->set(stn, ds.integer(QStringLiteral("PINTEGER"), 0) == 1);
            break;
        default:
            f->set(stn, static_cast<int>(ds.integer(QStringLiteral("PINTEGER"), 0)));
            break;
        }
    }
    // The stored BEZWAGI says whether the window opens with reading off; the window's reading
    // toggle inverts the flag once more when it opens.
    stn.BezWagi = !stn.BezWagi;
    // Defaults for keys stored as zero or empty. NOCHECKW is forced off whatever the stored row
    // says.
    StationParams& p = stn.par;
    p.NOCHECKW = false;
    if (p.FONTSIZEETY == 0) p.FONTSIZEETY = 6;
    if (p.PARAMETY.isEmpty()) p.PARAMETY = QStringLiteral("10;10;13,2");
    // Automatic DRETYAUTO is kept only when MWDPOJEM is 1 or 3.
    if (p.MWDPOJEM != 1 && p.MWDPOJEM != 3) p.DRETYAUTO = false;
    // NRND is raised from 0 to 1 before UstalParam builds the display format from it, so a station
    // without that key shows one decimal ("0.0").
    if (p.NRND == 0) p.NRND = 1;
    p.MMAGAZYN = p.MMAGAZYN.trimmed();
    p.MSKAD = p.MSKAD.trimmed();
    p.MDOKAD = p.MDOKAD.trimmed();
    // A stored interval of 0 falls back to 250.
    if (p.INTERVALAVT == 0) p.INTERVALAVT = 250;
}

void InitParamOg() {
    PlantParams& p = st().plant;
    p.cenaewid = ReadParS(QStringLiteral("cenaewid"), QStringLiteral("CENA_1"));
    p.cKodPalety = ReadParS(QStringLiteral("cKodPalety"), QString());
    p.cKodyPojem = ReadParS(QStringLiteral("cKodyPojem"), QString());
    p.AsorPlt = ReadParS(QStringLiteral("AsorPlt"), QString());
    p.AsorCwP = ReadParS(QStringLiteral("AsorCwP"), QString());
    p.AsorCwT = ReadParS(QStringLiteral("AsorCwT"), QString());
    p.mKrtSzukPocz = ReadParI(QStringLiteral("mKrtSzukPocz"), 0) == 1;
    p.KierZakupu = ReadParS(QStringLiteral("KierZakupu"), QStringLiteral("999"));
    p.RejZakupu = ReadParI(QStringLiteral("RejZakupu"), 0);
    p.MaxZnEty = ReadParI(QStringLiteral("MaxZnEty"), 30);
    p.EtFrma = ReadParS(QStringLiteral("EtFrma"), QString());
    p.ZnAsoWyd = ReadParS(QStringLiteral("ZnAsoWyd"), QStringLiteral("P,J"));
    p.MaxCPojWyd = ReadParF(QStringLiteral("MaxCPojWyd"), kParGlobal, kParWrb, 50);
    p.BCText = ReadParS(QStringLiteral("BC"), QString());
    p.BC29Text = ReadParS(QStringLiteral("BC29"), QString());
    p.BB29 = ReadParI(QStringLiteral("BB29"), 0) == 1;
    p.TBlokWyd = ReadParF(QStringLiteral("TBlokWyd"), kParGlobal, kParWrb, 0.5);
    p.TBlokWydP = ReadParF(QStringLiteral("TBlokWydP"), kParGlobal, kParWrb, 10);
    p.TolPartia = ReadParF(QStringLiteral("TolPartia"), kParGlobal, kParWrb, 10);
    p.ZmStanPart = ReadParF(QStringLiteral("ZmStanPart"), kParGlobal, kParWrb, 1);
    p.PartieKama = ReadParI(QStringLiteral("PartieKama"), 0) == 1;
    p.MagKPart = ReadParS(QStringLiteral("MagKPart"), QString());
    p.MagBuf = ReadParS(QStringLiteral("MagBuf"), QString());
    p.WritMagBuf = ReadParI(QStringLiteral("WritMagBuf"), 0) == 1;
    p.DfltTmpp = ReadParI(QStringLiteral("DfltTmpp"), 0) == 1;
    p.GrMWo = ReadParS(QStringLiteral("GrMWo"), QString());
    p.GrMWp = ReadParS(QStringLiteral("GrMWp"), QString());
    p.GrMDr = ReadParS(QStringLiteral("GrMDr"), QString());
    p.GrMWoTxt = ReadParS(QStringLiteral("GrMWoTxt"), QString());
    p.GrMWpTxt = ReadParS(QStringLiteral("GrMWpTxt"), QString());
    p.GrMDrTxt = ReadParS(QStringLiteral("GrMDrTxt"), QString());
    // Derived values are computed only after every raw read above. With the defaults 1 and 10,
    // PartiaProg is the literal of 11.
    p.KodyPojemSql = QuotedCodeList(p.cKodyPojem);
    p.PartiaProg = FloatLit(p.ZmStanPart + p.TBlokWydP);
    p.BC = ParseBarcodeLayout(p.BCText);
    p.BC29 = ParseBarcodeLayout(p.BC29Text);
    p.BC29.PP = p.BC29.PK = 0; // BC29 has no batch
}

void UstalParam(Tdm& db, StationContext& stn) {
    // The existence check runs with the same station key and kind as the read in InitZmienne4, so
    // a station with no rows goes straight to the reset values.
    if (db.Jest(QStringLiteral("select pole from wr_params4 where stnwsk=") + Q(StationKey(stn)) +
                QStringLiteral(" and typ=") + QString::number(stn.TypStnwsk)))
        InitZmienne4(db, stn);
    else
        ClearZmienne(stn);
    InitParamOg();
    // This runs last because it depends on NRND after its defaulting.
    stn.par.WagaFormat = WeightDisplayFormat(stn.par.NRND);
}

void SaveParExit(Tdm& db, const StationContext& stn) {
    // Settings the station leaves on close: when the connection is lost they are written after the
    // reconnect.
    const QString what =
        QStringLiteral("parametry stanowiska %1 (rodzaj %2)").arg(StationKey(stn)).arg(stn.TypStnwsk);
    // Each of these keys has to be present in the parameter table, since the lookup result is
    // dereferenced.
    for (const char* key : {"MMAGAZYN", "MSKAD", "MDOKAD", "BEZWAGI", "MC1POJEM", "MTARA"})
        db.RunSQLKept(fieldSql(stn, *FindStationParam(QLatin1String(key))), what);
}

bool WriteStnPar(Tdm& db, const StationContext& stn, const StationParamField& f) {
    return db.RunSQL(fieldSql(stn, f));
}

// All keys are written in one transaction. The loop stops at the first failed write, and
// EndSQLA(false) then rolls back every earlier one. The result is true only when every write
// succeeded and the commit did too.
bool WriteStationParams(Tdm& db, const StationContext& stn) {
    db.StartSQLA();
    bool ok = !db.transactionFailed();
    for (const StationParamField& f : StationParamFields()) {
        if (!ok) break;
        ok = WriteStnPar(db, stn, f);
    }
    return db.EndSQLA(ok) && ok;
}

// Each entry is the station key right-justified to four characters, a space, then the PSTRING of
// that station's row of kind -1 (e.g. "  12 Hala"). A station without such a row gets an empty
// description.
QStringList InitCmbStnwsk() {
    QStringList out;
    if (!tableExists(QStringLiteral("WR_PARAMS4"))) return out;
    DataSet ds = dm().Open(QStringLiteral(
        "select p.stnwsk, max(case when p.typ=-1 then p.pstring end) as opis from wr_params4 p "
        "group by p.stnwsk order by p.stnwsk"));
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.str(QStringLiteral("STNWSK")).trimmed().rightJustified(4, ' ') + ' ' +
                   ds.str(QStringLiteral("OPIS"));
    return out;
}

// An empty key offers every kind. Otherwise, only the kinds the station has rows for are offered,
// in type order; kind -1 and types FindKind does not know are left out.
QStringList InitRdzStnwsk(const QString& stationKey) {
    const QStringList& kinds = st().StationKinds;
    if (stationKey.isEmpty()) return kinds;
    QStringList out;
    DataSet ds = dm().Open(QStringLiteral("select distinct typ from wr_params4 where stnwsk=") +
                           Q(stationKey) + QStringLiteral(" and typ>-1 order by typ"));
    for (ds.first(); !ds.eof(); ds.next()) {
        const int idx = FindKind(static_cast<int>(ds.integer(QStringLiteral("TYP"))));
        if (idx >= 0) out << kinds[idx];
    }
    return out;
}

// The key is upper-cased, as stnSql stores it.
QString ReadStnParS(Tdm& db, const StationContext& stn, const QString& key) {
    return db.ReadString(QStringLiteral("PSTRING"), QStringLiteral("select pstring from wr_params4 ") +
                                                        StationWhere(stn) + QStringLiteral(" and pole=") +
                                                        Q(key.toUpper()));
}

bool WriteStnParS(Tdm& db, const StationContext& stn, const QString& key, const QString& value) {
    return writeStn(db, stn, key, QStringLiteral("S"), 0, 0, value);
}
bool WriteStnParI(Tdm& db, const StationContext& stn, const QString& key, int value) {
    return writeStn(db, stn, key, QStringLiteral("I"), value, 0, QString());
}
bool WriteStnParF(Tdm& db, const StationContext& stn, const QString& key, double value) {
    return writeStn(db, stn, key, QStringLiteral("F"), 0, value, QString());
}
bool WriteStnParL(Tdm& db, const StationContext& stn, const QString& key, bool value) {
    return writeStn(db, stn, key, QStringLiteral("L"), value ? 1 : 0, 0, QString());
}

} // namespace wg
