/*
 * Front end for a Correction object that moves a quantity between two batches of one warehouse and
 * assortment on a given day. Before each action (Refresh, a pick, Wykonaj), take() copies the
 * typed warehouse, assortment, date, batches and quantity into c_; afterwards sync() shows c_'s
 * batch lists, uninvoiced issues and stock. The "from" or "to" field the operator last entered is
 * marked yellow and reported to c_ via enter(), so a double-click or Enter in the in-stock or
 * all-batches grid fills that field through c_.pick(). The grids stay empty until Refresh or a
 * successful Wykonaj calls sync().
 */
#include "batches/ui/CorrectionWindow.h"

#include "batches/ui/Widgets.h"
#include "core/Notice.h"
#include "core/Numbers.h"
#include "shell/ui/Application.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace wg::batches {

namespace {
// A touch-height line edit carrying the given object name.
QLineEdit* field(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMinimumHeight(42);
    return e;
}
} // namespace

CorrectionWindow::CorrectionWindow(Tdm& db, const StationContext& station, BrowserEnv env, const QString& mag,
                                   const QString& asort, const QDate& day, QWidget* parent)
    : QDialog(parent), c_(db, station, std::move(env)) {
    setObjectName(QStringLiteral("TfmPartK"));
    setWindowTitle(QStringLiteral("  Korekty partii"));
    QFont f = font();
    f.setPointSize(13);
    setFont(f);
    resize(1000, 700);
    auto* root = new QGridLayout(this);

    auto* top = new QFormLayout;
    maga_ = field(this, QStringLiteral("lbeMaga"));
    maga_->setText(mag);
    asort_ = field(this, QStringLiteral("lbeAsort"));
    asort_->setText(asort);
    // An invalid day from the caller falls back to today.
    dt_ = new QDateEdit(day.isValid() ? day : QDate::currentDate(), this);
    dt_->setObjectName(QStringLiteral("dt"));
    dt_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dt_->setCalendarPopup(true);
    dt_->setMinimumHeight(42);
    top->addRow(QStringLiteral("Magazyn"), maga_);
    top->addRow(QStringLiteral("Asortyment"), asort_);
    top->addRow(QStringLiteral("Data"), dt_);
    root->addLayout(top, 0, 0);
    QPushButton* refresh = touchButton(QStringLiteral("Odśwież"), this);
    root->addWidget(refresh, 0, 1);
    // Spans all three columns; its text comes from c_.label5() on each sync.
    label5_ = new QLabel(this);
    label5_->setObjectName(QStringLiteral("Label5"));
    QFont bold = font();
    bold.setBold(true);
    label5_->setFont(bold);
    root->addWidget(label5_, 1, 0, 1, 3);

    // Each titled grid also gets this dialog as its event filter, so Enter in it picks the current
    // row.
    const auto titled = [&](const QString& title, QTableWidget* g, int row, int col) {
        auto* box = new QVBoxLayout;
        box->addWidget(new QLabel(title, this));
        box->addWidget(g, 1);
        root->addLayout(box, row, col);
        g->installEventFilter(this);
    };
    const QStringList cols = {QStringLiteral("Partia"), QStringLiteral("Data"), QStringLiteral("Stan")};
    inStock_ = touchGrid(this, QStringLiteral("dbgPartie"), cols);
    all_ = touchGrid(this, QStringLiteral("dbgWszystkie"), cols);
    pending_ =
        touchGrid(this, QStringLiteral("dbgRozchody"), {QStringLiteral("Partia"), QStringLiteral("Ilość")});
    // All three grids receive the key filter, so Enter picks from the uninvoiced grid too, while
    // only the two batch grids react to a double-click.
    titled(QStringLiteral("Partie na stanie"), inStock_, 2, 0);
    titled(QStringLiteral("Wszystkie partie "), all_, 2, 1);
    titled(QStringLiteral("Rozchody niezafakturowane"), pending_, 2, 2);
    stan_ = new QLabel(this);
    stan_->setObjectName(QStringLiteral("Stan"));
    root->addWidget(stan_, 3, 0);
    connect(inStock_, &QTableWidget::cellDoubleClicked, this, [this](int r) { pickFrom(inStock_, r); });
    connect(all_, &QTableWidget::cellDoubleClicked, this, [this](int r) { pickFrom(all_, r); });

    auto* fields = new QFormLayout;
    skad_ = field(this, QStringLiteral("Skad"));
    dokad_ = field(this, QStringLiteral("Dokad"));
    ile_ = field(this, QStringLiteral("Ile"));
    fields->addRow(QStringLiteral("Zdejmij z partii"), skad_);
    fields->addRow(QStringLiteral("Dopisz do partii"), dokad_);
    fields->addRow(QStringLiteral("Ilość"), ile_);
    root->addLayout(fields, 4, 0, 1, 2);
    // Watched only for focus, so entering a field makes it the target of the next pick.
    for (QLineEdit* e : {skad_, dokad_})
        e->installEventFilter(this);
    auto* buttons = new QVBoxLayout;
    QPushButton* resetB = touchButton(QStringLiteral("Reset "), this);
    QPushButton* run = touchButton(QStringLiteral("Wykonaj"), this);
    QPushButton* exit = touchButton(QStringLiteral("Wyjście"), this);
    buttons->addWidget(resetB);
    buttons->addWidget(run);
    buttons->addWidget(exit);
    root->addLayout(buttons, 4, 2);
    root->setRowStretch(2, 1);

    connect(refresh, &QPushButton::clicked, this, [this] { Guarded([this] { this->refresh(); }); });
    connect(run, &QPushButton::clicked, this, [this] { Guarded([this] { execute(); }); });
    connect(resetB, &QPushButton::clicked, this, [this] { reset(); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    // The "from" field starts marked, so a first pick fills it.
    markEntered(skad_);
}

// The first show sets the date edit to today, replacing the day given to the constructor, and
// empties the label.
void CorrectionWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (shown_) return;
    shown_ = true;
    dt_->setDate(QDate::currentDate());
    label5_->clear();
}

// FocusIn is not consumed and reaches the field as usual; Enter on a grid is consumed.
bool CorrectionWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && (watched == skad_ || watched == dokad_))
        markEntered(static_cast<QLineEdit*>(watched));
    if (event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        auto* g = qobject_cast<QTableWidget*>(watched);
        if (g && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            pickFrom(g, g->currentRow());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Any field other than dokad_ counts as the "from" side.
void CorrectionWindow::markEntered(QLineEdit* e) {
    // The field entered last is yellow: a picked batch goes there.
    c_.enter(e == dokad_ ? Correction::Field::To : Correction::Field::From);
    skad_->setStyleSheet(e == skad_ ? QStringLiteral("background:yellow;") : QString());
    dokad_->setStyleSheet(e == dokad_ ? QStringLiteral("background:yellow;") : QString());
}

// Ignored for row -1 and for an empty first cell. take() runs first, so the pick works on what is
// typed now. Both fields are then rewritten from c_, because a pick may change either one.
void CorrectionWindow::pickFrom(QTableWidget* g, int row) {
    if (row < 0 || !g->item(row, 0)) return;
    take();
    c_.pick(g->item(row, 0)->text());
    skad_->setText(c_.from);
    dokad_->setText(c_.to);
}

void CorrectionWindow::take() {
    // Warehouse and assortment are trimmed; the batch texts are passed as typed.
    c_.warehouse = maga_->text().trimmed();
    c_.asort = asort_->text().trimmed();
    c_.date = dt_->date();
    c_.from = skad_->text();
    c_.to = dokad_->text();
    c_.quantity = StrToNum(ile_->text(), 0);
}

void CorrectionWindow::refresh() {
    take();
    c_.refresh();
    sync();
}

// The stock is shown with qty3, the same format used for the grid quantities.
void CorrectionWindow::sync() {
    label5_->setText(c_.label5());
    fillGrid(inStock_, batchCells(c_.inStock()), {2});
    fillGrid(all_, batchCells(c_.all()), {2});
    QList<QStringList> rows;
    for (const PendingRow& p : c_.pending())
        rows << QStringList{p.batch, qty3(p.quantity)};
    fillGrid(pending_, rows, {1});
    stan_->setText(QStringLiteral("Stan ") + qty3(c_.stock()));
}

// Clears c_ and the three entry fields; the warehouse, assortment, date and yellow mark stay.
void CorrectionWindow::reset() {
    c_.reset();
    skad_->clear();
    dokad_->clear();
    ile_->clear();
}

// On failure the grids and fields are left as they were, so the operator can adjust and retry. On
// success the lists are refreshed, but the fields are kept.
void CorrectionWindow::execute() {
    take();
    const ChangeResult r = c_.execute();
    if (!r.ok) {
        ShowNotice(r.error, r.notice ? kTeal : kRed);
        return;
    }
    sync();
}

} // namespace wg::batches
