// The query layer against a scratch database on the real server.
#include "core/Cp1250.h"
#include "core/State.h"
#include "support/ScratchDb.h"

#include <QFile>

using namespace wg;

namespace {

class Query : public test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // Every test starts with a fresh table T. ILOSC has four decimals and OPIS is a text blob.
        exec(QStringLiteral("create table T (ID integer not null primary key, NAZWA varchar(40), "
                            "ILOSC numeric(15,4), OPIS blob sub_type 1)"));
    }
    // Returns -1 only if the count cannot be read.
    int count() {
        return q.ReadInteger(QStringLiteral("N"), QStringLiteral("select count(*) as n from T"), -1);
    }
    // Reads the history file and decodes it from code page 1250. It returns empty when the file
    // does not exist.
    QString log() {
        QFile f(st().HistFile);
        return f.open(QIODevice::ReadOnly) ? fromCp1250(f.readAll()) : QString();
    }
};

// Once one statement in the transaction fails, every later RunSQLA is refused. EndSQLA then rolls
// back and returns false, so not even the first insert survives.
TEST_F(Query, FailingStatementInTheMiddleLeavesNothingAndStopsTheWriter) {
    q.StartSQLA();
    EXPECT_TRUE(q.RunSQLA(QStringLiteral("insert into T (ID) values (1)")));
    EXPECT_FALSE(q.RunSQLA(QStringLiteral("insert into T (ID) values (1)"))); // duplicate key
    const QString firstError = q.LastError;
    EXPECT_FALSE(firstError.isEmpty());
    // The third statement must not run on its own outside the transaction.
    EXPECT_FALSE(q.RunSQLA(QStringLiteral("insert into T (ID) values (3)")));
    EXPECT_FALSE(q.EndSQLA(true));
    EXPECT_FALSE(q.inTransaction());
    EXPECT_EQ(count(), 0);
    // The log holds the statement that failed.
    EXPECT_TRUE(log().contains(QStringLiteral("insert into T (ID) values (1)")));
    EXPECT_TRUE(log().contains(QStringLiteral("$")));
}

TEST_F(Query, CommitAndRollbackOfAHealthyTransaction) {
    q.StartSQLA();
    ASSERT_TRUE(q.RunSQLA(QStringLiteral("insert into T (ID) values (1)")));
    // Reads inside the transaction see its own rows; other connections do not yet.
    EXPECT_EQ(count(), 1);
    // A second connection sees only committed rows: 0 before EndSQLA and 1 after it.
    Tdm other;
    ASSERT_TRUE(other.connectWith(db->options()));
    EXPECT_EQ(other.ReadInteger(QStringLiteral("COUNT"), QStringLiteral("select count(*) from T"), -1), 0);
    EXPECT_TRUE(q.EndSQLA(true));
    EXPECT_EQ(other.ReadInteger(QStringLiteral("COUNT"), QStringLiteral("select count(*) from T"), -1), 1);

    q.StartSQLA();
    ASSERT_TRUE(q.RunSQLA(QStringLiteral("insert into T (ID) values (2)")));
    // The rollback closes the transaction, so the next EndSQLA has nothing to commit and fails.
    EXPECT_TRUE(q.RlbSQLA());
    EXPECT_EQ(count(), 1);
    EXPECT_FALSE(q.EndSQLA(true)) << "no transaction is open";
}

TEST_F(Query, FailedCommitIsReportedAsFailure) {
    exec(QStringLiteral("insert into T (ID) values (1)"));
    q.StartSQLA();
    // Executes, then fails at commit because the existing row has no value for the new column.
    EXPECT_TRUE(q.RunSQLA(QStringLiteral("alter table T add K integer not null")));
    EXPECT_FALSE(q.EndSQLA(true));
    EXPECT_FALSE(q.LastError.isEmpty());
    EXPECT_FALSE(q.Jest(QStringLiteral("select 1 from rdb$relation_fields where rdb$relation_name='T' and "
                                       "rdb$field_name='K'")));
}

TEST_F(Query, PolishTextRoundTripsInCodePage1250) {
    const QString polish = QStringLiteral("Zażółć gęślą jaźń – ŁÓDŹ");
    exec(QStringLiteral("insert into T (ID, NAZWA, OPIS) values (1, '") + polish + "', '" + polish + "')");
    // Values passed as parameters must round-trip just like text written inline as literals.
    ASSERT_TRUE(
        q.RunSQL(QStringLiteral("insert into T (ID, NAZWA, OPIS) values (?, ?, ?)"), {2, polish, polish}));
    for (int id : {1, 2}) {
        DataSet ds = q.Open(QStringLiteral("select NAZWA, OPIS from T where ID = ?"), {id});
        EXPECT_EQ(ds.str(QStringLiteral("NAZWA")), polish);
        EXPECT_EQ(ds.str(QStringLiteral("OPIS")), polish);
    }
    // The server holds the code page 1250 bytes ("ż" is 0xBF there).
    DataSet raw =
        q.Open(QStringLiteral("select cast(substring(NAZWA from 3 for 1) as char(1) character set octets) "
                              "as h from T where ID=1"));
    // Reads the third character as raw octets to check what the server actually stored.
    EXPECT_EQ(raw.value(QStringLiteral("H")).toByteArray().toHex(), QByteArray("bf"));
}

TEST_F(Query, CharacterOutsideCodePageIsAClearError) {
    // The error names the code page and quotes the text that cannot be encoded.
    EXPECT_FALSE(q.RunSQL(QStringLiteral("insert into T (ID, NAZWA) values (1, 'Борщ')")));
    EXPECT_TRUE(q.LastError.contains(QStringLiteral("1250"))) << q.LastError.toStdString();
    EXPECT_TRUE(q.LastError.contains(QStringLiteral("Борщ"))) << q.LastError.toStdString();
    EXPECT_FALSE(
        q.RunSQL(QStringLiteral("insert into T (ID, NAZWA) values (?, ?)"), {2, QStringLiteral("☃")}));
    // For a parameter, the error names its position, here 2, instead of quoting it.
    EXPECT_TRUE(q.LastError.contains(QStringLiteral("parametr 2"))) << q.LastError.toStdString();
    EXPECT_EQ(count(), 0);
}

TEST_F(Query, SingleValueReads) {
    exec(QStringLiteral("insert into T (ID, NAZWA, ILOSC) values (1, 'a', 1.23456)"));
    exec(QStringLiteral("insert into T (ID, NAZWA, ILOSC) values (2, null, null)"));
    // The value comes back as stored in numeric(15,4), so 1.23456 reads as 1.2346.
    EXPECT_DOUBLE_EQ(q.ReadFloat({}, QStringLiteral("select ilosc from T where ID=1"), -1), 1.2346);
    EXPECT_FALSE(q.Pusty);
    // When no row matches, the call returns the default and sets Pusty.
    EXPECT_DOUBLE_EQ(q.ReadFloat({}, QStringLiteral("select ilosc from T where ID=9"), -1), -1);
    EXPECT_TRUE(q.Pusty);
    // An empty field name reads the first column.
    EXPECT_EQ(q.ReadInteger({}, QStringLiteral("select id from T where ID=2"), -5), 2);
    // A null value gives the default, -5.
    EXPECT_EQ(q.ReadInteger(QStringLiteral("ILOSC"), QStringLiteral("select ilosc from T where ID=2"), -5),
              -5);
    EXPECT_EQ(q.ReadString({}, QStringLiteral("select   nazwa from T where ID=1")), QStringLiteral("a"));
    EXPECT_EQ(q.ReadString({}, QStringLiteral("select nazwa from T where ID=2")), QString());
    // Statements that already limit their rows are not given a second limit.
    EXPECT_EQ(
        q.ReadInteger(QStringLiteral("ID"), QStringLiteral("select first 1 id from T order by id desc"), 0),
        2);
    EXPECT_EQ(q.ReadInteger({}, QStringLiteral("select id from T order by id rows 1"), 0), 1);
    EXPECT_TRUE(q.Jest(QStringLiteral("select first 1 id from T")));
    EXPECT_TRUE(q.Jest(QStringLiteral("select id from T order by id rows 2")));
    // Arguments are the column, the table, the default and the where clause. No match gives 7.
    EXPECT_EQ(q.MReadInteger(QStringLiteral("id"), QStringLiteral("T"), 7, QStringLiteral("nazwa='a'")), 1);
    EXPECT_EQ(q.MReadInteger(QStringLiteral("id"), QStringLiteral("T"), 7, QStringLiteral("nazwa='x'")), 7);
    EXPECT_EQ(q.MReadString(QStringLiteral("nazwa"), QStringLiteral("T"), QStringLiteral("id=1")),
              QStringLiteral("a"));
    EXPECT_FALSE(q.EmptyTable(QStringLiteral("T")));
}

TEST_F(Query, ErrorsOfWritesAndTestsAreCaughtAndLoggedOnce) {
    // An empty statement fails without a log entry.
    EXPECT_FALSE(q.RunSQL(QString()));
    EXPECT_TRUE(log().isEmpty()) << "an empty statement logs nothing";

    // Jest catches the syntax error, sets LastError and writes exactly one log line.
    EXPECT_FALSE(q.Jest(QStringLiteral("selec id from T")));
    EXPECT_FALSE(q.LastError.isEmpty());
    EXPECT_EQ(log().count(QStringLiteral("\r\n")), 1);

    // Reads let errors through to the caller.
    EXPECT_THROW(q.ReadInteger({}, QStringLiteral("select nosuch from T"), 0), fb::Error);
    EXPECT_THROW(q.Open(QStringLiteral("select * from NOSUCH")), fb::Error);
}

TEST_F(Query, PasswordsInStatementsAreNotLogged) {
    // The password literal is written to the log as '***'.
    EXPECT_FALSE(q.RunSQL(QStringLiteral("create user nobody password 'Sekret1' grant admin roleX")));
    EXPECT_FALSE(log().contains(QStringLiteral("Sekret1")));
    EXPECT_TRUE(log().contains(QStringLiteral("password '***'")));
}

TEST_F(Query, ReturningGivesTheRowOrNothing) {
    exec(QStringLiteral("insert into T (ID, ILOSC) values (1, 5)"));
    // OpenWrite returns a result set. It holds the returned row when one row is updated and is
    // empty when none is.
    auto r = q.OpenWrite(QStringLiteral("update T set ILOSC = ILOSC + 1 where ID = ? returning ILOSC"), {1});
    ASSERT_TRUE(r);
    ASSERT_EQ(r->recordCount(), 1);
    EXPECT_DOUBLE_EQ(r->number(QStringLiteral("ILOSC")), 6);
    r = q.OpenWrite(QStringLiteral("update T set ILOSC = ILOSC + 1 where ID = ? returning ILOSC"), {2});
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->isEmpty());
    // RunCount returns the number of rows changed, here the single row with ID 1.
    EXPECT_EQ(q.RunCount(QStringLiteral("update T set NAZWA='x'")), 1);
}

// Statements with parameters stay prepared on the connection and run again, in later transactions,
// with new values; a run that fails (a duplicate key, a row that fails half-way through a read)
// leaves the kept statement usable for the next one.
TEST_F(Query, KeptStatementsRunAgainInLaterTransactionsAndAfterAFailure) {
    const QString ins = QStringLiteral("insert into T (ID, NAZWA) values (?, ?)");
    for (int id : {1, 2, 3}) {
        q.StartSQLA();
        ASSERT_TRUE(q.RunSQLA(ins, {id, QStringLiteral("wiersz %1").arg(id)}));
        // Only IDs 1 and 2 are committed. The third transaction is rolled back, so count() gives
        // 2.
        ASSERT_TRUE(q.EndSQLA(id != 3));
    }
    EXPECT_EQ(count(), 2);

    // A duplicate that the writer accepts undoes that statement alone; the transaction goes on.
    q.StartSQLA();
    // Only a unique-key violation is tolerated. It makes the call return false but does not mark
    // the transaction as failed.
    const auto unique = [](const fb::Error& e) { return e.isUniqueViolation(); };
    EXPECT_FALSE(q.OpenWriteKeeping(ins, {1, QStringLiteral("znowu")}, unique));
    EXPECT_TRUE(q.LastUniqueViolation);
    EXPECT_FALSE(q.transactionFailed());
    EXPECT_TRUE(q.OpenWriteKeeping(ins, {4, QStringLiteral("cztery")}, unique));
    EXPECT_TRUE(q.EndSQLA(true));
    EXPECT_EQ(count(), 3);

    // A read whose second row fails: the next run of the same statement starts afresh.
    const QString div = QStringLiteral("select 10/(ID-cast(? as integer)) as x from T order by ID");
    EXPECT_THROW(q.Open(div, {2}), fb::Error);
    // Running it again with 0 reads all three rows.
    const DataSet ok = q.Open(div, {0});
    ASSERT_EQ(ok.recordCount(), 3);

    const QString one = QStringLiteral("select first 1 NAZWA from T where ID=?");
    EXPECT_EQ(q.ReadRow(one, {4}).str(QStringLiteral("NAZWA")), QStringLiteral("cztery"));
    // ID 3 was rolled back, so the row read is empty.
    EXPECT_TRUE(q.ReadRow(one, {3}).isEmpty());
}

} // namespace
