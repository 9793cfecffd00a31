#pragma once
// What the production station windows share: the controller over the session's station, the
// field widgets by their Fz, key and focus forwarding, the lookup list, the on-screen keyboard and
// the scale's signals. A window derives from StationDialog<its controller>, builds its widgets with
// addEdit() and labelled(), and shows the controller's state in refresh().
#include "core/Notice.h"
#include "db/DataSet.h"
#include "ops/Weighing.h"
#include "production/CodeFields.h"
#include "production/ui/StationUi.h"
#include "production/ui/Touch.h"
#include "scale/ScaleLoop.h"
#include "shell/StationSession.h"

#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidgetItem>
#include <QVBoxLayout>
#include <memory>

namespace wg {

template <class Controller> class StationDialog : public QDialog {
public:
    // The session's station and loop must outlive the window.
    StationDialog(const StationSession& session, QWidget* parent)
        : QDialog(parent), session_(session),
          ctl_(std::make_unique<Controller>(session.db, session.station)) {}

    Controller& station() { return *ctl_; }
    // The widget of a field or grid (tests, screenshots).
    QWidget* widget(Fz f) const { return widgets_.value(int(f)); }

    void done(int r) override {
        if (!closed_) {
            closed_ = true;
            ctl_->FormClose();
        }
        QDialog::done(r);
    }

protected:
    // Shows the controller's state.
    virtual void refresh() = 0;
    // Up and Down move within a grid instead of going to the controller.
    virtual bool isGrid(Fz f) const = 0;

    // The controller's hooks, its changes and the scale's signals; the widgets forward to it.
    void connectController() {
        ctl_->openList = [this](const ListRequest& r) { OpenStationList(session_, r, this); };
        ctl_->showKeyboard = [this] {
            auto* edit = qobject_cast<QLineEdit*>(widgets_.value(int(ctl_->focus())));
            OpenStationKeyboard(kbd_, edit, captions_.value(edit), this);
        };
        // Touch-sized: the notice window, never a small system box.
        ctl_->messageBox = [](const QString& m) { ShowNotice(m, kRed); };
        ctl_->closeWindow = [this] { accept(); };
        ctl_->toggleScale = [this] { return session_.loop ? session_.loop->ToggleReading() : false; };
        ctl_->scaleAvailable = [this] { return !session_.loop || session_.loop->ScaleAvailable(); };
        QObject::connect(ctl_.get(), &Controller::changed, this, [this] { refresh(); });
        if (scale::ScaleLoop* loop = session_.loop) {
            QObject::connect(loop, &scale::ScaleLoop::reading, this,
                             [this](double, bool, const QString& text, quint64) { ctl_->showReading(text); });
            QObject::connect(loop, &scale::ScaleLoop::readingSwitched, this,
                             [this](bool on) { ctl_->setScaleOn(on); });
            // The scale lost (a port error) or not readable at all: the operator is told on screen.
            QObject::connect(loop, &scale::ScaleLoop::readingFailed, this,
                             [](const QString& m) { ShowNotice(m, kRed); });
        }
        for (QWidget* w : std::as_const(widgets_))
            w->installEventFilter(this);
    }

    // The upper panel: the date with its buttons and weekday, the station's key, the scale button.
    QHBoxLayout* buildTop() {
        pnlDate_ = new QWidget(this);
        auto* dateRow = new QHBoxLayout(pnlDate_);
        dateRow->setContentsMargins(0, 0, 0, 0);
        dateRow->addWidget(HintLabel(QStringLiteral("Ctrl+C"), pnlDate_));
        const DateButtons d = AddDateButtons(dateRow, pnlDate_);
        dt_ = d.dt;
        widgets_.insert(int(Fz::Dt), dt_);
        lbDz_ = new QLabel(pnlDate_);
        dateRow->addWidget(lbDz_);
        lbMag_ = new QLabel(this);
        lbMag_->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16pt;"));
        btnWaga_ = TouchButton(QStringLiteral("Waga"), this, 130);
        auto* top = new QHBoxLayout;
        top->addWidget(pnlDate_);
        top->addStretch();
        top->addWidget(lbMag_);
        top->addWidget(HintLabel(QStringLiteral("Ctrl+W"), this));
        top->addWidget(btnWaga_);
        QObject::connect(dt_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
            if (!syncing_) ctl_->dtChange(d);
        });
        QObject::connect(d.minus, &QPushButton::clicked, this, [this] { ctl_->btnDtClick(-1); });
        QObject::connect(d.plus, &QPushButton::clicked, this, [this] { ctl_->btnDtClick(1); });
        QObject::connect(d.today, &QPushButton::clicked, this, [this] { ctl_->btnDtClick(0); });
        QObject::connect(btnWaga_, &QPushButton::clicked, this, [this] { ctl_->btnWagaClick(); });
        return top;
    }
    // Shows the upper panel's state (within refresh()).
    void refreshTop() {
        const auto& p = ctl_->panels();
        if (dt_->date() != ctl_->date()) dt_->setDate(ctl_->date());
        lbDz_->setText(ctl_->weekday());
        lbMag_->setText(session_.station.Stnwsk);
        pnlDate_->setEnabled(p.dateEnabled);
        pnlDate_->setStyleSheet(p.dateRed ? QStringLiteral("background: red;") : QString());
        btnWaga_->setText(QString(p.scaleCaption).replace(u'\r', u'\n'));
        btnWaga_->setEnabled(p.scaleButtonEnabled);
    }

    // The document header of the stations with documents: source and destination with their names,
    // the document's number with "Nowy  dok." and "Zamknij dok.", and the customer's panel.
    struct Header {
        QWidget *pnlK = nullptr, *pnlKod = nullptr;
        QLabel *lbSkad = nullptr, *lbDokad = nullptr, *lbKod = nullptr, *nrDok = nullptr;
        QPushButton *btnNewDok = nullptr, *btnEndDok = nullptr;
    };
    QHBoxLayout* buildHeader(Header& h, const QString& kodCaption) {
        h.pnlK = new QWidget(this);
        auto* hk = new QGridLayout(h.pnlK);
        hk->setContentsMargins(0, 0, 0, 0);
        h.lbSkad = new QLabel(h.pnlK);
        h.lbDokad = new QLabel(h.pnlK);
        // Source and destination side by side: the rows saved go to the lists below.
        hk->addWidget(labelled(QStringLiteral("Skąd"), addEdit(Fz::Skad, 70), QStringLiteral("F9")), 0, 0);
        hk->addWidget(h.lbSkad, 0, 1);
        hk->addWidget(labelled(QStringLiteral("Dokąd"), addEdit(Fz::Dokad, 70)), 0, 2);
        hk->addWidget(h.lbDokad, 0, 3);
        hk->setColumnStretch(1, 1);
        hk->setColumnStretch(3, 1);
        h.nrDok = new QLabel(this);
        h.nrDok->setMinimumWidth(200);
        h.nrDok->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15pt;"));
        h.btnNewDok = TouchButton(QStringLiteral("Nowy  dok."), this, 140);
        h.btnNewDok->setFocusPolicy(Qt::StrongFocus);
        widgets_.insert(int(Fz::BtnNewDok), h.btnNewDok);
        h.btnEndDok = TouchButton(QStringLiteral("Zamknij dok."), this, 140);
        h.pnlKod = new QWidget(this);
        auto* kodRow = new QHBoxLayout(h.pnlKod);
        kodRow->setContentsMargins(0, 0, 0, 0);
        h.lbKod = new QLabel(h.pnlKod);
        kodRow->addWidget(labelled(kodCaption, addEdit(Fz::Kod, 90)));
        kodRow->addWidget(h.lbKod, 1);
        auto* header = new QHBoxLayout;
        header->addWidget(h.pnlK, 3);
        auto* docBox = new QVBoxLayout;
        docBox->addWidget(labelled(QStringLiteral("Dok."), h.nrDok));
        auto* docButtons = new QHBoxLayout;
        docButtons->addWidget(HintLabel(QStringLiteral("F8"), this));
        docButtons->addWidget(h.btnNewDok);
        docButtons->addWidget(h.btnEndDok);
        docBox->addLayout(docButtons);
        header->addLayout(docBox, 2);
        QObject::connect(h.btnNewDok, &QPushButton::clicked, this, [this] { ctl_->btnNewDokClick(); });
        QObject::connect(h.btnEndDok, &QPushButton::clicked, this, [this] { ctl_->aBackNewDokExecute(); });
        return header;
    }
    // Shows the header's state (within refresh()).
    void refreshHeader(const Header& h) {
        const auto& p = ctl_->panels();
        h.lbSkad->setText(ctl_->label(Fz::Skad));
        h.lbDokad->setText(ctl_->label(Fz::Dokad));
        h.lbKod->setText(ctl_->label(Fz::Kod));
        h.nrDok->setText(ctl_->nrDok());
        h.btnEndDok->setVisible(p.closeDokVisible);
        h.btnNewDok->setVisible(p.newDokVisible);
        h.pnlKod->setVisible(p.kodVisible);
        h.pnlK->setEnabled(p.headerEnabled);
    }
    // The focus follows the controller's (within refresh()).
    void followFocus() {
        if (QWidget* w = widgets_.value(int(ctl_->focus()));
            w && w->isVisible() && w->isEnabled() && !w->hasFocus())
            w->setFocus();
    }

    // The edits show the controller's texts; the entered one is yellow.
    void refreshEdits(std::initializer_list<Fz> fields) {
        for (Fz f : fields) {
            auto* e = qobject_cast<QLineEdit*>(widgets_.value(int(f)));
            if (!e) continue;
            const QString t = ctl_->text(f);
            if (e->text() != t) e->setText(t);
            QPalette pal = e->palette();
            pal.setColor(QPalette::Base,
                         ctl_->focus() == f ? QColor(Qt::yellow) : palette().color(QPalette::Base));
            e->setPalette(pal);
        }
    }
    // A cell of a weighings grid: the quantity (list column `qty`) in the station's weight format
    // on the right; a reversal's row in red.
    void styleWeighing(const DataSet& w, int row, int col, int qty, QTableWidgetItem* item) const {
        const double q = w.rows().data[row][w.rows().column(QStringLiteral("ILOSC"))].toDouble();
        if (col == qty) {
            item->setText(GetWaga(session_.station, q));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        if (q < 0) item->setForeground(Qt::red);
    }

    QLineEdit* addEdit(Fz f, int minWidth = 90) {
        auto* e = new QLineEdit(this);
        e->setMinimumSize(minWidth, 40);
        widgets_.insert(int(f), e);
        QObject::connect(e, &QLineEdit::textChanged, this, [this, f](const QString& t) {
            if (!syncing_) ctl_->setText(f, t);
        });
        return e;
    }
    QWidget* labelled(const QString& caption, QWidget* w, const QString& hint = {}) {
        captions_.insert(w, caption);
        return captioned(caption, w, this, hint);
    }

    void showEvent(QShowEvent* e) override {
        QDialog::showEvent(e);
        if (!shown_) {
            shown_ = true;
            ctl_->FormShow();
            refresh();
        }
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        const Fz f = fieldOf(o);
        if (f != Fz::None && e->type() == QEvent::FocusIn && !syncing_) {
            ctl_->setFocus(f);
        } else if (f != Fz::None && e->type() == QEvent::MouseButtonDblClick && qobject_cast<QLineEdit*>(o)) {
            ctl_->btnKbdClick();
            return true;
        } else if (f != Fz::None && e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            const bool gridMove = isGrid(f) && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down ||
                                                k->key() == Qt::Key_PageUp || k->key() == Qt::Key_PageDown);
            if (!gridMove && ctl_->key(k->key(), k->modifiers())) return true;
        }
        return QDialog::eventFilter(o, e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (ctl_->key(e->key(), e->modifiers())) return;
        if (e->key() == Qt::Key_Escape) return; // Escape restores fields; the window closes with "Wyjście"
        QDialog::keyPressEvent(e);
    }
    Fz fieldOf(QObject* o) const {
        for (auto it = widgets_.begin(); it != widgets_.end(); ++it)
            if (it.value() == o) return Fz(it.key());
        return Fz::None;
    }

    StationSession session_;
    std::unique_ptr<Controller> ctl_;
    QHash<int, QWidget*> widgets_;
    QHash<QWidget*, QString> captions_; // the caption above each field (the keyboard's echo line)
    KbdWindow* kbd_ = nullptr;
    QWidget* pnlDate_ = nullptr;
    QDateEdit* dt_ = nullptr;
    QLabel *lbDz_ = nullptr, *lbMag_ = nullptr;
    QPushButton* btnWaga_ = nullptr;
    bool syncing_ = false;

private:
    bool shown_ = false, closed_ = false;
};

} // namespace wg
