// Station key and kinds, title, year tables, weights, weight barcodes and the screen bindings.
#include "core/Station.h"
#include "core/Barcode.h"
#include "core/Bindings.h"
#include "core/Dates.h"
#include "core/Notice.h"
#include "core/State.h"
#include "core/StationContext.h"
#include "core/Text.h"

#include <gtest/gtest.h>

using namespace wg;

namespace {

// Collects every notice passed to it so tests can count them and read their lines, instead of
// showing them.
struct Recorder : NoticePresenter {
    std::vector<NoticeView> shown;
    bool present(const NoticeView& v) override {
        shown.push_back(v);
        return false;
    }
};

// Fixture shared by the station, barcode and binding tests. It works on the global state reached
// through st() and on one StationContext per test.
class Station : public ::testing::Test {
protected:
    std::shared_ptr<Recorder> notices = std::make_shared<Recorder>();
    StationContext stn;
    // Clears the global state and the notice queue first, so that nothing set by an earlier test
    // leaks into this one. Then it installs the recorder and rebuilds the kinds list.
    void SetUp() override {
        resetState();
        resetNotices();
        setNoticePresenter(notices);
        // The kinds list is rebuilt for this build because FindKind and the KindsOfThisBuild
        // checks read st().StationKinds.
        st().StationKinds = BuildStationKinds();
    }
    // Resets again so that plant settings changed here (BC, BB29, mKrtSzukPocz) do not reach the
    // next test.
    void TearDown() override {
        resetState();
        resetNotices();
    }
};

TEST_F(Station, KeyWhereAndInsertPrefix) {
    // The key is padded to two digits after the letters and cut to four characters. For example
    // "SW7" becomes "SW07" and "SW123" becomes "SW12".
    const std::pair<const char*, const char*> keys[] = {
        {"SW7", "SW07"}, {"SW07", "SW07"}, {"SW1", "SW01"}, {"SW12", "SW12"}, {"SW123", "SW12"}};
    for (const auto& [id, key] : keys) {
        stn.Stnwsk = QLatin1String(id);
        EXPECT_EQ(StationKey(stn), QLatin1String(key)) << id;
    }
    stn.Stnwsk = QStringLiteral("SW1");
    stn.TypStnwsk = 10;
    // The where clause uses the padded key, not the text as typed.
    EXPECT_EQ(StationWhere(stn), QStringLiteral("where stnwsk='SW01' and typ=10"));
    EXPECT_EQ(StationInsertPrefix(stn),
              QStringLiteral("update or insert into wr_params4 "
                             "(stnwsk,typ,pole,tp,pinteger,pfloat,pstring,pblob) values "
                             "('SW01',10,"));
    // A single quote in the station id is turned into a double quote before it is put inside the
    // quoted SQL literal.
    stn.Stnwsk = QStringLiteral("SW'1");
    EXPECT_EQ(StationWhere(stn), QStringLiteral("where stnwsk='SW\"1' and typ=10"));
}

// Kinds are listed by their numeric codes. An entry is the code right-aligned in two characters, a
// dot, then the name.
TEST_F(Station, KindsOfThisBuild) {
    // The entries of the kinds enabled, in order of code; unknown codes are left out.
    EXPECT_EQ(KindEntries({12, 0, 10, 1, 11}),
              (QStringList{QStringLiteral(" 0.Wydawka detal."), QStringLiteral(" 1.Obrót wewnętrzny"),
                           QStringLiteral("10.Obrót wewnętrzny (W)"),
                           QStringLiteral("12.Weryfikacja pojemników")}));
    EXPECT_EQ(KindEntry(3), QStringLiteral(" 3.Zakup półtusz wp."));
    EXPECT_EQ(KindEntry(9), QStringLiteral(" 9.Rozchód przypraw"));
    // Code 11 has no entry, so KindEntries drops it and KindEnabled reports it off.
    EXPECT_TRUE(KindEntry(11).isEmpty());
    // KindCode reads the leading number back from an entry. This only works because no name
    // contains digits.
    for (int k : KnownKinds())
        EXPECT_EQ(KindCode(KindEntry(k)), k) << "the names hold no digits: " << k;
    // This build's list follows its setting.
    EXPECT_EQ(st().StationKinds, KindEntries(EnabledKinds()));
    for (int k : {0, 1, 10, 12})
        EXPECT_TRUE(KindEnabled(k)) << k;
    EXPECT_FALSE(KindEnabled(11));

    st().StationKinds = KindEntries({0, 1, 10, 12});
    // FindKind returns the index within st().StationKinds, not the code. Here 10 sits at index 2,
    // after 0 and 1.
    EXPECT_EQ(FindKind(10), 2);
    EXPECT_EQ(st().StationKinds[FindKind(10)], QStringLiteral("10.Obrót wewnętrzny (W)"));
    EXPECT_EQ(FindKind(0), 0);
    EXPECT_EQ(FindKind(12), 3);
    // Any code not in the current list gives -1.
    EXPECT_EQ(FindKind(2), -1);
    st().StationKinds = KindEntries(KnownKinds());
    EXPECT_EQ(FindKind(2), 2);
    EXPECT_EQ(FindKind(9), 9);
    // With every known kind listed, codes 0 to 10 sit at their own index. Because 11 is missing,
    // 12 moves down to index 11.
    EXPECT_EQ(FindKind(12), 11);
    EXPECT_EQ(KindCode(QStringLiteral("10.Obrót wewnętrzny (W)")), 10);
    EXPECT_EQ(KindCode(QStringLiteral(" 0.Wydawka detal.")), 0);
    // On an empty list every lookup fails with -1.
    st().StationKinds.clear();
    EXPECT_EQ(FindKind(0), -1);
    const QStringList items{QStringLiteral("SW01 pierwsza"), QStringLiteral("SW12 druga")};
    // Matches the code at the start of a combo item and returns that item's row. "SW3" matches no
    // item and gives -1.
    EXPECT_EQ(SelectComboByCode(items, QStringLiteral("SW12")), 1);
    EXPECT_EQ(SelectComboByCode(items, QStringLiteral("SW3")), -1);
}

TEST_F(Station, TitleText) {
    TitleInputs in;
    in.programName = QStringLiteral("Wagorinal.exe");
    in.rodzajPracy = QStringLiteral(" 1.Obrót wewnętrzny");
    in.stnwsk = QStringLiteral("SW01");
    // The parts of the title are separated by runs of five blanks.
    const QString five = Blanks(5);
    EXPECT_EQ(TitleText(in), QStringLiteral("Wagorinal.exe  v. 1.6.3 [23.107]") + five + in.rodzajPracy +
                                 five + QStringLiteral("Stanowisko: SW01") + five +
                                 QStringLiteral(" Waga: RadWag (COM1,9600,8,1,N)"));
    // The protocol number, together with the s20 flag, picks the scale name. The port tuple
    // supplies the COM number, speed, data bits, stop bits and parity shown in brackets.
    in.protocol = 6;
    in.s20 = true;
    in.port = {QStringLiteral("3"), QStringLiteral("19200"), 7, 2, QStringLiteral("E")};
    EXPECT_TRUE(TitleText(in).endsWith(QStringLiteral(" Waga: Soehnle-S20 (COM3,19200,7,2,E)")));
    in.protocol = 9;
    EXPECT_TRUE(TitleText(in).endsWith(QStringLiteral(" Waga: AxisBA (COM3,19200,7,2,E)")));

    // The StationContext overload takes the program name from global state and the protocol and
    // port from the station. Fields left unset fall back to 9600,8,1,N.
    st().ProgramName = QStringLiteral("wagorinal");
    stn.Stnwsk = QStringLiteral("SW02");
    stn.ProtokWagi = 2;
    stn.par.COMWAGA = QStringLiteral("4");
    EXPECT_TRUE(TitleText(stn).startsWith(QStringLiteral("wagorinal  v.")));
    EXPECT_TRUE(
        TitleText(stn).endsWith(QStringLiteral("Stanowisko: SW02      Waga: Axis (COM4,9600,8,1,N)")));
}

TEST_F(Station, YearTablesSearchPatternAndPlNumber) {
    stn.DataDok = QDate(2024, 3, 1);
    // Each table name is a stem plus the four-digit year of the date passed in.
    EXPECT_EQ(KartasName(stn, QDate(2023, 5, 1)), QStringLiteral("Kartas2023"));
    EXPECT_EQ(KartasName(stn), QStringLiteral("Kartas2024"));
    // When the date is kDate0, or no date is given, the year comes from stn.DataDok, which is 2024
    // here.
    EXPECT_EQ(MagaName(stn, kDate0), QStringLiteral("Maga2024"));
    EXPECT_EQ(KaMaName(stn, QDate(2025, 1, 1)), QStringLiteral("KaMa2025"));

    // When mKrtSzukPocz is set, the pattern matches only from the start of the text. When it is
    // clear, the pattern matches anywhere in the text. In both cases a quote becomes a double
    // quote.
    st().plant.mKrtSzukPocz = true;
    EXPECT_EQ(LikePattern(QStringLiteral("O'B")), QStringLiteral(" like 'O\"B%' "));
    st().plant.mKrtSzukPocz = false;
    EXPECT_EQ(LikePattern(QStringLiteral("O'B")), QStringLiteral(" like '%O\"B%' "));

    // Only the digits are kept and padded with zeros to twelve. "PL 12-345" gives 12345, which
    // becomes "PL000000012345".
    EXPECT_EQ(PlNumber(QStringLiteral("PL 12-345")), QStringLiteral("PL000000012345"));
    // Fourteen digits are cut to the first twelve.
    EXPECT_EQ(PlNumber(QStringLiteral("12345678901234")), QStringLiteral("PL123456789012"));
    EXPECT_EQ(PlNumber(QString()), QStringLiteral("PL000000000000"));
}

TEST_F(Station, RoundingOfWeights) {
    struct Case {
        int nbround, nrnd;
        double x, expected;
    } cases[] = {
        {1, 1, 12.35, 12.4},      {1, 1, -12.35, -12.4},   {1, 2, 1.005, 1.01}, {2, 1, 12.3456, 12.3},
        {2, 1, -12.39, -12.3},    {2, 3, 12.3456, 12.345}, {2, 1, 12, 12},      {2, 3, 0.000015, 0},
        {3, 1, 12.3456, 12.3456}, {0, 1, 1.99, 1.99},
    };
    // NBROUND selects the method. 1 rounds half away from zero, so 1.005 becomes 1.01 despite its
    // binary form. 2 truncates toward zero, so -12.39 becomes -12.3. 0 and 3 leave the value as it
    // is. NRND is the number of decimals.
    for (const auto& c : cases) {
        stn.par.NBROUND = c.nbround;
        stn.par.NRND = c.nrnd;
        EXPECT_DOUBLE_EQ(RoundWeight(stn, c.x), c.expected) << c.nbround << " " << c.nrnd << " " << c.x;
    }
    stn.par.NRND = 1;
    // TruncWeight cuts to NRND decimals whatever NBROUND is set to.
    EXPECT_DOUBLE_EQ(TruncWeight(stn, 12.3456), 12.3);
}

// BC: length 13, 3 decimals, assortment 3..6, batch 7..8, weight 9..12.
// BC29: length 13, 2 decimals, assortment 3..7, weight 8..12.
class Barcodes : public Station {
protected:
    void SetUp() override {
        Station::SetUp();
        // Both layouts are installed after the base SetUp, because SetUp resets the plant
        // settings.
        st().plant.BC = ParseBarcodeLayout(QStringLiteral("DL:13MP:03AP:03AK:06PP:07PK:08CP:09CK:12"));
        st().plant.BC29 = ParseBarcodeLayout(QStringLiteral("DL:13MP:02AP:03AK:07CP:08CK:12"));
    }
    // Worked example with BC. Characters 3..6 are "0123", giving code "123". Characters 7..8 are
    // "45". Characters 9..12 are "1250", and 1250/1000 gives 1.25. The last digit, 3, is the
    // EAN-13 check digit.
    const QString own = QStringLiteral("2001234512503");
    // Worked example with BC29. Characters 3..7 are "00456", giving "456". Characters 8..12 are
    // "01250", and 1250/100 gives 12.5. The check digit is 4.
    const QString code29 = QStringLiteral("2900456012504");
};

TEST_F(Barcodes, LayoutText) {
    const BarcodeLayout& bc = st().plant.BC;
    EXPECT_EQ(bc.DL, 13);
    EXPECT_EQ(bc.PP, 7);
    // A key that is absent from the layout text leaves its field at 0.
    EXPECT_EQ(st().plant.BC29.PP, 0) << "a layout without PP: gives 0";
    EXPECT_EQ(BarcodeLayoutText(bc, true), QStringLiteral("DL:13MP:03AP:03AK:06PP:07PK:08CP:09CK:12"));
    EXPECT_EQ(BarcodeLayoutText(st().plant.BC29, false), QStringLiteral("DL:13MP:02AP:03AK:07CP:08CK:12"));
    // Each value is read as a leading integer. "1x" gives 1, "-1" keeps its sign, and "ab" gives
    // 0.
    const BarcodeLayout odd = ParseBarcodeLayout(QStringLiteral("DL:1xMP:-1AP:abCK:7"));
    EXPECT_EQ(odd.DL, 1);
    EXPECT_EQ(odd.MP, -1);
    EXPECT_EQ(odd.AP, 0);
    EXPECT_EQ(odd.CK, 7);
}

TEST_F(Barcodes, FieldsOfOwnAnd29Codes) {
    // These are assertions because every field check below needs codes that are valid.
    ASSERT_EQ(Ean13Check(own), 3);
    ASSERT_EQ(Ean13Check(code29), 4);
    EXPECT_TRUE(BarcodeValid(own));
    EXPECT_EQ(BarcodeCode(own), QStringLiteral("123"));
    EXPECT_EQ(BarcodeBatch(own), QStringLiteral("45"));
    EXPECT_DOUBLE_EQ(BarcodeWeight(own), 1.25);

    // Without BB29 a code beginning "29" is read with BC.
    EXPECT_EQ(BarcodeCode(code29), QStringLiteral("45"));
    EXPECT_EQ(BarcodeBatch(code29), QStringLiteral("60"));
    EXPECT_DOUBLE_EQ(BarcodeWeight(code29), 1.25);

    // Once BB29 is set, codes starting with "29" are decoded with the BC29 layout, which has no
    // batch part.
    st().plant.BB29 = true;
    EXPECT_TRUE(IsCode29(code29));
    EXPECT_FALSE(IsCode29(own));
    EXPECT_TRUE(BarcodeValid(code29));
    EXPECT_EQ(BarcodeCode(code29), QStringLiteral("456"));
    EXPECT_EQ(BarcodeBatch(code29), QString());
    EXPECT_DOUBLE_EQ(BarcodeWeight(code29), 12.5);
}

TEST_F(Barcodes, Validity) {
    // Any length other than DL is invalid. So is a wrong check digit: "…501" fails where 3 is
    // expected.
    EXPECT_FALSE(BarcodeValid(own + QStringLiteral("3"))) << "one character longer than DL";
    EXPECT_FALSE(BarcodeValid(QStringLiteral("2001234512501")));
    EXPECT_FALSE(BarcodeValid(QString()));
    // Even with DL set to 0, the empty string is still not accepted.
    st().plant.BC.DL = 0;
    EXPECT_FALSE(BarcodeValid(QString()));
}

TEST_F(Barcodes, NoBatchPositionsAndFewDecimals) {
    st().plant.BC.PP = 0;
    EXPECT_EQ(BarcodeBatch(own), QString());
    st().plant.BC.MP = 0; // the divisor stays 10
    // The weight is 1250/10, which is 125, because MP 0 does not turn into a divisor of 1.
    EXPECT_DOUBLE_EQ(BarcodeWeight(own), 125);
    // The format pairs the divisor with a number pattern and a decimal count. MP 3 gives 1000 and
    // "0.000".
    const WeightFormat f0 = BarcodeFormat();
    EXPECT_DOUBLE_EQ(f0.divisor, 10);
    EXPECT_EQ(f0.format, QStringLiteral("0.0"));
    st().plant.BC.MP = 3;
    const WeightFormat f3 = BarcodeFormat();
    EXPECT_DOUBLE_EQ(f3.divisor, 1000);
    EXPECT_EQ(f3.format, QStringLiteral("0.000"));
    EXPECT_EQ(f3.decimals, 3);
    // Maps the numeric barcode setting to a symbology.
    EXPECT_EQ(BarcodeKind(0), BarcodeSymbology::Code93);
    EXPECT_EQ(BarcodeKind(1), BarcodeSymbology::Code128A);
    EXPECT_EQ(BarcodeKind(2), BarcodeSymbology::Ean128A);
    EXPECT_EQ(BarcodeKind(7), BarcodeSymbology::Interleaved2of5);
}

// A station window with plain fields.
class Bindings : public Station {
protected:
    // Creates a field, binds it into the given slot, and returns it so the test can read what the
    // code under test wrote.
    std::shared_ptr<PlainField> field(FieldRef& slot, const QString& text = {}) {
        auto f = std::make_shared<PlainField>(text);
        slot = f;
        return f;
    }
};

TEST_F(Bindings, NetWeightFromGrossAndTare) {
    ScreenBindings& b = stn.Bindings;
    auto brutto = field(b.Brutto), tara = field(b.Tara), netto = field(b.Netto);
    struct Case {
        const char* gross;
        const char* tare;
        const char* grossShown;
        const char* netShown;
    } cases[] = {
        {" 12,37", "2.1", "      12.3", "      10.2"}, // truncated to one decimal
        {"5", "7", "       5.0", ""},                  // no net when tare exceeds gross
        {"", "1", "", ""},                             // gross 0 is shown empty
        {"abc", "", "", ""},
        {"123456789.25", "0", "23456789.2", "23456789.2"}, // a longer text keeps its last ten characters
    };
    // NBROUND 2 with NRND 1 truncates to one decimal. Gross " 12,37" therefore becomes 12.3, with
    // the comma accepted as a decimal point. The net is 12.3 - 2.1 = 10.2, shown right-aligned in
    // ten characters.
    stn.par.NBROUND = 2;
    stn.par.NRND = 1;
    for (const auto& c : cases) {
        brutto->setText(QLatin1String(c.gross));
        tara->setText(QLatin1String(c.tare));
        netto->setText(QStringLiteral("old"));
        // Rewrites the gross field and either overwrites the net field or clears it. "old" is
        // never left in place.
        NadwazkaExit(stn);
        EXPECT_EQ(brutto->text(), QLatin1String(c.grossShown)) << c.gross;
        EXPECT_EQ(netto->text(), QLatin1String(c.netShown)) << c.gross;
    }
    // The routine records its name in the global trace.
    EXPECT_EQ(st().Trace.routine, QStringLiteral("NadwazkaExit"));
    EXPECT_TRUE(notices->shown.empty());
}

TEST_F(Bindings, NetWeightNeedsAllThreeFields) {
    ScreenBindings& b = stn.Bindings;
    // Tara is left unbound, so the routine posts exactly one notice and leaves both fields as they
    // were.
    auto brutto = field(b.Brutto, QStringLiteral("12")), netto = field(b.Netto, QStringLiteral("x"));
    NadwazkaExit(stn);
    ASSERT_EQ(notices->shown.size(), 1u);
    EXPECT_EQ(notices->shown[0].lines,
              QStringList{QStringLiteral("Nieustalone pBrutto lub pNetto dla NadwazkaExit")});
    EXPECT_EQ(brutto->text(), QStringLiteral("12"));
    EXPECT_EQ(netto->text(), QStringLiteral("x"));
}

TEST_F(Bindings, FieldsIntoTheCurrentRecord) {
    ScreenBindings& b = stn.Bindings;
    // The code keeps only its leading integer. " 123abc" gives 123, and "abc" gives 0.
    field(b.Kod, QStringLiteral(" 123abc"));
    field(b.Dokad, QStringLiteral("M01"));
    field(b.Netto, QStringLiteral("  12,5"));
    field(b.Asort, QStringLiteral("A100"));
    field(b.Partia, QStringLiteral("045A100"));
    field(b.Nr_Tatu, QStringLiteral("PL1"));
    field(b.Nr_Zlec, QStringLiteral("Z/7"));
    field(b.Data)->setDate(QDate(2024, 2, 14));
    // Fields with no binding leave the current record's value untouched.
    stn.RekWaga.SKAD = QStringLiteral("keep"); // Skad is not bound
    EXPECT_TRUE(Wpisz2RW(stn));
    const TRekWaga& r = stn.RekWaga;
    EXPECT_EQ(r.KOD, 123);
    EXPECT_EQ(r.SKAD, QStringLiteral("keep"));
    EXPECT_EQ(r.DOKAD, QStringLiteral("M01"));
    EXPECT_DOUBLE_EQ(r.ILOSC, 12.5);
    EXPECT_EQ(r.ASORT, QStringLiteral("A100"));
    EXPECT_EQ(r.PARTIA, QStringLiteral("045A100"));
    EXPECT_EQ(r.NR_TATU, QStringLiteral("PL1"));
    EXPECT_EQ(r.NR_ZLEC, QStringLiteral("Z/7"));
    EXPECT_EQ(r.DATA, QDate(2024, 2, 14));
    EXPECT_EQ(st().Trace.routine, QStringLiteral("Wpisz2RW"));

    // Unreadable code or weight text becomes 0 and is still accepted.
    b.Kod->setText(QStringLiteral("abc"));
    b.Netto->setText(QStringLiteral("brak"));
    EXPECT_TRUE(Wpisz2RW(stn));
    EXPECT_EQ(r.KOD, 0);
    EXPECT_DOUBLE_EQ(r.ILOSC, 0);

    // A code that is not an integer is refused with a notice; the record keeps its code.
    stn.RekWaga.KOD = 55;
    // A malformed sign makes the routine return false and post one notice quoting the text. KOD
    // keeps its earlier value.
    b.Kod->setText(QStringLiteral("--7"));
    EXPECT_FALSE(Wpisz2RW(stn));
    EXPECT_EQ(r.KOD, 55);
    ASSERT_EQ(notices->shown.size(), 1u);
    EXPECT_TRUE(notices->shown[0].lines.join(u' ').contains(QStringLiteral("--7")));

    // Once all bindings are cleared, the record is accepted and keeps its values.
    b.clearEntries();
    stn.RekWaga.ASORT = QStringLiteral("x");
    EXPECT_TRUE(Wpisz2RW(stn));
    EXPECT_EQ(r.ASORT, QStringLiteral("x"));
}

TEST_F(Bindings, IncrementBeforeSlash) {
    struct Case {
        const char* before;
        const char* after;
    } cases[] = {{"12/5", "13/5"}, {"12/56789012345", "13/567890123"},
                 {"125", "125"},   {"/5", "1/5"},
                 {"-3/1", "-2/1"}, {"--/5", "--/5"}};
    // The number before the first slash is increased by one. An empty number counts as 0, so "/5"
    // becomes "1/5". Text without a slash is left unchanged. A long result is cut to twelve
    // characters.
    auto tatu = field(stn.Bindings.Nr_Tatu);
    for (const auto& c : cases) {
        tatu->setText(QLatin1String(c.before));
        IncrementBeforeSlash(stn);
        EXPECT_EQ(tatu->text(), QLatin1String(c.after)) << c.before;
    }
    // Only "--/5" could not be read. It is left as it was and reported.
    EXPECT_EQ(notices->shown.size(), 1u) << "the bad number was reported";
    stn.Bindings.Nr_Tatu.reset();
    IncrementBeforeSlash(stn); // no binding: nothing happens
}

} // namespace
