#pragma once
// The dispatch station's window ("Wydawka detal"): shows the controller's state and forwards keys,
// edits and clicks to it; the touch keypad on the right. The scale reading of the station's reading
// loop reaches the gross field through the controller.
//
// F10 shows the order window (OrdersPanel) in place of the order lines; closing an open document
// shows the closing window (ClosingWindow). In container modes 1 and 3 the container strip
// (ContainerPanel) sits under the buttons of the open order.
#include "dispatch/Dispatch.h"
#include "shell/StationSession.h"

#include <QDialog>
#include <QHash>
#include <QSize>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QMenu;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QWidget;

namespace wg {

class ContainerPanel;
class OrdersPanel;

class DispatchWindow : public QDialog {
    Q_OBJECT
public:
    // The session's station and loop must outlive the window.
    explicit DispatchWindow(const StationSession& session, QWidget* parent = nullptr);
    ~DispatchWindow() override;

    DispatchStation& station() { return *ctl_; }
    QWidget* widget(Wd f) const { return widgets_.value(int(f)); }
    QTableWidget* routesGrid() const { return routes_; }
    QTableWidget* ordersGrid() const { return orders_; }
    QTableWidget* linesGrid() const { return lines_; }
    QTableWidget* weighingsGrid() const { return weighings_; }
    QPushButton* saveButton() const { return btnSave_; }
    QPushButton* scaleButton() const { return btnWaga_; }
    QLineEdit* scanEdit() const { return scanEdit_; }
    OrdersPanel* ordersPanel() const { return ordersPanel_; }
    ContainerPanel* containerPanel() const { return containerPanel_; }
    QPushButton* zeroButton() const { return btnZero_; }
    // The warehouse menu's switch "by name" and the switch of the order lines' last two columns
    // (the administrator's only).
    QCheckBox* byNameSwitch() const { return cbOrdPmNzw_; }
    QCheckBox* columnsSwitch() const { return cbPola_; }
    // The warehouse menu as it pops up (F1, a double click or the right button on "Mag.").
    std::unique_ptr<QMenu> warehouseMenu();
    // Shows the order window (F10).
    void showOrderList();

    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void popWarehouseMenu(const QPoint& at);
    void keyPressEvent(QKeyEvent* e) override;

private:
    QLineEdit* addEdit(Wd f, int minWidth, QWidget* parent);
    QWidget* labelled(const QString& caption, QWidget* w, QWidget* parent);
    QWidget* buildKeypad();
    QWidget* buildCorrection();
    QWidget* buildScanning();
    void refresh();
    void fillGrids();
    void fillOrders();
    void openList(int tag, const QString& filter, const QString& caption);
    void openChosenOrder();
    Wd fieldOf(QObject* o) const;

    StationSession session_;
    std::unique_ptr<DispatchStation> ctl_;
    QHash<int, QWidget*> widgets_;
    QDateEdit* dt_ = nullptr;
    QLabel *lbDz_ = nullptr, *lbMag_ = nullptr, *lbKod_ = nullptr, *lbAsort_ = nullptr, *nrDok_ = nullptr,
           *suma_ = nullptr, *zamow_ = nullptr, *label7_ = nullptr, *info_ = nullptr, *orderNote_ = nullptr,
           *pnl_ = nullptr, *lbAsortZm_ = nullptr, *scanResult_ = nullptr, *scanStock_ = nullptr;
    QLineEdit *tara_ = nullptr, *scanEdit_ = nullptr, *piecesEdit_ = nullptr;
    QComboBox* cmbPartie_ = nullptr;
    QWidget *pnlDate_ = nullptr, *pnlAsort_ = nullptr, *pnlCorrection_ = nullptr, *pnlScan_ = nullptr,
            *pnlPieces_ = nullptr, *pnlKeypad_ = nullptr;
    QStackedWidget* views_ = nullptr; // the order list, the order lines, the weighings
    QPushButton *btnWaga_ = nullptr, *btnExit_ = nullptr, *btnZamow_ = nullptr, *btnNewDok_ = nullptr,
                *btnBND_ = nullptr, *btnEndDok_ = nullptr, *btnSave_ = nullptr, *btnStorno_ = nullptr,
                *btnSort_ = nullptr, *btnPnl8_ = nullptr, *btnSkan_ = nullptr, *btnTara_ = nullptr,
                *btnWykaz_ = nullptr, *btnZmAso_ = nullptr, *btnZero_ = nullptr;
    QCheckBox *cbOrdPmNzw_ = nullptr, *cbPola_ = nullptr;
    OrdersPanel* ordersPanel_ = nullptr;
    ContainerPanel* containerPanel_ = nullptr;
    QTableWidget *routes_ = nullptr, *orders_ = nullptr, *lines_ = nullptr, *weighings_ = nullptr;
    bool orderList_ = false, syncing_ = false, shown_ = false, closed_ = false;
    QSize ownSize_; // the size the window gave itself
};

} // namespace wg
