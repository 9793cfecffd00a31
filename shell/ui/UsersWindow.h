#pragma once
// User administration ("Administrowanie"): the terminal flag of the trade program's users.
#include <QDialog>

class QRadioButton;
class QTableWidget;

namespace wg {

class UsersWindow : public QDialog {
    Q_OBJECT
public:
    explicit UsersWindow(QWidget* parent = nullptr);

    QTableWidget* table() const { return table_; }
    QRadioButton* terminalOnly() const { return onlyTerminal_; }
    // Refills the list; false when it could not be read (the window then closes).
    bool refill();
    void setFlag(bool on); // "Ustaw" / "Cofnij" on the current row
    void toggle(int row);  // double-click, or a click in "Partie"

protected:
    void showEvent(QShowEvent* e) override;

private:
    QString currentId(int row) const;
    QTableWidget* table_;
    QRadioButton *onlyTerminal_, *all_;
};

} // namespace wg
