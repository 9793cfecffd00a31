// The event history: round trip, a database without the table, and a failing history write
// inside a caller's transaction.
#include "db/History.h"
#include "core/State.h"
#include "core/StationContext.h"
#include "support/ScratchDb.h"

#include <QFile>

using namespace wg;

namespace {

// Each test decides whether WR_HST exists and in which form, so WriteHist is exercised against a
// missing table, a working one and one whose inserts fail.
class HistoryTest : public test::DbTest {
protected:
    // Passed to WriteHist. The tests that never set its fields hand it over as
    // default-constructed.
    StationContext stn;
    void makeHistory() {
        exec(QStringLiteral("create generator G_ID_WR"));
        // The generator starts at -1, so the trigger's gen_id(G_ID_WR, 1) gives the first row ID
        // 0, the second 1 and the third 2; the checks by id rely on this sequence.
        exec(QStringLiteral("set generator G_ID_WR to -1"));
        exec(QStringLiteral(
            "create table WR_HST (ID integer not null primary key, CZAS timestamp, OPERATOR varchar(12), "
            "VRS varchar(20), STNWSK varchar(12), TYP integer, PROTOK_WAGI integer, OPIS blob sub_type 1)"));
        exec(QStringLiteral("create trigger T_WR_HST for WR_HST active before insert position 0 as begin "
                            "new.id = gen_id(G_ID_WR, 1); end"));
    }
    QString log() {
        QFile f(st().HistFile);
        // A missing or unreadable log file reads as an empty string, so "empty" below covers both
        // no file and a file with no lines.
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
};

TEST_F(HistoryTest, RowHoldsTheEventAndTheStation) {
    makeHistory();
    stn.Stnwsk = QStringLiteral("SW02");
    stn.TypStnwsk = 1;
    stn.ProtokWagi = 7;
    EXPECT_TRUE(WriteHist(q, stn, QStringLiteral("Storno ważenia 'A'")));
    DataSet ds = q.Open(QStringLiteral("select * from WR_HST"));
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.integer(QStringLiteral("ID"), -1), 0);
    // The single quotes in the event text come back as double quotes, so the stored OPIS differs
    // from the argument.
    EXPECT_EQ(ds.str(QStringLiteral("OPIS")), QStringLiteral("Storno ważenia \"A\""));
    EXPECT_EQ(ds.str(QStringLiteral("OPERATOR")), QStringLiteral("SYSDBA"));
    EXPECT_EQ(ds.str(QStringLiteral("STNWSK")), QStringLiteral("SW02"));
    EXPECT_EQ(ds.str(QStringLiteral("VRS")), QStringLiteral(" 1.6.3 [23.107]"));
    EXPECT_EQ(ds.integer(QStringLiteral("TYP")), 1);
    EXPECT_EQ(ds.integer(QStringLiteral("PROTOK_WAGI")), 7);
    // CZAS must lie within 60 seconds of now in either direction, because qAbs drops the sign of
    // secsTo.
    EXPECT_LE(qAbs(ds.stamp(QStringLiteral("CZAS")).secsTo(QDateTime::currentDateTime())), 60);
    // A station key longer than its column is shortened, not refused.
    stn.Stnwsk = QStringLiteral("STANOWISKO-DLUGIE-01");
    EXPECT_TRUE(WriteHist(q, stn, QStringLiteral("x")));
    EXPECT_EQ(
        q.ReadString(QStringLiteral("S"), QStringLiteral("select stnwsk as s from WR_HST where id = 1")),
        QStringLiteral("STANOWISKO-D"));
    // An event of the program itself names no station.
    EXPECT_TRUE(WriteHist(q, QStringLiteral("UpdtBaza")));
    // The one-argument overload wrote the third row (ID 2). TYP is -1 and PROTOK_WAGI 1 there,
    // even though stn still holds 1 and 7.
    DataSet own = q.Open(QStringLiteral("select stnwsk,typ,protok_wagi from WR_HST where id = 2"));
    ASSERT_EQ(own.recordCount(), 1);
    EXPECT_EQ(own.str(QStringLiteral("STNWSK")), QString());
    EXPECT_EQ(own.integer(QStringLiteral("TYP")), -1);
    EXPECT_EQ(own.integer(QStringLiteral("PROTOK_WAGI")), 1);
}

TEST_F(HistoryTest, WithoutTheTableNothingIsSentOrLogged) {
    // Without makeHistory there is no WR_HST: the write returns false and leaves nothing in the
    // log file.
    EXPECT_FALSE(WriteHist(q, stn, QStringLiteral("nic")));
    EXPECT_TRUE(log().isEmpty()) << log().toStdString();
}

TEST_F(HistoryTest, FailedWriteLeavesTheCallersSaveWhole) {
    // A history table whose rows cannot be written (no trigger fills the key).
    exec(QStringLiteral(
        "create table WR_HST (ID integer not null, CZAS timestamp, OPERATOR varchar(12), VRS varchar(20), "
        "STNWSK varchar(12), TYP integer, PROTOK_WAGI integer, OPIS blob sub_type 1)"));
    // ID is not null, and no trigger fills it, so every insert into this WR_HST fails.
    exec(QStringLiteral("create table T1 (A integer)"));
    q.StartSQLA();
    EXPECT_TRUE(q.RunSQL(QStringLiteral("insert into T1 (A) values (1)")));
    // The failing history insert runs inside the caller's open transaction. It must not mark that
    // transaction failed, so the second insert and the commit still keep both T1 rows (count 2).
    EXPECT_FALSE(WriteHist(q, stn, QStringLiteral("zapis")));
    EXPECT_FALSE(q.transactionFailed());
    EXPECT_TRUE(q.RunSQL(QStringLiteral("insert into T1 (A) values (2)")));
    ASSERT_TRUE(q.EndSQLA(true));
    EXPECT_EQ(q.ReadInteger(QStringLiteral("N"), QStringLiteral("select count(*) as n from T1"), -1), 2);
    // The failed history statement is still recorded in the log file.
    EXPECT_TRUE(log().contains(QLatin1String("insert into WR_Hst"))) << log().toStdString();
}

} // namespace
