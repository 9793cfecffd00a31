/*
 * Lets the user write, load and clear label definitions for assortments. The constructor builds
 * the filter, the assortment grid (dbg_), the definitions grid (dbge_) and the field form, and
 * reload fills both grids from SQL built from docDate_'s year and filter_. The write and clear
 * buttons collect marked rows through markedRows and pass them with the form's fields to the
 * definitions logic; showResult then reloads and reselects the reported key. A row of dbge_ is
 * identified by its asort text, the customer code in column 5 and the EAN kept in the mark item's
 * UserRole, as keyOfRow reads it and selectDefinition matches it.
 */
#include "labels/ui/DefinitionsWindow.h"

#include "core/Notice.h"
#include "db/Query.h"
#include "labels/ui/CaptionsWindow.h"
#include "labels/ui/ListTab.h"
#include "labels/ui/TemplateWindow.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace wg::labels {

namespace {

// Creates a push button carrying an object name, so it can be found by that name, and a tooltip;
// an empty hint leaves no tooltip.
QPushButton* button(QWidget* parent, const QString& name, const QString& text, const QString& hint) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    return b;
}

// Lays out one radio button per caption in box, with group ids equal to the caption indices 0, 1,
// 2. applyFilter casts these ids straight into the filter enums, so a caption's position is the
// enum value it selects. The first button starts checked, which needs at least one caption.
QButtonGroup* radios(QWidget* parent, QGroupBox* box, const QStringList& captions) {
    auto* group = new QButtonGroup(parent);
    auto* lay = new QHBoxLayout(box);
    for (int i = 0; i < captions.size(); ++i) {
        auto* r = new QRadioButton(captions[i], box);
        group->addButton(r, i);
        lay->addWidget(r);
    }
    group->button(0)->setChecked(true);
    return group;
}

// Builds a read-only grid with single-row selection and one column per header. Column 0 gets an
// empty header because fillGrid puts the check box mark there. The custom context menu policy lets
// the constructor attach the mark pop-up.
QTableWidget* grid(QWidget* parent, const QString& name, const QStringList& headers) {
    auto* g = new QTableWidget(0, int(headers.size()), parent);
    g->setObjectName(name);
    g->setHorizontalHeaderLabels(headers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    g->verticalHeader()->hide();
    return g;
}

} // namespace

// Builds the dialog from top to bottom. The upper part (stretch 3) holds the filter, the
// assortment radios and dbg_ on the left (3) and the definition fields on the right (2). Below it
// come the definition radios, dbge_ (stretch 2) and the button row. The reload at the end fills
// both grids using the initial default filter.
DefinitionsWindow::DefinitionsWindow(Tdm& db, const QDate& docDate, QWidget* parent)
    : QDialog(parent), db_(db), docDate_(docDate) {
    setWindowTitle(QStringLiteral("Etykiety "));
    auto* top = new QVBoxLayout(this);
    auto* upper = new QHBoxLayout;
    top->addLayout(upper, 3);

    auto* left = new QVBoxLayout;
    upper->addLayout(left, 3);
    auto* filterBox = new QGroupBox(QStringLiteral(" Filtrowanie -  grupa "), this);
    auto* fl = new QHBoxLayout(filterBox);
    grupa_ = new QLineEdit(filterBox);
    grupa_->setObjectName(QStringLiteral("Grupa"));
    grupa_->setPlaceholderText(QStringLiteral("Grupa"));
    kontrahent_ = new QLineEdit(filterBox);
    kontrahent_->setObjectName(QStringLiteral("Kontrahent"));
    kontrahent_->setPlaceholderText(QStringLiteral("Kontrahent"));
    auto* btnFilter = button(filterBox, QStringLiteral("btnFiltruj"), QStringLiteral("Filtruj"), {});
    auto* btnNoFilter = button(filterBox, QStringLiteral("btnUsunFiltr"), QStringLiteral("Usuń filtr"), {});
    for (QWidget* w : {static_cast<QWidget*>(grupa_), static_cast<QWidget*>(kontrahent_),
                       static_cast<QWidget*>(btnFilter), static_cast<QWidget*>(btnNoFilter)})
        fl->addWidget(w);
    left->addWidget(filterBox);
    auto* asortBox = new QGroupBox(QStringLiteral(" Kartoteka - Asortymenty "), this);
    asortRadio_ =
        radios(this, asortBox,
               {QStringLiteral("wszystkie"), QStringLiteral("bez etykiet"), QStringLiteral("z etykietami")});
    left->addWidget(asortBox);
    dbg_ = grid(this, QStringLiteral("dbg"),
                {QString(), QStringLiteral("Grupa"), QStringLiteral("Asort"), QStringLiteral("Jm"),
                 QStringLiteral("Nazwa")});
    left->addWidget(dbg_);

    auto* right = new QGroupBox(QStringLiteral("Parametry etykiety"), this);
    upper->addWidget(right, 2);
    auto* form = new QFormLayout(right);
    termin_ = new QLineEdit(right);
    termin_->setObjectName(QStringLiteral("Termin"));
    kod_ = new QLineEdit(right);
    kod_->setObjectName(QStringLiteral("Kod"));
    form->addRow(QStringLiteral("Termin przydatności ( w dniach )"), termin_);
    form->addRow(QStringLiteral("Kod kontrahenta"), kod_);
    // Creates eight label lines, each capped at kLabelLineLength characters. The event filter on
    // each lets eventFilter record which line had focus last, so insertTemplate writes into it.
    for (int i = 1; i <= 8; ++i) {
        auto* e = new QLineEdit(right);
        e->setObjectName(QStringLiteral("Linia%1").arg(i));
        e->setMaxLength(kLabelLineLength);
        e->installEventFilter(this);
        lines_ << e;
        form->addRow(QStringLiteral("Linia %1").arg(i), e);
    }
    cmbSymb_ = new QComboBox(right);
    cmbSymb_->setObjectName(QStringLiteral("cmbSymb"));
    cmbSymb_->addItems(templateEntries());
    auto* btnTemplate = button(right, QStringLiteral("btnSzablon"), QStringLiteral("Wpisz szablon"),
                               QStringLiteral("Wpisz szablon"));
    auto* tl = new QHBoxLayout;
    tl->addWidget(cmbSymb_, 1);
    tl->addWidget(btnTemplate);
    form->addRow(tl);

    auto* defBox = new QGroupBox(QStringLiteral("Etykiety "), this);
    defRadio_ = radios(this, defBox,
                       {QStringLiteral("wszystkie"), QStringLiteral("puste "), QStringLiteral("niepuste")});
    top->addWidget(defBox);
    // Column 0 is the mark, columns 1 to 5 are Asort, Grupa, nazwa, Termin and Kod, and columns 6
    // to 13 are the eight lines. keyOfRow and selectDefinition read columns 1 and 5 by index, so
    // this order must stay in step with the field list in reload.
    QStringList headers = {QString(),
                           QStringLiteral("Asort"),
                           QStringLiteral("Grupa"),
                           QStringLiteral("nazwa"),
                           QStringLiteral("Termin"),
                           QStringLiteral("Kod")};
    for (int i = 1; i <= 8; ++i)
        headers << QStringLiteral("Linia %1").arg(i);
    dbge_ = grid(this, QStringLiteral("dbge"), headers);
    top->addWidget(dbge_, 2);

    auto* buttons = new QHBoxLayout;
    top->addLayout(buttons);
    const QString write = QStringLiteral("Wpisz treść etykiety");
    auto* btnWriteAsort =
        button(this, QStringLiteral("btnWriteAsort"), QStringLiteral("Wpisz do asortymentów"), write);
    auto* btnWriteDef =
        button(this, QStringLiteral("btnWriteDef"), QStringLiteral("Wpisz do etykiet"), write);
    auto* btnEdit = button(this, QStringLiteral("btnEdit"), QStringLiteral("Edycja etykiety"),
                           QStringLiteral("Edycja etykiety"));
    auto* btnClear = button(this, QStringLiteral("btnClear"), QStringLiteral("Wyzeruj etykietę"),
                            QStringLiteral("Wyzeruj etykietę"));
    auto* btnClearFields = button(this, QStringLiteral("btnClearFields"), QStringLiteral("Wyzeruj parametry"),
                                  QStringLiteral("Wyzeruj parametry"));
    auto* btnTexts = button(this, QStringLiteral("btnTexts"), QStringLiteral("Teksty obcojęzyczne"),
                            QStringLiteral("Teksty obcojęzyczne"));
    auto* btnTemplateLines = button(this, QStringLiteral("btnTemplateLines"), QStringLiteral("Szablon etykiety"),
                                    QStringLiteral("Wiersze szablonu wybranej etykiety"));
    auto* btnExit =
        button(this, QStringLiteral("btnExit"), QStringLiteral("Wyjście"), QStringLiteral("Wyjście"));
    for (QPushButton* b : {btnWriteAsort, btnWriteDef, btnEdit, btnClear, btnClearFields, btnTemplateLines,
                           btnTexts, btnExit})
        buttons->addWidget(b);

    connect(btnFilter, &QPushButton::clicked, this, [this] { applyFilter(); });
    connect(btnNoFilter, &QPushButton::clicked, this, [this] { removeFilter(); });
    // idClicked fires only on a user click, so a click on a filter radio re-queries at once. The
    // programmatic setChecked in removeFilter does not trigger a second reload.
    connect(asortRadio_, &QButtonGroup::idClicked, this, [this] { applyFilter(); });
    connect(defRadio_, &QButtonGroup::idClicked, this, [this] { applyFilter(); });
    connect(btnWriteAsort, &QPushButton::clicked, this, [this] { writeToAssortments(); });
    connect(btnWriteDef, &QPushButton::clicked, this, [this] { writeToDefinitions(); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { editDefinition(); });
    connect(btnClear, &QPushButton::clicked, this, [this] { clearMarkedDefinitions(); });
    connect(btnClearFields, &QPushButton::clicked, this, [this] { clearFields(); });
    connect(btnTemplate, &QPushButton::clicked, this, [this] { insertTemplate(); });
    connect(btnTemplateLines, &QPushButton::clicked, this, [this] { editTemplate(); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog is created modally on the stack, so it is destroyed when exec returns.
    connect(btnTexts, &QPushButton::clicked, this, [this] {
        CaptionsWindow w(db_, this);
        w.exec();
    });
    // A double click, or Enter via eventFilter, loads the definition together with its customer
    // code. The Edycja button loads it without the code whenever the contractor filter is set.
    connect(dbge_, &QTableWidget::cellDoubleClicked, this, [this] { editDefinition(true); });
    // Both grids get the same key handling and the same pop-up. markAll reads how as 1 to mark
    // every row, 0 to unmark every row and 2 to invert the marks.
    for (QTableWidget* g : {dbg_, dbge_}) {
        g->installEventFilter(this);
        connect(g, &QTableWidget::customContextMenuRequested, this, [this, g](const QPoint& at) {
            QMenu menu(this);
            menu.addAction(QStringLiteral("Zaznacz wszystko"), this, [this, g] { markAll(g, 1); });
            menu.addAction(QStringLiteral("Odznacz wszystko"), this, [this, g] { markAll(g, 0); });
            menu.addAction(QStringLiteral("Odwróć zaznaczenia"), this, [this, g] { markAll(g, 2); });
            menu.exec(g->viewport()->mapToGlobal(at));
        });
    }
    resize(1200, 800);
    reload();
}

// FocusIn is only recorded, never consumed, so the line edits keep their normal behaviour. Space
// in either grid toggles the current row's mark and steps to the next row at column 1, or stays
// put on the last row. Enter in dbge_ edits the definition with its customer code. Handled keys
// return true so the table does not act on them as well.
bool DefinitionsWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (auto* e = qobject_cast<QLineEdit*>(watched); e && lines_.contains(e)) lastLine_ = e;
    }
    if (event->type() == QEvent::KeyPress && (watched == dbg_ || watched == dbge_)) {
        auto* g = static_cast<QTableWidget*>(watched);
        const int key = static_cast<QKeyEvent*>(event)->key();
        // With no current row (-1), Space falls through to the table.
        if (key == Qt::Key_Space && g->currentRow() >= 0) {
            QTableWidgetItem* it = g->item(g->currentRow(), 0);
            it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            if (g->currentRow() + 1 < g->rowCount()) g->setCurrentCell(g->currentRow() + 1, 1);
            return true;
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && g == dbge_) {
            editDefinition(true);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Clears g first, so after a query error the grid stays empty and the notice shows the database
// text. Each record becomes one row. Column 0 is an unchecked check box that carries the record's
// EAN in UserRole when the result has an EAN field, and fields[c] goes to column c + 1. Any marks
// made before are dropped.
void DefinitionsWindow::fillGrid(QTableWidget* g, const QString& sql, const QStringList& fields) {
    g->setRowCount(0);
    DataSet ds;
    try {
        ds = db_.Open(sql);
    } catch (const fb::Error& e) {
        ShowNotice(QStringLiteral("Nie można odczytać listy: ") + e.text(), kRed);
        return;
    }
    // The rows are sized from recordCount up front, then filled while walking the data set to eof.
    g->setRowCount(ds.recordCount());
    for (int row = 0; !ds.eof(); ds.next(), ++row) {
        auto* mark = new QTableWidgetItem;
        mark->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        mark->setCheckState(Qt::Unchecked);
        if (ds.hasField(QStringLiteral("EAN"))) mark->setData(Qt::UserRole, ds.str(QStringLiteral("EAN")));
        g->setItem(row, 0, mark);
        for (int c = 0; c < fields.size(); ++c)
            g->setItem(row, c + 1, new QTableWidgetItem(ds.str(fields[c])));
    }
    g->resizeColumnsToContents();
}

// Both queries take the document's year and the current filter_. Each field list must follow the
// headers its grid was given in the constructor.
void DefinitionsWindow::reload() {
    fillGrid(
        dbg_, asortListSql(docDate_.year(), filter_),
        {QStringLiteral("GRUPA"), QStringLiteral("ASORT"), QStringLiteral("JM"), QStringLiteral("NAZWA")});
    // The definition's ean is kept with its mark.
    QStringList fields = {QStringLiteral("ASORT"), QStringLiteral("GRUPA"), QStringLiteral("NAZWA"),
                          QStringLiteral("TERMIN"), QStringLiteral("KOD")};
    for (int i = 1; i <= 8; ++i)
        fields << QStringLiteral("LINIA%1").arg(i);
    fillGrid(dbge_, definitionListSql(docDate_.year(), filter_), fields);
}

// Returns all checked rows in grid order. With nothing checked it falls back to the current row
// alone, and with no current row either it returns an empty list. For example, no marks with row 4
// current gives {4}.
QList<int> DefinitionsWindow::markedRows(QTableWidget* g) const {
    QList<int> rows;
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->item(r, 0)->checkState() == Qt::Checked) rows << r;
    if (rows.isEmpty() && g->currentRow() >= 0) rows << g->currentRow();
    return rows;
}

// Collects the form into the one value written for every target assortment. lines holds all eight
// texts, empty ones included.
DefinitionFields DefinitionsWindow::fields() const {
    DefinitionFields f;
    f.termin = termin_->text();
    f.customer = kod_->text();
    f.lines = textsOf(lines_);
    return f;
}

// On failure the grids are left as they were, marks included, so the user can retry. On success
// both grids are rebuilt, which clears the marks, and the cursor moves to the definition given in
// r.last.
void DefinitionsWindow::showResult(const SaveResult& r) {
    if (!r.ok) {
        ShowNotice(r.message, kRed);
        return;
    }
    reload();
    selectDefinition(r.last);
}

// Reads the Asort text from column 2 of dbg_ (0 mark, 1 Grupa, 2 Asort). With no marks and no
// current row, an empty list is still passed on to writeDefinitions.
bool DefinitionsWindow::writeToAssortments() {
    QStringList asorts;
    for (int r : markedRows(dbg_))
        asorts << dbg_->item(r, 2)->text();
    const SaveResult r = writeDefinitions(db_, fields(), asorts);
    showResult(r);
    return r.ok;
}

// Does the same write, but the target assortments come from column 1 of the marked or current rows
// of dbge_.
bool DefinitionsWindow::writeToDefinitions() {
    QStringList asorts;
    for (int r : markedRows(dbge_))
        asorts << dbge_->item(r, 1)->text();
    const SaveResult r = writeDefinitions(db_, fields(), asorts);
    showResult(r);
    return r.ok;
}

// Identifies each marked definition by its full key (asort, customer code and EAN) before
// clearing.
bool DefinitionsWindow::clearMarkedDefinitions() {
    QList<DefinitionKey> keys;
    for (int r : markedRows(dbge_))
        keys << keyOfRow(r);
    const SaveResult r = clearDefinitions(db_, keys);
    showResult(r);
    return r.ok;
}

// Loads only the current row and ignores the marks. A failed read leaves the form untouched. Lines
// beyond those returned are cleared, because value(i) yields an empty string. The customer code is
// taken from the definition when withCustomer is set or the contractor filter is empty; otherwise
// kod_ keeps the contractor text that applyFilter put there.
void DefinitionsWindow::editDefinition(bool withCustomer) {
    const int row = dbge_->currentRow();
    if (row < 0) return;
    const DefinitionKey key = keyOfRow(row);
    DefinitionFields f;
    try {
        f = loadDefinition(db_, key);
    } catch (const fb::Error& e) {
        ShowNotice(QStringLiteral("Nie można odczytać etykiety: ") + e.text(), kRed);
        return;
    }
    termin_->setText(f.termin);
    for (int i = 0; i < lines_.size(); ++i)
        lines_[i]->setText(f.lines.value(i));
    if (withCustomer || kontrahent_->text().trimmed().isEmpty()) kod_->setText(f.customer);
}

// Column 5 holds the customer code as text and is converted with toInt, so an empty or non-numeric
// code becomes 0.
DefinitionKey DefinitionsWindow::keyOfRow(int row) const {
    return {dbge_->item(row, 1)->text(), dbge_->item(row, 5)->text().toInt(),
            dbge_->item(row, 0)->data(Qt::UserRole).toString()};
}

// Needs a current definition row. Returns whether the template dialog was accepted.
bool DefinitionsWindow::editTemplate() {
    const int row = dbge_->currentRow();
    if (row < 0) {
        ShowNotice(QStringLiteral("Wybierz etykietę z listy etykiet"), kTeal);
        return false;
    }
    TemplateWindow w(db_, keyOfRow(row), this);
    return w.exec() == QDialog::Accepted;
}

void DefinitionsWindow::clearFields() {
    termin_->clear();
    kod_->clear();
    for (QLineEdit* e : lines_)
        e->clear();
}

// The trimmed texts go into filter_, while kod_ receives the untrimmed contractor text as the
// customer code for the next write.
void DefinitionsWindow::applyFilter() {
    filter_.group = grupa_->text().trimmed();
    filter_.customer = kontrahent_->text().trimmed();
    filter_.asorts = static_cast<AsortFilter>(asortRadio_->checkedId());
    filter_.definitions = static_cast<DefFilter>(defRadio_->checkedId());
    kod_->setText(kontrahent_->text());
    reload();
}

// Resets the widgets and sets filter_ to its default before a single reload.
void DefinitionsWindow::removeFilter() {
    grupa_->clear();
    kontrahent_->clear();
    asortRadio_->button(0)->setChecked(true);
    defRadio_->button(0)->setChecked(true);
    filter_ = DefinitionFilter{};
    reload();
}

// Maps the combo text through placeholderOf and replaces the whole content of the label line that
// last had focus. Before any line has had focus, Linia1 is used.
void DefinitionsWindow::insertTemplate() {
    QLineEdit* target = lastLine_ ? lastLine_ : lines_.first();
    target->setText(placeholderOf(cmbSymb_->currentText()));
}

// Moves to the first row whose three key parts equal key. If no row matches, the current cell
// stays wherever reload left it.
void DefinitionsWindow::selectDefinition(const DefinitionKey& key) {
    for (int r = 0; r < dbge_->rowCount(); ++r)
        if (dbge_->item(r, 1)->text() == key.asort && dbge_->item(r, 5)->text().toInt() == key.customer &&
            dbge_->item(r, 0)->data(Qt::UserRole).toString() == key.ean) {
            dbge_->setCurrentCell(r, 1);
            return;
        }
}

// With how 2 each mark is inverted, so checked becomes unchecked and the reverse. Otherwise how 1
// checks every row and any other value unchecks every row.
void DefinitionsWindow::markAll(QTableWidget* g, int how) {
    for (int r = 0; r < g->rowCount(); ++r) {
        QTableWidgetItem* it = g->item(r, 0);
        const bool on = how == 2 ? it->checkState() != Qt::Checked : how == 1;
        it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

} // namespace wg::labels
