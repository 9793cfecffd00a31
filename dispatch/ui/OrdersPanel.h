#pragma once
// "Zamówienia": the order window of the dispatch station, embedded in its screen. The routes of
// the day and the orders of the chosen route with their states in colour and the legend, the
// current order's header note, and the commands Edycja (F3), Podgląd (F4), Druk (F5), Ważenia
// (F6, a hand document's deletion; its button is hidden), Zamknij (F12); F10 and F11 focus the
// route grid and the order grid. The commands are the controller's.
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace wg {

class DispatchStation;

class OrdersPanel : public QWidget {
    Q_OBJECT
public:
    OrdersPanel(DispatchStation& ctl, QWidget* parent = nullptr);

    QTableWidget* routes() const { return routes_; }
    QTableWidget* orders() const { return orders_; }
    QLabel* note() const { return note_; }
    QLabel* legend() const { return legend_; }
    QPushButton* printButton() const { return btnDruk_; }

    // Fills the grids and the note from the data module (the current rows kept).
    void fill();
    // A key while the panel is active; false when it is not one of its keys.
    bool key(int key, Qt::KeyboardModifiers mods);

    std::function<void()> closed; // "Zamknij" (F12) or Escape
    std::function<void()> opened; // an order was opened for editing or viewing

private:
    void open(bool edit);

    DispatchStation& ctl_;
    QTableWidget *routes_ = nullptr, *orders_ = nullptr;
    QLabel *note_ = nullptr, *legend_ = nullptr;
    QPushButton *btnEdit_ = nullptr, *btnView_ = nullptr, *btnDruk_ = nullptr, *btnClose_ = nullptr;
    bool syncing_ = false;
};

} // namespace wg
