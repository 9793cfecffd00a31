#pragma once
// "Zamknięcie zamówienia": the closing window of the dispatch station. It shows the offer the
// controller made (ClosingOffer: buttons, container counts), lets the operator change the counts
// and returns the pressed button's code as the choice.
#include "dispatch/Closing.h"

#include <QDialog>
#include <functional>

class QGroupBox;
class QPushButton;
class QTableWidget;

namespace wg {

class ClosingWindow : public QDialog {
    Q_OBJECT
public:
    // The offer is changed in place (container counts).
    ClosingWindow(ClosingOffer& offer, QWidget* parent = nullptr);

    int choice() const { return choice_; }
    QTableWidget* grid() const { return grid_; }
    QGroupBox* containerPanel() const { return panel_; }
    QPushButton* button(int code) const;
    // Asks "Czy naprawdę skasować dokument?" (No by default); absent: a message box.
    std::function<bool()> confirmDelete;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void press(const CloseButton& b);
    void fillGrid();

    ClosingOffer& offer_;
    int choice_ = kCloseBack;
    QGroupBox* panel_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QList<QPair<int, QPushButton*>> buttons_;
};

} // namespace wg
