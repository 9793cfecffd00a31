#pragma once
// What the production station windows share: the controller over the session's station, the
// field widgets by their Fz, key and focus forwarding, the lookup list, the on-screen keyboard and
// the scale's signals. A window derives from StationDialog<its controller>, builds its widgets with
// addEdit() and labelled(), and shows the controller's state in refresh().
#include "core/Notice.h"
#include "production/CodeFields.h"
#include "production/ui/StationUi.h"
#include "production/ui/Touch.h"
#include "scale/ScaleLoop.h"
#include "shell/StationSession.h"

#include <QDateEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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
        dt_ = new QDateEdit(pnlDate_);
        dt_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        dt_->setMinimumHeight(40);
        widgets_.insert(int(Fz::Dt), dt_);
        auto* minus = TouchButton(QStringLiteral("-1"), pnlDate_, 54);
        auto* today = TouchButton(QStringLiteral("Dziś"), pnlDate_, 70);
        auto* plus = TouchButton(QStringLiteral("+1"), pnlDate_, 54);
        lbDz_ = new QLabel(pnlDate_);
        dateRow->addWidget(HintLabel(QStringLiteral("Ctrl+C"), pnlDate_));
        for (QWidget* w : std::initializer_list<QWidget*>{dt_, minus, today, plus, lbDz_})
            dateRow->addWidget(w);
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
        QObject::connect(minus, &QPushButton::clicked, this, [this] { ctl_->btnDtClick(-1); });
        QObject::connect(plus, &QPushButton::clicked, this, [this] { ctl_->btnDtClick(1); });
        QObject::connect(today, &QPushButton::clicked, this, [this] { ctl_->btnDtClick(0); });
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
