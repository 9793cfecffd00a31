#pragma once
// The batch browser ("  Partie"): warehouses, the assortments of the active month and the batches
// of the chosen one with their stock on the chosen day; zeroing a batch, the batch stock printout
// and the batch corrections. The window shows the Browser's state and forwards the choices.
#include "batches/Browser.h"
#include "labels/Content.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QDateEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace wg::batches {

class BrowserWindow : public QDialog {
    Q_OBJECT
public:
    // `labelSettings` gives the printer settings of the station when a printout is asked for.
    BrowserWindow(Tdm& db, const StationContext& station, BrowserEnv env,
                  std::function<labels::LabelSettings()> labelSettings, QWidget* parent = nullptr);

    Browser& browser() { return b_; }
    QTableWidget* warehouses() const { return maga_; }
    QTableWidget* assortments() const { return asort_; }
    QTableWidget* batches() const { return part_; }
    QDateEdit* date() const { return dt_; }

    // The buttons' work.
    void zero();
    void print();
    void corrections();
    // Mirrors the browser's state into the controls.
    void sync();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseIn(QTableWidget* grid, int row);

    Tdm& db_;
    Browser b_;
    std::function<labels::LabelSettings()> labelSettings_;
    QTableWidget *maga_, *asort_, *part_;
    QSpinBox *month_, *year_;
    QCheckBox *nonZero_, *oneAsort_;
    QDateEdit* dt_;
    bool syncing_ = false, shown_ = false;
};

} // namespace wg::batches
