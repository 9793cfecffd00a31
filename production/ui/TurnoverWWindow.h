#pragma once
// The internal turnover (W) station's window ("Obrót wewnętrzny", kind 10): shows the
// controller's state and forwards keys, edits and clicks to it. The scale reading of the
// station's reading loop goes to the weight field ("Ciężar").
#include "production/TurnoverW.h"
#include "production/ui/StationDialog.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace wg {

class TurnoverWWindow : public StationDialog<TurnoverWStation> {
    Q_OBJECT
public:
    // The session's station and loop must outlive the window.
    explicit TurnoverWWindow(const StationSession& session, QWidget* parent = nullptr);
    ~TurnoverWWindow() override;

    QTableWidget* grid(Fz f) const;
    QPushButton* saveButton() const { return btnSave_; }
    QPushButton* scaleButton() const { return btnWaga_; }
    QPushButton* stornoButton() const { return btnStorno_; }

protected:
    void refresh() override;
    bool isGrid(Fz f) const override { return grid(f) != nullptr; }

private:
    QTableWidget* addGrid(Fz f, const QStringList& titles);
    void fillGrids();

    QLabel *lbSkad_ = nullptr, *lbDokad_ = nullptr, *lbAsort_ = nullptr, *nrDok_ = nullptr;
    QStackedWidget* zlecStack_ = nullptr;
    QCheckBox *cbZlecSkad_ = nullptr, *cbZlecDokad_ = nullptr, *cbZlecAll_ = nullptr;
    QPushButton *btnSave_ = nullptr, *btnStorno_ = nullptr, *btnWykaz_ = nullptr, *btnExit_ = nullptr,
                *btnKbd_ = nullptr;
    int gridsVersion_ = -1;
};

} // namespace wg
