#pragma once
// The dictionary lookup list window: a grid of the dictionary, a search field that narrows it as
// the operator types (also on the list's own on-screen keyboard), "Wybierz" and "Zamknij".
// Everything it does goes through LookupList.
#include "entry/Lookup.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace wg {

class KbdWindow;

class LookupWindow : public QDialog {
    Q_OBJECT
public:
    LookupWindow(Tdm& db, StationContext& stn, QWidget* parent = nullptr);
    ~LookupWindow() override;

    LookupList& list() { return list_; }
    // Shows the list modally; true when a row was picked.
    bool run();

    // For tests and the calling window.
    QLineEdit* searchField() const { return search_; }
    QTableWidget* grid() const { return grid_; }
    QPushButton* pickButton() const { return pick_; }
    QPushButton* closeButton() const { return close_; }
    QPushButton* keyboardButton() const { return kbdButton_; }
    QComboBox* groupFilter() const { return groups_; }
    KbdWindow* keyboard() const { return kbd_; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void fill();
    void showCurrent();
    int visibleRows() const;
    void doPick();
    void openKeyboard();

    LookupList list_;
    QLineEdit* search_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QPushButton* pick_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* kbdButton_ = nullptr;
    QComboBox* groups_ = nullptr;
    QToolButton* groupReset_ = nullptr;
    KbdWindow* kbd_ = nullptr;
    bool filling_ = false;
    bool picked_ = false;
};

} // namespace wg
