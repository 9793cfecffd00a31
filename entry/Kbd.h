#pragma once
// The on-screen keyboard: types letters and digits into one target field, for entry without a
// hardware keyboard. The window (ui/KbdWindow.h) shows the keys and forwards presses here.
#include "core/Bindings.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

namespace wg {

class Keyboard {
public:
    // Captions of the keys as laid out: three letter rows followed by ",", ".", "/" and the blank
    // key, and the numeric block. Letter captions are the plain ones; see caption().
    static const QList<QStringList>& letterRows();
    static const QList<QStringList>& numericRows();
    // Captions of the command keys.
    static inline const QString kEscape = QStringLiteral("Escape");
    static inline const QString kEnter = QStringLiteral("Enter");
    static inline const QString kDel = QStringLiteral("Del");
    static inline const QString kBackspace = QStringLiteral("Backspace");
    static inline const QString kShift = QStringLiteral("Shift");

    // The caption a letter key shows now: with the Polish letters on, E O A S L Z X C N show
    // Ę Ó Ą Ś Ł Ż Ź Ć Ń.
    QString caption(const QString& key) const;
    bool polish() const { return polish_; }

    // The field that receives the keys; none: the keys do nothing.
    void setTarget(FieldRef target) { target_ = std::move(target); }
    const FieldRef& target() const { return target_; }

    // Text that Escape puts back (empty: no user sets it).
    QString startText;
    // The caption of the target field ("Asortyment"), shown on the echo line above the keys.
    QString targetCaption;
    // What the echo line shows: the target's text as typed so far (empty without a target).
    QString echo() const { return target_ ? target_->text() : QString(); }
    // True: the keyboard closes after Enter or Escape.
    bool closing = true;
    // Optional: after each change, after Enter, and to give the focus back to the target (the
    // window sets it; it focuses the target when that is visible).
    std::function<void()> onChange, onEnter, onReturn;

    bool enterPressed() const { return enterPressed_; }

    // Showing the keyboard clears Enter pressed and empties the target.
    void show();
    // A character key: appends the key's current caption to the target.
    void press(const QString& key);
    void backspace();
    void del();
    void shift() { polish_ = !polish_; }
    // Enter and Escape; both return whether the keyboard closes now.
    bool enter();
    bool escape();

private:
    void changed();
    void back();

    FieldRef target_;
    bool polish_ = false;
    bool enterPressed_ = false;
};

// Where the keyboard's top left corner goes on the screen so that it never covers the field it types
// into: below the field when it fits there, else above it, else on the side with more room (its
// echo line then still shows what is typed). Kept inside the screen.
QPoint KeyboardPlace(const QRect& screen, const QRect& target, const QSize& keyboard, int gap = 8);

} // namespace wg
