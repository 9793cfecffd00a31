/*
 * A modal dialog built from a ClosingOffer. It shows one push button per offer button and, when
 * the offer asks for it, a five-column table of container counts. A button press records that
 * button's code as the choice and accepts the dialog; the delete code must be confirmed first.
 * Clicks and the *, +, - and Enter keys on the table go to the offer, which changes its counts in
 * place, and the table is then rebuilt from the offer. Escape rejects the dialog with kCloseBack.
 */
#include "dispatch/ui/ClosingWindow.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace wg {

ClosingWindow::ClosingWindow(ClosingOffer& offer, QWidget* parent) : QDialog(parent), offer_(offer) {
    setWindowTitle(QStringLiteral("Zamknięcie zamówienia"));
    QFont f = font();
    f.setPointSize(13);
    setFont(f);
    auto* v = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    for (const CloseButton& b : offer_.buttons()) {
        auto* btn = new QPushButton(b.caption, this);
        btn->setMinimumSize(150, 60);
        // With auto-default off, a focused button does not become the dialog's default button,
        // which Enter would otherwise press.
        btn->setAutoDefault(false);
        // b is captured by value, so each lambda keeps its own button entry after the loop ends.
        connect(btn, &QPushButton::clicked, this, [this, b] { press(b); });
        // These code/button pairs serve button(int) lookups.
        buttons_ << qMakePair(b.code, btn);
        row->addWidget(btn);
    }
    v->addLayout(row);
    if (offer_.containerPanel) {
        panel_ = new QGroupBox(offer_.panelCaption, this);
        auto* pl = new QVBoxLayout(panel_);
        grid_ = new QTableWidget(0, 5, panel_);
        grid_->setHorizontalHeaderLabels({QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("0"),
                                          QStringLiteral("Pojemniki w zamówieniu"), QStringLiteral("Ilość")});
        grid_->verticalHeader()->setVisible(false);
        grid_->horizontalHeader()->setStretchLastSection(true);
        grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Visibility and the enabled state are read from the offer only here, and are not updated
        // afterwards.
        grid_->setVisible(offer_.gridVisible);
        grid_->setEnabled(offer_.gridEditable);
        grid_->installEventFilter(this);
        // Every column, including the name and count columns, goes to offer_.cell, and the offer
        // decides what a column means. The table is rebuilt after each click.
        connect(grid_, &QTableWidget::cellClicked, this, [this](int r, int c) {
            offer_.cell(r, c);
            fillGrid();
        });
        pl->addWidget(grid_);
        v->addWidget(panel_);
        fillGrid();
    }
}

// Linear search that returns the first match, or nullptr when no button has that code.
QPushButton* ClosingWindow::button(int code) const {
    for (const auto& [c, b] : buttons_)
        if (c == code) return b;
    return nullptr;
}

// Replaces every item and sets the row count from containers, so the table always mirrors the
// offer. It is reached only when grid_ was created.
void ClosingWindow::fillGrid() {
    grid_->setRowCount(int(offer_.containers.size()));
    for (int r = 0; r < offer_.containers.size(); ++r) {
        const ContainerCount& c = offer_.containers[r];
        const QStringList texts{QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("0"), c.nazwa,
                                QString::number(c.ile)};
        for (int col = 0; col < texts.size(); ++col) {
            auto* item = new QTableWidgetItem(texts[col]);
            // The count turns red when it differs from its initial value. For example, initial 3
            // and now 5 is red; going back to 3 restores the default colour.
            if (col == 4 && c.ile != c.initial) item->setForeground(Qt::red); // changed here
            grid_->setItem(r, col, item);
        }
    }
}

void ClosingWindow::press(const CloseButton& b) {
    if (b.code == kCloseDelete) {
        // A confirmDelete callback, when set, replaces the message box, whose default answer is
        // No.
        const bool yes = confirmDelete
                             ? confirmDelete()
                             : QMessageBox::warning(this, QStringLiteral("Kasowanie ważeń"),
                                                    QStringLiteral("Czy naprawdę skasować dokument?"),
                                                    QMessageBox::Yes | QMessageBox::No,
                                                    QMessageBox::No) == QMessageBox::Yes;
        if (!yes) return;
    }
    // choice_ stays kCloseBack unless a button gets this far.
    choice_ = b.code;
    accept();
}

bool ClosingWindow::eventFilter(QObject* o, QEvent* e) {
    if (o != grid_ || e->type() != QEvent::KeyPress) return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    {
        // currentRow is -1 when no cell is current, and that value is passed on unchanged.
        const int row = grid_->currentRow();
        switch (k->key()) {
        case Qt::Key_Asterisk:
            offer_.zero(row);
            break;
        case Qt::Key_Plus:
            offer_.add(row);
            break;
        case Qt::Key_Minus:
            offer_.take(row);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            offer_.cell(row, grid_->currentColumn());
            break;
        default:
            return QDialog::eventFilter(o, e);
        }
        // The column is read before fillGrid, and the same cell is selected again afterwards, so
        // repeated + presses keep acting on the same row.
        const int col = grid_->currentColumn();
        fillGrid();
        grid_->setCurrentCell(row, col);
        // Returning true consumes the key, so neither the table nor the dialog handles it as well.
        return true;
    }
}

void ClosingWindow::keyPressEvent(QKeyEvent* e) {
    // choice_ is set to kCloseBack explicitly, so Escape reports "back" even if it was changed
    // earlier.
    if (e->key() == Qt::Key_Escape) {
        choice_ = kCloseBack;
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace wg
