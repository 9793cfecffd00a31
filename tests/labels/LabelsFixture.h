#pragma once
// The demo plant after the program's refresh, with the plant-wide parameters loaded, a temporary
// working folder and label settings that write PDF files; helpers that weigh goods into
// containers of an order of the day and read the labels back.
#include "core/Notice.h"
#include "labels/Containers.h"
#include "labels/Content.h"
#include "support/TradeDb.h"

#include <QTemporaryDir>

namespace wg::test {

// Collects the notices instead of showing them.
struct NoticeLog : NoticePresenter {
    QStringList shown;
    bool present(const NoticeView& v) override {
        shown << v.lines.join(u'\n');
        return false;
    }
};

class LabelsDbTest : public TradeDbTest {
protected:
    void SetUp() override;
    void TearDown() override;
    trade::State tradeState() const override { return trade::State::Refreshed; }

    // Station settings of kind `kind` with PARAMETY "15;12;13,2", writing to `pdf` when given.
    labels::LabelSettings settings(int kind, const QString& pdf = {});
    QString file(const QString& name) const { return work.filePath(name); }

    // An order of the day of a customer of the country (its number and customer).
    struct Order {
        QString nr;
        int customer = 0;
    };
    Order order(const QString& country);
    // Saves a goods row of the order into the current container of `st`.
    void weigh(labels::ContainerState& st, const Order& o, const QString& asort, double qty,
               const QString& batch);

    QTemporaryDir work;
    std::shared_ptr<NoticeLog> notices;
};

} // namespace wg::test
