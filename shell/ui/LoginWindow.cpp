/*
 * Shows the login dialog and mirrors the LoginControl held in c_. Each handler copies the field
 * texts into c_, calls one of its methods, then lets sync() apply the visibility and focus c_ now
 * asks for. Keys are handled in two places: an event filter on the three line edits sees them
 * first, and keyPressEvent takes those that reach the dialog itself. Login accepts the dialog only
 * on a Connected result; NeedPath keeps it open, and every other result rejects it.
 */
#include "shell/ui/LoginWindow.h"

#include "core/State.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace wg {

LoginWindow::LoginWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Flog"));
    setObjectName(QStringLiteral("fmLog"));
    QFont big = font();
    big.setPointSize(14);
    setFont(big);

    auto* lay = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Terminal - wydawka"), this);
    QFont tf = big;
    tf.setPointSize(22);
    tf.setBold(true);
    title->setFont(tf);
    title->setAlignment(Qt::AlignCenter);
    lay->addWidget(title);
    auto* mark = new QLabel(QStringLiteral("Wagorinal"), this);
    mark->setAlignment(Qt::AlignCenter);
    mark->setStyleSheet(QStringLiteral("color:#008080;font-style:italic;"));
    lay->addWidget(mark);

    auto* info = new QGroupBox(QStringLiteral("Informacja o programie"), this);
    auto* infoLay = new QFormLayout(info);
    infoLay->addRow(QStringLiteral("Wersja programu:"), new QLabel(QStringLiteral(" ") + kVersion, info));
    infoLay->addRow(QStringLiteral("Firma:"), new QLabel(QStringLiteral(" ") + st().PlantName, info));
    lay->addWidget(info);

    auto* form = new QFormLayout;
    userLabel_ = new QLabel(QStringLiteral("Użytkownik"), this);
    user_ = new QLineEdit(this);
    user_->setObjectName(QStringLiteral("lbeUser"));
    user_->setMaxLength(LoginControl::kUserMaxLength);
    passLabel_ = new QLabel(QStringLiteral("Hasło"), this);
    pass_ = new QLineEdit(this);
    pass_->setObjectName(QStringLiteral("lbePass"));
    pass_->setEchoMode(QLineEdit::Password);
    pathLabel_ = new QLabel(QStringLiteral("Ustal poprawną ścieżkę dostępu do bazy danych"), this);
    path_ = new QLineEdit(this);
    path_->setObjectName(QStringLiteral("lbeIBPth"));
    path_->setMinimumWidth(460);
    form->addRow(userLabel_, user_);
    form->addRow(passLabel_, pass_);
    form->addRow(pathLabel_);
    form->addRow(path_);
    lay->addLayout(form);

    info_ = new QLabel(QStringLiteral("                Brak dostępu do bazy danych                  "), this);
    info_->setObjectName(QStringLiteral("lbInfo"));
    info_->setStyleSheet(QStringLiteral("color:red;"));
    lay->addWidget(info_);

    auto* buttons = new QHBoxLayout;
    enter_ = new QPushButton(QStringLiteral("&Wejście"), this);
    close_ = new QPushButton(QStringLiteral("&Zamknij"), this);
    for (QPushButton* b : {enter_, close_}) {
        b->setMinimumSize(160, 60);
        // With autoDefault off, no button becomes QDialog's default, so Return is handled only by
        // keyPressEvent and the event filter.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    lay->addLayout(buttons);
    connect(enter_, &QPushButton::clicked, this, &LoginWindow::doLogin);
    connect(close_, &QPushButton::clicked, this, &LoginWindow::doCancel);
    // textEdited fires only on typing, so the setText() below does not recurse. The cursor index
    // is restored because setText() moves the cursor to the end.
    connect(user_, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int pos = user_->cursorPosition();
        user_->setText(LoginControl::normalizeUser(t));
        user_->setCursorPosition(pos);
    });
    for (QLineEdit* e : {user_, pass_, path_})
        e->installEventFilter(this);
    setMinimumWidth(560);
}

void LoginWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // This runs on every show, not only the first: FormShow() is called again and all three fields
    // are reloaded from c_, replacing anything typed before.
    c_.FormShow();
    path_->setText(c_.path);
    user_->setText(c_.user);
    pass_->setText(c_.password);
    sync();
}

// Mirrors the control's visibility and focus.
void LoginWindow::sync() {
    user_->setVisible(c_.userPassVisible);
    userLabel_->setVisible(c_.userPassVisible);
    pass_->setVisible(c_.userPassVisible);
    passLabel_->setVisible(c_.userPassVisible);
    path_->setVisible(c_.pathVisible);
    pathLabel_->setVisible(c_.pathVisible);
    info_->setVisible(c_.infoVisible);
    switch (c_.focus) {
    case LoginControl::Focus::User:
        user_->setFocus();
        break;
    case LoginControl::Focus::Password:
        pass_->setFocus();
        break;
    case LoginControl::Focus::Path:
        path_->setFocus();
        break;
    case LoginControl::Focus::Enter:
        enter_->setFocus();
        break;
    }
}

void LoginWindow::doLogin() {
    // The fields are copied before login() so it works on what is on screen. The info label is
    // shown at once so it stays visible during the wait.
    c_.path = path_->text();
    c_.user = user_->text();
    c_.password = pass_->text();
    c_.infoVisible = true;
    info_->setVisible(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const LoginControl::Result r = c_.login();
    QApplication::restoreOverrideCursor();
    // NeedPath keeps the dialog open: the info label is hidden again, and sync() shows whatever c_
    // now asks for.
    if (r == LoginControl::Result::NeedPath) {
        c_.infoVisible = false;
        sync();
        return;
    }
    if (r == LoginControl::Result::Connected)
        accept();
    else
        reject();
}

void LoginWindow::doCancel() {
    c_.cancel();
    reject();
}

// The edited path is stored before pathExit() so it acts on the current text.
void LoginWindow::leavePath() {
    c_.path = path_->text();
    c_.pathExit();
    sync();
}

void LoginWindow::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F2) {
        c_.showPath();
        sync();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        // The path is stored first so escape() sees the typed text. A true result closes the
        // dialog; otherwise the changed state is shown with sync().
        c_.path = path_->text();
        if (c_.escape())
            reject();
        else
            sync();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Return is consumed whether or not the Enter button has focus, so it never reaches
        // QDialog's default handling.
        if (enter_->hasFocus()) doLogin();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool LoginWindow::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // Return in the user field moves to the password field, and Return in the password field
        // logs in; both key presses are consumed.
        if (o == user_ && enter) {
            pass_->setFocus();
            return true;
        }
        if (o == pass_ && enter) {
            doLogin();
            return true;
        }
        // Returning false below lets Escape go on to keyPressEvent, where escape() handles it.
        if ((o == user_ || o == pass_) && key == Qt::Key_Escape) {
            if (path_->isVisible()) return false; // the window hides the path first
            doCancel();
            return true;
        }
        if (o == path_ && (enter || key == Qt::Key_Escape)) {
            leavePath();
            return true;
        }
        // F2 in any filtered field does the same as F2 in keyPressEvent.
        if (key == Qt::Key_F2) {
            c_.showPath();
            sync();
            return true;
        }
    }
    // The check is queued so it runs after the focus change has finished. By then it can tell
    // whether the path is still shown, whether focus left it and whether the window is still
    // active, so switching to another application does not count as leaving.
    if (o == path_ && e->type() == QEvent::FocusOut && path_->isVisible()) {
        // Leaving the path field for another field of the window.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (path_->isVisible() && !path_->hasFocus() && isActiveWindow()) leavePath();
            },
            Qt::QueuedConnection);
    }
    return QDialog::eventFilter(o, e);
}

} // namespace wg
