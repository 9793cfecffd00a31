#pragma once
// What the production stations' windows share: the key hints, the touch-sized buttons, the lookup
// list a controller asks for and the on-screen keyboard over the focused field.
#include "production/CodeFields.h"
#include "shell/StationSession.h"

#include <QString>

class QBoxLayout;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace wg {

class KbdWindow;

// A yellow key hint ("F9", "Ctrl+W") beside a field or button.
QLabel* HintLabel(const QString& text, QWidget* parent);
// A button sized for a finger that never takes the focus; "\r" in the caption breaks the line.
QPushButton* TouchButton(const QString& caption, QWidget* parent, int minWidth = 110);
// A station window's title, its 13-point font and its 1024×768 size.
void SetUpStationWindow(QWidget* w, const QString& title);
// The day's date with its "-1", "Dziś" and "+1" buttons, added to `row` in that order.
struct DateButtons {
    QDateEdit* dt = nullptr;
    QPushButton *minus = nullptr, *today = nullptr, *plus = nullptr;
};
DateButtons AddDateButtons(QBoxLayout* row, QWidget* parent);
// The lookup list of the request, modally (its "anywhere" search for this opening only).
void OpenStationList(const StationSession& session, const ListRequest& r, QWidget* parent);
// The on-screen keyboard over an edit (made once, kept in `kbd`), its echo line captioned.
void OpenStationKeyboard(KbdWindow*& kbd, QLineEdit* edit, const QString& caption, QWidget* parent);

} // namespace wg
