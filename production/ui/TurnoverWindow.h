#pragma once
// The internal turnover station's window ("Obrót wewnętrzny"): shows the controller's state and
// forwards keys, edits and clicks to it. The scale reading of the station's reading loop goes to
// the gross field.
#include "production/Turnover.h"
#include "shell/StationSession.h"

#include <QDialog>
#include <QHash>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace wg {

class KbdWindow;

class TurnoverWindow : public QDialog {
    Q_OBJECT
public:
    // The session's station and loop must outlive the window.
    explicit TurnoverWindow(const StationSession& session, QWidget* parent = nullptr);
    ~TurnoverWindow() override;

    TurnoverStation& station() { return *ctl_; }
    // The widget of a field (tests, screenshots).
    QWidget* widget(Fz f) const { return widgets_.value(int(f)); }
    QTableWidget* documentsGrid() const { return dokGrid_; }
    QTableWidget* weighingsGrid() const { return wazGrid_; }
    QPushButton* saveButton() const { return btnSave_; }
    QPushButton* scaleButton() const { return btnWaga_; }

    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QLineEdit* addEdit(Fz f, int minWidth = 90);
    QWidget* labelled(const QString& caption, QWidget* w, const QString& hint = {});
    void refresh();
    void fillGrids();
    void openList(const ListRequest& r);
    void openKeyboard();
    void connectScale();
    Fz fieldOf(QObject* o) const;

    StationSession session_;
    std::unique_ptr<TurnoverStation> ctl_;
    QHash<int, QWidget*> widgets_;
    QHash<QWidget*, QString> captions_; // the caption above each field (the keyboard's echo line)
    QDateEdit* dt_ = nullptr;
    QDateEdit* dtObTe_ = nullptr;
    QLabel *lbSkad_ = nullptr, *lbDokad_ = nullptr, *lbKod_ = nullptr, *lbAsort_ = nullptr, *nrDok_ = nullptr,
           *lbDz_ = nullptr, *lbMag_ = nullptr;
    QWidget *pnlK_ = nullptr, *pnlKod_ = nullptr, *pnlAsort_ = nullptr, *pnlDate_ = nullptr,
            *pnlDok_ = nullptr;
    QPushButton *btnNewDok_ = nullptr, *btnEndDok_ = nullptr, *btnSave_ = nullptr, *btnStorno_ = nullptr,
                *btnWykaz_ = nullptr, *btnExit_ = nullptr, *btnWaga_ = nullptr, *btnKbd_ = nullptr;
    QTableWidget *dokGrid_ = nullptr, *wazGrid_ = nullptr;
    KbdWindow* kbd_ = nullptr;
    int gridsVersion_ = -1;
    bool syncing_ = false, shown_ = false, closed_ = false;
};

} // namespace wg
