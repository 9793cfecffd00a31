/*
 * Shows the routes in the controller's data module and the orders of the chosen route, and turns
 * clicks and keys into the controller's order commands. fill() copies the module's data sets into
 * both grids and marks the module's current rows. Choosing a row in either grid makes the module
 * select that row and then refills, so the order grid follows the route. The syncing_ flag blocks
 * the grids' own selection signals while fill() writes to them. Opening an order and closing the
 * panel are reported through the opened and closed callbacks.
 */
#include "dispatch/ui/OrdersPanel.h"

#include "dispatch/Dispatch.h"
#include "dispatch/ui/Grids.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace wg {

namespace {
// Text colours by order status: 2 is in progress, 3 closed and 4 invoiced. Status 1, not
// completed, is coloured only when there is no printing program.
const QColor kInProgress(Qt::blue), kClosed(Qt::darkGreen), kInvoiced(Qt::red),
    kNotCompleted(0x66, 0x00, 0x66);

// Builds one bold, coloured legend entry; the colour is inserted as its #rrggbb name and the text
// is HTML-escaped.
QString legendItem(const QString& text, const QColor& c) {
    return QStringLiteral("<b><span style=\"color:%1\">%2</span></b>").arg(c.name(), text.toHtmlEscaped());
}
} // namespace

OrdersPanel::OrdersPanel(DispatchStation& ctl, QWidget* parent) : QWidget(parent), ctl_(ctl) {
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("OrdersPanel { background: #fff3d5; }")); // window colour 14021631
    routes_ = dispatchGrid({QStringLiteral("Nr trasy"), QStringLiteral("Ilość zam."),
                            QStringLiteral("Ilość wyd."), QStringLiteral("Nazwa trasy")},
                           this);
    orders_ = dispatchGrid({QString(), QStringLiteral("Nr zamówienia"), QStringLiteral("Nr dok"),
                            QStringLiteral("Odbiorca"), QStringLiteral("Nazwa odb.")},
                           this);
    for (QTableWidget* g : {routes_, orders_}) // a focused grid is drawn in its own colour
        g->setStyleSheet(QStringLiteral("QTableWidget:focus { background: #d3e7d3; }"));
    note_ = new QLabel(this);
    // The Ignored horizontal policy lets a long note be cut off instead of widening the panel.
    note_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    legend_ = new QLabel(this);
    legend_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); // never widens the screen
    btnEdit_ = touchButton(QStringLiteral("F3\nEdycja"), this, 90);
    btnView_ = touchButton(QStringLiteral("F4\nPodgląd"), this, 90);
    btnDruk_ = touchButton(QStringLiteral("F5\nDruk"), this, 90);
    btnClose_ = touchButton(QStringLiteral("F12\nZamknij"), this, 90);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnEdit_, btnView_, btnDruk_, btnClose_})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(legend_);
    auto* grids = new QHBoxLayout;
    grids->addWidget(routes_, 2);
    grids->addWidget(orders_, 5);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(buttons);
    v->addWidget(note_);
    v->addLayout(grids, 1);

    connect(btnEdit_, &QPushButton::clicked, this, [this] { open(true); });
    connect(btnView_, &QPushButton::clicked, this, [this] { open(false); });
    connect(btnDruk_, &QPushButton::clicked, this, [this] { ctl_.orderPrint(); });
    // Each callback is checked before it is called, because the owner may leave it unset.
    connect(btnClose_, &QPushButton::clicked, this, [this] {
        if (closed) closed();
    });
    connect(orders_, &QTableWidget::cellDoubleClicked, this, [this] { open(true); });
    // fill() sets the current cells itself, which emits this signal. syncing_ stops that from
    // selecting again, and the row check skips reselecting the module's current route.
    connect(routes_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!syncing_ && row >= 0 && row != ctl_.data().trasaRow()) {
            ctl_.data().selectTrasa(row);
            fill();
        }
    });
    connect(orders_, &QTableWidget::currentCellChanged, this, [this](int row) {
        // Same guard as for routes; the refill makes the note and the print button follow the
        // chosen order.
        if (!syncing_ && row >= 0 && row != ctl_.data().zamowRow()) {
            ctl_.data().selectZamow(row);
            fill();
        }
    });
}

void OrdersPanel::open(bool edit) {
    // opened fires only when the controller reports that the order was opened; if it refuses, the
    // panel stays as it is.
    if (edit ? ctl_.orderEdit() : ctl_.orderView()) {
        if (opened) opened();
    }
}

bool OrdersPanel::key(int k, Qt::KeyboardModifiers mods) {
    // With Ctrl held, Ctrl+C first closes the panel, and then every Ctrl key still goes to the
    // controller, whose answer is returned.
    if (mods & Qt::ControlModifier) {
        // Ctrl+C (the date), Ctrl+Q (exit) and Ctrl+W (scale) are the screen's.
        if (k == Qt::Key_C && closed) closed();
        return ctl_.key(k, mods);
    }
    switch (k) {
    case Qt::Key_F3:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        open(true);
        return true;
    case Qt::Key_F4:
        open(false);
        return true;
    case Qt::Key_F5:
        // The key checks printEnabled itself, because it does not pass through the disabled
        // button.
        if (ctl_.printEnabled()) ctl_.orderPrint();
        return true;
    case Qt::Key_F6:
        if (ctl_.deleteEnabled()) ctl_.orderDelete();
        // The grids are refilled after F6 whether or not anything was deleted.
        fill();
        return true;
    case Qt::Key_F10:
        routes_->setFocus();
        return true;
    case Qt::Key_F11:
        orders_->setFocus();
        return true;
    case Qt::Key_F12:
    case Qt::Key_Escape:
        if (closed) closed();
        return true;
    default:
        return false;
    }
}

void OrdersPanel::fill() {
    // Stays set for the whole fill, so that setRowCount, setItem and setCurrentCell do not feed
    // row changes back to the module.
    syncing_ = true;
    TdmWD& wd = ctl_.data();
    const bool program = ctl_.withPrintingProgram();
    const DataSet& t = wd.trasy();
    routes_->setRowCount(t.recordCount());
    for (int r = 0; r < t.recordCount(); ++r) {
        const QStringList cols{QStringLiteral("TRASA"), QStringLiteral("ILOSC_ZAM"),
                               QStringLiteral("ILOSC_WYD"), QStringLiteral("NAZWA")};
        for (int c = 0; c < cols.size(); ++c)
            routes_->setItem(r, c, new QTableWidgetItem(gridCell(t, r, cols[c])));
    }
    const DataSet& z = wd.zamow();
    orders_->setRowCount(z.recordCount());
    const QStringList cols{QStringLiteral("WAZNE"), QStringLiteral("NR_ZAMOW"), QStringLiteral("NUMFAK"),
                           QStringLiteral("KOD"), QStringLiteral("NAZWA")};
    for (int r = 0; r < z.recordCount(); ++r) {
        const int status = gridCell(z, r, QStringLiteral("STATUS")).toInt();
        for (int c = 0; c < cols.size(); ++c) {
            auto* item = new QTableWidgetItem(gridCell(z, r, cols[c]));
            if (status == 1 && !program) item->setForeground(kNotCompleted);
            if (status == 2) item->setForeground(kInProgress);
            if (status == 3) item->setForeground(kClosed);
            if (status == 4) item->setForeground(kInvoiced);
            // Every non-zero status is bold, including status 1 with the printing program, which
            // gets no colour.
            if (status != 0) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            // The first column (WAZNE) gets a yellow background when it has text, but only without
            // the printing program.
            if (c == 0 && !program && !item->text().isEmpty()) item->setBackground(Qt::yellow);
            orders_->setItem(r, c, item);
        }
    }
    routes_->resizeColumnsToContents();
    orders_->resizeColumnsToContents();
    // Restores the module's current rows; a negative row leaves that grid without a current cell.
    if (wd.trasaRow() >= 0) routes_->setCurrentCell(wd.trasaRow(), 0);
    if (wd.zamowRow() >= 0) orders_->setCurrentCell(wd.zamowRow(), 1);
    const QString n = wd.orderNote();
    note_->setVisible(!n.isEmpty());
    // The note is padded with one space on each side and hidden when empty; a priority order shows
    // it on yellow.
    note_->setText(u' ' + n + u' ');
    note_->setStyleSheet(wd.orderPriority() ? QStringLiteral("background: yellow;") : QString());
    btnDruk_->setEnabled(ctl_.printEnabled());
    // The legend lists only the states the colouring above can show, so the not-completed entry
    // appears only without the printing program.
    legend_->setText(QStringLiteral("Zamówienia: ") +
                     (program ? legendItem(QStringLiteral(" zamknięte "), kClosed) +
                                    legendItem(QStringLiteral(" zafakturowane "), kInvoiced) +
                                    legendItem(QStringLiteral("w realizacji"), kInProgress)
                              : legendItem(QStringLiteral(" zakończone "), kClosed) +
                                    legendItem(QStringLiteral("niezakończone "), kNotCompleted) +
                                    legendItem(QStringLiteral("w realizacji"), kInProgress) +
                                    legendItem(QStringLiteral(" zafakturowane "), kInvoiced)));
    syncing_ = false;
}

} // namespace wg
