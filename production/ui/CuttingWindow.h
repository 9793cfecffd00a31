#pragma once
// The issue-to-cutting station's window ("Przychód na rozbiór"): the parts not issued yet, the meat
// kind, the search by ear tag and the production date; it shows the controller's state and
// forwards keys and clicks to it.
#include "production/Cutting.h"
#include "shell/StationSession.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace wg {

class CuttingWindow : public QDialog {
    Q_OBJECT
public:
    // The session's station and loop must outlive the window.
    explicit CuttingWindow(const StationSession& session, QWidget* parent = nullptr);
    ~CuttingWindow() override;

    CuttingStation& station() { return *ctl_; }
    QTableWidget* grid() const { return grid_; }
    QLineEdit* searchField() const { return search_; }
    QWidget* widget(Cz f) const;

    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void refresh();

    StationSession session_;
    std::unique_ptr<CuttingStation> ctl_;
    QDateEdit* dt_ = nullptr;
    QLabel *lbRodz_ = nullptr, *lbHint_ = nullptr, *edWaga_ = nullptr, *lbRw_ = nullptr;
    QLineEdit* search_ = nullptr;
    QWidget* pnlSearch_ = nullptr;
    QPushButton *btnRodz_ = nullptr, *btnExit_ = nullptr;
    QTableWidget* grid_ = nullptr;
    int gridVersion_ = -1;
    bool syncing_ = false, shown_ = false, closed_ = false;
};

} // namespace wg
