/*
 * Builds three editing tabs on ListTab: batch origins, storage terms per assortment group, and
 * place codes. Each constructor creates its line edits inside editor(), registers them with
 * addField and then calls reload(). rows() turns the records read through db_ into string rows
 * whose column order matches the header labels given to ListTab, and fill() puts one such row back
 * into the fields. write() and erase() pass the field texts or the key to the save and delete
 * functions. OriginTab also keeps a floating list of place codes: eventFilter moves it beside the
 * focused place field, and placeChosen copies the chosen code into that field.
 */
#include "labels/ui/ParamTabs.h"

#include "core/Notice.h"
#include "db/Firebird.h"

#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>

namespace wg::labels {

namespace {

// A maxLength of zero or less keeps QLineEdit's default limit.
QLineEdit* lineEdit(QWidget* parent, const QString& name, int maxLength = 0) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

QLineEdit* placeEdit(QWidget* parent, const QString& name) {
    QLineEdit* e = lineEdit(parent, name, 2);
    // The width fits three "W" glyphs plus 16 pixels, which is enough for a two-character code in
    // any font.
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("WWW")) + 16);
    upperCaseInput(e);
    return e;
}

} // namespace

// ---- "Partie"

OriginTab::OriginTab(Tdm& db, QWidget* parent)
    : ListTab(db,
              {QStringLiteral("Partia"), QStringLiteral("M.urodzenia"), QStringLiteral("M.hodowli"),
               QStringLiteral("M.uboju"), QStringLiteral("M.podzielenia")},
              true, parent) {
    // The object names set here are the names field() looks up with findChild.
    partia_ = lineEdit(editor(), QStringLiteral("Partia"));
    mur_ = placeEdit(editor(), QStringLiteral("Mur"));
    mho_ = placeEdit(editor(), QStringLiteral("Mho"));
    mub_ = placeEdit(editor(), QStringLiteral("Mub"));
    mpo_ = placeEdit(editor(), QStringLiteral("Mpo"));
    addField(QStringLiteral("Partia"), partia_);
    addField(QStringLiteral("Miejsce urodzenia"), mur_);
    addField(QStringLiteral("Miejsce hodowli"), mho_);
    addField(QStringLiteral("Miejsce uboju"), mub_);
    addField(QStringLiteral("Miejsce podzielenia"), mpo_);
    // Not in the layout: it is moved beside the place field that has the focus.
    places_ = new QListWidget(editor());
    places_->setObjectName(QStringLiteral("lstMsc"));
    // eventFilter uses this fixed height to work out how tall the editor must be to show the list.
    places_->resize(260, 140);
    places_->hide();
    // Both a click and an activation apply the choice, so the mouse and the keyboard work the same
    // way.
    connect(places_, &QListWidget::itemClicked, this, [this] { placeChosen(); });
    connect(places_, &QListWidget::itemActivated, this, [this] { placeChosen(); });
    reload();
}

// findChild searches every descendant by object name and gives nullptr for an unknown name.
QLineEdit* OriginTab::field(const QString& name) const {
    return editor()->findChild<QLineEdit*>(name);
}

// The column order is the order fill() reads back and write() saves.
QList<QStringList> OriginTab::rows() {
    QList<QStringList> out;
    for (const Origin& o : readOrigins(db_))
        out << QStringList{o.partia, o.mur, o.mho, o.mub, o.mpo};
    return out;
}

void OriginTab::fill(const QStringList& row) {
    const QList<QLineEdit*> fields = {partia_, mur_, mho_, mub_, mpo_};
    // row.value(i) gives an empty string for a missing column, so a short or empty row clears the
    // remaining fields.
    for (int i = 0; i < fields.size(); ++i)
        fields[i]->setText(row.value(i));
    // The batch key can only be typed for a new row.
    partia_->setEnabled(isNew());
    // The list is refilled on every fill(), so codes added in the "Kody miejsc" tab appear here.
    // If the read fails, the list stays empty and a red notice is shown.
    places_->clear();
    try {
        places_->addItems(placeEntries(db_));
    } catch (const fb::Error& e) {
        ShowNotice(QStringLiteral("Nie można odczytać kodów miejsc: ") + e.text(), kRed);
    }
    places_->hide();
    placeField_ = nullptr;
    // Releases the extra height that eventFilter added while the list was shown.
    editor()->setMinimumHeight(0);
}

QLineEdit* OriginTab::firstField() const {
    // An existing row starts in the first place field because its batch field is disabled.
    return isNew() ? partia_ : mur_;
}

SaveResult OriginTab::write() {
    // The five texts go in the same order as rows(), and isNew() is passed along.
    return saveOrigin(db_, {partia_->text(), mur_->text(), mho_->text(), mub_->text(), mpo_->text()}, isNew());
}

SaveResult OriginTab::erase(const QString& key) {
    return deleteOrigin(db_, key);
}

bool OriginTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        auto* e = qobject_cast<QLineEdit*>(watched);
        if (e == mur_ || e == mho_ || e == mub_ || e == mpo_) {
            placeField_ = e;
            // The list is placed 12 pixels right of the field's top edge, mapped into editor
            // coordinates. For example, a field at (100,40) that is 50 wide puts the list at
            // (162,40), and the minimum height becomes at least 40+140+8=188. The minimum height
            // only grows here.
            const QPoint at = e->mapTo(editor(), QPoint(e->width() + 12, 0));
            places_->move(at);
            editor()->setMinimumHeight(std::max(editor()->minimumHeight(), at.y() + places_->height() + 8));
            places_->show();
            // The list is not in a layout, so raise() is needed to draw it above the neighbouring
            // widgets.
            places_->raise();
        } else if (e == partia_) {
            places_->hide();
            placeField_ = nullptr;
        }
    }
    return ListTab::eventFilter(watched, event);
}

void OriginTab::placeChosen() {
    // Does nothing unless a place field is recorded and the list has a current item.
    if (!placeField_ || !places_->currentItem()) return;
    // Keeps the first two characters of the entry, trimmed, as the code.
    placeField_->setText(places_->currentItem()->text().left(2).trimmed());
    // Returning focus to the field runs the focus-in branch of eventFilter again.
    placeField_->setFocus();
}

// ---- "Terminy i temperatury"

GroupTab::GroupTab(Tdm& db, QWidget* parent)
    : ListTab(db,
              {QStringLiteral("Kod grupy"), QStringLiteral("Nazwa"), QStringLiteral("Temp. przech."),
               QStringLiteral("Termin przech.")},
              false, parent) {
    tempp_ = lineEdit(editor(), QStringLiteral("tempp"));
    termp_ = lineEdit(editor(), QStringLiteral("termp"));
    addField(QStringLiteral("Temperatura przechowania"), tempp_);
    addField(QStringLiteral("Termin przechowania"), termp_);
    reload();
}

QList<QStringList> GroupTab::rows() {
    QList<QStringList> out;
    for (const GroupShelf& g : readGroupShelves(db_))
        out << QStringList{g.grupa, g.nazwa, g.tempp, QString::number(g.termp)};
    return out;
}

void GroupTab::fill(const QStringList& row) {
    // The group code has no edit field, so it is kept here for write() and shown only in the
    // title.
    grupa_ = row.value(0);
    editor()->setTitle(QStringLiteral("Zmień: ") + row.value(0) + u' ' + row.value(1));
    tempp_->setText(row.value(2));
    termp_->setText(row.value(3));
}

SaveResult GroupTab::write() {
    // saveGroupShelf takes the term before the temperature, which is the reverse of the field
    // order.
    return saveGroupShelf(db_, grupa_, termp_->text(), tempp_->text());
}

// ---- "Kody miejsc"

PlaceTab::PlaceTab(Tdm& db, QWidget* parent)
    : ListTab(db, {QStringLiteral("Kod"), QStringLiteral("Nazwa")}, true, parent) {
    // Two uppercase characters, the same width as the place fields in OriginTab.
    kod_ = lineEdit(editor(), QStringLiteral("Kod"), 2);
    upperCaseInput(kod_);
    nazwa_ = lineEdit(editor(), QStringLiteral("Nazwa"));
    addField(QStringLiteral("Kod"), kod_);
    addField(QStringLiteral("Nazwa"), nazwa_);
    reload();
}

QList<QStringList> PlaceTab::rows() {
    QList<QStringList> out;
    for (const Place& p : readPlaces(db_))
        out << QStringList{p.kod, p.nazwa};
    return out;
}

void PlaceTab::fill(const QStringList& row) {
    kod_->setText(row.value(0));
    nazwa_->setText(row.value(1));
    kod_->setEnabled(isNew()); // a changed code would be a new row
}

QLineEdit* PlaceTab::firstField() const {
    return isNew() ? kod_ : nazwa_;
}

SaveResult PlaceTab::write() {
    // Existing and new rows are saved the same way, since the code cannot change on an existing
    // row.
    return savePlace(db_, {kod_->text(), nazwa_->text()});
}

SaveResult PlaceTab::erase(const QString& key) {
    return deletePlace(db_, key);
}

} // namespace wg::labels
