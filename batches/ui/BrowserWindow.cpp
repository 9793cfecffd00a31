/*
 * Mirrors the state of a Browser object in three grids (warehouses, assortments, batches) and in
 * the period and date controls, and passes the operator's choices back to it. Each click, Enter
 * key, spin box change or date change calls a Browser method inside Guarded, then sync() rewrites
 * every control from the Browser. While sync() writes, syncing_ is set, so the signals those
 * writes raise are ignored and do not feed back into the Browser. The Browser is first loaded for
 * today on the first show, and zeroing, the printout and the corrections all read its current
 * warehouse, assortment and date.
 */
#include "batches/ui/BrowserWindow.h"

#include "batches/StockReport.h"
#include "batches/ui/CorrectionWindow.h"
#include "batches/ui/Widgets.h"
#include "core/Notice.h"
#include "shell/ui/Application.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace wg::batches {

// Only builds and wires the controls; the Browser is first loaded for today's date in showEvent.
BrowserWindow::BrowserWindow(Tdm& db, const StationContext& station, BrowserEnv env,
                             std::function<labels::LabelSettings()> labelSettings, QWidget* parent)
    : QDialog(parent), db_(db), b_(db, station, std::move(env)), labelSettings_(std::move(labelSettings)) {
    setObjectName(QStringLiteral("TfmPart"));
    setWindowTitle(QStringLiteral("  Partie"));
    QFont f = font();
    f.setPointSize(13);
    setFont(f);
    resize(1000, 700);
    auto* root = new QHBoxLayout(this);
    // Warehouses above the assortments on the left, the batches in the middle, the controls right.
    auto* left = new QVBoxLayout;
    root->addLayout(left, 5);
    auto* middle = new QVBoxLayout;
    root->addLayout(middle, 4);
    maga_ = touchGrid(this, QStringLiteral("dbgMaga"), {QStringLiteral("Mag."), QStringLiteral("Nazwa")});
    asort_ =
        touchGrid(this, QStringLiteral("dbgAsort"), {QStringLiteral("Asortyment"), QStringLiteral("Nazwa")});
    part_ = touchGrid(this, QStringLiteral("dbgPart"),
                      {QStringLiteral("Partia"), QStringLiteral("Data"), QStringLiteral("Stan")});
    maga_->setMaximumHeight(220);
    left->addWidget(maga_, 1);
    left->addWidget(new QLabel(QStringLiteral("Wybór: Enter lub kliknięcie"), this));
    left->addWidget(asort_, 3);
    left->addWidget(new QLabel(QStringLiteral("Wybór: Enter lub kliknięcie"), this));
    middle->addWidget(part_, 1);
    // The filter turns Enter or Return on any of the three grids into the same choice as a click
    // on the current row.
    for (QTableWidget* g : {maga_, asort_, part_})
        g->installEventFilter(this);
    // A click in any column of a grid chooses its row; the column index is dropped.
    connect(maga_, &QTableWidget::cellClicked, this, [this](int r) { chooseIn(maga_, r); });
    connect(asort_, &QTableWidget::cellClicked, this, [this](int r) { chooseIn(asort_, r); });
    connect(part_, &QTableWidget::cellClicked, this, [this](int r) { chooseIn(part_, r); });

    auto* sidePanel = new QWidget(this);
    sidePanel->setFixedWidth(300);
    root->addWidget(sidePanel);
    auto* side = new QVBoxLayout(sidePanel);
    side->setContentsMargins(0, 0, 0, 0);
    auto* period = new QGroupBox(QStringLiteral("Aktywny mc               rok"), this);
    auto* pl = new QHBoxLayout(period);
    month_ = new QSpinBox(period);
    month_->setObjectName(QStringLiteral("seMM"));
    month_->setRange(1, 12);
    year_ = new QSpinBox(period);
    year_->setObjectName(QStringLiteral("seRR"));
    year_->setRange(2000, 2100);
    for (QSpinBox* s : {month_, year_})
        s->setMinimumHeight(45);
    QPushButton* reload = touchButton(QStringLiteral("↻"), period);
    reload->setObjectName(QStringLiteral("BitBtn1"));
    reload->setToolTip(QStringLiteral("Odśwież wykaz magazynów"));
    pl->addWidget(month_);
    pl->addWidget(year_);
    pl->addWidget(reload);
    side->addWidget(period);
    nonZero_ = new QCheckBox(QStringLiteral("Stany niezerowe"), this);
    oneAsort_ = new QCheckBox(QStringLiteral("Wybrany asortyment"), this);
    side->addWidget(nonZero_);
    side->addWidget(oneAsort_);
    QPushButton* print = touchButton(QStringLiteral("Wydruk z wybranego magazynu"), this);
    side->addWidget(print);
    side->addSpacing(20);
    auto* dtLabel = new QLabel(QStringLiteral("Data zerowania partii  wydruk - stan na dzień"), this);
    dtLabel->setWordWrap(true);
    side->addWidget(dtLabel);
    dt_ = new QDateEdit(this);
    dt_->setObjectName(QStringLiteral("dt"));
    dt_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dt_->setCalendarPopup(true);
    dt_->setMinimumHeight(45);
    side->addWidget(dt_);
    QPushButton* zero = touchButton(QStringLiteral("Wyzeruj partię"), this);
    QPushButton* corr = touchButton(QStringLiteral("Korekty partii"), this);
    side->addWidget(zero);
    side->addWidget(corr);
    side->addStretch();
    QPushButton* exit = touchButton(QStringLiteral("Wyjście"), this);
    exit->setObjectName(QStringLiteral("btnExit"));
    side->addWidget(exit);

    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    // Zero and corrections resync the controls themselves; print changes no Browser state and does
    // not resync.
    connect(zero, &QPushButton::clicked, this, [this] { Guarded([this] { this->zero(); }); });
    connect(print, &QPushButton::clicked, this, [this] { Guarded([this] { this->print(); }); });
    connect(corr, &QPushButton::clicked, this, [this] { Guarded([this] { corrections(); }); });
    // sync() is called after Guarded returns, so the grids show whatever state the Browser is left
    // in after the reload.
    connect(reload, &QPushButton::clicked, this, [this] {
        Guarded([this] { b_.reloadWarehouses(); });
        sync();
    });
    // sync() calls setValue on this spin box, which emits valueChanged; without the syncing_
    // check, each sync would set the month again and start another sync.
    connect(month_, &QSpinBox::valueChanged, this, [this](int m) {
        if (syncing_) return;
        Guarded([&] { b_.setMonth(m); });
        sync();
    });
    connect(year_, &QSpinBox::valueChanged, this, [this](int y) {
        if (syncing_) return;
        Guarded([&] { b_.setYear(y); });
        sync();
    });
    // The same guard against sync's own setDate as for the month and year.
    connect(dt_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (syncing_) return;
        Guarded([&] { b_.setDate(d); });
        sync();
    });
}

// Only the first show loads the Browser; showing the dialog again later keeps the operator's
// choices. Focus starts on the warehouses, so Enter can be used right away.
void BrowserWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (shown_) return;
    shown_ = true;
    Guarded([this] { b_.show(QDate::currentDate()); });
    sync();
    maga_->setFocus();
}

bool BrowserWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        auto* g = qobject_cast<QTableWidget*>(watched);
        // The key is consumed, so the grid and the dialog never handle it themselves.
        if (g && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            chooseIn(g, g->currentRow());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Ignored during sync and for row -1, which is what currentRow() gives when a grid has no current
// row. Each choice moves the focus to the next grid, so warehouse, assortment and batch can all be
// chosen with Enter alone.
void BrowserWindow::chooseIn(QTableWidget* g, int row) {
    if (syncing_ || row < 0) return;
    Guarded([&] {
        if (g == maga_) {
            b_.chooseWarehouse(row);
            asort_->setFocus();
        } else if (g == asort_) {
            b_.chooseAssortment(row);
            part_->setFocus();
        } else {
            b_.chooseBatch(row);
        }
    });
    sync();
}

// All three grids are rebuilt from scratch and their selection is then restored from the Browser's
// indexes. syncing_ is raised before the first write and cleared only after the last one.
void BrowserWindow::sync() {
    syncing_ = true;
    QList<QStringList> rows;
    for (const Warehouse& w : b_.warehouses())
        rows << QStringList{w.code, w.name};
    fillGrid(maga_, rows);
    rows.clear();
    for (const AsortRow& a : b_.assortments())
        rows << QStringList{a.asort, a.name};
    fillGrid(asort_, rows);
    // Column 2 is the stock, which is right-aligned.
    fillGrid(part_, batchCells(b_.batches()), {2});
    maga_->selectRow(b_.warehouseIndex());
    asort_->selectRow(b_.assortmentIndex());
    part_->selectRow(b_.batchIndex());
    month_->setValue(b_.month());
    year_->setValue(b_.year());
    // An invalid Browser date leaves the date edit showing its last date.
    if (b_.date().isValid()) dt_->setDate(b_.date());
    syncing_ = false;
}

// The steps run in this order: no request means nothing to zero; a refusal text is shown and stops
// here; the operator must confirm the question; only then does the Browser zero the batch. The
// controls are resynced before any error is shown, so they match the Browser even after a failure.
void BrowserWindow::zero() {
    const std::optional<ZeroRequest> r = b_.zeroRequest();
    if (!r) return;
    if (const QString why = zeroRefusal(*r); !why.isEmpty()) {
        ShowNotice(why, kTeal);
        return;
    }
    if (!ShowNotice(zeroQuestion(*r), kTeal, true)) return;
    const ChangeResult res = b_.zero();
    sync();
    if (!res.ok) ShowNotice(res.error, res.notice ? kTeal : kRed);
}

// Does nothing until a warehouse is chosen. The label settings are fetched at print time, so the
// printout uses the station's current printer settings.
void BrowserWindow::print() {
    if (!b_.warehouse()) return;
    StockReportRequest r;
    r.warehouse = b_.warehouse()->code;
    r.date = b_.date();
    r.nonZero = nonZero_->isChecked();
    // With the box ticked but no assortment chosen, oneAsort is false and the whole warehouse is
    // printed.
    r.oneAsort = oneAsort_->isChecked() && b_.assortment();
    if (r.oneAsort) r.asort = b_.assortment()->asort;
    const labels::PrintResult res = printStock(db_, r, labelSettings_(), QDateTime::currentDateTime());
    if (!res.message.isEmpty())
        ShowNotice(res.message, res.outcome == labels::Outcome::Failed ? kRed : kTeal);
}

void BrowserWindow::corrections() {
    // The last day of the Browser's month: any day in April gives 30 April, and 10 February in a
    // leap year gives 29 February.
    const QDate d = b_.date();
    // The correction window starts at the last day of the browser's month.
    CorrectionWindow w(db_, b_.station(), b_.env(), b_.warehouse() ? b_.warehouse()->code : QString(),
                       b_.assortment() ? b_.assortment()->asort : QString(),
                       QDate(d.year(), d.month(), d.daysInMonth()), this);
    // Runs modally. Afterwards the current assortment index is chosen again, as a grid pick would
    // do, and the result is mirrored, so the batch grid reflects the corrections.
    w.exec();
    b_.chooseAssortment(b_.assortmentIndex());
    sync();
}

} // namespace wg::batches
