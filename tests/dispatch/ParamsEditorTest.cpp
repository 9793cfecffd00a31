// The station parameters editor on the dispatch day's database: every value written and read back,
// only what changed written (with its history line), the no-scale flag saved as shown, new station
// keys, and the checks that refuse a save.
#include "dispatch/DispatchFixture.h"

#include "core/State.h"
#include "dispatch/ParamsEditor.h"

using namespace wg;

namespace {

// Each test starts from an emptied wr_params4 holding only station SW05: its description row at
// typ -1, three kind-0 rows and one kind-1 row.
class ParamsEditorTest : public test::DispatchDbTest {
protected:
    void SetUp() override {
        DispatchDbTest::SetUp();
        // A failed base set-up leaves no database, so nothing is seeded.
        if (HasFatalFailure()) return;
        exec("delete from wr_params4");
        station("SW05", "Wydawka");
        param("SW05", 0, "MMAGAZYN", "S", 0, "01");
        param("SW05", 0, "BEZWAGI", "L", 0, "");
        param("SW05", 0, "PROTOK_WAGI", "I", 0, "");
        param("SW05", 1, "MSKAD", "S", 0, "01");
    }
    // A station exists as its typ -1 STNWSKOPIS row holding the description, which is how the
    // tests register extra keys.
    void station(const QString& key, const QString& opis) { param(key, -1, "STNWSKOPIS", "S", 0, opis); }
    // Inserts one parameter row with pfloat 0 and an empty blob; the two-argument arg fills %3 and
    // %4 in one call.
    void param(const QString& key, int typ, const QString& pole, const QString& tp, int i, const QString& s) {
        exec(QString("insert into wr_params4 (stnwsk,typ,pole,tp,pinteger,pfloat,pstring,pblob) values "
                     "('%1',%2,'%3','%4',%5,0,'%6','')")
                 .arg(key)
                 .arg(typ)
                 .arg(pole, tp)
                 .arg(i)
                 .arg(s));
    }
    // Reads one column of the stored row as text, so a test checks what was written rather than
    // what the editor shows.
    QString stored(const QString& key, int typ, const QString& pole, const QString& column) {
        return text(QString("select %1 from wr_params4 where stnwsk='%2' and typ=%3 and pole='%4'")
                        .arg(column, key)
                        .arg(typ)
                        .arg(pole));
    }
    // History line count, compared before and after a save.
    int hist() { return count("wr_hst"); }
};

// A value for every control different from what it shows.
QString another(const ParamControl& c, const QString& now, int i) {
    // Check flips between "1" and "0"; Number gives the control's index plus two, e.g. "2" for the
    // first control; other text gets "OPIS 0" on upper-case controls and "T0" otherwise.
    switch (c.kind) {
    case ParamControl::Check:
        return now == "1" ? "0" : "1";
    case ParamControl::Choice:
        // Choices are walked from the last, taking the first whose stored value differs from the
        // shown one.
        for (auto it = c.choices.rbegin(); it != c.choices.rend(); ++it)
            if (it->second != now) return it->second;
        // No choice differs (or there are none): the value stays as shown.
        return now;
    case ParamControl::Number:
        return QString::number(i + 2);
    default:
        return c.upper ? QString("OPIS %1").arg(i) : QString("T%1").arg(i);
    }
}

// PROTOK_WAGI stored as 0 shows as 6, and COMWAGABD, which has no row, shows 9600.
TEST_F(ParamsEditorTest, EveryValueIsWrittenAndReadBack) {
    ParamsEditor ed(q);
    ed.chooseStation("SW05");
    ASSERT_EQ(ed.kind(), 0);
    EXPECT_EQ(ed.value("OPIS"), "Wydawka");
    EXPECT_EQ(ed.value("MMAGAZYN"), "01");
    EXPECT_EQ(ed.value("PROTOK_WAGI"), "6") << "protocol 0 shown as 6";
    EXPECT_EQ(ed.value("COMWAGABD"), "9600");
    // change() turns editing on; a successful save turns it off again.
    ed.change();
    QHash<QString, QString> set;
    int i = 0;
    for (const ParamControl& c : ParamControls()) {
        const QString v = another(c, ed.value(c.name), i++);
        ed.setValue(c.name, v);
        set.insert(c.name, v);
    }
    // The warehouse must fit its three characters; PRDRUK empty is "Bez faktur".
    set["MMAGAZYN"] = "BUF";
    // "BUF" also gives the exact history line checked below, "01" -> "BUF".
    ed.setValue("MMAGAZYN", "BUF");
    QString message;
    ASSERT_TRUE(ed.save(message)) << message.toStdString();
    EXPECT_FALSE(ed.editing());

    // A second editor reads from the database, not from the first one's state.
    ParamsEditor again(q);
    again.chooseStation("SW05");
    for (const ParamControl& c : ParamControls()) {
        if (c.name == "NOCHECKW") continue; // cleared by every load
        QString expect = set.value(c.name);
        // Any NBROUND value but "1" or "2" comes back as "3".
        if (c.name == "NBROUND" && expect != "1" && expect != "2") expect = "3";
        EXPECT_EQ(again.value(c.name), expect) << c.name.toStdString();
    }
    // The three PARAMETY parts share one row, joined by ";".
    EXPECT_EQ(stored("SW05", 0, "PARAMETY", "pstring"),
              set["PARAMETY.0"] + ";" + set["PARAMETY.1"] + ";" + set["PARAMETY.2"]);
    EXPECT_EQ(stored("SW05", -1, "STNWSKOPIS", "pstring"), set["OPIS"]);
    // Each changed value writes one history line 'name : "old" -> "new"'; the save closes with
    // 'WR_Param: Koniec zmian'.
    EXPECT_EQ(count("wr_hst", "opis = 'WR_Param:mMagazyn : \"01\" -> \"BUF\"'"), 1);
    EXPECT_EQ(count("wr_hst", "opis = 'StnwskOpis : \"Wydawka\" -> \"" + set["OPIS"] + "\"'"), 1);
    EXPECT_EQ(count("wr_hst", "opis = 'WR_Param: Koniec zmian'"), 1);
    EXPECT_TRUE(localLog().contains("Po zmianie parametrów"));
}

TEST_F(ParamsEditorTest, SavingWithoutChangesWritesOnlyItsTwoHistoryLines) {
    exec("update wr_params4 set pinteger=6 where pole='PROTOK_WAGI'"); // 0 would be shown, and saved, as 6
    ParamsEditor ed(q);
    ed.chooseStation("SW05");
    const int before = hist(), rows = count("wr_params4");
    ed.change();
    QString message;
    ASSERT_TRUE(ed.save(message)) << message.toStdString();
    // Exactly the opening and closing lines; on failure every history line is printed, joined by
    // "|".
    EXPECT_EQ(hist() - before, 2) << text("select list(opis, '|') from wr_hst").toStdString();
    EXPECT_EQ(count("wr_hst", "opis in ('WR_Param: Zmiany', 'WR_Param: Koniec zmian')"), 2);
    // No row is added, not even for controls shown with a default and having no row.
    EXPECT_EQ(count("wr_params4"), rows);
}

// The seeded BEZWAGI row has pinteger 0; switching between kinds 1 and 0 must never change it from
// "0".
TEST_F(ParamsEditorTest, TheNoScaleFlagSavedIsTheOneShownHoweverOftenTheRowsWereBrowsed) {
    ParamsEditor ed(q);
    ed.chooseStation("SW05");
    for (int n = 0; n < 3; ++n) {
        ed.chooseKind(1);
        ed.chooseKind(0);
        EXPECT_EQ(ed.value("BEZWAGI"), "0");
    }
    ed.change();
    // Another value is changed so the save writes; BEZWAGI must still be stored as 0.
    ed.setValue("NRND", "3");
    QString message;
    ASSERT_TRUE(ed.save(message)) << message.toStdString();
    EXPECT_EQ(stored("SW05", 0, "BEZWAGI", "pinteger"), "0");
    // A new kind writes every value, the flag as shown.
    ed.addKind();
    ed.pickKind(9);
    const QString shown = ed.value("BEZWAGI");
    ASSERT_TRUE(ed.save(message)) << message.toStdString();
    EXPECT_EQ(stored("SW05", 9, "BEZWAGI", "pinteger"), shown);
    // Reloaded from the database, kind 9 shows the same flag.
    ed.chooseKind(9);
    EXPECT_EQ(ed.value("BEZWAGI"), shown);
}

// The lowest free number is taken: with SW01, SW02, SW04 and SW05, SW03; once SW03 exists, SW06.
TEST_F(ParamsEditorTest, NewStationsTakeTheFirstFreeKeyAndNeverACollidingOne) {
    ParamsEditor ed(q);
    for (const char* k : {"SW01", "SW02", "SW04"})
        station(k, k);
    EXPECT_EQ(ed.newStationKey(), "SW03");
    station("SW03", "x");
    EXPECT_EQ(ed.newStationKey(), "SW06") << "SW01 to SW05 exist";
    ed.addStation();
    ed.setValue("OPIS", "NOWA");
    ed.pickKind(0);
    QString message;
    ASSERT_TRUE(ed.save(message)) << message.toStdString();
    EXPECT_EQ(ed.station(), "SW06");
    EXPECT_EQ(stored("SW06", -1, "STNWSKOPIS", "pstring"), "NOWA");
    // More than 40 kind-0 rows, as a new kind writes every value.
    EXPECT_GT(count("wr_params4", "stnwsk='SW06' and typ=0"), 40);
    // With SW99 taken and every key below it too, a 100th station is refused.
    for (int i = 7; i <= 99; ++i)
        station(QString("SW%1").arg(i, 2, 10, QChar('0')), "x");
    // Keys are zero-padded, e.g. 7 gives SW07, so SW01 to SW99 are all taken and no key is left.
    EXPECT_EQ(ed.newStationKey(), "");
    const int rows = count("wr_params4");
    ed.addStation();
    ed.pickKind(0);
    // The refused save names SW99 and leaves the row count unchanged.
    EXPECT_FALSE(ed.save(message));
    EXPECT_TRUE(message.contains("SW99")) << message.toStdString();
    EXPECT_EQ(count("wr_params4"), rows);
}

TEST_F(ParamsEditorTest, ChecksRefuseTheSaveAndWriteNothing) {
    ParamsEditor ed(q);
    ed.chooseStation("SW05");
    const int rows = count("wr_params4"), before = hist();
    // A kind of -1 means no kind is picked for the new kind.
    struct Case {
        int kind;
        const char* name;
        const char* value;
        const char* message;
    };
    for (const Case& c :
         {Case{0, "NRND", "dwa", "Pole \"Dokładność odczytu ciężaru (mpp)\" musi być liczbą: dwa"},
          Case{0, "PARAMETY.1", "1x", "Pole \"Od góry mm\" musi być liczbą: 1x"},
          Case{10, "COMAVTF", "1", "Waga i zwrotnica nie mogą być podłączone do tego samego portu"},
          Case{12, "COMAVT", "1", "Waga i zwrotnica nie mogą być podłączone do tego samego portu"},
          Case{-1, "NRND", "2", "Nieustalony rodzaj pracy\r\n"}}) {
        ed.chooseKind(0);
        ed.addKind();
        if (c.kind >= 0) ed.pickKind(c.kind);
        // COMWAGA is "1" in every case, so the cases for kinds 10 and 12 put a second device on
        // the same port.
        ed.setValue("COMWAGA", "1");
        ed.setValue(c.name, c.value);
        QString message;
        // A refused save still ends editing.
        EXPECT_FALSE(ed.save(message)) << c.name;
        EXPECT_EQ(message, QString::fromUtf8(c.message));
        EXPECT_FALSE(ed.editing());
    }
    // Across all five refusals no parameter or history row was written.
    EXPECT_EQ(count("wr_params4"), rows);
    EXPECT_EQ(hist(), before);
}

} // namespace
