#pragma once
// The purchase station's window (kinds 2, 3, 4 and 8): shows the controller's state and forwards
// keys, edits and clicks to it. For kinds 2 to 4 the scale reading goes to the weight display,
// from which F2 takes it; kind 8 has no scale.
#include "production/Purchase.h"
#include "production/ui/StationDialog.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace wg {

class PurchaseWindow : public StationDialog<PurchaseStation> {
    Q_OBJECT
public:
    // The session's station and loop must outlive the window.
    explicit PurchaseWindow(const StationSession& session, QWidget* parent = nullptr);
    ~PurchaseWindow() override;

    QTableWidget* documentsGrid() const { return dokGrid_; }
    QTableWidget* weighingsGrid() const { return wazGrid_; }

protected:
    void refresh() override;
    bool isGrid(Fz f) const override { return f == Fz::DocGrid || f == Fz::WeighGrid || f == Fz::RwDir; }

private:
    QWidget* buildWeighing();
    QWidget* buildPanels();
    void fillGrids();

    Header hdr_;
    QLabel *lbAsort_ = nullptr, *edWaga_ = nullptr, *lbKodZm_ = nullptr;
    QWidget *pnlAsort_ = nullptr, *pnlDok_ = nullptr, *pnlPojem_ = nullptr, *pnlTatu_ = nullptr,
            *pnlKlasa_ = nullptr, *pnlWaga_ = nullptr, *pnlZmiana_ = nullptr, *pnlZm2_ = nullptr,
            *pnlRw_ = nullptr, *bruttoBox_ = nullptr;
    QPushButton *btnSave_ = nullptr, *btnStorno_ = nullptr, *btnWykaz_ = nullptr, *btnExit_ = nullptr,
                *btnKbd_ = nullptr, *btnZmPoz_ = nullptr, *btnZmKod_ = nullptr, *btnTwDpr_ = nullptr,
                *rbCwp_ = nullptr, *rbCwt_ = nullptr;
    QLabel* bruttoCaption_ = nullptr;
    QComboBox* cmbRzch_ = nullptr;
    QTableWidget *dokGrid_ = nullptr, *wazGrid_ = nullptr;
    int gridsVersion_ = -1;
};

} // namespace wg
