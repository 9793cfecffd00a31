// The trade program's test database: its objects for two years, the key trigger, package numbers,
// the price procedure, the old state, re-running, and the script runner's failure report.
#include "core/State.h"
#include "support/TradeDb.h"

using namespace wg;

namespace {

constexpr int kYear = 2024;

class TradeObjects : public test::TradeDbTest {
protected:
    int tradeYear() const override { return kYear; }
};

TEST_F(TradeObjects, EveryTableExistsForBothYearsWithItsKeyColumns) {
    for (const QString& t : trade::commonTables())
        EXPECT_TRUE(tableExists(t)) << t.toStdString();
    for (int y : {kYear - 1, kYear}) {
        for (const QString& t : trade::yearTables(y))
            EXPECT_TRUE(tableExists(t)) << t.toStdString();
        EXPECT_TRUE(procedureExists(QStringLiteral("P_CENNIK%1").arg(y)));
    }
    EXPECT_FALSE(tableExists(QStringLiteral("MAGA%1").arg(kYear + 1)));
    EXPECT_TRUE(procedureExists(QStringLiteral("PNEWKLUCZYK")));
    EXPECT_TRUE(generatorExists(QStringLiteral("GNKL_WAZENIA")));
    EXPECT_TRUE(generatorExists(QStringLiteral("GEN_KLUCZYK")));
    // Columns the terminal's statements name.
    const std::vector<std::pair<const char*, const char*>> columns = {
        {"ZAMSPRZ", "NR_PACZKI"},   {"ZZAMSPRZ", "NR_PACZKI"},   {"REJMAG", "KOD"},
        {"KIERUNKI", "VPARTIE"},    {"KARTOD", "KOD_KRAJU"},     {"OBCYAS", "KOD_EAN"},
        {"JM", "CZY_KG"},           {"ZLEC_OBR", "ASORT_WG"},    {"ETYKIETY", "TEMP_DO"},
        {"REJZAK", "VAT_23"},       {"WAZENIA", "NR_PACZKI_RW"}, {"DYSPONENT", "GODZ_K"},
        {"MAGA2024", "DATA_WPISU"}, {"KAMA2023", "REZERWACJA"},  {"KARTAS2024", "OLDCENA_4"},
        {"LICZNIKDOK", "TYPLICZ"},  {"PARAMETRY", "PBLOB"},      {"MYUSERS", "LOGUZ"},
    };
    for (const auto& [t, c] : columns)
        EXPECT_TRUE(columnExists(QString::fromLatin1(t), QString::fromLatin1(c))) << t << "." << c;
}

TEST_F(TradeObjects, OldStateLacksExactlyTheColumnsTheRefreshAdds) {
    const std::vector<std::pair<QString, QString>> added = {
        {QStringLiteral("WAZENIA"), QStringLiteral("NR_ZLEC")},
        {QStringLiteral("WAZENIA"), QStringLiteral("DATA_OBTE")},
        {QStringLiteral("WAZENIA"), QStringLiteral("PARTIA_WE")},
        {QStringLiteral("DYSPONENT"), QStringLiteral("MAGAZYN")},
        {QStringLiteral("DYSPONENT"), QStringLiteral("TYPM")},
        {QStringLiteral("GRUPYAS"), QStringLiteral("TEMPP")},
        {QStringLiteral("GRUPYAS"), QStringLiteral("TERMP")},
        {QStringLiteral("MYUSERS"), QStringLiteral("WR")},
        {QStringLiteral("MAGA2024"), QStringLiteral("PARTIA_WE")},
        {QStringLiteral("MAGA2023"), QStringLiteral("DATA_OBTE")},
    };
    for (const auto& [t, c] : added)
        EXPECT_FALSE(columnExists(t, c)) << t.toStdString() << "." << c.toStdString();
    // The movement table holds the other 84 columns of a movement line.
    EXPECT_EQ(q.ReadInteger(
                  QStringLiteral("N"),
                  QStringLiteral("select count(*) as n from rdb$relation_fields where rdb$relation_name = ?"),
                  -1, {QStringLiteral("MAGA2024")}),
              84);

    // Adding the refresh's columns on top works and a second run changes nothing.
    fb::Attachment a = attach();
    const trade::Result r = trade::createTradeObjects(a, {kYear - 1, kYear}, trade::State::Refreshed);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_GT(r.skipped, 0);
    q.disconnect();
    ASSERT_TRUE(q.connectWith(db->options()));
    for (const auto& [t, c] : added)
        EXPECT_TRUE(columnExists(t, c)) << t.toStdString() << "." << c.toStdString();
    const trade::Result again = trade::createTradeObjects(a, {kYear - 1, kYear}, trade::State::Refreshed);
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    // The second run repeats only the re-runnable statements (grants, CREATE OR ALTER): the 8 shared
    // columns and the 2 per movement table are not added again.
    EXPECT_EQ(r.executed - again.executed, 8 + 2 * 2);
}

TEST_F(TradeObjects, TriggerFillsKluczAndKeepsAGivenOne) {
    exec(QStringLiteral("insert into wazenia (asort, ilosc, data) values ('W01', 1.5, '01.03.2024')"));
    exec(QStringLiteral("insert into wazenia (asort, ilosc, data) values ('W01', 2.5, '01.03.2024')"));
    exec(QStringLiteral("insert into wazenia (klucz, asort, ilosc) values (1000, 'W02', 3)"));
    DataSet ds = q.Open(QStringLiteral("select klucz, ilosc from wazenia order by ilosc"));
    ASSERT_EQ(ds.recordCount(), 3);
    const qint64 k1 = ds.integer(QStringLiteral("KLUCZ"));
    ds.next();
    const qint64 k2 = ds.integer(QStringLiteral("KLUCZ"));
    ds.next();
    EXPECT_GT(k1, 0);
    EXPECT_EQ(k2, k1 + 1);
    EXPECT_EQ(ds.integer(QStringLiteral("KLUCZ")), 1000);
}
} // namespace
