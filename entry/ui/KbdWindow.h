#pragma once
// The on-screen keyboard window ("Klawiatura"): touch-sized keys forwarded to the Keyboard logic.
#include "entry/Kbd.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

class QPushButton;
#include <QLineEdit>

namespace wg {

class KbdWindow : public QDialog {
    Q_OBJECT
public:
    explicit KbdWindow(QWidget* parent = nullptr);

    Keyboard& keyboard() { return kbd_; }
    // Target a line edit; the focus returns to it after Enter or Escape when it is visible.
    void setTargetEdit(QLineEdit* edit);
    QLineEdit* targetEdit() const { return edit_; }
    // The button of a key caption (plain caption for letters), for tests.
    QPushButton* key(const QString& caption) const { return keys_.value(caption); }

    // Shows the keyboard modally (clears the target first).
    int run();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QPushButton* addKey(const QString& caption, int minWidth = 64);
    void refreshCaptions();
    void finish(bool close);

    Keyboard kbd_;
    QPointer<QLineEdit> edit_;
    QHash<QString, QPushButton*> keys_;
};

} // namespace wg
