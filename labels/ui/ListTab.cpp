/*
 * Provides the shared list-and-editor tab. The grid shows the rows a subclass returns, and the
 * editor group box below it is filled by the subclass and written back through write. While the
 * editor is open, the grid and list buttons are disabled and openEditor refuses a second opening,
 * so editing() is the state every action checks. After a save or delete the list is reloaded and
 * the cursor goes back to the affected key, which is column 0 of a row.
 */
#include "labels/ui/ListTab.h"

#include "core/Notice.h"
#include "db/Firebird.h"

#include <QDialog>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace wg::labels {

namespace {

QPushButton* button(QWidget* parent, const QString& name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// textEdited fires only on user typing, so the setText inside does not recurse. The cursor
// position is restored because setText moves the cursor to the end.
void upperCaseInput(QLineEdit* e) {
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        const int pos = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(pos);
    });
}

QStringList textsOf(const QList<QLineEdit*>& fields) {
    QStringList out;
    for (const QLineEdit* e : fields)
        out << e->text();
    return out;
}

// On failure the dialog stays open with its input, so the user can correct it.
bool acceptSaved(QDialog* dialog, const SaveResult& r) {
    if (!r.ok) {
        ShowNotice(r.message, kRed);
        return false;
    }
    dialog->accept();
    return true;
}

ListTab::ListTab(Tdm& db, const QStringList& headers, bool addAndDelete, QWidget* parent)
    : QWidget(parent), db_(db) {
    auto* top = new QVBoxLayout(this);
    grid_ = new QTableWidget(0, int(headers.size()), this);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setHorizontalHeaderLabels(headers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->installEventFilter(this);
    top->addWidget(grid_, 1);

    auto* buttons = new QHBoxLayout;
    // Every list button goes into listButtons_, so openEditor and closeEditor can disable and
    // enable them together. action is a pointer to the member function run on click.
    const auto listButton = [&](const QString& name, const QString& text, void (ListTab::*action)()) {
        QPushButton* b = button(this, name, text);
        listButtons_ << b;
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
    };
    // Without addAndDelete, only the Zmień button is created.
    if (addAndDelete) listButton(QStringLiteral("btnAdd"), QStringLiteral("Dopisz"), &ListTab::add);
    listButton(QStringLiteral("btnChange"), QStringLiteral("Zmień"), &ListTab::change);
    if (addAndDelete) listButton(QStringLiteral("btnDelete"), QStringLiteral("Usuń"), &ListTab::removeClick);
    buttons->addStretch();
    top->addLayout(buttons);

    editor_ = new QGroupBox(this);
    editor_->setObjectName(QStringLiteral("editor"));
    auto* el = new QVBoxLayout(editor_);
    form_ = new QFormLayout;
    el->addLayout(form_);
    auto* eb = new QHBoxLayout;
    auto* btnSave = button(editor_, QStringLiteral("btnSave"), QStringLiteral("Zapisz"));
    auto* btnCancel = button(editor_, QStringLiteral("btnCancel"), QStringLiteral("Anuluj"));
    eb->addStretch();
    eb->addWidget(btnSave);
    eb->addWidget(btnCancel);
    el->addLayout(eb);
    editor_->hide();
    top->addWidget(editor_);
    connect(btnSave, &QPushButton::clicked, this, [this] { save(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { cancel(); });
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { change(); });
}

bool ListTab::askDelete(QWidget* parent) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Kasowanie"), QStringLiteral("Usunąć pozycję?"),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void ListTab::addField(const QString& caption, QLineEdit* field) {
    field->installEventFilter(this);
    fields_ << field;
    form_->addRow(caption, field);
}

bool ListTab::editing() const {
    return !editor_->isHidden();
}

// Remembers the current key (column 0) before rebuilding the grid and selects it again afterwards.
// A failed query shows the notice and leaves an empty grid. Rows shorter than the column count get
// empty cells.
void ListTab::reload() {
    const QString key = currentRow().value(0);
    QList<QStringList> list;
    try {
        list = rows();
    } catch (const fb::Error& e) {
        ShowNotice(QStringLiteral("Nie można odczytać listy: ") + e.text(), kRed);
    }
    grid_->setRowCount(int(list.size()));
    for (int r = 0; r < list.size(); ++r)
        for (int c = 0; c < grid_->columnCount(); ++c)
            grid_->setItem(r, c, new QTableWidgetItem(list[r].value(c)));
    grid_->resizeColumnsToContents();
    select(key);
}

QStringList ListTab::currentRow() const {
    QStringList row;
    const int r = grid_->currentRow();
    if (r < 0) return row;
    for (int c = 0; c < grid_->columnCount(); ++c)
        row << (grid_->item(r, c) ? grid_->item(r, c)->text() : QString());
    return row;
}

// Picks the first row whose column 0 equals key. When none matches and there is no current row,
// the first row becomes current, so after this call a non-empty list always has a current row.
void ListTab::select(const QString& key) {
    for (int r = 0; r < grid_->rowCount(); ++r)
        if (grid_->item(r, 0)->text() == key) {
            grid_->setCurrentCell(r, 0);
            return;
        }
    if (grid_->rowCount() > 0 && grid_->currentRow() < 0) grid_->setCurrentCell(0, 0);
}

void ListTab::add() {
    openEditor(true, {});
}

void ListTab::change() {
    const QStringList row = currentRow();
    if (!row.isEmpty()) openEditor(false, row);
}

// A call while the editor is already open does nothing, so fill never overwrites an unsaved edit.
void ListTab::openEditor(bool isNew, const QStringList& row) {
    if (editing()) return;
    isNew_ = isNew;
    editor_->setTitle(isNew ? QStringLiteral("Dopisz") : QStringLiteral("Zmień"));
    fill(row);
    editor_->show();
    grid_->setEnabled(false);
    for (QPushButton* b : listButtons_)
        b->setEnabled(false);
    firstField()->setFocus();
}

// A failed write keeps the editor open and shows the notice. A successful write closes the editor,
// reloads the list and moves to r.last.asort as the key of the written row.
bool ListTab::save() {
    if (!editing()) return false;
    const SaveResult r = write();
    if (!r.ok) {
        ShowNotice(r.message, kRed);
        return false;
    }
    closeEditor();
    reload();
    select(r.last.asort);
    return true;
}

void ListTab::cancel() {
    closeEditor();
}

void ListTab::closeEditor() {
    editor_->hide();
    grid_->setEnabled(true);
    for (QPushButton* b : listButtons_)
        b->setEnabled(true);
    grid_->setFocus();
}

// Needs a current row and a closed editor. confirmDelete, when set, replaces the question window.
// The list is reloaded whether or not erase succeeded.
bool ListTab::remove() {
    const QString key = currentRow().value(0);
    if (key.isEmpty() || editing()) return false;
    if (!(confirmDelete ? confirmDelete(this) : askDelete(this))) return false;
    const SaveResult r = erase(key);
    if (!r.ok) ShowNotice(r.message, kRed);
    reload();
    return r.ok;
}

void ListTab::removeClick() {
    remove();
}

void ListTab::keyPressEvent(QKeyEvent* e) {
    // Escape anywhere in the editor (a field, the place list, a button) closes the editor only.
    if (e->key() == Qt::Key_Escape && editing()) {
        cancel();
        return;
    }
    QWidget::keyPressEvent(e);
}

// Enter in the grid starts Zmień. Enter in a field moves to the next enabled field in addField
// order, and saves from the last one. For example, with fields A, B (disabled) and C, Enter in A
// focuses C and Enter in C saves. Other keys pass on unchanged.
bool ListTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == grid_ && isEnter(key)) {
        change();
        return true;
    }
    const qsizetype i = fields_.indexOf(qobject_cast<QLineEdit*>(watched));
    if (i < 0) return QWidget::eventFilter(watched, event);
    if (isEnter(key)) {
        qsizetype next = i + 1;
        while (next < fields_.size() && !fields_[next]->isEnabled())
            ++next;
        if (next < fields_.size())
            fields_[next]->setFocus();
        else
            save();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace wg::labels
