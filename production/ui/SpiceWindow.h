#pragma once
// The spice issue station's window ("Rozchód przypraw"): shows the controller's state and forwards
// keys, edits and clicks to it. The scale reading of the station's reading loop goes to the weight
// field.
#include "production/Spice.h"
#include "shell/StationSession.h"

#include <QDialog>
#include <QHash>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace wg {

class KbdWindow;

class SpiceWindow : public QDialog {
    Q_OBJECT
public:
    // The session's station and loop must outlive the window.
    explicit SpiceWindow(const StationSession& session, QWidget* parent = nullptr);
    ~SpiceWindow() override;

    SpiceStation& station() { return *ctl_; }
    QWidget* widget(Sp f) const { return widgets_.value(int(f)); }
    QTableWidget* grid() const { return grid_; }

    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QLineEdit* addEdit(Sp f, int minWidth);
    QWidget* labelled(const QString& caption, QWidget* w, QLabel* name = nullptr);
    void refresh();
    void fillGrid();
    void openList(const ListRequest& r);
    void openKeyboard();
    Sp fieldOf(QObject* o) const;

    StationSession session_;
    std::unique_ptr<SpiceStation> ctl_;
    QHash<int, QWidget*> widgets_;
    QHash<QWidget*, QString> captions_;
    QDateEdit* dt_ = nullptr;
    QLabel *label1_ = nullptr, *lbDz_ = nullptr, *lbDokad_ = nullptr, *lbAsort_ = nullptr,
           *lbAsortP_ = nullptr, *lbDoc_ = nullptr;
    QPushButton *lb1_ = nullptr, *btnWaga_ = nullptr, *btnTara_ = nullptr, *btnWykaz_ = nullptr,
                *btnKbd_ = nullptr, *btnExit_ = nullptr;
    QTableWidget* grid_ = nullptr;
    KbdWindow* kbd_ = nullptr;
    int gridVersion_ = -1;
    bool syncing_ = false, shown_ = false, closed_ = false;
};

} // namespace wg
