#include "ops/StationParams.h"

#include "core/Literals.h"
#include "core/State.h"
#include "core/Station.h"
#include "core/StationContext.h"
#include "db/Params.h"
#include "db/Query.h"

namespace wg {

namespace {

bool tableExists(const QString& name) {
    return dm().Jest(QStringLiteral("select 1 from rdb$relations where rdb$relation_name=") +
                     Q(name.toUpper()));
}

bool writeStn(Tdm& db, const StationContext& stn, const QString& key, const QString& tp, int i, double f,
              const QString& s) {
    return db.RunSQL(StationInsertPrefix(stn) + QC(key.toUpper()) + QC(tp) + IntLitC(i) + FloatLitC(f) +
                     QC(s) + Q(QString()) + ')');
}

} // namespace

QString QuotedCodeList(const QString& commaSeparated) {
    QStringList out;
    for (const QString& code : commaSeparated.split(',')) {
        const QString c = code.trimmed();
        if (!c.isEmpty()) out << Q(c);
    }
    return out.join(',');
}

QString WeightDisplayFormat(int nrnd) {
    return QStringLiteral("0.") + QString(qMax(0, nrnd), '0');
}

void ClearZmienne(StationContext& stn) {
    StationParams& p = stn.par;
    const StationParams d;
    p.OPIS = d.OPIS;
    stn.ProtokWagi = 1;
    p.COMWAGA = d.COMWAGA;
    p.COMWAGABD = d.COMWAGABD;
    p.BPARITY = d.BPARITY;
    p.BSTOP = d.BSTOP;
    p.BDANE = d.BDANE;
    p.SHNLE_S20 = d.SHNLE_S20;
    p.WAGAREADTIMEOUT = d.WAGAREADTIMEOUT;
    p.WAGAREPEAT = d.WAGAREPEAT;
    p.WAGAINTERVAL = d.WAGAINTERVAL;
    p.WAGACONTREPEAT = d.WAGACONTREPEAT;
    p.SPRSTBLN = d.SPRSTBLN;
    p.SPRSTBLNSNHL = d.SPRSTBLNSNHL;
    p.WAGATAROWANIEAUTO = d.WAGATAROWANIEAUTO;
    p.WAGAZEROWANIEAUTO = d.WAGAZEROWANIEAUTO;
    p.NOCHECKW = d.NOCHECKW;
    p.NRND = d.NRND;
    p.NBROUND = d.NBROUND;
    p.MMAGAZYN = d.MMAGAZYN;
    p.MSKAD = d.MSKAD;
    p.MDOKAD = d.MDOKAD;
    p.MC1POJEM = d.MC1POJEM;
    p.MTARA = d.MTARA;
    p.MWDPOJEM = d.MWDPOJEM;
    p.MBLOKWYD = d.MBLOKWYD;
    p.ZMIANAWIERSZA = d.ZMIANAWIERSZA;
    p.ZAPISHIST = d.ZAPISHIST;
    p.DRETYAUTO = d.DRETYAUTO;
    p.PRDRUK = d.PRDRUK;
    p.PRINTERETY = d.PRINTERETY;
    p.FONTSIZEETY = 0;
    p.FONTSIZEETYS = d.FONTSIZEETYS;
    p.NBARKODTYP = d.NBARKODTYP;
    p.COMAVT = d.COMAVT;
    p.ACTIVEAVT1 = d.ACTIVEAVT1;
    p.ACTIVEAVT2 = d.ACTIVEAVT2;
    p.TIMEOUTAVT1 = d.TIMEOUTAVT1;
    p.TIMEOUTAVT2 = d.TIMEOUTAVT2;
    p.INTERVALAVT = d.INTERVALAVT;
    p.TARAPOJAVT = d.TARAPOJAVT;
    p.RZNCAVT = d.RZNCAVT;
    // MBLOKWYDP, BARKODVERT, PARAMETY, BCPRZP, BZWROTNICA and the second relay module are kept.
    stn.BezWagi = true;
}

void InitZmienne4(Tdm& db, StationContext& stn) {
    ClearZmienne(stn);
    StationContext& s = stn;
    StationParams& p = s.par;
    bool bezWagi = s.BezWagi;
    DataSet ds = db.Open(QStringLiteral(" select * from wr_params4 ") + QStringLiteral("where stnwsk=") +
                         Q(StationKey(stn)) + QStringLiteral(" and typ=") + QString::number(s.TypStnwsk));
    for (ds.first(); !ds.eof(); ds.next()) {
        const QString pole = ds.str(QStringLiteral("POLE")).trimmed().toUpper();
        const int i = static_cast<int>(ds.integer(QStringLiteral("PINTEGER"), 0));
        const double f = ds.number(QStringLiteral("PFLOAT"), 0);
        const QString str = ds.str(QStringLiteral("PSTRING"));
        const bool on = i == 1;
        if (pole == QLatin1String("OPIS"))
            p.OPIS = str;
        else if (pole == QLatin1String("PROTOK_WAGI"))
            s.ProtokWagi = i;
        else if (pole == QLatin1String("COMWAGA"))
            p.COMWAGA = str;
        else if (pole == QLatin1String("COMWAGABD"))
            p.COMWAGABD = str;
        else if (pole == QLatin1String("BPARITY"))
            p.BPARITY = str;
        else if (pole == QLatin1String("BSTOP"))
            p.BSTOP = i;
        else if (pole == QLatin1String("BDANE"))
            p.BDANE = i;
        else if (pole == QLatin1String("SHNLE_S20"))
            p.SHNLE_S20 = on;
        else if (pole == QLatin1String("WAGAREADTIMEOUT"))
            p.WAGAREADTIMEOUT = i;
        else if (pole == QLatin1String("WAGAREPEAT"))
            p.WAGAREPEAT = i;
        else if (pole == QLatin1String("WAGAINTERVAL"))
            p.WAGAINTERVAL = i;
        else if (pole == QLatin1String("WAGACONTREPEAT"))
            p.WAGACONTREPEAT = i;
        else if (pole == QLatin1String("SPRSTBLN"))
            p.SPRSTBLN = on;
        else if (pole == QLatin1String("SPRSTBLNSNHL"))
            p.SPRSTBLNSNHL = on;
        else if (pole == QLatin1String("WAGATAROWANIEAUTO"))
            p.WAGATAROWANIEAUTO = on;
        else if (pole == QLatin1String("WAGAZEROWANIEAUTO"))
            p.WAGAZEROWANIEAUTO = on;
        else if (pole == QLatin1String("BEZWAGI"))
            bezWagi = on;
        else if (pole == QLatin1String("NOCHECKW"))
            p.NOCHECKW = on;
        else if (pole == QLatin1String("NRND"))
            p.NRND = i;
        else if (pole == QLatin1String("NBROUND"))
            p.NBROUND = i;
        else if (pole == QLatin1String("MMAGAZYN"))
            p.MMAGAZYN = str;
        else if (pole == QLatin1String("MSKAD"))
            p.MSKAD = str;
        else if (pole == QLatin1String("MDOKAD"))
            p.MDOKAD = str;
        else if (pole == QLatin1String("MC1POJEM"))
            p.MC1POJEM = f;
        else if (pole == QLatin1String("MTARA"))
            p.MTARA = f;
        else if (pole == QLatin1String("MWDPOJEM"))
            p.MWDPOJEM = i;
        else if (pole == QLatin1String("MBLOKWYD"))
            p.MBLOKWYD = on;
        else if (pole == QLatin1String("MBLOKWYDP"))
            p.MBLOKWYDP = on;
        else if (pole == QLatin1String("ZMIANAWIERSZA"))
            p.ZMIANAWIERSZA = on;
        else if (pole == QLatin1String("ZAPISHIST"))
            p.ZAPISHIST = on;
        else if (pole == QLatin1String("DRETYAUTO"))
            p.DRETYAUTO = on;
        else if (pole == QLatin1String("PRDRUK"))
            p.PRDRUK = str;
        else if (pole == QLatin1String("PRINTERETY"))
            p.PRINTERETY = str;
        else if (pole == QLatin1String("FONTSIZEETY"))
            p.FONTSIZEETY = i;
        else if (pole == QLatin1String("FONTSIZEETYS"))
            p.FONTSIZEETYS = i;
        else if (pole == QLatin1String("NBARKODTYP"))
            p.NBARKODTYP = i;
        else if (pole == QLatin1String("BARKODVERT"))
            p.BARKODVERT = on;
        else if (pole == QLatin1String("PARAMETY"))
            p.PARAMETY = str;
        else if (pole == QLatin1String("BCPRZP"))
            p.BCPRZP = str;
        else if (pole == QLatin1String("BZWROTNICA"))
            p.BZWROTNICA = on;
        else if (pole == QLatin1String("COMAVT"))
            p.COMAVT = i;
        else if (pole == QLatin1String("ACTIVEAVT1"))
            p.ACTIVEAVT1 = i;
        else if (pole == QLatin1String("ACTIVEAVT2"))
            p.ACTIVEAVT2 = i;
        else if (pole == QLatin1String("TIMEOUTAVT1"))
            p.TIMEOUTAVT1 = i;
        else if (pole == QLatin1String("TIMEOUTAVT2"))
            p.TIMEOUTAVT2 = i;
        else if (pole == QLatin1String("INTERVALAVT"))
            p.INTERVALAVT = i;
        else if (pole == QLatin1String("TARAPOJAVT"))
            p.TARAPOJAVT = f;
        else if (pole == QLatin1String("RZNCAVT"))
            p.RZNCAVT = f;
        else if (pole == QLatin1String("COMAVTF"))
            p.COMAVTF = i;
        else if (pole == QLatin1String("TIMEOUTAVTF"))
            p.TIMEOUTAVTF = i;
        else if (pole == QLatin1String("ACTIVEAVTF"))
            p.ACTIVEAVTF = i;
        // other keys are ignored
    }
    // The stored BEZWAGI says whether the window opens with reading off; the window's reading
    // toggle inverts the flag once more when it opens.
    s.BezWagi = !bezWagi;
    p.NOCHECKW = false;
    if (p.FONTSIZEETY == 0) p.FONTSIZEETY = 6;
    if (p.PARAMETY.isEmpty()) p.PARAMETY = QStringLiteral("10;10;13,2");
    if (p.MWDPOJEM != 1 && p.MWDPOJEM != 3) p.DRETYAUTO = false;
    if (p.NRND == 0) p.NRND = 1;
    p.MMAGAZYN = p.MMAGAZYN.trimmed();
    p.MSKAD = p.MSKAD.trimmed();
    p.MDOKAD = p.MDOKAD.trimmed();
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
    p.KodyPojemSql = QuotedCodeList(p.cKodyPojem);
    p.PartiaProg = FloatLit(p.ZmStanPart + p.TBlokWydP);
    p.BC = ParseBarcodeLayout(p.BCText);
    p.BC29 = ParseBarcodeLayout(p.BC29Text);
    p.BC29.PP = p.BC29.PK = 0; // BC29 has no batch
}

void UstalParam(Tdm& db, StationContext& stn) {
    if (db.Jest(QStringLiteral("select pole from wr_params4 where stnwsk=") + Q(StationKey(stn)) +
                QStringLiteral(" and typ=") + QString::number(stn.TypStnwsk)))
        InitZmienne4(db, stn);
    else
        ClearZmienne(stn);
    InitParamOg();
    stn.par.WagaFormat = WeightDisplayFormat(stn.par.NRND);
}

void SaveParExit(Tdm& db, const StationContext& stn) {
    const StationParams& p = stn.par;
    WriteStnParS(db, stn, QStringLiteral("mMagazyn"), p.MMAGAZYN);
    WriteStnParS(db, stn, QStringLiteral("mskad"), p.MSKAD);
    WriteStnParS(db, stn, QStringLiteral("mdokad"), p.MDOKAD);
    WriteStnParL(db, stn, QStringLiteral("bezwagi"), stn.BezWagi);
    WriteStnParF(db, stn, QStringLiteral("mc1pojem"), p.MC1POJEM);
    WriteStnParF(db, stn, QStringLiteral("mTara"), p.MTARA);
}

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
