/*
 * Helpers that give each production station window the same look and touch behaviour: hint labels,
 * finger-sized buttons, the window title, font and size, a date row, and two modal openers.
 * OpenStationList copies a ListRequest into a LookupWindow and runs it. For an "anywhere" request
 * it switches off the plant's start-of-text search for that one opening. OpenStationKeyboard
 * reuses one KbdWindow per caller.
 */
#include "production/ui/StationUi.h"

#include "core/State.h"
#include "entry/ui/KbdWindow.h"
#include "entry/ui/LookupWindow.h"

#include <QBoxLayout>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace wg {

QLabel* HintLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("background: #ffff80; color: black; padding: 1px 3px; font-size: 10pt;"));
    l->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return l;
}

QPushButton* TouchButton(const QString& caption, QWidget* parent, int minWidth) {
    // The caption is copied before replace, because replace edits in place; "Del\rStorno" becomes
    // a two-line caption.
    auto* b = new QPushButton(QString(caption).replace(u'\r', u'\n'), parent);
    b->setMinimumSize(minWidth, 54);
    // The button is neither auto-default nor focusable, so pressing it leaves the keyboard focus,
    // and with it Enter, on the field being edited.
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

void SetUpStationWindow(QWidget* w, const QString& title) {
    w->setWindowTitle(title);
    QFont f = w->font();
    f.setPointSize(13);
    w->setFont(f);
    w->resize(1024, 768);
}

DateButtons AddDateButtons(QBoxLayout* row, QWidget* parent) {
    DateButtons d;
    // The four widgets are returned so the caller can connect the buttons' clicks to the date
    // edit.
    d.dt = new QDateEdit(parent);
    d.dt->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    d.dt->setMinimumHeight(40);
    d.minus = TouchButton(QStringLiteral("-1"), parent, 54);
    d.today = TouchButton(QStringLiteral("Dziś"), parent, 70);
    d.plus = TouchButton(QStringLiteral("+1"), parent, 54);
    for (QWidget* w : std::initializer_list<QWidget*>{d.dt, d.minus, d.today, d.plus})
        row->addWidget(w);
    return d;
}

void OpenStationList(const StationSession& session, const ListRequest& r, QWidget* parent) {
    // The setting is saved before an anywhere request clears it and is put back once the modal run
    // returns, so the next list searches from the start again.
    const bool fromStart = st().plant.mKrtSzukPocz;
    if (r.anywhere) st().plant.mKrtSzukPocz = false;
    LookupWindow w(session.db, session.station, parent);
    w.list().tag = r.tag;
    w.list().condition = r.condition;
    w.list().extraAsort = r.extraAsort;
    w.list().target = r.target;
    w.list().key = r.key;
    w.list().nameRoutine = r.nameRoutine;
    w.list().batchCaption = r.caption;
    w.run();
    st().plant.mKrtSzukPocz = fromStart;
}

void OpenStationKeyboard(KbdWindow*& kbd, QLineEdit* edit, const QString& caption, QWidget* parent) {
    if (!edit) return;
    // The window is made only on the first call and kept through the caller's pointer, so later
    // calls retarget the same window.
    if (!kbd) kbd = new KbdWindow(parent);
    // Placed where it does not cover the field; its echo line names the field and shows the text.
    kbd->setTargetEdit(edit, caption);
    kbd->run();
}

} // namespace wg
