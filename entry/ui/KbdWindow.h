#pragma once
// The on-screen keyboard window ("Klawiatura"): touch-sized keys forwarded to the Keyboard logic.
#include "entry/Kbd.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

class QLabel;
class QPushButton;
#include <QLineEdit>

namespace wg {

class KbdWindow : public QDialog {
    Q_OBJECT
public:
    explicit KbdWindow(QWidget* parent = nullptr);

    Keyboard& keyboard() { return kbd_; }
    // Target a line edit with its caption; the focus returns to it after Enter or Escape when it
    // is visible. The echo line shows the caption and what is typed; the keyboard is placed so
    // that it never covers the target.
    void setTargetEdit(QLineEdit* edit, const QString& caption = {});
    QLineEdit* targetEdit() const { return edit_; }
    // The button of a key caption (plain caption for letters), for tests.
    QPushButton* key(const QString& caption) const { return keys_.value(caption); }
    // The echo line: the field's caption and the text typed so far.
    QString echoCaption() const;
    QString echoText() const;

    // Shows the keyboard modally (clears the target first).
    int run();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QPushButton* addKey(const QString& caption, int minWidth = 64);
    void refreshCaptions();
    void refreshEcho();
    void place();
    void finish(bool close);

    Keyboard kbd_;
    QPointer<QLineEdit> edit_;
    QHash<QString, QPushButton*> keys_;
    QLabel* echoCaption_ = nullptr;
    QLineEdit* echo_ = nullptr;
};

} // namespace wg
