// A refresh that loses its connection half-way, on a private server of the test's own: the server
// is killed, or a proxy in front of it cuts the connection while the server stays up. The refresh
// says it was interrupted and stops there, never going on over a new connection; the program's
// connection comes back as soon as the refresh has returned; the next refresh completes the schema.
#include "ops/Refresh.h"
#include "support/CutProxy.h"
#include "support/PrivateServer.h"
#include "support/TradeDb.h"

using namespace wg;

namespace {

class RefreshReconnect : public test::OnPrivateServer<test::TradeDbTest> {
protected:
    enum class Loss { ServerKilled, ConnectionCut };

    // What a refresh would still change (a dry run).
    QStringList stillToDo() {
        Refresh check(q, &stn);
        check.setDryRun(true);
        check.message = [](const QString&) {};
        check.UpdtBaza();
        return check.changes();
    }

    void interruptThenComplete(Loss loss) {
        std::unique_ptr<test::CutProxy> proxy;
        if (loss == Loss::ConnectionCut) {
            proxy = std::make_unique<test::CutProxy>(server->port());
            q.disconnect();
            ASSERT_TRUE(q.connectWith(proxy->through(*db))) << q.LastError.toStdString();
        }
        const QString lostAt = QStringLiteral("7:");
        QStringList steps, messages;
        {
            Refresh r(q, &stn);
            r.message = [&](const QString& m) { messages << m; };
            r.progress = [&](const QString& s) {
                steps << s;
                if (!s.startsWith(lostAt)) return;
                if (proxy)
                    proxy->arm(test::CutProxy::Cut::BeforeRequest);
                else
                    server->kill();
            };
            EXPECT_FALSE(r.UpdtBaza());
            EXPECT_TRUE(r.interrupted());
            EXPECT_EQ(messages.count(Refresh::interruptedText()), 1) << messages.join('\n').toStdString();
            EXPECT_EQ(messages.size(), 1) << "after the loss every step fails alike: said once\n"
                                          << messages.join('\n').toStdString();
            EXPECT_TRUE(r.summary().contains(QStringLiteral("PRZERWANE"))) << r.summary().toStdString();
            // It stopped at the loss: no later step is reported as reached.
            ASSERT_FALSE(steps.isEmpty());
            EXPECT_TRUE(steps.last().startsWith(lostAt)) << steps.join('\n').toStdString();
            // The server was there all along behind the proxy: the refresh did not attach again.
            if (proxy) {
                EXPECT_EQ(proxy->cuts(), 1);
                EXPECT_EQ(proxy->connections(), 1);
            }
            if (loss == Loss::ServerKilled) {
                ASSERT_TRUE(server->start());
            }
            // The refresh has returned: the program's connection comes back for the next operation,
            // while the refresh object still exists.
            EXPECT_TRUE(q.Jest(QStringLiteral("select 1 from rdb$database")));
            EXPECT_TRUE(q.isConnected());
        }
        EXPECT_FALSE(stillToDo().isEmpty()) << "the interrupted refresh did not leave its work half done";

        messages.clear();
        Refresh next(q, &stn);
        next.message = [&](const QString& m) { messages << m; };
        ASSERT_TRUE(next.UpdtBaza()) << messages.join('\n').toStdString();
        EXPECT_TRUE(next.summary().endsWith(QStringLiteral("bez problemów"))) << next.summary().toStdString();
        // The schema is whole: nothing left to change, every procedure of the year there.
        const QStringList left = stillToDo();
        EXPECT_TRUE(left.isEmpty()) << left.join('\n').toStdString();
        for (QString p : Refresh::yearTemplates()) {
            p.replace(QLatin1String("XXXX"), QString::number(tradeYear()));
            EXPECT_TRUE(procedureExists(p)) << p.toStdString();
        }
        EXPECT_EQ(count(QStringLiteral("WR_MSC")), 27);
    }
};

TEST_F(RefreshReconnect, KilledServerInterruptsTheRefreshAndTheNextCompletesIt) {
    interruptThenComplete(Loss::ServerKilled);
}

TEST_F(RefreshReconnect, CutConnectionInterruptsTheRefreshWithoutANewConnectionAndTheNextCompletesIt) {
    interruptThenComplete(Loss::ConnectionCut);
}

} // namespace
