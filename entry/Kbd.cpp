/*
 * Runs the on-screen keyboard's edits against one target field and computes where its window goes
 * on screen. Key presses append the key's current caption, which the Polish toggle changes, to the
 * target's text. Backspace and Del edit that text, and each edit fires onChange so the echo line
 * can follow it. Enter and Escape both call onReturn and then report `closing`. KeyboardPlace is a
 * free function that only does geometry.
 */
#include "entry/Kbd.h"

#include <algorithm>

namespace wg {

const QList<QStringList>& Keyboard::letterRows() {
    static const QList<QStringList> rows = {
        QStringLiteral("Q W E R T Y U I O P").split(u' '),
        QStringLiteral("A S D F G H J K L").split(u' '),
        QStringLiteral("Z X C V B N M , . /").split(u' ') << QStringLiteral(" "),
    };
    return rows;
}

const QList<QStringList>& Keyboard::numericRows() {
    static const QList<QStringList> rows = {
        {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9")},
        {QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")},
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
        {QStringLiteral("0"), QStringLiteral(".")},
    };
    return rows;
}

QString Keyboard::caption(const QString& key) const {
    static const QString plain = QStringLiteral("EOASLZXCN");
    static const QString polish = QStringLiteral("ĘÓĄŚŁŻŹĆŃ");
    // Only single-character keys are translated. For example, "E" with the Polish letters on gives
    // "Ę" at index 0, while "," gives itself because it is not in `plain`, and "Shift" gives
    // itself because it is longer than one character.
    if (!polish_ || key.size() != 1) return key;
    const qsizetype i = plain.indexOf(key.at(0));
    return i < 0 ? key : QString(polish.at(i));
}

void Keyboard::show() {
    enterPressed_ = false;
    if (target_) target_->setText(QString());
}

void Keyboard::changed() {
    if (onChange) onChange();
}

void Keyboard::press(const QString& key) {
    if (!target_) return;
    target_->setText(target_->text() + caption(key));
    changed();
}

void Keyboard::backspace() {
    if (!target_) return;
    QString t = target_->text();
    t.chop(1);
    target_->setText(t);
    changed();
}

void Keyboard::del() {
    if (!target_) return;
    target_->setText(QString());
    changed();
}

void Keyboard::back() {
    if (onReturn) onReturn();
}

// onReturn runs before onEnter, so the focus is already back on the target when onEnter acts.
bool Keyboard::enter() {
    if (!target_) return false;
    enterPressed_ = true;
    back();
    if (onEnter && enterPressed_) onEnter();
    return closing;
}

bool Keyboard::escape() {
    if (!target_) return false;
    // Unlike the other edits, this does not call changed(), so a window must refresh its echo line
    // itself.
    target_->setText(startText);
    back();
    return closing;
}

// Worked example: screen 1920x1080 at the origin, target at x 100 and y 900 with height 40,
// keyboard 800x300, gap 8. x is clamp(100, 0, 1120), which is 100. The keyboard's bottom when
// placed below would be 948+300 = 1248, which exceeds 1080. The space above is 900-8-300 = 592,
// which is at least 0, so y is 592.
QPoint KeyboardPlace(const QRect& screen, const QRect& target, const QSize& keyboard, int gap) {
    const int x = std::clamp(target.left(), screen.left(),
                             std::max(screen.left(), screen.right() + 1 - keyboard.width()));
    const int below = target.bottom() + 1 + gap;
    const int above = target.top() - gap - keyboard.height();
    int y;
    if (below + keyboard.height() <= screen.bottom() + 1)
        y = below;
    else if (above >= screen.top())
        y = above;
    else if (screen.bottom() - target.bottom() >= target.top() - screen.top())
        y = screen.bottom() + 1 - keyboard.height();
    else
        y = screen.top();
    return {x, std::max(screen.top(), y)};
}

} // namespace wg
