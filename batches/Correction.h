#pragma once
// The batch correction window's state ("  Korekty partii"): the warehouse and assortment, the
// day, the batches in stock and all batches of the last weeks, the book stock, the day's
// weighings not yet on a document, and the fields "Zdejmij z partii", "Dopisz do partii" and
// "Ilość". "Wykonaj" writes the correction (Changes.h).
#include "batches/Browser.h"

namespace wg::batches {

struct PendingRow {
    QString batch;
    double quantity = 0;
};

class Correction {
public:
    Correction(Tdm& db, const StationContext& station, BrowserEnv env)
        : db_(db), station_(station), env_(std::move(env)) {}

    QString warehouse, asort;
    QDate date;

    // "Odśwież": the name, the two batch lists, the stock and the pending weighings.
    void refresh();
    // The batch picked in either list (Enter or double click) goes into the field entered last.
    enum class Field { From, To };
    void enter(Field f) { last_ = f; }
    Field lastEntered() const { return last_; }
    void pick(const QString& batch);
    // "Reset ": the three fields cleared.
    void reset();
    QString from, to;
    double quantity = 0;

    // "Wykonaj"; on success the lists are read again.
    ChangeResult execute();
    CorrectionRequest request() const;

    const AsortInfo& card() const { return card_; }
    QString label5() const { return card_.name; }
    const QList<BatchRow>& inStock() const { return inStock_; }
    const QList<BatchRow>& all() const { return all_; }
    double stock() const { return stock_; }
    const QList<PendingRow>& pending() const { return pending_; }
    StockSource source() const { return source_; }

private:
    Tdm& db_;
    const StationContext& station_;
    BrowserEnv env_;
    AsortInfo card_;
    bool cardFound_ = false, isWarehouse_ = false;
    QList<BatchRow> inStock_, all_;
    double stock_ = 0;
    QList<PendingRow> pending_;
    StockSource source_ = StockSource::Movements;
    Field last_ = Field::From;
};

} // namespace wg::batches
