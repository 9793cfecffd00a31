#pragma once
// The internal turnover station's window ("Obrót wewnętrzny"): shows the controller's state and
// forwards keys, edits and clicks to it. The scale reading of the station's reading loop goes to
// the gross field.
#include "production/Turnover.h"
#include "production/ui/StationDialog.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace wg {

class TurnoverWindow : public StationDialog<TurnoverStation> {
    Q_OBJECT
public:
    // The session's station and loop must outlive the window.
    explicit TurnoverWindow(const StationSession& session, QWidget* parent = nullptr);
    ~TurnoverWindow() override;

    QTableWidget* documentsGrid() const { return dokGrid_; }
    QTableWidget* weighingsGrid() const { return wazGrid_; }
    QPushButton* saveButton() const { return btnSave_; }
    QPushButton* scaleButton() const { return btnWaga_; }
    QPushButton* labelButton() const { return btnDrEty_; }

protected:
    void refresh() override;
    bool isGrid(Fz f) const override { return f == Fz::DocGrid || f == Fz::WeighGrid; }

private:
    void fillGrids();

    QDateEdit* dtObTe_ = nullptr;
    Header hdr_;
    QLabel* lbAsort_ = nullptr;
    QWidget *pnlAsort_ = nullptr, *pnlDok_ = nullptr;
    QPushButton *btnSave_ = nullptr, *btnStorno_ = nullptr, *btnWykaz_ = nullptr, *btnDrEty_ = nullptr,
                *btnExit_ = nullptr, *btnKbd_ = nullptr;
    QTableWidget *dokGrid_ = nullptr, *wazGrid_ = nullptr;
    int gridsVersion_ = -1;
};

} // namespace wg
