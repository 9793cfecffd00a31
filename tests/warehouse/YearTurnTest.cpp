// Documents on 31 December and on 1 January: the year's counters, year tables and month keys change
// at the turn of the year, and each document stays whole in its own year.
#include "ops/OpsFixture.h"
#include "ops/Save.h"

#include "core/Records.h"
#include "core/StationContext.h"
#include "db/Query.h"

using namespace wg;

namespace {

class YearTurnTest : public test::OpsDbTest {
protected:
    int tradeYear() const override { return 2025; } // tables of 2024 and 2025
    QDate tradeDay() const override { return QDate(2024, 12, 31); }
    void SetUp() override {
        OpsDbTest::SetUp();
        if (HasFatalFailure()) return;
        // The assortment cards of the year before, as the trade program carries them over.
        exec("insert into kartas2024 select * from kartas2025");
        ops = std::make_unique<StationOps>(q, stn);
    }
    // A weighing from `skad` to the department: a new document or one more line of the last.
    QString save(const QString& skad, double ilosc, bool newDoc) {
        TRekWaga& rw = stn.RekWaga;
        const QString numfak = rw.NUMFAK;
        const int package = rw.NR_PACZKI;
        fill(rw, stn, skad, "P01", "WOL01", ilosc);
        if (!newDoc) {
            rw.NUMFAK = numfak;
            rw.NR_PACZKI = package;
        }
        ops->UstalTypy();
        SaveOptions o;
        o.newDocument = newDoc;
        const SaveResult r = ops->ZapiszWazenie(o);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return rw.NUMFAK;
    }
    std::unique_ptr<StationOps> ops;
};

} // namespace

TEST_F(YearTurnTest, CountersYearTablesAndMonthsChangeBetween31DecemberAnd1January) {
    // M01 numbers per month ([RDOK]/[MC]/[ROK2]/[LICZ4]), M02 per year ([RDOK]/[MAG]/[ROK4]/[LICZ5]).
    const QString m01Old = save("M01", 5, true);
    EXPECT_EQ(save("M01", 2, false), m01Old);
    const QString m02Old = save("M02", 3, true);
    stn.DataDok = QDate(2025, 1, 1);
    const QString m01New = save("M01", 7, true);
    const QString m02New = save("M02", 4, true);
    EXPECT_EQ(m01Old, "RW/12/24/0001");
    EXPECT_EQ(m02Old, "RW/M02/2024/00001");
    EXPECT_EQ(m01New, "RW/01/25/0001");
    EXPECT_EQ(m02New, "RW/M02/2025/00001");

    // A counter of each year (and month), none carried over.
    EXPECT_EQ(count("LICZNIKDOK", "rok=2024 and nazwa='RW1224' and licznik=1"), 1);
    EXPECT_EQ(count("LICZNIKDOK", "rok=2024 and nazwa='RW2024' and mag='M02' and licznik=1"), 1);
    EXPECT_EQ(count("LICZNIKDOK", "rok=2025 and nazwa='RW0125' and licznik=1"), 1);
    EXPECT_EQ(count("LICZNIKDOK", "rok=2025 and nazwa='RW2025' and mag='M02' and licznik=1"), 1);

    // Movement lines, stock cards and registers in the tables and months of their document date.
    EXPECT_EQ(count("MAGA2024", "rokmc='2024.12'"), 3);
    EXPECT_EQ(count("MAGA2024", "rokmc<>'2024.12'"), 0);
    EXPECT_EQ(count("MAGA2025", "rokmc='2025.01'"), 2);
    EXPECT_EQ(count("MAGA2025", "rokmc<>'2025.01'"), 0);
    EXPECT_DOUBLE_EQ(num("select rozchody from kama2024 where magazyn='M01' and asort='WOL01'"), 7);
    EXPECT_DOUBLE_EQ(num("select rozchody from kama2025 where magazyn='M01' and asort='WOL01'"), 7);
    EXPECT_EQ(count("KAMA2024", "rokmc<>'2024.12'"), 0);
    EXPECT_EQ(count("REJMAG", "rokmc='2024.12'"), 2);
    EXPECT_EQ(count("REJMAG", "rokmc='2025.01'"), 2);
    // A batch's day counts from 1 January of its own document year.
    EXPECT_EQ(q.ReadString("D", "select cast(data_part as varchar(10)) as d from wazenia where numfak='" +
                                    m01New + "'"),
              "2025-02-15");

    for (int year : {2024, 2025}) {
        const QStringList bad = test::checkInvariants(q, year);
        EXPECT_TRUE(bad.isEmpty()) << year << ": " << bad.join('\n').toStdString();
    }
}
