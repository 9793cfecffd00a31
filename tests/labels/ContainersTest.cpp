// Containers at dispatch: consecutive EANs of the day, each goods row with its own container's
// EAN and kind, the container list and sum.
#include "labels/Containers.h"
#include "LabelsFixture.h"
#include "core/State.h"
#include "db/Query.h"
#include "ops/Weighing.h"

#include <gtest/gtest.h>

using namespace wg;
using namespace wg::labels;
using wg::test::LabelsDbTest;

TEST_F(LabelsDbTest, EachContainerKeepsItsOwnEanAndKind) {
    const Order o = order(QStringLiteral("PL"));
    const QString day = stn.DataDok.toString(QStringLiteral("yyyyMMdd"));
    ContainerState cs;
    cs.mode = 1;
    cs.autoLabels = true;
    Tdmu ops(q, stn);
    const auto next = [&] { return ops.NextEanPoj(stn.DataDok); };
    EXPECT_EQ(nextContainerNumber(q, stn.DataDok, o.nr), 1);

    EXPECT_TRUE(startContainer(cs, QStringLiteral("E2"), next).isEmpty()); // no container left behind
    const QString first = cs.currentEan;
    EXPECT_EQ(first, day + QStringLiteral("0001"));
    weigh(cs, o, QStringLiteral("W101"), 10, QStringLiteral("300W101"));
    EXPECT_EQ(nextContainerNumber(q, stn.DataDok, o.nr), 2);

    // The automatic label is due for the container being left.
    EXPECT_EQ(startContainer(cs, QStringLiteral("H1"), next), first);
    const QString second = cs.currentEan;
    EXPECT_EQ(second, day + QStringLiteral("0002"));
    weigh(cs, o, QStringLiteral("D408"), 6, QStringLiteral("301D408"));

    changeContainer(cs, first, QString()); // back to the first one: its kind comes with it
    weigh(cs, o, QStringLiteral("W102"), 2.5, QStringLiteral("300W102"));

    DataSet ds =
        q.Open(QStringLiteral("select asort, ean_poj, kod_poj, kod_op from wazenia where nr_zamow=? and "
                              "data=? order by klucz"),
               {o.nr, stn.DataDok});
    QStringList rows;
    for (; !ds.eof(); ds.next())
        rows << ds.str(QStringLiteral("ASORT")) + u' ' + ds.str(QStringLiteral("EAN_POJ")) + u' ' +
                    ds.str(QStringLiteral("KOD_POJ")) + u' ' + ds.str(QStringLiteral("KOD_OP"));
    EXPECT_EQ(rows, (QStringList{QStringLiteral("W101 ") + first + QStringLiteral(" E2 E2"),
                                 QStringLiteral("D408 ") + second + QStringLiteral(" H1 H1"),
                                 QStringLiteral("W102 ") + first + QStringLiteral(" E2 E2")}));
    EXPECT_EQ(cs.eans, (QStringList{first, second}));
    EXPECT_EQ(cs.position(second), 2);

    // Reopening the document restores the list and each container's kind.
    ContainerState again;
    again.mode = 1;
    loadContainers(again, q, stn.DataDok, o.nr);
    EXPECT_EQ(again.eans, cs.eans);
    changeContainer(again, second, QString());
    EXPECT_EQ(again.currentKind(), QStringLiteral("H1"));
    EXPECT_DOUBLE_EQ(containerSum(q, o.nr, stn.DataDok, o.customer, first), 12.5);
    EXPECT_DOUBLE_EQ(containerSum(q, o.nr, stn.DataDok, o.customer, second), 3.0); // 6 pieces of 0.5 kg
    EXPECT_DOUBLE_EQ(containerSum(q, o.nr, stn.DataDok, o.customer, QString()), 0);

    // A container of this order fits it; scanned for another order it is refused with a message.
    QString message;
    EXPECT_TRUE(containerFitsOrder(q, stn.DataDok, o.nr, second, &message));
    EXPECT_TRUE(containerFitsOrder(q, stn.DataDok, QStringLiteral("ZAM/NOWE"), day + QStringLiteral("0099"),
                                   &message));
    EXPECT_FALSE(containerFitsOrder(q, stn.DataDok, QStringLiteral("ZAM/INNE"), second, &message));
    EXPECT_EQ(message,
              QStringLiteral("Pojemnik ") + second + QStringLiteral(" należy do zamówienia ") + o.nr);

    // Without tracking (mode 2) goods rows carry no container; an EAN that cannot be drawn changes nothing.
    ContainerState none;
    none.mode = 2;
    TRekWaga rw;
    rw.EAN_POJ = QStringLiteral("x");
    stampWeighing(none, rw);
    EXPECT_TRUE(rw.EAN_POJ.isEmpty() && rw.KOD_POJ.isEmpty());
    bool ok = true;
    EXPECT_TRUE(startContainer(
                    cs, QStringLiteral("PAL"), [] { return QString(); }, &ok)
                    .isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_EQ(cs.currentEan, first);
}
