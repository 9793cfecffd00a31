#pragma once
// The container strip of the dispatch screen (pnlPojem, container modes 1 and 3): the current
// container's caption ("Il. w pojemniku " + EAN) and net kg, the kind for a new container, and the
// commands "Nowy pojemnik" (Ctrl+P), "Wybór pojemnika" (the current weighing's container),
// "Suma" and "Drukuj etykietę" (Ctrl+D). Everything it does is the controller's.
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace wg {

class DispatchStation;

class ContainerPanel : public QWidget {
    Q_OBJECT
public:
    ContainerPanel(DispatchStation& ctl, QWidget* parent = nullptr);

    QLabel* caption() const { return caption_; }
    QLabel* sum() const { return sum_; }
    QComboBox* kinds() const { return kinds_; }
    QPushButton* newButton() const { return btnNew_; }
    QPushButton* chooseButton() const { return btnChoose_; }
    QPushButton* sumButton() const { return btnSum_; }
    QPushButton* labelButton() const { return btnLabel_; }

    // Shows the controller's state (hidden outside modes 1 and 3 or without an open document).
    void refresh();

private:
    DispatchStation& ctl_;
    QLabel *caption_ = nullptr, *sum_ = nullptr;
    QComboBox* kinds_ = nullptr;
    QPushButton *btnNew_ = nullptr, *btnChoose_ = nullptr, *btnSum_ = nullptr, *btnLabel_ = nullptr;
};

} // namespace wg
