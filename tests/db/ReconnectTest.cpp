// The query layer when the database server goes away: a private server of the test's own is
// killed and started again, and a proxy in front of it breaks a connection at a chosen moment.
#include "core/Cp1250.h"
#include "core/State.h"
#include "support/CutProxy.h"
#include "support/PrivateServer.h"
#include "support/ScratchDb.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

using namespace wg;

namespace {

class Reconnect : public test::OnPrivateServer<test::DbTest> {
protected:
    // Each test gets a fresh table T and generator G_T; the generator draws the keys of the
    // in-doubt tests. The hook writes "lost" for a Lost event and "back" for any other, so events
    // reads as an ordered history that the tests compare whole.
    void SetUp() override {
        OnPrivateServer::SetUp();
        // Stops before the table is made when the base set-up already failed fatally.
        if (HasFatalFailure()) return;
        exec("create table T (ID integer not null primary key, TXT varchar(20))");
        exec("create generator G_T");
        q.onConnection = [this](Tdm::ConnectionEvent e, const QStringList& m) {
            events << (e == Tdm::ConnectionEvent::Lost ? QStringLiteral("lost") : QStringLiteral("back"));
            messages << m;
        };
    }
    // Both hooks capture the fixture or a test's locals by reference, so they are cleared before
    // the base tear-down; a hook left set could otherwise be called after those objects are gone.
    void TearDown() override {
        q.onConnection = nullptr;
        q.beforeCommit = nullptr;
        OnPrivateServer::TearDown();
    }

    // Reads the history file named by st().HistFile as CP1250 text. A file that cannot be opened
    // gives an empty string, so a later contains check fails instead of throwing.
    QString log() {
        QFile f(st().HistFile);
        return f.open(QIODevice::ReadOnly) ? fromCp1250(f.readAll()) : QString();
    }
    // Counts rows of T through whichever connection is passed, so a test can check its own
    // connection's writes or cross-check them through q.
    int rows(Tdm& db, const QString& where = QStringLiteral("1=1")) {
        return db.ReadInteger(QStringLiteral("N"),
                              QStringLiteral("select count(*) as n from T where ") + where, -1);
    }

    // events holds one entry per connection event in arrival order; messages collects the message
    // lines of every event into one flat list.
    QStringList events, messages;
};

TEST_F(Reconnect, KilledServerIsToldApartAndTheNextOperationAttachesAgain) {
    ASSERT_TRUE(q.RunSQL("insert into T values (1,'przed')"));
    // A statement the server refuses is no lost connection.
    EXPECT_FALSE(q.RunSQL("insert into NIE_MA_TAKIEJ values (1)"));
    // The refused insert must leave both flags as they were; only the kill below may set
    // LastConnectionLost.
    EXPECT_FALSE(q.LastConnectionLost);
    EXPECT_TRUE(q.isConnected());

    server->kill();
    // The first operation after the kill is the one that notices. LastError becomes the fixed lost
    // text rather than the driver's message, and exactly one "lost" event fires.
    EXPECT_FALSE(q.RunSQL("insert into T values (2,'w trakcie')"));
    EXPECT_TRUE(q.LastConnectionLost);
    EXPECT_EQ(q.LastError, Tdm::lostText());
    EXPECT_TRUE(q.connectionLost());
    EXPECT_EQ(events, QStringList{"lost"});
    // Reads do not answer "no row": they say the connection is lost, in Polish.
    try {
        // A read must throw rather than return false, so a caller cannot mistake a lost connection
        // for an empty result.
        q.Jest("select 1 from T");
        ADD_FAILURE() << "a read on a lost connection answered";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.isConnectionLost());
        EXPECT_EQ(e.text(), Tdm::lostText());
    }
    EXPECT_THROW(q.ReadInteger("ID", "select id from T", 0), fb::Error);
    // Inside a transaction started while lost, every statement fails and the commit returns false
    // without reaching the server, which is why the commit is not in doubt.
    q.StartSQLA();
    EXPECT_TRUE(q.transactionFailed());
    EXPECT_FALSE(q.RunSQL("insert into T values (3,'nic')"));
    EXPECT_FALSE(q.EndSQLA(true));
    EXPECT_FALSE(q.LastCommitInDoubt) << "nothing was sent, nothing is in doubt";

    ASSERT_TRUE(server->start());
    // The reconnect fires a single "back" event. The whole outage counts as one loss even though
    // several operations failed during it.
    EXPECT_TRUE(q.reconnect());
    EXPECT_EQ(events, (QStringList{"lost", "back"}));
    // The same login and role, without a new login.
    EXPECT_EQ(q.currentRole(), QStringLiteral("ADMINISTRATOR"));
    EXPECT_TRUE(q.RunSQL("insert into T values (4,'po')"));
    // Two rows, 1 and 4: rows 2 and 3 never reached the server.
    EXPECT_EQ(rows(q), 2);
    EXPECT_EQ(q.connectionLosses(), 1);
    EXPECT_TRUE(log().contains(QStringLiteral("Utracono połączenie z bazą danych")));
    EXPECT_TRUE(log().contains(QStringLiteral("Połączenie z bazą danych przywrócone")));
}

TEST_F(Reconnect, WhileTheServerIsAwayAttemptsFollowTheBackOffAndNothingWaits) {
    // A separate connection goes through a proxy, so proxy.connections() counts every attempt to
    // attach; q takes no part.
    test::CutProxy proxy(server->port());
    Tdm conn;
    ASSERT_TRUE(conn.connectWith(proxy.through(*db))) << conn.LastError.toStdString();
    server->kill();
    EXPECT_FALSE(conn.RunSQL("insert into T values (1,'x')"));
    // Counted after the first failure, so only the attempts made during the loop are counted.
    const int before = proxy.connections();
    // Operations in a tight loop for 700 ms: each fails at once, and the attempts to attach again
    // follow the back-off (at once, then 100, 200, 400 ms apart) instead of one per operation.
    QElapsedTimer t;
    t.start();
    int operations = 0;
    qint64 slowest = 0;
    // With a back-off of 0, 100, 200 and 400 ms, attempts fall near 0, 100, 300 and 700 ms, which
    // is 3 or 4 inside the window; the bounds 2..5 leave slack for timing. At 5 ms sleep per pass,
    // more than 50 operations fit in the loop.
    while (t.elapsed() < 700) {
        QElapsedTimer one;
        one.start();
        conn.StartSQLA();
        EXPECT_TRUE(conn.transactionFailed());
        conn.EndSQLA(false);
        // The longest single operation must stay under 200 ms, which shows that no operation
        // waited on an attach attempt.
        slowest = std::max(slowest, one.elapsed());
        ++operations;
        QThread::msleep(5);
    }
    const int attempts = proxy.connections() - before;
    EXPECT_GT(operations, 50);
    EXPECT_GE(attempts, 2);
    EXPECT_LE(attempts, 5);
    EXPECT_LT(slowest, 200) << "an operation waited for the server";

    ASSERT_TRUE(server->start());
    QElapsedTimer back;
    back.start();
    // Polls every 10 ms with a cap of 3 s. Because the back-off delay is capped at one second, the
    // attach should come well inside 1.5 s.
    while (!conn.ensureConnected() && back.elapsed() < 3000)
        QThread::msleep(10);
    EXPECT_TRUE(conn.isConnected());
    EXPECT_LT(back.elapsed(), 1500) << "the back-off never waits more than a second";
    // Key 1 is still free because the insert made after the kill failed.
    EXPECT_TRUE(conn.RunSQL("insert into T values (1,'x')"));
}

TEST_F(Reconnect, BackgroundAttemptsNeverHoldTheCaller) {
    q.setBackgroundReconnect(true);
    server->kill();
    // With background reconnect on, probe answers at once and only reports the state; the loop
    // below waits until a background attempt has attached.
    EXPECT_FALSE(q.probe());
    EXPECT_TRUE(q.connectionLost());
    ASSERT_TRUE(server->start());
    QElapsedTimer t;
    t.start();
    while (!q.probe() && t.elapsed() < 3000)
        QThread::msleep(20);
    EXPECT_TRUE(q.isConnected());
    EXPECT_EQ(events, (QStringList{"lost", "back"}));
    EXPECT_TRUE(q.RunSQL("insert into T values (1,'po')"));
    q.setBackgroundReconnect(false);
}

TEST_F(Reconnect, WritesOfNoWeighingAreKeptAndRunInOrderAfterTheReconnect) {
    server->kill();
    // While the connection is lost, RunSQLKept returns true and queues each statement with its
    // label, including one the server will later refuse. Two writes to the same row are both kept
    // and later run in order, so 'drugi' wins.
    EXPECT_TRUE(q.RunSQLKept("update or insert into T (ID,TXT) values (1,'pierwszy')", "ustawienie A"));
    EXPECT_TRUE(q.RunSQLKept("update or insert into T (ID,TXT) values (1,'drugi')", "ustawienie A, zmiana"));
    EXPECT_TRUE(q.RunSQLKept("insert into NIE_MA_TAKIEJ values (1)", "ustawienie B"));
    EXPECT_EQ(q.keptWrites(), (QStringList{"ustawienie A", "ustawienie A, zmiana", "ustawienie B"}));
    EXPECT_TRUE(log().contains(
        QStringLiteral("Zapis odłożony do przywrócenia połączenia z bazą danych: ustawienie A")));

    ASSERT_TRUE(server->start());
    // The reconnect replays the queue and empties it. The refused write reaches onConnection as a
    // single message that starts with "Nie zapisano: " and its label.
    ASSERT_TRUE(q.reconnect());
    EXPECT_TRUE(q.keptWrites().isEmpty());
    EXPECT_EQ(q.ReadString("TXT", "select txt from T where id=1"), QStringLiteral("drugi"));
    // The one the server refused is said when the connection is back, not dropped in silence.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Nie zapisano: ustawienie B")))
        << messages[0].toStdString();
    // Connected, a kept write is an ordinary one.
    EXPECT_TRUE(q.RunSQLKept("update T set TXT='trzeci' where ID=1", "ustawienie A"));
    EXPECT_EQ(q.ReadString("TXT", "select txt from T where id=1"), QStringLiteral("trzeci"));
}

TEST_F(Reconnect, KeptWritesNotWrittenByTheEndAreLogged) {
    server->kill();
    EXPECT_TRUE(q.RunSQLKept("update T set TXT='x' where ID=1", "parametry stanowiska SW07"));
    // A write still queued at disconnect is written to the history file with its label.
    q.disconnect();
    EXPECT_TRUE(log().contains(
        QStringLiteral("Nie zapisano w bazie danych (brak połączenia): parametry stanowiska SW07")));
    ASSERT_TRUE(server->start());
    // Reattaches q, so the test ends on a live connection.
    ASSERT_TRUE(q.connectWith(db->options()));
}

// The connection breaks between the commit's request and its answer: whether it landed is found
// by the key drawn in the transaction, after the lost attachment has gone from the server.
TEST_F(Reconnect, CommitInDoubtIsResolvedByTheKeyItWrote) {
    // landed is the row count expected for the key. A cut after the request lets the commit reach
    // the server (1); a cut before it does not (0).
    struct Case {
        test::CutProxy::Cut cut;
        int landed;
    };
    for (const Case c :
         {Case{test::CutProxy::Cut::AfterRequest, 1}, Case{test::CutProxy::Cut::BeforeRequest, 0}}) {
        SCOPED_TRACE(c.landed);
        // Each case uses its own proxy and connection, so one case's cut cannot touch the other.
        test::CutProxy proxy(server->port());
        Tdm conn;
        ASSERT_TRUE(conn.connectWith(proxy.through(*db))) << conn.LastError.toStdString();
        // The proxy is armed just before the commit is sent, so the cut hits the commit and not
        // the insert; cuts() == 1 confirms that.
        conn.beforeCommit = [&] { proxy.arm(c.cut); };
        conn.StartSQLA();
        const qint64 key = conn.RunSQLKey("insert into T (ID,TXT) values (gen_id(G_T,1),'w' ) returning ID");
        ASSERT_GT(key, 0) << conn.LastError.toStdString();
        EXPECT_FALSE(conn.EndSQLA(true));
        EXPECT_EQ(proxy.cuts(), 1);
        // The answer never arrived, so the commit is marked in doubt as well as lost.
        EXPECT_TRUE(conn.LastCommitInDoubt);
        EXPECT_TRUE(conn.LastConnectionLost);
        conn.beforeCommit = nullptr;
        const int r =
            conn.resolveInDoubt({QStringLiteral("select ID from T where ID=?"), {key}, "wiersz", {}});
        EXPECT_EQ(r, c.landed);
        EXPECT_EQ(rows(q, QStringLiteral("ID=") + QString::number(key)), c.landed);
        EXPECT_FALSE(conn.hasDoubts());
    }
}

TEST_F(Reconnect, DoubtWhileTheServerIsAwayIsResolvedAtTheReconnect) {
    test::CutProxy proxy(server->port());
    Tdm conn;
    ASSERT_TRUE(conn.connectWith(proxy.through(*db)));
    QStringList told;
    conn.onConnection = [&](Tdm::ConnectionEvent, const QStringList& m) { told << m; };
    conn.beforeCommit = [&] {
        // The request goes out and the server dies before it answers.
        proxy.arm(test::CutProxy::Cut::AfterRequest);
    };
    conn.StartSQLA();
    const qint64 key = conn.RunSQLKey("insert into T (ID,TXT) values (gen_id(G_T,1),'w') returning ID");
    ASSERT_GT(key, 0);
    EXPECT_FALSE(conn.EndSQLA(true));
    conn.beforeCommit = nullptr;
    // The server is killed after the failed commit, so the doubt cannot be resolved yet.
    server->kill();
    int landed = -1;
    const int r = conn.resolveInDoubt(
        {QStringLiteral("select ID from T where ID=?"), {key}, "Ważenie 1", [&](bool l) { landed = l; }});
    // -1 means the lookup could not run, so the doubt stays pending until the reconnect resolves
    // it.
    EXPECT_EQ(r, -1);
    EXPECT_TRUE(conn.hasDoubts());
    ASSERT_TRUE(server->start());
    ASSERT_TRUE(conn.reconnect());
    EXPECT_FALSE(conn.hasDoubts());
    // The callback's answer must match the row's actual presence; the test does not fix which way
    // the commit went.
    EXPECT_EQ(landed, rows(conn, QStringLiteral("ID=") + QString::number(key)));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("Ważenie 1: "))) << told[0].toStdString();
}

TEST_F(Reconnect, HoldKeepsALostConnectionLost) {
    server->kill();
    EXPECT_FALSE(q.RunSQL("insert into T values (1,'x')"));
    ASSERT_TRUE(server->start());
    {
        // While the hold lives, reconnect is refused and operations keep failing as lost even
        // though the server is up again.
        Tdm::ReconnectHold hold(q);
        EXPECT_FALSE(q.reconnect());
        EXPECT_FALSE(q.RunSQL("insert into T values (1,'x')"));
        EXPECT_TRUE(q.LastConnectionLost);
    }
    // With the hold gone, the next operation attaches again. Key 1 is free because both earlier
    // inserts failed.
    EXPECT_TRUE(q.RunSQL("insert into T values (1,'x')"));
}

} // namespace
