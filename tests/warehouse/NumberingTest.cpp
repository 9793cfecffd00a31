// Document numbers: patterns, counter keys by period and warehouse, and the counter row.
#include "warehouse/Numbering.h"
#include "ops/OpsFixture.h"

#include "core/Records.h"
#include "core/State.h"
#include "db/Query.h"

using namespace wg;

TEST(Numbering, CounterFillsEveryPlaceholderKeepingItsLastDigits) {
    // [LICZn] fills in the counter zero-padded to n digits, keeping only its last n digits: 10000
    // in [LICZ4] gives 0000. Each placeholder is filled on its own, and a pattern without one
    // stays as it is.
    const struct {
        const char* pattern;
        int counter;
        const char* expected;
    } cases[] = {
        {"RW/05/24/[LICZ4]", 1, "RW/05/24/0001"},
        {"RW/[LICZ4]", 10000, "RW/0000"},
        {"[LICZ2]-[LICZ3]", 7, "07-007"},
        {"BEZ LICZNIKA", 5, "BEZ LICZNIKA"},
        {"", 3, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(applyCounter(QString::fromUtf8(c.pattern), c.counter), QString::fromUtf8(c.expected))
            << c.pattern;
}

namespace {
class NumberingDb : public test::OpsDbTest {
protected:
    int counter(const QString& where) {
        // Reads the counter of the first matching row, falling back to -1 when none exists.
        return q.ReadInteger(QStringLiteral("LICZNIK"),
                             QStringLiteral("select licznik from licznikdok where ") + where, -1);
    }
};
} // namespace

TEST_F(NumberingDb, MonthlyPatternStartsAtOneAndCountsOnInOneRow) {
    TRekWaga rw;
    // Dates fall in tradeYear(), and yy is its last two digits.
    const QDate may(tradeYear(), 5, 14);
    const QString yy = QString::number(tradeYear()).right(2);
    EXPECT_EQ(DajNrDokum(q, rw, QStringLiteral("RW"), QStringLiteral("M01"), may), "RW/05/" + yy + "/0001");
    EXPECT_EQ(rw.NUMFAK, "RW/05/" + yy + "/0001");
    EXPECT_EQ(DajNrDokum(q, rw, QStringLiteral("RW"), QStringLiteral("M01"), may), "RW/05/" + yy + "/0002");
    EXPECT_EQ(count(QStringLiteral("LICZNIKDOK")), 1);
    // Both numbers came from this single row: name RW plus month plus yy, type M, warehouse _.
    const DataSet row = q.Open(QStringLiteral("select * from licznikdok where typ='M'"));
    EXPECT_EQ(row.str("NAZWA"), "RW05" + yy);
    EXPECT_EQ(row.str("TYP"), "M");
    EXPECT_EQ(row.str("TYPLICZ"), "");
    EXPECT_EQ(row.str("MAG"), "_");
    EXPECT_EQ(row.integer("LICZNIK"), 2);
    EXPECT_EQ(row.integer("MC"), 5);
    // A code typed in lower case finds the pattern; the period is read for the code as given only.
    EXPECT_EQ(DajNrDokum(q, rw, QStringLiteral("RW"), QStringLiteral("m01"), may), "RW/05/" + yy + "/0001");
    EXPECT_EQ(
        count(QStringLiteral("LICZNIKDOK"), "nazwa='RW" + QString::number(tradeYear()) + "' and typ='R'"), 1);
    // Another month is another counter.
    EXPECT_EQ(DajNrDokum(q, rw, QStringLiteral("RW"), QStringLiteral("M01"), may.addMonths(1)),
              "RW/06/" + yy + "/0001");
}

TEST_F(NumberingDb, WarehouseInPatternCountsPerWarehouseDailyPatternPerDay) {
    TRekWaga rw;
    const QDate d(tradeYear(), 3, 2);
    const QString y4 = QString::number(tradeYear());
    // The M02 pattern holds the warehouse and a five-digit counter, and its row is keyed by mag
    // M02 and a yearly R row.
    EXPECT_EQ(DajNrDokum(q, rw, QStringLiteral("PW"), QStringLiteral("M02"), d), "PW/M02/" + y4 + "/00001");
    EXPECT_EQ(counter("mag='M02' and nazwa='PW" + y4 + "' and typ='R'"), 1);
    // Daily pattern: the day is part of the key.
    EXPECT_EQ(DajNrDokum(q, rw, QStringLiteral("RW"), QStringLiteral("K02"), d), "RW/0203/001");
    EXPECT_EQ(DajNrDokum(q, rw, QStringLiteral("RW"), QStringLiteral("K02"), d), "RW/0203/002");
    EXPECT_EQ(DajNrDokum(q, rw, QStringLiteral("RW"), QStringLiteral("K02"), d.addDays(1)), "RW/0303/001");
}

TEST_F(NumberingDb, PurchaseUsesStoredPatternAndRegisterHandModeItsOwnForm) {
    TRekWaga rw;
    // RejZakupu 3 enters both the PZ number and the row's rej, and the row has typlicz S.
    st().plant.RejZakupu = 3;
    const QDate d(tradeYear(), 5, 14);
    const QString yy = QString::number(tradeYear()).right(2);
    EXPECT_EQ(DajNrDokum(q, rw, QStringLiteral("PZ"), QStringLiteral("M01"), d), "PZ/3/" + yy + "/0001");
    EXPECT_EQ(counter("rdok='PZ' and rej=3 and typlicz='S'"), 1);
    rw.MAGAZYN = QStringLiteral("01");
    // Six WZ numbers with the last argument true come first, so the seventh ends in 0007. It has
    // the form WZ/yy, month 05, warehouse 01, four digits, and is also stored in NR_ZAMOW.
    for (int i = 0; i < 6; ++i)
        DajNrDokum(q, rw, QStringLiteral("WZ"), QStringLiteral("01"), d, true);
    EXPECT_EQ(DajNrDokum(q, rw, QStringLiteral("WZ"), QStringLiteral("01"), d, true),
              "WZ/" + yy + "05010007");
    EXPECT_EQ(rw.NR_ZAMOW, "WZ/" + yy + "05010007");
}

TEST_F(NumberingDb, EmptyPatternGivesNoNumberAndFailedCounterWriteGivesNone) {
    TRekWaga rw;
    const QDate d(tradeYear(), 5, 14);
    // P01 gives an empty pattern, so the number is empty.
    EXPECT_EQ(DajNrDokum(q, rw, QStringLiteral("RW"), QStringLiteral("P01"), d), "");
    // The counter table refuses writes: no number is handed out.
    exec(QStringLiteral("create exception e_test 'zablokowane'"));
    exec(
        QStringLiteral("create trigger t_block for licznikdok before update as begin exception e_test; end"));
    exec(QStringLiteral(
        "create trigger t_block2 for licznikdok before insert as begin exception e_test; end"));
    // The failed write gives an empty number and leaves NUMFAK unset.
    EXPECT_EQ(DajNrDokum(q, rw, QStringLiteral("RW"), QStringLiteral("M01"), d), "");
    EXPECT_TRUE(rw.NUMFAK.isEmpty());
}
