// Station and plant-wide parameters: loading a station and kind, the defaults, the reading state
// kept across window openings, writing parameters back.
#include "ops/StationParams.h"
#include "ops/OpsFixture.h"

#include "core/State.h"
#include "core/Station.h"
#include "core/StationContext.h"
#include "core/StationParamTable.h"
#include "db/Params.h"
#include "db/Query.h"

#include <QSet>

using namespace wg;

namespace {

// A value of the field's type that differs from its default: the field's place in the table makes
// it differ from the other fields' values too.
QVariant otherValue(const StationParamField& f, int i) {
    switch (f.type) {
    case 'S':
        return QStringLiteral("V%1").arg(i);
    case 'F':
        return i + 0.25;
    case 'L':
        return !f.def.toBool();
    default:
        return i + 2;
    }
}

} // namespace

TEST(StationParams, TableGivesTheDefaultsAndTheResetKeepsTheKeptOnes) {
    QStringList keys;
    for (const StationParamField& f : StationParamFields()) {
        keys << f.key;
        EXPECT_EQ(f.key, f.key.toUpper());
        EXPECT_TRUE(QByteArray("SILF").contains(f.type)) << f.key.toStdString();
        EXPECT_EQ(f.column(), f.type == 'S' ? "PSTRING" : f.type == 'F' ? "PFLOAT" : "PINTEGER");
    }
    const QStringList unique(QSet<QString>(keys.begin(), keys.end()).values());
    EXPECT_EQ(unique.size(), keys.size()) << "a key twice in the table";
    EXPECT_EQ(FindStationParam(" mMagazyn "), FindStationParam("MMAGAZYN"));
    EXPECT_EQ(FindStationParam("NIEZNANY"), nullptr);

    // A new station holds every default; its scale flags are clear until it is loaded.
    StationContext fresh;
    for (const StationParamField& f : StationParamFields()) {
        if (f.key == "BEZWAGI") continue;
        EXPECT_EQ(f.get(fresh), f.def) << f.key.toStdString();
    }
    EXPECT_FALSE(fresh.BezWagi);
    EXPECT_FALSE(fresh.AktywnaWaga);
    EXPECT_EQ(fresh.par.COMWAGABD, "9600");
    EXPECT_EQ(fresh.ProtokWagi, 1);
    EXPECT_TRUE(fresh.par.ZMIANAWIERSZA);

    // The reset before a load gives the defaults back and leaves the kept ones as they were.
    StationContext used;
    int i = 0;
    for (const StationParamField& f : StationParamFields())
        f.set(used, otherValue(f, ++i));
    i = 0;
    for (const StationParamField& f : StationParamFields()) // each key has a member of its own
        EXPECT_EQ(f.get(used), otherValue(f, ++i)) << f.key.toStdString();
    ClearZmienne(used);
    i = 0;
    for (const StationParamField& f : StationParamFields()) {
        const QVariant before = otherValue(f, ++i);
        EXPECT_EQ(f.get(used), f.kept ? before : f.def) << f.key.toStdString();
    }
    EXPECT_TRUE(used.BezWagi);
    EXPECT_EQ(used.par.FONTSIZEETY, 0);
}

TEST(StationParams, DerivedTexts) {
    EXPECT_EQ(QuotedCodeList(""), "");
    EXPECT_EQ(QuotedCodeList("E1, ,E'2,"), "'E1','E\"2'");
    EXPECT_EQ(WeightDisplayFormat(1), "0.0");
    EXPECT_EQ(WeightDisplayFormat(3), "0.000");
}

namespace {
class StationParamsDb : public test::OpsDbTest {
protected:
    void SetUp() override {
        OpsDbTest::SetUp();
        st().StationKinds = BuildStationKinds();
    }
    void row(const QString& pole, const QString& tp, int i, double f, const QString& s, int typ = 1) {
        exec(QString("update or insert into wr_params4 (stnwsk,typ,tp,pole,pinteger,pfloat,pstring) values "
                     "('SW01',%1,'%2','%3',%4,%5,'%6')")
                 .arg(typ)
                 .arg(tp, pole)
                 .arg(i)
                 .arg(f)
                 .arg(s));
    }
};
} // namespace

TEST_F(StationParamsDb, StationWithoutRowsGetsDefaultsAndOpensWithReadingOn) {
    stn.par.MMAGAZYN = "XXX";
    stn.par.PARAMETY = "1;2;3";
    UstalParam(q, stn);
    EXPECT_EQ(stn.par.MMAGAZYN, "");
    EXPECT_EQ(stn.par.NRND, 1);
    EXPECT_EQ(stn.par.WAGAINTERVAL, 500);
    EXPECT_EQ(stn.par.PARAMETY, "1;2;3"); // kept
    // The window's reading toggle inverts the flag once: reading on.
    EXPECT_TRUE(stn.BezWagi);
    EXPECT_EQ(st().plant.cenaewid, "CENA_1");
    EXPECT_EQ(st().plant.KierZakupu, "999");
    EXPECT_EQ(st().plant.KodyPojemSql, "");
    EXPECT_EQ(st().plant.PartiaProg, "11");
    EXPECT_EQ(stn.par.WagaFormat, "0.0");
}

TEST_F(StationParamsDb, StoredRowsLoadAndFixups) {
    row("MMAGAZYN", "S", 0, 0, " M01 ");
    row("NRND", "I", 0, 0, "");
    row("FONTSIZEETY", "I", 0, 0, "");
    row("DRETYAUTO", "L", 1, 0, "");
    row("MWDPOJEM", "I", 2, 0, "");
    row("MC1POJEM", "F", 0, 1.25, "");
    row("NOCHECKW", "L", 1, 0, "");
    row("PROTOK_WAGI", "I", 7, 0, "");
    row("NIEZNANY", "I", 5, 0, "");
    row("MMAGAZYN", "S", 0, 0, "M02", 0); // another kind
    UstalParam(q, stn);
    const StationParams& p = stn.par;
    EXPECT_EQ(p.MMAGAZYN, "M01");
    EXPECT_EQ(p.NRND, 1);
    EXPECT_EQ(p.WagaFormat, "0.0");
    EXPECT_EQ(p.FONTSIZEETY, 6);
    EXPECT_FALSE(p.DRETYAUTO); // only with containers at each weighing
    EXPECT_DOUBLE_EQ(p.MC1POJEM, 1.25);
    EXPECT_FALSE(p.NOCHECKW);
    EXPECT_EQ(stn.ProtokWagi, 7);
    // Rows without BEZWAGI: the window opens with reading off.
    EXPECT_FALSE(stn.BezWagi);
}

TEST_F(StationParamsDb, ReadingStateSurvivesClosingAndOpeningTheWindow) {
    row("MMAGAZYN", "S", 0, 0, "M01");
    for (bool readingOff : {true, false}) {
        UstalParam(q, stn);
        stn.BezWagi = readingOff; // as the window leaves it
        stn.par.MSKAD = "O'K";
        SaveParExit(q, stn);
        UstalParam(q, stn);
        EXPECT_EQ(!stn.BezWagi, readingOff); // the window's toggle inverts it once more
        EXPECT_EQ(stn.par.MSKAD, "O\"K");
    }
    EXPECT_EQ(count("WR_PARAMS4", "stnwsk='SW01' and typ=1 and pole='BEZWAGI'"), 1);
    EXPECT_EQ(ReadStnParS(q, stn, "mskad"), "O\"K");
    EXPECT_TRUE(WriteStnParI(q, stn, "bZwrotnica", 1));
    EXPECT_EQ(count("WR_PARAMS4", "pole='BZWROTNICA' and tp='I' and pinteger=1"), 1);
}

// Every parameter goes to its own row, in the column of its type, and comes back from it.
TEST_F(StationParamsDb, EveryFieldGoesToItsRowAndComesBack) {
    StationContext saved;
    saved.Stnwsk = "SW01";
    saved.TypStnwsk = 1;
    int i = 0;
    for (const StationParamField& f : StationParamFields())
        f.set(saved, otherValue(f, ++i));
    saved.par.MWDPOJEM = 3; // containers at each weighing: DRETYAUTO stays on
    ASSERT_TRUE(WriteStationParams(q, saved)) << q.LastError.toStdString();

    for (const StationParamField& f : StationParamFields()) {
        const QString where =
            "stnwsk='SW01' and typ=1 and pole='" + f.key + "' and tp='" + QChar(f.type) + "'";
        ASSERT_EQ(count("WR_PARAMS4", where), 1) << f.key.toStdString();
        const QVariant stored = q.Open("select " + f.column() + " from wr_params4 where " + where).value(0);
        const QVariant value = f.get(saved);
        if (f.type == 'S')
            EXPECT_EQ(stored.toString(), value.toString()) << f.key.toStdString();
        else if (f.type == 'F')
            EXPECT_DOUBLE_EQ(stored.toDouble(), value.toDouble()) << f.key.toStdString();
        else
            EXPECT_EQ(stored.toInt(), value.toInt()) << f.key.toStdString();
    }

    StationContext loaded;
    loaded.Stnwsk = "SW01";
    loaded.TypStnwsk = 1;
    UstalParam(q, loaded);
    for (const StationParamField& f : StationParamFields()) {
        if (f.key == "NOCHECKW")
            EXPECT_FALSE(loaded.par.NOCHECKW); // always cleared by a load
        else if (f.key == "BEZWAGI")
            EXPECT_EQ(loaded.BezWagi, !saved.BezWagi); // the window's toggle inverts it back
        else
            EXPECT_EQ(f.get(loaded), f.get(saved)) << f.key.toStdString();
    }
    StationParams expected = saved.par;
    expected.NOCHECKW = false;
    expected.WagaFormat = WeightDisplayFormat(saved.par.NRND);
    EXPECT_TRUE(loaded.par == expected);
}

TEST_F(StationParamsDb, PlantWideParametersAndStationLists) {
    WriteParS("cKodyPojem", "E1,E2");
    WriteParS("BC", "DL:13MP:03AP:02AK:06CP:08CK:12");
    WriteParF("TBlokWydP", kParGlobal, kParWrb, 4.5);
    WriteParS("MagBuf", "BUF");
    InitParamOg();
    EXPECT_EQ(st().plant.KodyPojemSql, "'E1','E2'");
    EXPECT_EQ(st().plant.BC.DL, 13);
    EXPECT_EQ(st().plant.BC.PP, 0);
    EXPECT_EQ(st().plant.BC.CK, 12);
    EXPECT_EQ(st().plant.PartiaProg, "5.5");
    EXPECT_EQ(st().plant.MagBuf, "BUF");

    row("OPIS", "S", 0, 0, "Rozbiór", -1);
    row("MMAGAZYN", "S", 0, 0, "M01", 1);
    row("MMAGAZYN", "S", 0, 0, "M01", 0);
    row("MMAGAZYN", "S", 0, 0, "M01", 11); // a kind the program does not know
    // The refresh seeded six stations; ours carries its description.
    const QStringList stations = InitCmbStnwsk();
    ASSERT_EQ(stations.size(), 6);
    EXPECT_EQ(stations[0], "SW01 Rozbiór");
    EXPECT_EQ(stations[1], "SW02 ");
    const QStringList kinds = InitRdzStnwsk("SW01");
    ASSERT_EQ(kinds.size(), 2);
    EXPECT_TRUE(kinds[0].startsWith(" 0"));
    EXPECT_TRUE(kinds[1].startsWith(" 1"));
    EXPECT_EQ(InitRdzStnwsk(), st().StationKinds);
}
