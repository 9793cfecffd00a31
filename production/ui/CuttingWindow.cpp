/*
 * A dialog for the issue-to-cutting station that holds a CuttingStation controller and mirrors its
 * state. Every click, date change, search edit, row move and key goes to the controller. The
 * controller's changed signal calls refresh, which writes the controller's state back into the
 * widgets. Those writes run with syncing_ set, so the widget signals they fire are not passed back
 * to the controller. The grid is rebuilt only when the controller's list version moves. Scale
 * readings reach the controller as text, and failed readings are shown as red notices.
 */
#include "production/ui/CuttingWindow.h"

#include "core/Notice.h"
#include "core/StationContext.h"
#include "entry/ui/TouchList.h"
#include "ops/Weighing.h"
#include "production/ui/StationUi.h"
#include "scale/ScaleLoop.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace wg {

// The controller is built from the session's database and station before any widget exists, so the
// lambdas connected below can use it right away.
CuttingWindow::CuttingWindow(const StationSession& session, QWidget* parent)
    : QDialog(parent), session_(session),
      ctl_(std::make_unique<CuttingStation>(session.db, session.station)) {
    SetUpStationWindow(this, QStringLiteral("Przychód na rozbiór"));

    edWaga_ = new QLabel(this);
    edWaga_->setMinimumWidth(200);
    edWaga_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edWaga_->setStyleSheet(QStringLiteral("font-size: 28pt; font-weight: bold; border: 1px solid gray;"));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Ctrl+C  - Data produkcji"), this));
    const DateButtons d = AddDateButtons(top, this);
    dt_ = d.dt;
    top->addStretch();
    top->addWidget(edWaga_);

    lbRodz_ = new QLabel(this);
    lbRodz_->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: bold;"));
    btnRodz_ = TouchButton(QStringLiteral("F1"), this, 80);
    btnRodz_->setToolTip(QStringLiteral("[ Zmień rodzaj mięsa: F1 ]   "));
    lbRw_ = new QLabel(this);
    lbRw_->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15pt;"));
    auto* kind = new QHBoxLayout;
    kind->addWidget(btnRodz_);
    kind->addWidget(lbRodz_);
    kind->addStretch();
    kind->addWidget(lbRw_);

    pnlSearch_ = new QWidget(this);
    auto* sr = new QHBoxLayout(pnlSearch_);
    sr->setContentsMargins(0, 0, 0, 0);
    search_ = new QLineEdit(pnlSearch_);
    search_->setMinimumSize(260, 40);
    sr->addWidget(HintLabel(QStringLiteral("F2"), pnlSearch_));
    sr->addWidget(new QLabel(QStringLiteral("Szukaj"), pnlSearch_));
    sr->addWidget(search_);
    sr->addStretch();

    grid_ = new QTableWidget(0, 4, this);
    grid_->setHorizontalHeaderLabels({QStringLiteral("Kolczyk"), QStringLiteral("Asortyment"),
                                      QStringLiteral("Ciężar"), QStringLiteral("Nazwa dostawcy")});
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->setVisible(false);
    grid_->horizontalHeader()->setStretchLastSection(true);
    MakeTouchList(grid_, 34);

    lbHint_ = new QLabel(this);
    lbHint_->setStyleSheet(QStringLiteral("background: #ffff80; color: black; padding: 3px;"));
    btnExit_ = TouchButton(QStringLiteral("Wyjście"), this, 110);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lbHint_);
    bottom->addStretch();
    bottom->addWidget(btnExit_);

    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(kind);
    v->addWidget(pnlSearch_);
    v->addWidget(grid_, 1);
    v->addLayout(bottom);

    // The filter lets focus changes and key presses in the date, search and grid widgets reach the
    // controller before the widgets handle them.
    for (QWidget* w :
         {static_cast<QWidget*>(dt_), static_cast<QWidget*>(search_), static_cast<QWidget*>(grid_)})
        w->installEventFilter(this);
    // The syncing_ guard is needed because refresh calls setDate, which fires dateChanged again;
    // without the guard, every refresh would send the date back to the controller.
    connect(dt_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!syncing_) ctl_->dtChange(d);
    });
    connect(d.minus, &QPushButton::clicked, this, [this] { ctl_->btnDtClick(-1); });
    connect(d.plus, &QPushButton::clicked, this, [this] { ctl_->btnDtClick(1); });
    connect(d.today, &QPushButton::clicked, this, [this] { ctl_->btnDtClick(0); });
    connect(btnRodz_, &QPushButton::clicked, this, [this] { ctl_->btnRodzClick(); });
    connect(btnExit_, &QPushButton::clicked, this, [this] { ctl_->btnExitClick(); });
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!syncing_) ctl_->setSearchText(t);
    });
    // A row is forwarded only when it differs from the controller's row, so setCurrentCell in
    // refresh does not select the same row again.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!syncing_ && row >= 0 && row != ctl_->listRow()) ctl_->selectRow(row);
    });
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { ctl_->Confirm(); });
    // The controller closes the window through accept, which runs done and therefore FormClose.
    ctl_->closeWindow = [this] { accept(); };
    connect(ctl_.get(), &CuttingStation::changed, this, &CuttingWindow::refresh);
    // Without a scale loop in the session, the weight label is only changed by the controller.
    if (scale::ScaleLoop* loop = session_.loop) {
        connect(loop, &scale::ScaleLoop::reading, this,
                [this](double, bool, const QString& text, quint64) { ctl_->showReading(text); });
        connect(loop, &scale::ScaleLoop::readingFailed, this, [](const QString& m) { ShowNotice(m, kRed); });
    }
}

CuttingWindow::~CuttingWindow() = default;

QWidget* CuttingWindow::widget(Cz f) const {
    switch (f) {
    case Cz::Dt:
        return dt_;
    case Cz::Search:
        return search_;
    case Cz::Grid:
        return grid_;
    default:
        return nullptr;
    }
}

void CuttingWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // FormShow runs on the first show only; a window that is hidden and shown again keeps the
    // controller's state.
    if (!shown_) {
        shown_ = true;
        ctl_->FormShow();
        refresh();
    }
}

void CuttingWindow::done(int r) {
    // closed_ makes FormClose run once, even if done is reached again, for example through accept
    // after a reject.
    if (!closed_) {
        closed_ = true;
        ctl_->FormClose();
    }
    QDialog::done(r);
}

bool CuttingWindow::eventFilter(QObject* o, QEvent* e) {
    // Any watched object that is not the date or the search field is taken as the grid. FocusIn
    // caused by refresh's own setFocus is ignored.
    if (e->type() == QEvent::FocusIn && !syncing_) {
        ctl_->setFocus(o == dt_ ? Cz::Dt : o == search_ ? Cz::Search : Cz::Grid);
    } else if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Up, Down, PageUp and PageDown in the grid are left to the table so it moves its current
        // row. Every other key is offered to the controller, and is swallowed when the controller
        // returns true.
        const bool gridMove = o == grid_ && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down ||
                                             k->key() == Qt::Key_PageUp || k->key() == Qt::Key_PageDown);
        if (!gridMove && ctl_->key(k->key(), k->modifiers())) return true;
    }
    return QDialog::eventFilter(o, e);
}

void CuttingWindow::keyPressEvent(QKeyEvent* e) {
    if (ctl_->key(e->key(), e->modifiers())) return;
    // Escape is swallowed so that QDialog does not reject the window.
    if (e->key() == Qt::Key_Escape) return; // the window closes with "Wyjście"
    QDialog::keyPressEvent(e);
}

void CuttingWindow::refresh() {
    // syncing_ stays set for the whole refresh, so setDate, setCurrentCell and setFocus do not
    // loop back into the controller.
    syncing_ = true;
    if (dt_->date() != ctl_->date()) dt_->setDate(ctl_->date());
    lbRodz_->setText(ctl_->meatCaption());
    lbRw_->setText(ctl_->rwNumber());
    lbHint_->setText(ctl_->hint());
    edWaga_->setText(ctl_->weight());
    pnlSearch_->setVisible(ctl_->searchVisible());
    MarkFocusedList(grid_, ctl_->focus() == Cz::Grid, QColor(0xC0, 0xDC, 0xC0));
    const DataSet& d = ctl_->list();
    // Rebuilding only on a new list version keeps the grid's rows and scroll position across
    // refreshes that change only labels or focus.
    if (ctl_->listVersion() != gridVersion_) {
        gridVersion_ = ctl_->listVersion();
        grid_->setRowCount(d.recordCount());
        const QStringList cols = {QStringLiteral("NR_TATU"), QStringLiteral("NAZWA_AS"),
                                  QStringLiteral("ILOSC"), QStringLiteral("NAZWA_KTRH")};
        for (int r = 0; r < d.recordCount(); ++r) {
            const auto& row = d.rows().data[r];
            for (int c = 0; c < cols.size(); ++c) {
                // The column index is looked up by name for each cell. The weight column is
                // formatted by GetWaga with the station's settings and right-aligned; the other
                // columns are trimmed text.
                const QVariant v = row[d.rows().column(cols[c])];
                auto* item = new QTableWidgetItem(c == 2 ? GetWaga(session_.station, v.toDouble())
                                                         : v.toString().trimmed());
                if (c == 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                grid_->setItem(r, c, item);
            }
        }
        grid_->resizeColumnsToContents();
    }
    // A controller row of -1 (empty list) leaves the grid's current cell as it is.
    if (ctl_->listRow() >= 0 && grid_->currentRow() != ctl_->listRow())
        grid_->setCurrentCell(ctl_->listRow(), 0);
    // Focus moves only to a visible widget, so a hidden search panel never takes it, and only when
    // the widget lacks focus, so the caret is not reset.
    if (QWidget* w = widget(ctl_->focus()); w && w->isVisible() && !w->hasFocus()) w->setFocus();
    syncing_ = false;
}

} // namespace wg
