#pragma once
// The stations of kinds 2 to 9 on the demo plant (its suppliers, purchases of the last two days,
// spice store), refreshed, with the plant's parameters and a station SW03 of the kind under test
// loaded as the main window loads them; the operator's notices captured.
#include "production/TurnoverFixture.h"

#include "support/TradeDb.h"

namespace wg::test {

class DemoStationTest : public TradeDbTest {
protected:
    trade::State tradeState() const override { return trade::State::Refreshed; }
    void SetUp() override;
    void TearDown() override;

    // Station parameter rows of SW03 for a kind (string, integer and flag values), then the station
    // and the plant loaded (InitZmienne4) for that kind.
    void station(int kind, const QList<std::pair<QString, QString>>& strings);
    void param(int kind, const QString& pole, const QString& tp, const QString& pstring, int pinteger = 0);

    double num(const QString& sql);
    QString str(const QString& sql);
    QString y() const { return QString::number(today.year()); }
    QString lastNotice() const { return notices->shown.isEmpty() ? QString() : notices->shown.last(); }

    QDate today; // the demo plant's day
    std::shared_ptr<CapturedNotices> notices;
};

} // namespace wg::test
