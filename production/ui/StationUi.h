#pragma once
// What the production stations' windows share: the key hints, the touch-sized buttons, the lookup
// list a controller asks for and the on-screen keyboard over the focused field.
#include "production/CodeFields.h"
#include "shell/StationSession.h"

#include <QString>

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
// The lookup list of the request, modally (its "anywhere" search for this opening only).
void OpenStationList(const StationSession& session, const ListRequest& r, QWidget* parent);
// The on-screen keyboard over an edit (made once, kept in `kbd`), its echo line captioned.
void OpenStationKeyboard(KbdWindow*& kbd, QLineEdit* edit, const QString& caption, QWidget* parent);

} // namespace wg
