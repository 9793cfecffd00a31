/*
 * Builds the spice issue window and keeps the SpiceStation controller as the one holder of state.
 * Edits, date changes, clicks, focus changes and keys go to the controller, and each of its
 * `changed` signals runs refresh(), which writes its texts, labels, hint and list back into the
 * widgets. syncing_ is set during refresh() so the widgets' own change signals are not echoed back
 * to the controller. The controller reaches the window through hooks set in the constructor, and
 * the scale loop's signals feed it readings. FormShow runs at the first show and FormClose at the
 * first done().
 */
#include "production/ui/SpiceWindow.h"

#include "core/Notice.h"
#include "core/StationContext.h"
#include "entry/ui/TouchList.h"
#include "ops/Weighing.h"
#include "production/ui/StationUi.h"
#include "scale/ScaleLoop.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace wg {

SpiceWindow::SpiceWindow(const StationSession& session, QWidget* parent)
    : QDialog(parent), session_(session), ctl_(std::make_unique<SpiceStation>(session.db, session.station)) {
    SetUpStationWindow(this, QStringLiteral("Rozchód przypraw"));

    // Date, the barcode setting, scale and buttons.
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Ctrl+C  - Data produkcji"), this));
    // The date edit is registered under Sp::Dt, so its focus and keys reach the controller through
    // eventFilter like any edit.
    const DateButtons d = AddDateButtons(top, this);
    dt_ = d.dt;
    widgets_.insert(int(Sp::Dt), dt_);
    lbDz_ = new QLabel(this);
    top->addWidget(lbDz_);
    top->addStretch();
    btnWaga_ = TouchButton(QStringLiteral("Waga"), this, 130);
    btnTara_ = TouchButton(QStringLiteral("Taruj"), this, 110);
    top->addWidget(HintLabel(QStringLiteral("Ctrl+T"), this));
    top->addWidget(btnTara_);
    top->addWidget(HintLabel(QStringLiteral("Ctrl+W"), this));
    top->addWidget(btnWaga_);
    label1_ = new QLabel(this);
    label1_->setObjectName(QStringLiteral("Label1"));
    lbDoc_ = new QLabel(this);
    lbDoc_->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15pt;"));

    // The issue.
    lbDokad_ = new QLabel(this);
    lbAsort_ = new QLabel(this);
    lbAsortP_ = new QLabel(this);
    // addEdit registers the weight edit under Sp::Brutto before it is placed in the form, so
    // refresh() finds it by that key.
    QLineEdit* brutto = addEdit(Sp::Brutto, 220);
    QFont big = brutto->font();
    big.setPointSize(28);
    big.setBold(true);
    brutto->setFont(big);
    brutto->setAlignment(Qt::AlignRight);
    auto* form = new QGridLayout;
    form->addWidget(labelled(QStringLiteral("Dokąd"), addEdit(Sp::Dokad, 80), lbDokad_), 0, 0, 1, 2);
    form->addWidget(labelled(QStringLiteral("Asortyment"), addEdit(Sp::Asort, 260), lbAsort_), 1, 0, 1, 2);
    form->addWidget(labelled(QStringLiteral("Partia"), addEdit(Sp::Partia, 200)), 2, 0);
    form->addWidget(labelled(QStringLiteral("Ciężar"), brutto), 2, 1);
    form->addWidget(labelled(QStringLiteral("Asortyment produkowany"), addEdit(Sp::AsortP, 140), lbAsortP_),
                    3, 0, 1, 2);
    // A flat button shows the controller's hint, and clicking it calls lb1Click. It takes no
    // focus, so the field being entered keeps focus and the controller's focus is not moved by
    // eventFilter.
    lb1_ = new QPushButton(this);
    lb1_->setFlat(true);
    lb1_->setFocusPolicy(Qt::NoFocus);
    lb1_->setStyleSheet(QStringLiteral("background: #ffff80; color: black; font-size: 12pt; padding: 4px;"));

    btnWykaz_ = TouchButton(QStringLiteral("Wykaz"), this, 150);
    btnKbd_ = TouchButton(QStringLiteral("Klawiatura"), this, 120);
    btnExit_ = TouchButton(QStringLiteral("Wyjście"), this, 110);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lb1_);
    buttons->addWidget(HintLabel(QStringLiteral("Ctrl+Z"), this));
    buttons->addWidget(btnWykaz_);
    buttons->addStretch();
    buttons->addWidget(btnKbd_);
    buttons->addWidget(HintLabel(QStringLiteral("Ctrl+Q"), this));
    buttons->addWidget(btnExit_);

    // The six headers match, by position, the list columns that fillGrid reads.
    grid_ = new QTableWidget(0, 6, this);
    grid_->setHorizontalHeaderLabels({QStringLiteral("Asort"), QStringLiteral("Ilość"),
                                      QStringLiteral("Partia"), QStringLiteral("Nazwa"),
                                      QStringLiteral("Asort.pr."), QStringLiteral("Do produkcji")});
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->setVisible(false);
    grid_->horizontalHeader()->setStretchLastSection(true);
    MakeTouchList(grid_, 34);
    widgets_.insert(int(Sp::Grid), grid_);

    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    auto* info = new QHBoxLayout;
    info->addWidget(label1_, 1);
    info->addWidget(lbDoc_);
    v->addLayout(info);
    v->addLayout(form);
    v->addLayout(buttons);
    v->addWidget(grid_, 1);

    // Only widgets already in widgets_ get the filter, so any field added after this loop would
    // bypass focus and key forwarding.
    for (QWidget* w : widgets_)
        w->installEventFilter(this);
    // During refresh() setDate fires this signal; the syncing_ guard keeps that from calling
    // dtChange a second time.
    connect(dt_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!syncing_) ctl_->dtChange(d);
    });
    connect(d.minus, &QPushButton::clicked, this, [this] { ctl_->btnDtClick(-1); });
    connect(d.plus, &QPushButton::clicked, this, [this] { ctl_->btnDtClick(1); });
    connect(d.today, &QPushButton::clicked, this, [this] { ctl_->btnDtClick(0); });
    connect(lb1_, &QPushButton::clicked, this, [this] { ctl_->lb1Click(); });
    connect(btnWaga_, &QPushButton::clicked, this, [this] { ctl_->btnWagaClick(); });
    connect(btnTara_, &QPushButton::clicked, this, [this] { ctl_->btnTaraClick(); });
    connect(btnWykaz_, &QPushButton::clicked, this, [this] { ctl_->btnWykazClick(); });
    connect(btnKbd_, &QPushButton::clicked, this, [this] { ctl_->btnKbdClick(); });
    connect(btnExit_, &QPushButton::clicked, this, [this] { ctl_->btnExitClick(); });
    // Skips changes made by fillGrid's setCurrentCell and rows the controller already has, so only
    // a new row picked by the user calls selectRow.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!syncing_ && row >= 0 && row != ctl_->listRow()) ctl_->selectRow(row);
    });

    ctl_->openList = [this](const ListRequest& r) { openList(r); };
    ctl_->showKeyboard = [this] { openKeyboard(); };
    ctl_->closeWindow = [this] { accept(); };
    // Without a reading loop, toggling and taring report false while the scale counts as
    // available.
    ctl_->toggleScale = [this] { return session_.loop ? session_.loop->ToggleReading() : false; };
    ctl_->scaleAvailable = [this] { return !session_.loop || session_.loop->ScaleAvailable(); };
    ctl_->tareScale = [this] { return session_.loop ? session_.loop->ScaleTare() : false; };
    connect(ctl_.get(), &SpiceStation::changed, this, &SpiceWindow::refresh);
    if (scale::ScaleLoop* loop = session_.loop) {
        // Only the reading's text is passed on; the numeric value, flag and counter are ignored
        // here.
        connect(loop, &scale::ScaleLoop::reading, this,
                [this](double, bool, const QString& text, quint64) { ctl_->showReading(text); });
        connect(loop, &scale::ScaleLoop::readingSwitched, this, [this](bool on) { ctl_->setScaleOn(on); });
        connect(loop, &scale::ScaleLoop::readingFailed, this, [](const QString& m) { ShowNotice(m, kRed); });
    }
}

SpiceWindow::~SpiceWindow() = default;

// Each edit forwards its text to the controller under its field, except while refresh() is writing
// it.
QLineEdit* SpiceWindow::addEdit(Sp f, int minWidth) {
    auto* e = new QLineEdit(this);
    e->setMinimumSize(minWidth, 40);
    widgets_.insert(int(f), e);
    connect(e, &QLineEdit::textChanged, this, [this, f](const QString& t) {
        if (!syncing_) ctl_->setText(f, t);
    });
    return e;
}

// The widget and the optional name label are reparented into the returned box. The caption is
// stored per widget so the on-screen keyboard can show it.
QWidget* SpiceWindow::labelled(const QString& caption, QWidget* w, QLabel* name) {
    auto* box = new QWidget(this);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(2, 0, 2, 0);
    l->setSpacing(1);
    l->addWidget(new QLabel(caption, box));
    auto* row = new QHBoxLayout;
    w->setParent(box);
    row->addWidget(w);
    if (name) {
        name->setParent(box);
        name->setStyleSheet(QStringLiteral("font-size: 14pt;"));
        row->addWidget(name, 1);
    } else {
        row->addStretch();
    }
    l->addLayout(row);
    captions_.insert(w, caption);
    return box;
}

void SpiceWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // shown_ makes FormShow and the first refresh run once, not on every later show.
    if (!shown_) {
        shown_ = true;
        ctl_->FormShow();
        refresh();
    }
}

void SpiceWindow::done(int r) {
    // done() can be reached twice, for example through the closeWindow hook's accept(); closed_
    // keeps FormClose to the first call.
    if (!closed_) {
        closed_ = true;
        ctl_->FormClose();
    }
    QDialog::done(r);
}

// Linear search over the registered widgets; buttons and other unregistered objects give Sp::None,
// so eventFilter leaves them alone.
Sp SpiceWindow::fieldOf(QObject* o) const {
    for (auto it = widgets_.begin(); it != widgets_.end(); ++it)
        if (it.value() == o) return Sp(it.key());
    return Sp::None;
}

bool SpiceWindow::eventFilter(QObject* o, QEvent* e) {
    const Sp f = fieldOf(o);
    // Focus set by refresh() itself is ignored, so only focus the user moves is reported to the
    // controller.
    if (f != Sp::None && e->type() == QEvent::FocusIn && !syncing_) {
        ctl_->setFocus(f);
    } else if (f != Sp::None && e->type() == QEvent::MouseButtonDblClick && qobject_cast<QLineEdit*>(o)) {
        ctl_->btnKbdClick();
        return true;
    } else if (f != Sp::None && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Up, Down, PageUp and PageDown in the list stay with the table so it moves its row; the
        // new row then reaches the controller through currentCellChanged. Every other key goes to
        // the controller first.
        const bool gridMove = f == Sp::Grid && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down ||
                                                k->key() == Qt::Key_PageUp || k->key() == Qt::Key_PageDown);
        if (!gridMove && ctl_->key(k->key(), k->modifiers())) return true;
        // Escape or Tab the controller did not handle moves focus out of the list, and the event
        // is consumed.
        if (f == Sp::Grid && !gridMove && (k->key() == Qt::Key_Escape || k->key() == Qt::Key_Tab)) {
            ctl_->setFocus(Sp::Asort); // leaving the list goes back to the assortment
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void SpiceWindow::keyPressEvent(QKeyEvent* e) {
    // Keys that reach the dialog itself go to the controller first. An unhandled Escape is dropped
    // so QDialog does not reject the window.
    if (ctl_->key(e->key(), e->modifiers())) return;
    if (e->key() == Qt::Key_Escape) return; // the window closes with "Wyjście"
    QDialog::keyPressEvent(e);
}

void SpiceWindow::refresh() {
    syncing_ = true;
    for (Sp f : {Sp::Dokad, Sp::Asort, Sp::Partia, Sp::Brutto, Sp::AsortP}) {
        auto* e = static_cast<QLineEdit*>(widgets_.value(int(f)));
        const QString t = ctl_->text(f);
        // Text is written only when it differs, so the cursor position survives a refresh that did
        // not change this field.
        if (e->text() != t) e->setText(t);
        QPalette pal = e->palette();
        pal.setColor(QPalette::Base,
                     ctl_->focus() == f ? QColor(Qt::yellow) : palette().color(QPalette::Base));
        e->setPalette(pal);
    }
    if (dt_->date() != ctl_->date()) dt_->setDate(ctl_->date());
    lbDz_->setText(ctl_->weekday());
    label1_->setText(ctl_->barcodeInfo());
    lbDokad_->setText(ctl_->label(Sp::Dokad));
    lbAsort_->setText(ctl_->label(Sp::Asort));
    lbAsortP_->setText(ctl_->label(Sp::AsortP));
    // No document number is shown while the controller still reports one as needed.
    lbDoc_->setText(ctl_->documentNeeded() ? QString() : ctl_->documentNumber());
    lb1_->setText(ctl_->hint());
    // The controller's caption separates its lines with carriage returns, which are turned into
    // line breaks for the button.
    btnWaga_->setText(QString(ctl_->scaleCaption()).replace(u'\r', u'\n'));
    btnWaga_->setEnabled(ctl_->scaleButtonEnabled());
    btnWykaz_->setVisible(ctl_->listButtonVisible());
    btnWykaz_->setText(ctl_->listCaption());
    MarkFocusedList(grid_, ctl_->focus() == Sp::Grid, QColor(0xC0, 0xDC, 0xC0));
    fillGrid();
    // Focus follows the controller only to a visible, enabled widget that lacks it; otherwise
    // setFocus would fail or fire a needless FocusIn.
    if (QWidget* w = widgets_.value(int(ctl_->focus()));
        w && w->isVisible() && w->isEnabled() && !w->hasFocus())
        w->setFocus();
    syncing_ = false;
}

void SpiceWindow::fillGrid() {
    const DataSet& d = ctl_->list();
    // The grid is rebuilt only when the controller's list version changes. gridVersion_ starts at
    // -1, so the first refresh always builds it.
    if (ctl_->listVersion() != gridVersion_) {
        gridVersion_ = ctl_->listVersion();
        grid_->setRowCount(d.recordCount());
        const QStringList cols = {QStringLiteral("ASORT"),  QStringLiteral("ILOSC"),
                                  QStringLiteral("PARTIA"), QStringLiteral("NAZWA"),
                                  QStringLiteral("ASORTP"), QStringLiteral("NAZWAP")};
        for (int r = 0; r < d.recordCount(); ++r) {
            const auto& row = d.rows().data[r];
            // The quantity is read once per row: it supplies column 1's text and decides the row's
            // colour.
            const double q = row[d.rows().column(QStringLiteral("ILOSC"))].toDouble();
            for (int c = 0; c < cols.size(); ++c) {
                QString t = row[d.rows().column(cols[c])].toString().trimmed();
                // Column 1 shows the quantity in the station's weight format instead of the raw
                // stored value.
                if (c == 1) t = GetWaga(session_.station, q);
                auto* item = new QTableWidgetItem(t);
                if (c == 1) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                // Every cell of a negative row is red. For example, with ILOSC = -2.5 all six
                // cells are red, and column 1 holds GetWaga's text for -2.5.
                if (q < 0) item->setForeground(Qt::red); // reversals
                grid_->setItem(r, c, item);
            }
        }
        grid_->resizeColumnsToContents();
    }
    // The current row is aligned with the controller's on every refresh. A negative listRow leaves
    // the table's selection as it is.
    if (ctl_->listRow() >= 0 && grid_->currentRow() != ctl_->listRow())
        grid_->setCurrentCell(ctl_->listRow(), 0);
}

void SpiceWindow::openList(const ListRequest& r) {
    OpenStationList(session_, r, this);
}

void SpiceWindow::openKeyboard() {
    // When the focus is not on an edit, such as the list or the date, edit is null and the caption
    // lookup yields an empty string.
    auto* edit = qobject_cast<QLineEdit*>(widgets_.value(int(ctl_->focus())));
    OpenStationKeyboard(kbd_, edit, captions_.value(edit), this);
}

} // namespace wg
