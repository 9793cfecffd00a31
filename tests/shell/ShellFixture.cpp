/*
 * Sets up and tears down the fixture shared by the shell tests. SetUp builds on the trade database
 * fixture, sends notices to the `notices` recorder and database messages to `dbMessages`, and,
 * unless `refreshed()` returns false, runs the refresh and replaces every station parameter row
 * with the two fixed stations. The helpers write the ini and rerun the start-up configuration,
 * create operator users, and reconnect the data module as a given user. TearDown drops the users
 * it created, reconnecting first with the scratch database's own options.
 */
#include "ShellFixture.h"

#include "core/Config.h"
#include "core/State.h"
#include "ops/Refresh.h"

#include <QFile>

namespace wg::test {

void ShellDbTest::SetUp() {
    TradeDbTest::SetUp();
    // A failed base SetUp leaves no database to work on, so nothing further is set up.
    if (HasFatalFailure()) return;
    resetNotices();
    setNoticePresenter(notices);
    setDbMessageSink([this](const QString& m) { dbMessages << m; });
    // Fixtures that override `refreshed()` to return false get the notice and message routing but
    // no refresh and no station rows.
    if (!refreshed()) return;
    Refresh r(q, &stn);
    QStringList messages;
    r.message = [&](const QString& m) { messages << m; };
    // The refresh has to succeed; if it fails, its collected messages are printed with the
    // assertion.
    ASSERT_TRUE(r.UpdtBaza()) << messages.join('\n').toStdString();
    // Emptied so that only the six rows written below exist, whatever the refresh migrated.
    exec(QStringLiteral("delete from wr_params4")); // the stations migrated by the refresh
    // The kind -1 row holds the station's description (STNWSKOPIS); each per-kind row names its
    // MMAGAZYN value.
    stationRow(QStringLiteral("SW01"), -1, QStringLiteral("STNWSKOPIS"), QStringLiteral("Wydawka i obrót"));
    stationRow(QStringLiteral("SW01"), 0, QStringLiteral("MMAGAZYN"), QStringLiteral("M01"));
    stationRow(QStringLiteral("SW01"), 1, QStringLiteral("MMAGAZYN"), QStringLiteral("M01"));
    stationRow(QStringLiteral("SW02"), -1, QStringLiteral("STNWSKOPIS"), QStringLiteral("Obrót W"));
    stationRow(QStringLiteral("SW02"), 10, QStringLiteral("MMAGAZYN"), QStringLiteral("M02"));
    stationRow(QStringLiteral("SW02"), 12, QStringLiteral("MMAGAZYN"), QStringLiteral("M02"));
}

void ShellDbTest::TearDown() {
    resetNotices();
    setDbMessageSink({});
    if (!users_.isEmpty()) {
        // The test may still be connected as an operator, so it reconnects with the database's own
        // options before dropping users; if that reconnect fails, no users are dropped.
        q.disconnect();
        if (q.connectWith(db->options()))
            for (const QString& u : users_)
                q.RunSQL(QStringLiteral("drop user ") + u);
    }
    TradeDbTest::TearDown();
}

void ShellDbTest::stationRow(const QString& key, int kind, const QString& pole, const QString& value) {
    // Writes a string-typed ('S') parameter: only `pstring` carries the value, and the numeric and
    // blob columns are zeroed.
    exec(QStringLiteral("update or insert into wr_params4 (stnwsk,typ,pole,tp,pinteger,pfloat,pstring,pblob) "
                        "values ('%1',%2,'%3','S',0,0,'%4','')")
             .arg(key)
             .arg(kind)
             .arg(pole, value));
}

void ShellDbTest::writeIni(const QByteArray& extra) {
    QFile f(iniPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The `[Main]` section connects as SYSDBA to the scratch database; `extra` is appended after
    // it, so its lines fall into the same section.
    const QByteArray head = "[Main]\r\nUser=SYSDBA\r\nPass=" + TestServer::password().toUtf8() +
                            "\r\nIbpths=" + db->path().toUtf8() + "\r\n";
    f.write(head + extra);
    f.close();
    // Configuration is read again from the folder, so each test's settings take effect before the
    // window is built.
    InitConfig(dir);
}

QByteArray ShellDbTest::iniBytes() const {
    QFile f(iniPath());
    // Returns an empty array when the file cannot be opened, for example before `writeIni` has
    // run.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void ShellDbTest::createUser(const QString& name, const QString& password) {
    exec(QStringLiteral("create or alter user %1 password '%2'").arg(name, password));
    users_ << name;
    // Grants only on tables that exist, because an unrefreshed database may lack some of them.
    for (const char* t : {"PARAMETRY", "WR_PARAMS4", "MYUSERS", "WR_HST", "KIERUNKI"})
        if (tableExists(QString::fromLatin1(t)))
            exec(QStringLiteral("grant select on %1 to %2").arg(QString::fromLatin1(t), name));
}

bool ShellDbTest::connectAs(const QString& user, const QString& password) {
    // The credentials go into the shared state that `BazaConnect` connects with; the result is
    // whether that connection succeeded.
    st().DbUser = user;
    st().DbPass = password;
    st().DbPath = db->path();
    q.disconnect();
    return q.BazaConnect();
}

} // namespace wg::test
