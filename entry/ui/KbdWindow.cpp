/*
 * Builds the on-screen keyboard dialog and connects every button to its Keyboard, which does the
 * actual editing. The Keyboard's onChange refreshes the echo line, and onReturn gives the focus
 * back to the target edit. showEvent resets the keyboard, which empties the target, and redraws
 * the captions and the echo line. run() positions the window beside the target before the modal
 * loop. Enter and Escape close the dialog with accept() when the Keyboard reports `closing`.
 */
#include "entry/ui/KbdWindow.h"

#include "entry/ui/WidgetField.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace wg {

KbdWindow::KbdWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Klawiatura"));
    QFont f = font();
    f.setPointSize(16);
    f.setBold(true);
    setFont(f);

    // The echo line: what is typed, under the caption of the field it goes into.
    echoCaption_ = new QLabel(this);
    echo_ = new QLineEdit(this);
    echo_->setReadOnly(true);
    echo_->setFocusPolicy(Qt::NoFocus);
    echo_->setMinimumHeight(48);
    QFont ef = echo_->font();
    ef.setPointSize(20);
    echo_->setFont(ef);
    auto* echoRow = new QHBoxLayout;
    echoRow->addWidget(echoCaption_);
    echoRow->addWidget(echo_, 1);
    auto* whole = new QVBoxLayout(this);
    whole->addLayout(echoRow);
    auto* outer = new QHBoxLayout;
    whole->addLayout(outer);
    auto* letters = new QVBoxLayout;
    // Letter and digit buttons pass their plain caption. Keyboard::press() translates it, so Shift
    // never has to reconnect anything.
    for (const QStringList& row : Keyboard::letterRows()) {
        auto* line = new QHBoxLayout;
        for (const QString& c : row) {
            QPushButton* b = addKey(c);
            connect(b, &QPushButton::clicked, this, [this, c] { kbd_.press(c); });
            line->addWidget(b);
        }
        line->addStretch();
        letters->addLayout(line);
    }
    auto* commands = new QHBoxLayout;
    QPushButton* esc = addKey(Keyboard::kEscape, 110);
    QPushButton* shift = addKey(Keyboard::kShift, 110);
    QPushButton* del = addKey(Keyboard::kDel, 90);
    QPushButton* bksp = addKey(Keyboard::kBackspace, 140);
    QPushButton* enter = addKey(Keyboard::kEnter, 140);
    for (QPushButton* b : {esc, shift, del, bksp, enter})
        commands->addWidget(b);
    letters->addLayout(commands);
    outer->addLayout(letters);

    auto* numeric = new QGridLayout;
    int r = 0;
    for (const QStringList& row : Keyboard::numericRows()) {
        int c = 0;
        for (const QString& k : row) {
            QPushButton* b = addKey(k);
            connect(b, &QPushButton::clicked, this, [this, k] { kbd_.press(k); });
            numeric->addWidget(b, r, c++);
        }
        ++r;
    }
    outer->addLayout(numeric);

    connect(shift, &QPushButton::clicked, this, [this] {
        kbd_.shift();
        refreshCaptions();
    });
    connect(del, &QPushButton::clicked, this, [this] { kbd_.del(); });
    connect(bksp, &QPushButton::clicked, this, [this] { kbd_.backspace(); });
    connect(enter, &QPushButton::clicked, this, [this] { finish(kbd_.enter()); });
    connect(esc, &QPushButton::clicked, this, [this] {
        // escape() restores startText without notifying onChange, hence the explicit echo refresh.
        const bool close = kbd_.escape();
        refreshEcho();
        finish(close);
    });
    kbd_.onChange = [this] { refreshEcho(); };

    kbd_.onReturn = [this] {
        // The QPointer is null once the edit is destroyed, so a vanished target is skipped.
        if (edit_ && edit_->isVisible()) edit_->setFocus();
    };
}

// Keys never take the focus, so the target edit keeps it while typing. With autoDefault off,
// Return is not turned into a click on a key. keys_ is indexed by the plain caption, so a caption
// repeated in both blocks keeps only the last button added.
QPushButton* KbdWindow::addKey(const QString& caption, int minWidth) {
    auto* b = new QPushButton(caption, this);
    b->setMinimumSize(minWidth, 56);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    keys_.insert(caption, b);
    return b;
}

void KbdWindow::refreshCaptions() {
    for (auto it = keys_.begin(); it != keys_.end(); ++it) {
        // Only one-character entries are letter, digit or punctuation keys. Command keys keep
        // their captions.
        if (it.key().size() == 1) it.value()->setText(kbd_.caption(it.key()));
    }
    QPushButton* shift = keys_.value(Keyboard::kShift);
    shift->setStyleSheet(kbd_.polish() ? QStringLiteral("color: red") : QString());
}

void KbdWindow::setTargetEdit(QLineEdit* edit, const QString& caption) {
    edit_ = edit;
    // A null edit clears the target, so the keys then do nothing. An empty caption shows "Tekst".
    kbd_.setTarget(edit ? std::make_shared<LineEditField>(edit) : FieldRef());
    kbd_.targetCaption = caption;
    echoCaption_->setText(caption.isEmpty() ? QStringLiteral("Tekst") : caption);
}

QString KbdWindow::echoCaption() const {
    return echoCaption_->text();
}

QString KbdWindow::echoText() const {
    return echo_->text();
}

void KbdWindow::refreshEcho() {
    echo_->setText(kbd_.echo());
}

void KbdWindow::place() {
    if (!edit_ || !edit_->isVisible()) return;
    adjustSize();
    const QScreen* screen = edit_->screen() ? edit_->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect target(edit_->mapToGlobal(QPoint(0, 0)), edit_->size());
    // The frame around the window counts too (a title bar's height before the first showing).
    QSize frame = frameGeometry().size() - geometry().size();
    if (frame.isEmpty()) frame = QSize(0, style()->pixelMetric(QStyle::PM_TitleBarHeight) + 8);
    // The available geometry excludes task bars, so the keyboard is kept within the usable area of
    // the edit's screen.
    move(KeyboardPlace(screen->availableGeometry(), target, size() + frame));
}

int KbdWindow::run() {
    place();
    return exec();
}

void KbdWindow::showEvent(QShowEvent* e) {
    kbd_.show();
    refreshCaptions();
    refreshEcho();
    QDialog::showEvent(e);
}

void KbdWindow::finish(bool close) {
    if (close) accept();
}

// A hardware Escape rejects the dialog directly, without Keyboard::escape(), so the target keeps
// the text typed so far.
void KbdWindow::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace wg
