#include "entry/ui/KbdWindow.h"

#include "entry/ui/WidgetField.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace wg {

KbdWindow::KbdWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Klawiatura"));
    QFont f = font();
    f.setPointSize(16);
    f.setBold(true);
    setFont(f);

    auto* outer = new QHBoxLayout(this);
    auto* letters = new QVBoxLayout;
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
    connect(esc, &QPushButton::clicked, this, [this] { finish(kbd_.escape()); });

    kbd_.onReturn = [this] {
        if (edit_ && edit_->isVisible()) edit_->setFocus();
    };
}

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
        if (it.key().size() == 1) it.value()->setText(kbd_.caption(it.key()));
    }
    QPushButton* shift = keys_.value(Keyboard::kShift);
    shift->setStyleSheet(kbd_.polish() ? QStringLiteral("color: red") : QString());
}

void KbdWindow::setTargetEdit(QLineEdit* edit) {
    edit_ = edit;
    kbd_.setTarget(edit ? std::make_shared<LineEditField>(edit) : FieldRef());
}

int KbdWindow::run() {
    return exec();
}

void KbdWindow::showEvent(QShowEvent* e) {
    kbd_.show();
    refreshCaptions();
    QDialog::showEvent(e);
}

void KbdWindow::finish(bool close) {
    if (close) accept();
}

void KbdWindow::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace wg
