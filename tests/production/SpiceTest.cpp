// The spice issue station (kind 9) on the demo plant: scanned packages into the day's document of
// the destination, the produced assortment and production date on every row, the movement and
// stock card, reversals within the day's total, and the package code's layout.
#include "production/Spice.h"
#include "production/KindsFixture.h"

#include "core/Records.h"
#include "core/StationContext.h"
#include "db/Query.h"
#include "ops/Save.h"

using namespace wg;

namespace {

TEST(PackageCodeTest, TheAssortmentAndBatchStandWhereTheStationSays) {
    struct Case {
        const char* setting;
        const char* scanned;
        bool ok;
        const char* asort;
        const char* batch;
    };
    const Case cases[] = {
        {"1;4", "P501123P501", true, "P501", "123P501"},
        {"1;4", "  P501  ", true, "P501", ""},       // typed by hand: no batch
        {"3;4", "XXP502AB-7", true, "P502", "AB-7"}, // the start counts, not only the length
        {"3;4", "XXP50", false, "", ""},             // too short: refused with a message
        {"1;4", "P5", false, "", ""},                // the same at the start
        {"1;4",
         "P501"
         "123456789012345678901234",
         true, "P501", "12345678901234567890"}, // at most 20
        {"", "P503", true, "P503", ""},         // no layout: the whole code
        {"x;y", "P503", true, "P503", ""},
    };
    for (const Case& c : cases) {
        const PackageCode p = SplitPackageCode(PackageCodeLayout::parse(QString::fromLatin1(c.setting)),
                                               QString::fromLatin1(c.scanned));
        EXPECT_EQ(p.ok, c.ok) << c.setting << " " << c.scanned;
        EXPECT_EQ(p.asort, QLatin1String(c.asort)) << c.scanned;
        EXPECT_EQ(p.batch, QLatin1String(c.batch)) << c.scanned;
        EXPECT_EQ(p.error.isEmpty(), c.ok) << c.scanned;
    }
    EXPECT_TRUE(SplitPackageCode(PackageCodeLayout::parse("3;4"), "XXP50").error.contains("za krótki"));
}

class SpiceTest : public test::DemoStationTest {
protected:
    void SetUp() override {
        DemoStationTest::SetUp();
        if (HasFatalFailure()) return;
        station(9, {{"MSKAD", "04"}, {"MDOKAD", "R20"}, {"BCPRZP", "1;4"}});
    }
    void TearDown() override {
        s.reset();
        DemoStationTest::TearDown();
    }
    void open() {
        s = std::make_unique<SpiceStation>(q, stn);
        s->FormShow();
    }
    void enter(const QString& text) {
        s->setText(s->focus(), text);
        s->key(Qt::Key_Return);
    }
    // Scan, batch as scanned, weight, produced assortment: Enter in the last saves.
    void issue(const QString& code, const QString& weight, const QString& produced) {
        s->setFocus(Sp::Asort);
        enter(code);
        ASSERT_EQ(s->focus(), Sp::Partia) << lastNotice().toStdString();
        s->key(Qt::Key_Return);
        ASSERT_EQ(s->focus(), Sp::Brutto);
        enter(weight);
        ASSERT_EQ(s->focus(), Sp::AsortP);
        enter(produced);
    }
    double stock(const QString& asort) {
        return num("select rozchody from kama" + y() + " where typm=1 and magazyn='04' and asort='" + asort +
                   "' and rokmc='" + today.toString("yyyy.MM") + "'");
    }
    std::unique_ptr<SpiceStation> s;
};

TEST_F(SpiceTest, ScannedPackagesGoIntoTheDaysDocumentOfTheDestination) {
    const double before = stock("P501");
    open();
    EXPECT_EQ(s->text(Sp::Dokad), "R20");
    EXPECT_EQ(s->focus(), Sp::Asort);
    EXPECT_TRUE(s->documentNeeded());
    EXPECT_EQ(s->barcodeInfo(), "1;4  1;4");
    issue("P501123P501", "1.25", "D401");
    ASSERT_FALSE(s->documentNeeded()) << lastNotice().toStdString();
    const QString number = s->documentNumber();
    EXPECT_TRUE(number.startsWith("RW/04/")) << number.toStdString();
    EXPECT_EQ(s->text(Sp::Asort), "");
    EXPECT_EQ(s->focus(), Sp::Asort);
    issue("P502777P502", "3", "D402");
    const QString day = today.toString("dd.MM.yyyy");
    // Both rows: one document, the produced assortment and date, stamped as their own issue.
    EXPECT_EQ(count("wazenia", "numfak='" + number +
                                   "' and nr_term=9 and stanowisko='SW03' and skad='04' "
                                   "and dokad='R20' and nr_rw=numfak and nr_paczki_rw=nr_paczki "
                                   "and data_rw=data and data='" +
                                   day + "'"),
              2);
    EXPECT_EQ(str("select nr_zlec from wazenia where numfak='" + number + "' and asort='P501'"),
              "D401/" + day);
    EXPECT_EQ(str("select partia from wazenia where numfak='" + number + "' and asort='P502'"), "777P502");
    // Only the station's own rows were stamped.
    EXPECT_EQ(count("wazenia", "nr_rw='" + number + "'"), 2);
    EXPECT_EQ(count("wazenia", "nr_rw is not null and nr_term<>9"), 0);
    // Movement lines of the issue from the spice store, the stock card and the register.
    EXPECT_EQ(count("maga" + y(), "numfak='" + number + "' and rodz_dok='RW' and magazyn='04' and robr=2"),
              2);
    EXPECT_DOUBLE_EQ(stock("P501") - before, 1.25);
    EXPECT_DOUBLE_EQ(num("select ilosc from rejmag where numfak='" + number + "'"), 4.25);
    EXPECT_EQ(s->list().recordCount(), 2);
    EXPECT_EQ(s->list().str("NAZWAP").trimmed(), "Kiełbasa podwawelska");
    EXPECT_EQ(s->list().str("ASORTP").trimmed(), "D402");

    // Another destination has a document of its own; back to the first, the number continues.
    s->setFocus(Sp::Dokad);
    enter("R30");
    EXPECT_TRUE(s->documentNeeded());
    EXPECT_EQ(s->list().recordCount(), 0);
    issue("P503000P503", "0.5", "D401");
    EXPECT_NE(s->documentNumber(), number);
    s->setFocus(Sp::Dokad);
    enter("R20");
    EXPECT_EQ(s->documentNumber(), number);
    EXPECT_EQ(s->list().recordCount(), 2);
    s->FormClose();
    EXPECT_EQ(count("wr_params4", "stnwsk='SW03' and typ=9 and upper(pole)='MDOKAD' and pstring='R20'"), 1);
}

TEST_F(SpiceTest, RefusedIssuesSayWhyAndWriteNothing) {
    open();
    const int rows = count("wazenia");
    struct Case {
        const char* code;
        const char* weight;
        const char* produced;
        const char* message;
    } cases[] = {
        {"P501123P501", "0", "D401", "Cieżar musi być większy od zera"},
        {"P501123P501", "-2", "D401", "Cieżar musi być większy od zera"},
        {"P501123P501", "1.5", "", "Nieustalony asortyment do produkcji"},
        {"P501", "1.5", "D401", "Nieustalona partia"},
    };
    for (const Case& c : cases) {
        s->setFocus(Sp::Asort);
        enter(c.code);
        s->setText(Sp::Brutto, c.weight);
        s->setText(Sp::AsortP, c.produced);
        EXPECT_FALSE(s->SaveIssue()) << c.message;
        EXPECT_EQ(lastNotice(), QString::fromUtf8(c.message));
    }
    // A scanned code shorter than its layout is refused as it stands.
    s->setFocus(Sp::Asort);
    enter("P5");
    EXPECT_TRUE(lastNotice().contains("Kod paczki za krótki")) << lastNotice().toStdString();
    EXPECT_EQ(s->focus(), Sp::Asort);
    // An unknown assortment stays in its field.
    enter("X999ABC");
    EXPECT_EQ(s->label(Sp::Asort), "Brak odpowiednika w kartotece asortymentów");
    EXPECT_EQ(s->focus(), Sp::Asort);
    EXPECT_EQ(count("wazenia"), rows);
    EXPECT_EQ(count("licznikdok", "rdok='RW' and mag='04'"), 0);
}

TEST_F(SpiceTest, AReversalStaysWithinTheDaysTotalOfTheAssortment) {
    open();
    issue("P504100P504", "2", "D403");
    issue("P504100P504", "1", "D403");
    const QString number = s->documentNumber();
    const double issued = stock("P504");
    s->setFocus(Sp::Grid);
    s->selectRow(0); // the 2 kg
    EXPECT_EQ(s->hint(), " [ Storno ważenia: Delete ] ");
    ASSERT_TRUE(s->key(Qt::Key_Delete));
    EXPECT_EQ(count("wazenia", "numfak='" + number + "' and ilosc=-2 and nr_zlec='D403/" +
                                   today.toString("dd.MM.yyyy") + "' and partia='100P504' and nr_rw=numfak"),
              1)
        << lastNotice().toStdString();
    EXPECT_DOUBLE_EQ(stock("P504"), issued - 2);
    // 1 kg left of the day's 3: reversing the 2 kg again is refused, the 1 kg is not.
    s->selectRow(0);
    EXPECT_DOUBLE_EQ(s->list().number("ILOSC"), 2);
    EXPECT_FALSE(s->Storno());
    EXPECT_EQ(lastNotice(), "Nie można wystornować więcej niż było zważone");
    s->selectRow(1);
    EXPECT_DOUBLE_EQ(s->list().number("ILOSC"), 1);
    EXPECT_TRUE(s->Storno());
    // A reversal row itself is not reversed.
    s->selectRow(2);
    EXPECT_LT(s->list().number("ILOSC"), 0);
    EXPECT_FALSE(s->Storno());
    EXPECT_DOUBLE_EQ(num("select sum(ilosc) from wazenia where numfak='" + number + "'"), 0);
    EXPECT_DOUBLE_EQ(num("select sum(ilosc) from maga" + y() + " where numfak='" + number + "'"), 0);
}

// The key of a new row comes from its own insert: a row another station adds at once never takes
// the stamp.
TEST_F(SpiceTest, TheNewRowsKeyComesFromItsInsert) {
    TRekWaga rec;
    InitRW(rec, today, stn);
    rec.ASORT = "P505";
    rec.ILOSC = 1;
    rec.NUMFAK = "X/1";
    StationOps ops(q, stn, rec);
    qint64 klucz = 0;
    ASSERT_TRUE(ops.ZapisWazenia(klucz)) << q.LastError.toStdString();
    EXPECT_EQ(count("wazenia", "klucz=" + QString::number(klucz) + " and numfak='X/1' and asort='P505'"), 1);
    // Another station's row after it: the station's hook gets its own key, not the newest.
    SaveOptions o;
    o.wykaz = false;
    qint64 seen = 0;
    o.afterInsert = [&](qint64 k) {
        seen = k;
        Tdm other;
        EXPECT_TRUE(other.connectWith(db->options()));
        EXPECT_TRUE(other.RunSQL("insert into wazenia (numfak,asort,ilosc,data) values ('Y/1','P506',1,'" +
                                 today.toString("dd.MM.yyyy") + "')"));
        return q.RunSQL("update wazenia set nr_rw='X/1' where klucz=" + QString::number(k));
    };
    rec.SKAD = "04";
    rec.DOKAD = "R20";
    ops.UstalTypy(rec);
    rec.JM = "kg";
    const SaveResult r = ops.ZapiszWazenie(o);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.klucz, seen);
    EXPECT_EQ(count("wazenia", "nr_rw='X/1' and klucz=" + QString::number(seen)), 1);
    EXPECT_GT(num("select max(klucz) from wazenia"), double(seen));
}

} // namespace
