#pragma once
// The batch corrections ("  Korekty partii"): the warehouse and assortment (from the browser or
// typed), the day, the batches in stock and all batches, the stock and the day's weighings not
// yet on a document; "Zdejmij z partii", "Dopisz do partii" and "Ilość", then "Wykonaj".
#include "batches/Correction.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace wg::batches {

class CorrectionWindow : public QDialog {
    Q_OBJECT
public:
    CorrectionWindow(Tdm& db, const StationContext& station, BrowserEnv env, const QString& mag,
                     const QString& asort, const QDate& day, QWidget* parent = nullptr);

    Correction& correction() { return c_; }
    QLineEdit* warehouse() const { return maga_; }
    QLineEdit* assortment() const { return asort_; }
    QLineEdit* from() const { return skad_; }
    QLineEdit* to() const { return dokad_; }
    QLineEdit* quantity() const { return ile_; }
    QTableWidget* inStock() const { return inStock_; }
    QTableWidget* all() const { return all_; }
    QDateEdit* date() const { return dt_; }

    // The buttons' work.
    void refresh();
    void execute();
    void reset();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void take();
    void pickFrom(QTableWidget* grid, int row);
    void markEntered(QLineEdit* field);
    void sync();

    Correction c_;
    QLineEdit *maga_, *asort_, *skad_, *dokad_, *ile_;
    QDateEdit* dt_;
    QLabel *label5_, *stan_;
    QTableWidget *inStock_, *all_, *pending_;
    bool shown_ = false;
};

} // namespace wg::batches
