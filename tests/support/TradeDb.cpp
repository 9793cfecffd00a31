/*
 * Sets up the trade fixture on top of DbTest. It creates the trade objects for tradeYear() and the
 * year before, in the chosen state, then reconnects and pins the station dates and Data.dat to
 * tradeDay(). The helpers query the system tables through the data module or open a separate
 * attachment.
 */
#include "support/TradeDb.h"

#include "core/State.h"

#include <QFile>

namespace wg::test {

void TradeDbTest::SetUp() {
    DbTest::SetUp();
    // A failed DbTest::SetUp leaves no database to work on, so the rest is skipped.
    if (HasFatalFailure()) return;
    {
        // This attachment lives only in the block, so it is closed before the data module
        // reconnects.
        fb::Attachment a = attach();
        const int y = tradeYear();
        const trade::Result r = trade::createTradeObjects(a, {y - 1, y}, tradeState());
        ASSERT_TRUE(r.ok) << r.error.toStdString();
    }
    // A fresh connection sees the new objects without any metadata cached before them.
    q.disconnect();
    ASSERT_TRUE(q.connectWith(db->options())) << q.LastError.toStdString();
    stn.DataPracy = stn.DataDok = tradeDay();
    QFile dataDat(dir + QStringLiteral("Data.dat"));
    ASSERT_TRUE(dataDat.open(QIODevice::WriteOnly));
    // Written as dd.MM.yyyy in Latin-1, e.g. 14.05.2025 for the default day.
    dataDat.write(tradeDay().toString(QStringLiteral("dd.MM.yyyy")).toLatin1());
}

trade::DemoSummary TradeDbTest::loadDemo(QDate today, qint64 size) {
    fb::Attachment a = attach();
    trade::DemoOptions o;
    // An invalid (default) date takes the station's DataDok, which SetUp set to tradeDay().
    o.today = today.isValid() ? today : stn.DataDok;
    o.size = size;
    const trade::DemoSummary s = trade::generateDemo(a, o);
    EXPECT_TRUE(s.ok) << s.error.toStdString();
    return s;
}

fb::Attachment TradeDbTest::attach() const {
    return fb::Attachment(db->options());
}

bool TradeDbTest::tableExists(const QString& name) {
    // Upper-cases the name to match how unquoted identifiers are stored in the rdb$ tables.
    return q.Jest(QStringLiteral("select 1 from rdb$relations where rdb$relation_name = ?"),
                  {name.toUpper()});
}
bool TradeDbTest::procedureExists(const QString& name) {
    return q.Jest(QStringLiteral("select 1 from rdb$procedures where rdb$procedure_name = ?"),
                  {name.toUpper()});
}
bool TradeDbTest::generatorExists(const QString& name) {
    return q.Jest(QStringLiteral("select 1 from rdb$generators where rdb$generator_name = ?"),
                  {name.toUpper()});
}
bool TradeDbTest::columnExists(const QString& table, const QString& column) {
    return q.Jest(QStringLiteral("select 1 from rdb$relation_fields where rdb$relation_name = ? and "
                                 "rdb$field_name = ?"),
                  {table.toUpper(), column.toUpper()});
}
int TradeDbTest::count(const QString& table, const QString& where) {
    // For example, count("T", "A=1") runs "select count(*) as n from T where A=1"; an empty
    // `where` adds no clause, and -1 is the fallback given to ReadInteger.
    return q.ReadInteger(QStringLiteral("N"),
                         QStringLiteral("select count(*) as n from %1%2")
                             .arg(table, where.isEmpty() ? QString() : QStringLiteral(" where ") + where),
                         -1);
}

} // namespace wg::test
