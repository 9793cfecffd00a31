// A dispatch save whose commit lost its answer: a proxy in front of the test server breaks the
// station's connection after the commit's request reached the server (the save landed) or before
// it (it did not). The station looks the row up by the key its insert drew.
#include "dispatch/DispatchFixture.h"

#include "core/Records.h"
#include "dispatch/DispatchData.h"
#include "support/CutProxy.h"
#include "tools/demo/DemoPlant.h"

using namespace wg;

namespace {

class DispatchDoubt : public test::DispatchDbTest {};

TEST_F(DispatchDoubt, SaveWhoseCommitLostItsAnswerIsFoundAndNeverDoubled) {
    const Order tour = tourOrder();
    const Order plain = orderOf(trade::demo::kCustomerWithoutCategory);
    test::CutProxy proxy(test::TestServer::host().section(u'/', 1).toInt());
    Tdm conn;
    ASSERT_TRUE(conn.connectWith(proxy.through(*db))) << conn.LastError.toStdString();
    TdmWD wd(conn, stn);
    const QString counters = QStringLiteral("select sum(licznik) from licznikdok where rdok='RZ'");

    struct Case {
        test::CutProxy::Cut cut;
        bool landed;
        bool hand; // a new hand document: its number and header belong to the save
        double ilosc;
    };
    int cuts = 0;
    for (const Case c : {Case{test::CutProxy::Cut::AfterRequest, true, false, 3.21},
                         Case{test::CutProxy::Cut::BeforeRequest, false, false, 3.22},
                         Case{test::CutProxy::Cut::AfterRequest, true, true, 3.23},
                         Case{test::CutProxy::Cut::BeforeRequest, false, true, 3.24}}) {
        SCOPED_TRACE(testing::Message() << "landed " << c.landed << ", hand document " << c.hand);
        fill(stn, c.hand ? plain : tour, QStringLiteral("W101"), c.ilosc);
        if (c.hand) stn.RekWaga.NR_ZAMOW.clear();
        WydSaveOptions o;
        o.handDocument = c.hand;
        o.checkOrder = !c.hand;
        o.magWyd = QStringLiteral("01");
        const double numbered = num(counters);
        const QString rows = QStringLiteral("ilosc=") + QString::number(c.ilosc);

        conn.beforeCommit = [&] { proxy.arm(c.cut); };
        const SaveResult r = wd.ZapisWagaWyd(o);
        conn.beforeCommit = nullptr;
        EXPECT_EQ(proxy.cuts(), ++cuts);
        EXPECT_EQ(r.ok, c.landed) << r.error.toStdString();
        EXPECT_FALSE(r.inDoubt) << "the server could tell at once";
        EXPECT_FALSE(wd.saveInDoubt());
        EXPECT_EQ(count("wazenia", rows), c.landed ? 1 : 0);
        if (c.landed) {
            EXPECT_EQ(r.klucz, qint64(num("select klucz from wazenia where " + rows)));
            if (c.hand) {
                EXPECT_FALSE(stn.RekWaga.NR_ZAMOW.isEmpty());
                EXPECT_EQ(count("dysponent", "nr_zamow='" + stn.RekWaga.NR_ZAMOW + "'"), 1);
            }
            continue;
        }
        // Reported failed with nothing of it present (a hand document's number and header
        // included); saved again, it is there once.
        EXPECT_TRUE(r.error.contains(QStringLiteral("nie zostało zapisane"))) << r.error.toStdString();
        if (c.hand) {
            EXPECT_TRUE(stn.RekWaga.NR_ZAMOW.isEmpty());
            EXPECT_EQ(num(counters), numbered);
        }
        const SaveResult again = wd.ZapisWagaWyd(o);
        EXPECT_TRUE(again.ok) << again.error.toStdString();
        EXPECT_EQ(count("wazenia", rows), 1);
    }
    conn.disconnect();
}

} // namespace
