#pragma once
// The demo plant after the program's refresh, with the plant-wide parameters loaded, notices
// recorded instead of shown and a temporary working folder; helpers that receive goods into a
// batch and read a warehouse's batches as the browser shows them.
#include "batches/Browser.h"
#include "support/NoticeRecorder.h"
#include "support/TradeDb.h"

#include <QMap>
#include <QTemporaryDir>

namespace wg::test {

class BatchesDbTest : public TradeDbTest {
protected:
    void SetUp() override;
    void TearDown() override;
    trade::State tradeState() const override { return trade::State::Refreshed; }

    QString y() const { return QString::number(day.year()); }
    QString mk() const { return batches::periodOf(day); }
    batches::BrowserEnv env() const;
    // An assortment of the warehouse with book stock on the day (it covers new batches).
    QString stockedAsort(const QString& mag);
    // Goods received into a batch of the warehouse on the day: a movement line and, where the
    // warehouse keeps batches on its stock card, the batch row of the month.
    void receive(const QString& mag, const QString& asort, const QString& batch, double qty);
    // The batches of the assortment as the browser lists them on the day.
    QMap<QString, double> shown(const QString& mag, const QString& asort);
    // Net quantity of the batch in the warehouse's movement lines of the month.
    double net(const QString& mag, const QString& asort, const QString& batch);
    batches::AsortInfo card(const QString& asort);
    int historyRows(const QString& like);

    QDate day;
    QTemporaryDir work;
    std::shared_ptr<NoticeRecorder> notices;
};

} // namespace wg::test
