// The parameter store on the trade program's table PARAMETRY.
#include "db/Params.h"
#include "support/ScratchDb.h"

using namespace wg;

namespace {

// The primary key (LOKALIZACJA, SEKCJA, NAZWA) allows one row per name within a location and
// section, so a second write of a name updates that row.
class ParamsTest : public test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        exec(QStringLiteral(
            "create table PARAMETRY (LOKALIZACJA varchar(20) not null, SEKCJA varchar(40) not null, "
            "NAZWA varchar(40) not null, PDATA date, PTIME time, PFLOAT double precision, "
            "PINTEGER integer, PSTRING varchar(250), PBLOB blob sub_type 1, "
            "primary key (LOKALIZACJA, SEKCJA, NAZWA))"));
    }
};

TEST_F(ParamsTest, RoundTripsAreCaseInsensitiveInTheName) {
    // The table is still empty, so every read returns the default passed in.
    EXPECT_EQ(ReadParS(QStringLiteral("cenaewid"), QStringLiteral("CENA_1")), QStringLiteral("CENA_1"));
    EXPECT_EQ(ReadParI(QStringLiteral("RejZakupu"), 4), 4);
    EXPECT_DOUBLE_EQ(ReadParF(QStringLiteral("TolPartia"), kParGlobal, kParWrb, 10), 10);

    // The name is stored trimmed and upper-cased ("CENAEWID"), which is why any spelling reads it
    // back.
    ASSERT_TRUE(WriteParS(QStringLiteral(" cenaewid "), QStringLiteral("CENA_3")));
    EXPECT_EQ(ReadParS(QStringLiteral("CENAEWID"), QStringLiteral("CENA_1")), QStringLiteral("CENA_3"));
    EXPECT_EQ(q.ReadString(QStringLiteral("NAZWA"), QStringLiteral("select nazwa from parametry")),
              QStringLiteral("CENAEWID"));
    // Writing an empty string keeps the row. The later read returns empty, not the default.
    ASSERT_TRUE(WriteParS(QStringLiteral("cenaewid"), QString()));
    EXPECT_EQ(ReadParS(QStringLiteral("cenaewid"), QStringLiteral("CENA_1")), QString());

    ASSERT_TRUE(WriteParI(QStringLiteral("RejZakupu"), 12));
    EXPECT_EQ(ReadParI(QStringLiteral("rejzakupu"), 0), 12);
    ASSERT_TRUE(WriteParF(QStringLiteral("TolPartia"), QStringLiteral("global"), QStringLiteral("wrb"), 0.5));
    EXPECT_DOUBLE_EQ(ReadParF(QStringLiteral("TOLPARTIA"), kParGlobal, kParWrb, 10), 0.5);
    // Sections are apart.
    EXPECT_EQ(ReadParI(QStringLiteral("RejZakupu"), -1, QStringLiteral("ZAKUP")), -1);
}

TEST_F(ParamsTest, WriteKeepsTheOtherValueColumnsAndNullReadsAsEmpty) {
    ASSERT_TRUE(WriteParI(QStringLiteral("X"), 5));
    // The string is written into the same row as the integer 5, which survives. The apostrophe
    // comes back as a double quote.
    ASSERT_TRUE(WriteParS(QStringLiteral("X"), QStringLiteral("O'Brien")));
    EXPECT_EQ(ReadParI(QStringLiteral("X"), 0), 5);
    EXPECT_EQ(ReadParS(QStringLiteral("X"), {}), QStringLiteral("O\"Brien"));
    // The row exists: its empty float column reads as 0, not as the default.
    EXPECT_DOUBLE_EQ(ReadParF(QStringLiteral("X"), kParGlobal, kParWrb, 9), 0);
    // One row for X, which holds both values.
    EXPECT_EQ(q.ReadInteger(QStringLiteral("N"), QStringLiteral("select count(*) as n from parametry"), -1),
              1);
}

TEST_F(ParamsTest, ReadOfAMissingTableThrowsAndWriteReportsFailure) {
    exec(QStringLiteral("drop table PARAMETRY"));
    // A read from a missing table throws fb::Error. A write instead returns false and leaves its
    // error in q.LastError.
    EXPECT_THROW(ReadParS(QStringLiteral("X"), {}), fb::Error);
    EXPECT_FALSE(WriteParS(QStringLiteral("X"), QStringLiteral("v")));
    EXPECT_FALSE(q.LastError.isEmpty());
}

} // namespace
