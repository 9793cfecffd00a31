/*
 * The main dispatch dialog. It builds all the widgets, sends each user action to the
 * DispatchStation it owns, and redraws everything from that controller in refresh(), which runs on
 * the controller's changed signal. Fields are registered in widgets_ under a Wd identifier, and
 * their edits, focus changes and keys reach the controller with that identifier. The syncing_ flag
 * stops these from being forwarded while refresh writes the controller's values back. The
 * controller calls back into the window through function members assigned in the constructor. A
 * stacked view shows the order list when orderList_ is set; otherwise it shows the order lines or
 * the weighings.
 */
#include "dispatch/ui/DispatchWindow.h"

#include "core/Notice.h"
#include "core/State.h"
#include "core/StationContext.h"
#include "dispatch/ui/ClosingWindow.h"
#include "dispatch/ui/ContainerPanel.h"
#include "dispatch/ui/Grids.h"
#include "dispatch/ui/OrdersPanel.h"
#include "entry/ui/LookupWindow.h"
#include "entry/ui/TouchList.h"
#include "ops/Weighing.h"
#include "scale/ScaleLoop.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace wg {

namespace {
// Fills a grid from a data set: its columns, a caption each; `paint` colours a row.
void fill(QTableWidget* g, const DataSet& d, const QStringList& columns,
          const std::function<QString(int row, int column, const QString& text)>& shown,
          const std::function<void(int row, QTableWidgetItem*)>& paint) {
    // The row count follows the data set. Each cell gets gridCell's text for the column named
    // columns[c], after shown has had a chance to reformat it. paint runs once per item, so a row
    // colour covers every cell of the row.
    g->setRowCount(d.recordCount());
    for (int r = 0; r < d.recordCount(); ++r)
        for (int c = 0; c < columns.size(); ++c) {
            auto* item = new QTableWidgetItem(shown(r, c, gridCell(d, r, columns[c])));
            if (paint) paint(r, item);
            g->setItem(r, c, item);
        }
    // Columns are resized after every fill, so widths follow the current contents.
    g->resizeColumnsToContents();
}
} // namespace

// The controller gets the session's database, station and scale loop. The window owns it through
// ctl_ and destroys it with itself.
DispatchWindow::DispatchWindow(const StationSession& session, QWidget* parent)
    : QDialog(parent), session_(session),
      ctl_(std::make_unique<DispatchStation>(session.db, session.station, session.loop)) {
    setWindowTitle(QStringLiteral("Wydawka detal"));
    QFont f = font();
    // The NetBook setting picks 10pt; otherwise 12pt.
    f.setPointSize(st().NetBook ? 10 : 12);
    setFont(f);
    resize(1024, screenHeight(768));
    setStyleSheet(QStringLiteral("QDialog { background: #a3a3a3; }")); // window colour 10724259

    // Top: day, warehouse, scale, exit.
    pnlDate_ = new QWidget(this);
    auto* dateRow = new QHBoxLayout(pnlDate_);
    dateRow->setContentsMargins(0, 0, 0, 0);
    dt_ = new QDateEdit(pnlDate_);
    dt_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dt_->setMinimumHeight(screenHeight(40));
    // The date edit is registered as Wd::Dt, so its keys and focus are forwarded. refresh sets it
    // separately from the line edits.
    widgets_.insert(int(Wd::Dt), dt_);
    auto* minus = touchButton(QStringLiteral("-1"), pnlDate_, 50);
    auto* today = touchButton(QStringLiteral("Dziś"), pnlDate_, 60);
    auto* plus = touchButton(QStringLiteral("+1"), pnlDate_, 50);
    lbDz_ = new QLabel(pnlDate_);
    for (QWidget* w : {static_cast<QWidget*>(dt_), static_cast<QWidget*>(minus), static_cast<QWidget*>(today),
                       static_cast<QWidget*>(plus), static_cast<QWidget*>(lbDz_)})
        dateRow->addWidget(w);
    lbMag_ = new QLabel(this);
    lbMag_->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15pt; padding: 0 8px;"));
    lbMag_->setContextMenuPolicy(Qt::CustomContextMenu);
    lbMag_->installEventFilter(this); // a double click pops the warehouse menu up
    cbOrdPmNzw_ = new QCheckBox(QStringLiteral("Wg nazwy"), this);
    cbOrdPmNzw_->setFocusPolicy(Qt::NoFocus);
    btnZamow_ = touchButton(QStringLiteral("F10\rZamówienia"), this);
    btnNewDok_ = touchButton(QStringLiteral("F8\rNowy  dok."), this);
    btnBND_ = touchButton(QStringLiteral("Escape\rRezygnacja"), this);
    btnEndDok_ = touchButton(QStringLiteral("F11\rZamknij\rzamówienie"), this, 90);
    // Waga and Wyjście send the controller the same Ctrl+W and Ctrl+Q it would get from the
    // keyboard.
    btnWaga_ = touchButton(QStringLiteral("Waga"), this, 90);
    btnExit_ = touchButton(QStringLiteral("Ctrl+Q\rWyjście"), this);
    auto* top = new QHBoxLayout;
    top->addWidget(pnlDate_);
    auto* mag = new QVBoxLayout;
    mag->setSpacing(0);
    mag->addWidget(lbMag_);
    mag->addWidget(cbOrdPmNzw_);
    top->addLayout(mag);
    top->addStretch();
    for (QWidget* w : {btnZamow_, btnNewDok_, btnBND_, btnEndDok_, btnWaga_, btnExit_})
        top->addWidget(w);

    // Customer and document.
    auto* doc = new QHBoxLayout;
    lbKod_ = new QLabel(this);
    nrDok_ = new QLabel(this);
    suma_ = new QLabel(this);
    for (QLabel* l : {nrDok_, suma_})
        l->setStyleSheet(
            QStringLiteral("font-weight: bold; font-size: 14pt; background: white; padding: 2px;"));
    doc->addWidget(labelled(QStringLiteral("Kontrahent"), addEdit(Wd::Kod, 90, this), this));
    doc->addWidget(lbKod_, 1);
    // The administrator shows or hides the order lines' price and batch.
    cbPola_ = new QCheckBox(QStringLiteral("Cena, partia"), this);
    cbPola_->setFocusPolicy(Qt::NoFocus);
    cbPola_->setChecked(true);
    // The price/batch switch is shown only when the database user is SYSDBA, compared ignoring
    // case.
    cbPola_->setVisible(st().DbUser.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0);
    label7_ = new QLabel(this);
    doc->addWidget(label7_);
    doc->addWidget(cbPola_);
    doc->addWidget(labelled(QStringLiteral("Dok."), nrDok_, this));
    doc->addWidget(labelled(QStringLiteral("Waga netto"), suma_, this));

    // The weighing.
    pnlAsort_ = new QWidget(this);
    auto* wa = new QGridLayout(pnlAsort_);
    wa->setContentsMargins(0, 0, 0, 0);
    lbAsort_ = new QLabel(pnlAsort_);
    lbAsort_->setStyleSheet(QStringLiteral("font-size: 13pt;"));
    zamow_ = new QLabel(pnlAsort_);
    QLineEdit* brutto = addEdit(Wd::Brutto, 190, pnlAsort_);
    QFont big = brutto->font();
    // Font sizes go through screenHeight, so the gross and net readouts scale with the screen.
    big.setPointSize(screenHeight(26));
    big.setBold(true);
    brutto->setFont(big);
    brutto->setAlignment(Qt::AlignRight);
    QLineEdit* netto = addEdit(Wd::Netto, 150, pnlAsort_);
    // Netto is computed by the controller, so the operator cannot type into it.
    netto->setReadOnly(true);
    big.setPointSize(screenHeight(20));
    netto->setFont(big);
    netto->setAlignment(Qt::AlignRight);
    tara_ = new QLineEdit(pnlAsort_);
    tara_->setMinimumSize(80, screenHeight(40));
    // Tara is not in widgets_, so it gets no key or focus forwarding. Only its user edits reach
    // the controller.
    connect(tara_, &QLineEdit::textEdited, this, [this](const QString& t) { ctl_->setTara(t); });
    cmbPartie_ = new QComboBox(pnlAsort_);
    cmbPartie_->setMinimumWidth(240);
    cmbPartie_->setFocusPolicy(Qt::NoFocus);
    wa->addWidget(labelled(QStringLiteral("Asort. (F3)"), addEdit(Wd::Asort, 120, pnlAsort_), pnlAsort_), 0,
                  0);
    wa->addWidget(lbAsort_, 0, 1, 1, 2);
    wa->addWidget(labelled(QStringLiteral("Zamów."), zamow_, pnlAsort_), 0, 3);
    wa->addWidget(labelled(QStringLiteral("Brutto"), brutto, pnlAsort_), 1, 0);
    wa->addWidget(labelled(QStringLiteral("Tara"), tara_, pnlAsort_), 1, 1);
    wa->addWidget(labelled(QStringLiteral("Netto"), netto, pnlAsort_), 1, 2);
    wa->addWidget(labelled(QStringLiteral("Partia (F7)"), addEdit(Wd::Partia, 140, pnlAsort_), pnlAsort_), 2,
                  0);
    wa->addWidget(labelled(QStringLiteral("Partie w magazynie"), cmbPartie_, pnlAsort_), 2, 1, 1, 2);
    wa->setColumnStretch(2, 1);

    // Buttons of the open order.
    btnSave_ = touchButton(QStringLiteral("Ctrl+Z\rZapisz"), this, 90);
    btnStorno_ = touchButton(QStringLiteral("Del\rStorno"), this);
    btnZmAso_ = touchButton(QStringLiteral("Enter\rZm. kodu\rasort."), this);
    btnSort_ = touchButton(QStringLiteral("Sortuj zam.malejąco"), this, 120);
    btnPnl8_ = touchButton(QStringLiteral("F5\rPokaż ważenia"), this, 110);
    btnSkan_ = touchButton(QStringLiteral("F12\rSkanowanie"), this);
    btnTara_ = touchButton(QStringLiteral("Tarowanie\rwagi"), this);
    btnZero_ = touchButton(QStringLiteral("Zerowanie\rwagi"), this);
    btnWykaz_ = touchButton(QStringLiteral("F4\rWykaz"), this);
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : {btnSave_, btnStorno_, btnZmAso_, btnSort_, btnPnl8_, btnSkan_, btnTara_, btnZero_, btnWykaz_})
        buttons->addWidget(w);
    buttons->addStretch();

    // Notes.
    info_ = new QLabel(this);
    info_->setStyleSheet(QStringLiteral("background: #ffff80; font-size: 13pt; padding: 2px;"));
    orderNote_ = new QLabel(this);

    // Views: the order list, the order lines, the weighings.
    views_ = new QStackedWidget(this);
    ordersPanel_ = new OrdersPanel(*ctl_, views_);
    // The order and route grids belong to OrdersPanel; they are kept here so the event filter can
    // route their keys.
    routes_ = ordersPanel_->routes();
    orders_ = ordersPanel_->orders();
    lines_ = dispatchGrid({QStringLiteral("Zam. kg"), QStringLiteral("Zam. szt"), QStringLiteral("Waż. kg"),
                           QStringLiteral("Waż. szt"), QStringLiteral("Asort."), QStringLiteral("Nazwa"),
                           QStringLiteral("Cena"), QStringLiteral("Partia")},
                          views_, screenHeight(32));
    weighings_ = dispatchGrid({QStringLiteral("Czas"), QStringLiteral("Pojemnik"), QStringLiteral("Asort."),
                               QStringLiteral("Ilość"), QStringLiteral("Szt."), QStringLiteral("Cena"),
                               QStringLiteral("Partia"), QStringLiteral("Nazwa")},
                              views_, screenHeight(32));
    // The two grids are registered so focus and keys are forwarded; eventFilter leaves their arrow
    // and page keys to the table.
    widgets_.insert(int(Wd::Lines), lines_);
    widgets_.insert(int(Wd::Weighings), weighings_);
    // The insertion order fixes the page indices used in refresh: 0 orders, 1 lines, 2 weighings.
    views_->addWidget(ordersPanel_);
    views_->addWidget(lines_);
    views_->addWidget(weighings_);

    // Texts of any length never widen the window.
    for (QLabel* l : {lbKod_, lbAsort_, label7_, info_, orderNote_})
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    pnlCorrection_ = buildCorrection();
    pnlScan_ = buildScanning();
    pnlKeypad_ = buildKeypad();
    containerPanel_ = new ContainerPanel(*ctl_, this);

    auto* left = new QVBoxLayout;
    left->addLayout(doc);
    left->addWidget(pnlAsort_);
    left->addWidget(pnlCorrection_);
    left->addWidget(pnlScan_);
    left->addLayout(buttons);
    left->addWidget(containerPanel_);
    left->addWidget(info_);
    left->addWidget(orderNote_);
    left->addWidget(views_, 1);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addWidget(pnlKeypad_);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(body, 1);

    // Forwarding.
    for (QWidget* w : widgets_)
        w->installEventFilter(this);
    for (QTableWidget* g : {routes_, orders_})
        g->installEventFilter(this);
    // dateChanged also fires when refresh calls setDate, so syncing_ keeps that from going back to
    // the controller.
    connect(dt_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!syncing_) ctl_->dtChange(d);
    });
    // The controller's day step is -1, +1 or 0 for today.
    connect(minus, &QPushButton::clicked, this, [this] { ctl_->btnDtClick(-1); });
    connect(plus, &QPushButton::clicked, this, [this] { ctl_->btnDtClick(1); });
    connect(today, &QPushButton::clicked, this, [this] { ctl_->btnDtClick(0); });
    connect(lbMag_, &QLabel::customContextMenuRequested, this, [this](const QPoint& at) { popWarehouseMenu(at); });
    // The controller can open the menu just below the warehouse label.
    ctl_->warehouseMenu = [this] { popWarehouseMenu(QPoint(0, lbMag_->height())); };
    connect(cbPola_, &QCheckBox::toggled, this, [this](bool shown) {
        // Only the last two columns (Cena, Partia) are hidden or shown.
        for (int c = lines_->columnCount() - 2; c < lines_->columnCount(); ++c)
            lines_->setColumnHidden(c, !shown);
    });
    connect(btnZamow_, &QPushButton::clicked, this, [this] { ctl_->pnlZamowClick(); });
    connect(btnNewDok_, &QPushButton::clicked, this, [this] { ctl_->btnNewDokClick(); });
    connect(btnBND_, &QPushButton::clicked, this, [this] { ctl_->aBackNewDokExecute(); });
    connect(btnEndDok_, &QPushButton::clicked, this, [this] { ctl_->OpenCLoseDokExecute(); });
    connect(btnWaga_, &QPushButton::clicked, this, [this] { ctl_->key(Qt::Key_W, Qt::ControlModifier); });
    connect(btnExit_, &QPushButton::clicked, this, [this] { ctl_->key(Qt::Key_Q, Qt::ControlModifier); });
    connect(btnSave_, &QPushButton::clicked, this, [this] { ctl_->WriteAsortExecute(); });
    connect(btnStorno_, &QPushButton::clicked, this, [this] { ctl_->btnStornoClick(); });
    connect(btnZmAso_, &QPushButton::clicked, this, [this] { ctl_->btnZmAsoClick(); });
    connect(btnSort_, &QPushButton::clicked, this, [this] { ctl_->btnSortClick(); });
    connect(btnPnl8_, &QPushButton::clicked, this, [this] { ctl_->Pnl8Click(); });
    connect(btnSkan_, &QPushButton::clicked, this, [this] { ctl_->aSkanExecute(); });
    connect(btnTara_, &QPushButton::clicked, this, [this] { ctl_->tare(); });
    connect(btnZero_, &QPushButton::clicked, this, [this] { ctl_->zero(); });
    connect(btnWykaz_, &QPushButton::clicked, this, [this] { ctl_->key(Qt::Key_F4); });
    connect(cmbPartie_, qOverload<int>(&QComboBox::activated), this, [this](int i) { ctl_->pickBatch(i); });
    // setCurrentCell in fillGrids also fires this. The syncing_ check and the comparison with the
    // controller's own row keep a redraw from re-selecting the same line; -1 means the selection
    // was cleared.
    connect(lines_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!syncing_ && row >= 0 && row != ctl_->data().wagaRow()) ctl_->selectLine(row);
    });
    connect(weighings_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!syncing_ && row >= 0 && row != ctl_->data().wazRow()) ctl_->selectWeighing(row);
    });

    ctl_->openList = [this](int tag, const QString& filter, const QString& caption) {
        openList(tag, filter, caption);
    };
    ctl_->messageBox = [](const QString& m) { ShowNotice(m, kRed); };
    ctl_->closeWindow = [this] {
        // The window closes only when FormCloseQuery agrees.
        if (ctl_->FormCloseQuery()) accept();
    };
    ctl_->openOrders = [this] { showOrderList(); };
    // The closing dialog runs modally on the caller's offer. It returns kCloseBack when it is left
    // with Escape or without a button.
    ctl_->closingWindow = [this](ClosingOffer& offer) {
        ClosingWindow w(offer, this);
        w.exec();
        return w.choice();
    };
    // Closing or opening from the order list both leave list mode and redraw.
    ordersPanel_->closed = [this] {
        orderList_ = false;
        refresh();
    };
    ordersPanel_->opened = [this] {
        orderList_ = false;
        refresh();
    };
    connect(ctl_.get(), &DispatchStation::changed, this, &DispatchWindow::refresh);
    // The layout is activated so that ownSize_ holds the size the layout gives before anyone
    // resizes the window; showEvent compares against it.
    layout()->activate(); // the size as the layout's minimum leaves it
    ownSize_ = size();
}

DispatchWindow::~DispatchWindow() = default;

// A new menu is built on each call from the warehouses the controller lists for the "Wg nazwy"
// checkbox state.
std::unique_ptr<QMenu> DispatchWindow::warehouseMenu() {
    auto menu = std::make_unique<QMenu>(this);
    QFont big(QStringLiteral("Lucida"), 16);
    big.setBold(true);
    menu->setFont(big);
    const QFontMetrics m(big);
    const QStringList items = ctl_->warehouses(cbOrdPmNzw_->isChecked());
    int wide = 0;
    for (const QString& item : items)
        wide = std::max(wide, m.horizontalAdvance(item));
    // The minimum width is the widest item plus 140 pixels; for a widest item of 200 px the menu
    // is at least 340 px wide.
    menu->setMinimumWidth(wide + 140);
    // Each item as high as the tallest caption plus 10 pixels.
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: %1px; }").arg(m.height() + 10));
    for (const QString& item : items)
        menu->addAction(item, this, [this, item] { ctl_->setWarehouse(item); });
    return menu;
}

void DispatchWindow::popWarehouseMenu(const QPoint& at) {
    // While a document is open the warehouse stays as it is.
    if (ctl_->documentOpen()) return;
    // The unique_ptr destroys the menu once the blocking exec returns.
    warehouseMenu()->exec(lbMag_->mapToGlobal(at));
}

// Registers the edit under f and forwards only user edits, together with f. The syncing_ check
// also guards edits that happen during a refresh.
QLineEdit* DispatchWindow::addEdit(Wd f, int minWidth, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setMinimumSize(minWidth, screenHeight(40));
    widgets_.insert(int(f), e);
    connect(e, &QLineEdit::textEdited, this, [this, f](const QString& t) {
        if (!syncing_) ctl_->setText(f, t);
    });
    return e;
}

// Moves w into a new box with the caption above it and returns that box, so callers add the box
// rather than w.
QWidget* DispatchWindow::labelled(const QString& caption, QWidget* w, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(2, 0, 2, 0);
    l->setSpacing(1);
    l->addWidget(new QLabel(caption, box));
    w->setParent(box);
    l->addWidget(w);
    return box;
}

QWidget* DispatchWindow::buildKeypad() {
    auto* pad = new QWidget(this);
    auto* g = new QGridLayout(pad);
    g->setContentsMargins(0, 0, 0, 0);
    pnl_ = new QLabel(pad);
    pnl_->setMinimumHeight(screenHeight(40));
    pnl_->setStyleSheet(QStringLiteral("background: white; font-size: 16pt; padding: 2px;"));
    g->addWidget(pnl_, 0, 0, 1, 3);
    // Three keys per row from row 1: 7 8 9, 4 5 6, 1 2 3, then 0 at row 4 column 0 and "." at row
    // 4 column 1.
    const char* keys[] = {"7", "8", "9", "4", "5", "6", "1", "2", "3", "0", "."};
    for (int i = 0; i < 11; ++i) {
        auto* b = touchButton(QString::fromLatin1(keys[i]), pad, 50);
        b->setMinimumHeight(screenHeight(60));
        connect(b, &QPushButton::clicked, this,
                [this, k = QString::fromLatin1(keys[i])] { ctl_->keypad(k); });
        g->addWidget(b, 1 + i / 3, i % 3);
    }
    const std::pair<const char*, std::function<void()>> actions[] = {
        {"Cofnij", [this] { ctl_->keypadBackspace(); }},
        {"Skasuj", [this] { ctl_->keypadClear(); }},
        {"Przerwij", [this] { ctl_->keypadAbort(); }},
        {"Zatwierdź", [this] { ctl_->keypadEnter(); }},
    };
    // The action buttons take full-width rows from row 5, and the stretch row after them keeps the
    // pad at the top.
    int row = 5;
    for (const auto& [caption, act] : actions) {
        auto* b = touchButton(QString::fromUtf8(caption), pad, 150);
        connect(b, &QPushButton::clicked, this, act);
        g->addWidget(b, row++, 0, 1, 3);
    }
    g->setRowStretch(row, 1);
    return pad;
}

// The correction panel's four edits are registered as AsortZm, NettoZm, PartiaZm and CenaZm, so
// refresh and key forwarding treat them like the main fields.
QWidget* DispatchWindow::buildCorrection() {
    auto* p = new QWidget(this);
    p->setStyleSheet(QStringLiteral("background: #ffe0a0;"));
    auto* l = new QHBoxLayout(p);
    lbAsortZm_ = new QLabel(p);
    lbAsortZm_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->addWidget(labelled(QStringLiteral("Asort."), addEdit(Wd::AsortZm, 100, p), p));
    l->addWidget(lbAsortZm_, 1);
    l->addWidget(labelled(QStringLiteral("Ilość netto"), addEdit(Wd::NettoZm, 100, p), p));
    l->addWidget(labelled(QStringLiteral("Partia"), addEdit(Wd::PartiaZm, 120, p), p));
    l->addWidget(labelled(QStringLiteral("Cena fakt."), addEdit(Wd::CenaZm, 90, p), p));
    return p;
}

QWidget* DispatchWindow::buildScanning() {
    auto* p = new QWidget(this);
    p->setStyleSheet(QStringLiteral("background: #c0e0ff;"));
    auto* l = new QHBoxLayout(p);
    scanEdit_ = new QLineEdit(p);
    // A scanned code is capped at 13 characters.
    scanEdit_->setMaxLength(13);
    scanEdit_->setMinimumSize(200, screenHeight(40));
    scanResult_ = new QLabel(p);
    scanResult_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    scanStock_ = new QLabel(p);
    pnlPieces_ = new QWidget(p);
    auto* pl = new QHBoxLayout(pnlPieces_);
    piecesEdit_ = new QLineEdit(pnlPieces_);
    auto* write = touchButton(QStringLiteral("F10 - Zapisz"), pnlPieces_);
    pl->addWidget(labelled(QStringLiteral("Ilość sztuk"), piecesEdit_, pnlPieces_));
    pl->addWidget(write);
    auto* end = touchButton(QStringLiteral("Escape, F12 -\rkoniec skanowania "), p, 140);
    l->addWidget(labelled(QStringLiteral("Tryb skanowania"), scanEdit_, p));
    l->addWidget(scanResult_, 1);
    l->addWidget(scanStock_);
    l->addWidget(pnlPieces_);
    l->addWidget(end);
    // eventFilter handles Enter, F10, Escape and F12 on these two edits.
    scanEdit_->installEventFilter(this);
    piecesEdit_->installEventFilter(this);
    connect(write, &QPushButton::clicked, this, [this] { ctl_->scanPieces(piecesEdit_->text()); });
    connect(end, &QPushButton::clicked, this, [this] { ctl_->endScanning(); });
    return p;
}

void DispatchWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Runs only on the first show: the controller initialises, then the window draws its state.
    if (!shown_) {
        shown_ = true;
        ctl_->FormShow();
        refresh();
        // Left at its own size (no geometry given by the opener), the window fits its screen's
        // lines once the panels the state hides no longer count.
        if (size() == ownSize_) {
            layout()->activate();
            resize(width(), std::max(screenHeight(768), minimumSizeHint().height()));
        }
    }
}

void DispatchWindow::done(int r) {
    // FormClose runs only once, however many times done is called.
    if (!closed_) {
        closed_ = true;
        ctl_->FormClose();
    }
    QDialog::done(r);
}

// Linear reverse lookup in widgets_; an unregistered object gives Wd::None.
Wd DispatchWindow::fieldOf(QObject* o) const {
    for (auto it = widgets_.begin(); it != widgets_.end(); ++it)
        if (it.value() == o) return Wd(it.key());
    return Wd::None;
}

void DispatchWindow::showOrderList() {
    orderList_ = true;
    refresh();
    orders_->setFocus();
}

void DispatchWindow::openChosenOrder() {
    orderList_ = false;
    // When orderEdit() fails, the window stays on the order list.
    if (!ctl_->orderEdit()) orderList_ = true;
    refresh();
}

bool DispatchWindow::eventFilter(QObject* o, QEvent* e) {
    if (o == lbMag_ && e->type() == QEvent::MouseButtonDblClick) {
        popWarehouseMenu(QPoint(0, lbMag_->height()));
        return true;
    }
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Enter in the scan edit sends the code and clears the edit for the next scan.
        if (o == scanEdit_ && enter) {
            ctl_->scan(scanEdit_->text());
            scanEdit_->clear();
            return true;
        }
        if (o == piecesEdit_ && (enter || k->key() == Qt::Key_F10)) {
            ctl_->scanPieces(piecesEdit_->text());
            piecesEdit_->clear();
            return true;
        }
        if ((o == scanEdit_ || o == piecesEdit_) && (k->key() == Qt::Key_Escape || k->key() == Qt::Key_F12)) {
            ctl_->endScanning();
            return true;
        }
        // Keys on the order grids reach the panel only while the list is shown. When the panel
        // does not consume a key, the grid handles it normally.
        if (o == orders_ || o == routes_) return orderList_ && ordersPanel_->key(k->key(), k->modifiers());
        const Wd f = fieldOf(o);
        // Arrow and page keys on the line and weighing grids stay with the table. The new row then
        // reaches the controller through currentCellChanged.
        const bool gridMove = (f == Wd::Lines || f == Wd::Weighings) &&
                              (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down ||
                               k->key() == Qt::Key_PageUp || k->key() == Qt::Key_PageDown);
        if (f != Wd::None && !gridMove && ctl_->key(k->key(), k->modifiers())) return true;
    } else if (e->type() == QEvent::FocusIn && !syncing_) {
        const Wd f = fieldOf(o);
        if (f != Wd::None) ctl_->setFocus(f);
    }
    return QDialog::eventFilter(o, e);
}

void DispatchWindow::keyPressEvent(QKeyEvent* e) {
    // While the order window is shown every key is its own.
    if (orderList_ && ordersPanel_->key(e->key(), e->modifiers())) return;
    // Keys the controller does not use fall through to QDialog, except Escape.
    if (ctl_->key(e->key(), e->modifiers())) return;
    if (e->key() == Qt::Key_Escape) return; // the window closes with "Wyjście"
    QDialog::keyPressEvent(e);
}

void DispatchWindow::refresh() {
    // syncing_ stays set for the whole redraw, so none of the writes below are forwarded to the
    // controller.
    syncing_ = true;
    const DispatchPanels& p = ctl_->panels();
    for (Wd f : {Wd::Kod, Wd::Asort, Wd::Brutto, Wd::Netto, Wd::Partia, Wd::AsortZm, Wd::NettoZm,
                 Wd::PartiaZm, Wd::CenaZm}) {
        // The static_cast is valid because each of these identifiers was registered through
        // addEdit.
        auto* e = static_cast<QLineEdit*>(widgets_.value(int(f)));
        const QString t = ctl_->text(f);
        // Text is written only when it differs, so an unchanged field keeps its cursor position.
        if (e->text() != t) e->setText(t);
        QPalette pal = e->palette();
        // The field the controller has in focus shows a yellow background; all others are white.
        pal.setColor(QPalette::Base, ctl_->focus() == f ? QColor(Qt::yellow) : QColor(Qt::white));
        e->setPalette(pal);
    }
    if (tara_->text() != ctl_->tara()) tara_->setText(ctl_->tara());
    if (dt_->date() != ctl_->date()) dt_->setDate(ctl_->date());
    lbDz_->setText(ctl_->weekday());
    lbMag_->setText(ctl_->magCaption());
    lbKod_->setText(ctl_->lbKod());
    lbAsort_->setText(ctl_->lbAsort());
    lbAsort_->setStyleSheet(p.lbAsortRed ? QStringLiteral("color: red; font-size: 13pt;")
                                         : QStringLiteral("color: blue; font-size: 13pt;"));
    nrDok_->setText(ctl_->nrDok());
    suma_->setText(ctl_->sumaKgNetto());
    zamow_->setText(ctl_->lbeZamow());
    zamow_->setVisible(p.zamowVisible);
    label7_->setText(p.positions + QStringLiteral("   ") + p.label7);
    info_->setText(ctl_->info());
    info_->setVisible(p.infoVisible);
    orderNote_->setText(ctl_->data().orderNote());
    // The order note is shown only for a selected order whose note is not empty.
    orderNote_->setVisible(ctl_->orderSelected() && !ctl_->data().orderNote().isEmpty());
    pnl_->setText(ctl_->keypadDisplay());
    lbAsortZm_->setText(ctl_->lbAsortZm());
    scanResult_->setText(ctl_->scanResult());
    scanStock_->setText(ctl_->scanBatch() + QStringLiteral("  ") + ctl_->scanStock());

    // The weighing panel is disabled while scanning, even when the controller enables it.
    pnlAsort_->setEnabled(p.asortEnabled && !p.scanning);
    pnlDate_->setEnabled(p.zamowEnabled);
    btnSave_->setEnabled(p.zapiszEnabled);
    btnStorno_->setEnabled(p.stornoEnabled);
    btnZmAso_->setEnabled(ctl_->editMode() && ctl_->documentOpen());
    btnZamow_->setEnabled(p.zamowEnabled);
    btnNewDok_->setVisible(p.newDokVisible);
    btnBND_->setVisible(p.newDokEntry);
    btnEndDok_->setVisible(p.endDokVisible);
    btnSort_->setVisible(ctl_->documentOpen());
    btnSort_->setText(p.sortCaption);
    btnPnl8_->setVisible(ctl_->orderSelected());
    btnPnl8_->setText(QStringLiteral("F5\n") + p.pnl8Caption);
    btnSkan_->setVisible(ctl_->documentOpen());
    btnSkan_->setStyleSheet(p.scanning ? QStringLiteral("color: red;") : QString());
    btnWykaz_->setVisible(p.wykazVisible);
    btnWaga_->setText(p.scaleOn ? QStringLiteral("Odczyt\nciężaru")
                                : QStringLiteral("Bez odczytu\n ciężaru"));
    pnlCorrection_->setVisible(p.correction);
    pnlScan_->setVisible(p.scanning);
    pnlPieces_->setVisible(p.piecesEntry);
    containerPanel_->refresh();
    widgets_.value(int(Wd::Partia))->setStyleSheet(p.batchRed ? QStringLiteral("color: red;") : QString());
    const QStringList& batches = ctl_->batches();
    QStringList shown;
    for (int i = 0; i < cmbPartie_->count(); ++i)
        shown << cmbPartie_->itemText(i);
    // The batch combo is rebuilt only when the list changes, and then nothing is preselected.
    if (shown != batches) {
        cmbPartie_->clear();
        cmbPartie_->addItems(batches);
        cmbPartie_->setCurrentIndex(-1);
    }
    // Once an order is selected, the list mode ends whatever set it.
    if (ctl_->orderSelected()) orderList_ = false;
    views_->setCurrentIndex(orderList_ ? 0 : p.linesView ? 1 : 2);
    fillGrids();
    // While scanning, focus goes to the pieces edit when pieces are being entered, otherwise to
    // the scan edit, unless one of the two already has focus.
    if (p.scanning) {
        if (!scanEdit_->hasFocus() && !piecesEdit_->hasFocus())
            (p.piecesEntry ? piecesEdit_ : scanEdit_)->setFocus();
    } else if (QWidget* w = widgets_.value(int(ctl_->focus()));
               w && w->isVisible() && w->isEnabled() && !w->hasFocus()) {
        w->setFocus();
    }
    syncing_ = false;
}

void DispatchWindow::fillOrders() {
    ordersPanel_->fill();
}

void DispatchWindow::fillGrids() {
    // In list mode only the order panel is filled, and the grids keep their old contents.
    if (orderList_) {
        fillOrders();
        return;
    }
    TdmWD& wd = ctl_->data();
    StationContext& stn = session_.station;
    const DataSet& w = wd.waga();
    fill(
        lines_, w,
        {QStringLiteral("ZAM_KG"), QStringLiteral("Z_SZT"), QStringLiteral("KG"), QStringLiteral("SZT"),
         QStringLiteral("ASORT"), QStringLiteral("NAZWA"), QStringLiteral("CENA"), QStringLiteral("PARTIA")},
        [&](int, int c, const QString& t) {
            // Ordered kg and weighed kg (columns 0 and 2) are formatted by GetWaga for the
            // station, and the price (column 6) by GetCena.
            if (c == 0 || c == 2) return GetWaga(stn, t.toDouble());
            if (c == 6) return GetCena(t.toDouble());
            return t;
        },
        [&w](int row, QTableWidgetItem* item) {
            // Unweighed lines red, lines with a note on yellow.
            if (gridCell(w, row, QStringLiteral("KG")).toDouble() == 0) item->setForeground(Qt::red);
            if (!gridCell(w, row, QStringLiteral("INFO1")).isEmpty())
                item->setBackground(QColor(0xff, 0xff, 0x80));
        });
    const DataSet& z = wd.wazenia();
    fill(
        weighings_, z,
        {QStringLiteral("CZAS"), QStringLiteral("EAN_POJ"), QStringLiteral("ASORT"), QStringLiteral("ILOSC"),
         QStringLiteral("SZTUKI"), QStringLiteral("CENA"), QStringLiteral("PARTIA"), QStringLiteral("NAZWA")},
        [&](int, int c, const QString& t) {
            // The ISO timestamp is cut to its time of day; text that does not parse gives an empty
            // cell.
            if (c == 0) return QDateTime::fromString(t, Qt::ISODate).toString(QStringLiteral("hh:mm:ss"));
            if (c == 3) return GetWaga(stn, t.toDouble());
            if (c == 5) return GetCena(t.toDouble());
            return t;
        },
        [&z](int row, QTableWidgetItem* item) {
            if (gridCell(z, row, QStringLiteral("ILOSC")).toDouble() < 0)
                item->setForeground(Qt::red); // reversals
        });
    // The controller's current rows are selected again after the refill; this runs inside refresh,
    // so the selection handlers do not echo it back.
    if (wd.wagaRow() >= 0) lines_->setCurrentCell(wd.wagaRow(), 0);
    if (wd.wazRow() >= 0) weighings_->setCurrentCell(wd.wazRow(), 0);
    const QColor green(0xC0, 0xDC, 0xC0);
    MarkFocusedList(lines_, ctl_->focus() == Wd::Lines, green);
    MarkFocusedList(weighings_, ctl_->focus() == Wd::Weighings, green);
}

// kTagKod fills the customer field, kTagAsort2 fills the correction assortment, and any other tag
// fills the main assortment. kTagAsort2 reaches the lookup as kTagAsort with key "asort". The
// lookup writes into the controller's field, and refresh then shows the result.
void DispatchWindow::openList(int tag, const QString& filter, const QString& caption) {
    LookupWindow w(session_.db, session_.station, this);
    const Wd f = tag == kTagKod ? Wd::Kod : tag == kTagAsort2 ? Wd::AsortZm : Wd::Asort;
    w.list().tag = tag == kTagAsort2 ? kTagAsort : tag;
    w.list().condition = filter;
    w.list().target = ctl_->field(f);
    w.list().key = tag == kTagKod ? QStringLiteral("kod") : QStringLiteral("asort");
    w.setWindowTitle(caption.trimmed());
    w.run();
    refresh();
}

} // namespace wg
