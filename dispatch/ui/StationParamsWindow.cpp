/*
 * Edits the parameters of each station through a ParamsEditor. The left side lists stations and
 * their kinds of work; the right side shows the parameter controls in tabs built from
 * ParamControls(). Choosing a station or kind tells the editor, and showValues() repaints the
 * controls; it writes under syncing_ so the controls' own signals do not write values back. User
 * edits go straight to the editor through setValue. Add, Change and Delete put the editor into
 * editing, during which showEditing() locks the lists and shows Save and Cancel; saving or
 * cancelling reloads through fillStations().
 */
#include "dispatch/ui/StationParamsWindow.h"

#include "core/Literals.h"
#include "core/Notice.h"
#include "core/Station.h"
#include "db/Query.h"
#include "dispatch/ui/Grids.h"
#include "labels/Output.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace wg {

namespace {
// The directions of a list: the code padded to 3, two blanks, the name.
QStringList directions(Tdm& db, bool warehouses) {
    // Reads every direction and, for warehouses, keeps only those whose WSK is "M". For example,
    // code "5" with name "Main" becomes "  5  Main", so the first three characters are always the
    // code.
    QStringList out;
    DataSet d = db.Open(QStringLiteral("select wsk,kierunek,nazwa from kierunki "));
    for (d.first(); !d.eof(); d.next()) {
        if (warehouses && d.str(QStringLiteral("WSK")).trimmed() != QLatin1String("M")) continue;
        out << d.str(QStringLiteral("KIERUNEK")).trimmed().rightJustified(3, u' ') + QStringLiteral("  ") +
                   d.str(QStringLiteral("NAZWA")).trimmed();
    }
    return out;
}
} // namespace

StationParamsWindow::StationParamsWindow(Tdm& db, const QString& current, QWidget* parent)
    : QDialog(parent), ed_(db), current_(current.trimmed()) {
    setWindowTitle(QStringLiteral("Parametry"));
    resize(1024, 700);
    stations_ = dispatchGrid({QStringLiteral("Stanowisko"), QStringLiteral("Nazwa")}, this, 0);
    kinds_ = dispatchGrid({QStringLiteral("Rodzaj pracy")}, this, 0);
    auto* addSt = new QPushButton(QStringLiteral("Dopisz"), this);
    auto* delSt = new QPushButton(QStringLiteral("Usuń"), this);
    auto* addKind = new QPushButton(QStringLiteral("Dopisz"), this);
    auto* delKind = new QPushButton(QStringLiteral("Usuń"), this);
    auto* change = new QPushButton(QStringLiteral("Zmień"), this);
    btnSave_ = new QPushButton(QStringLiteral("Zachowaj zmiany"), this);
    btnCancel_ = new QPushButton(QStringLiteral("Rezygnacja"), this);
    auto* exit = new QPushButton(QStringLiteral("Wyjście"), this);
    // Object names let button() find the buttons whose captions repeat ("Dopisz", "Usuń").
    addSt->setObjectName(QStringLiteral("addStation"));
    delSt->setObjectName(QStringLiteral("deleteStation"));
    addKind->setObjectName(QStringLiteral("addKind"));
    delKind->setObjectName(QStringLiteral("deleteKind"));
    // Every button in this list is disabled while editing; showEditing then re-enables Save,
    // Cancel and Exit.
    buttons_ = {addSt, delSt, addKind, delKind, change, btnSave_, btnCancel_, exit};
    for (QPushButton* b : buttons_)
        b->setAutoDefault(false);
    cmbRodz_ = new QComboBox(this);
    cmbRodz_->setToolTip(QStringLiteral("Możliwe rodzaje pracy"));

    tabs_ = new QTabWidget(this);
    QHash<QString, QFormLayout*> forms;
    // Creates one tab and one form per distinct tab name, in the order in which the controls first
    // name them.
    for (const ParamControl& c : ParamControls()) {
        if (!forms.contains(c.tab)) {
            auto* page = new QWidget(tabs_);
            forms.insert(c.tab, new QFormLayout(page));
            tabs_->addTab(page, c.tab);
        }
        QWidget* w = makeControl(c, tabs_);
        controls_.insert(c.name, w);
        auto* row = new QWidget(tabs_);
        auto* rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 0, 0, 0);
        if (c.kind != ParamControl::Check) rl->addWidget(new QLabel(c.caption, row));
        // The control is created under the tab widget and then moved into its row, so hiding the
        // row hides the caption and the control together.
        w->setParent(row);
        rl->addWidget(w, 1);
        if (c.name == QLatin1String("MMAGAZYN") || c.name == QLatin1String("MSKAD") ||
            c.name == QLatin1String("MDOKAD")) {
            auto* pick = new QComboBox(row);
            // Only MMAGAZYN is limited to warehouse directions; MSKAD and MDOKAD offer every
            // direction.
            pick->addItems(directions(db, c.name == QLatin1String("MMAGAZYN")));
            // Nothing is preselected, so the pick list writes a value only when the user activates
            // an entry.
            pick->setCurrentIndex(-1);
            connect(pick, qOverload<int>(&QComboBox::activated), this, [this, pick, c](int) {
                auto* e = qobject_cast<QLineEdit*>(controls_.value(c.name));
                // Takes the first three characters, which are the padded code, and trims them back
                // to the bare code. The editor is told directly, because setText does not emit
                // textEdited.
                e->setText(pick->currentText().left(3).trimmed());
                ed_.setValue(c.name, e->text());
            });
            rl->addWidget(pick, 2);
        }
        if (c.name == QLatin1String("PRINTERETY")) {
            auto* pick = new QComboBox(row);
            pick->addItems(labels::installedPrinters());
            pick->setCurrentIndex(-1);
            connect(pick, qOverload<int>(&QComboBox::activated), this, [this, pick, c](int) {
                auto* e = qobject_cast<QLineEdit*>(controls_.value(c.name));
                e->setText(pick->currentText());
                ed_.setValue(c.name, e->text());
                // showValues reruns the printer check against the new choice.
                showValues();
            });
            rl->addWidget(pick, 2);
            // The warning sits in its own row under the printer row; continue keeps the printer
            // row from being added a second time.
            printerWarning_ = new QLabel(tabs_);
            printerWarning_->setStyleSheet(QStringLiteral("color: red;"));
            forms.value(c.tab)->addRow(row);
            forms.value(c.tab)->addRow(printerWarning_);
            rows_.insert(c.name, row);
            continue;
        }
        rows_.insert(c.name, row);
        forms.value(c.tab)->addRow(row);
    }

    auto* left = new QVBoxLayout;
    left->addWidget(stations_, 2);
    auto* sb = new QHBoxLayout;
    sb->addWidget(addSt);
    sb->addWidget(delSt);
    left->addLayout(sb);
    left->addWidget(kinds_, 1);
    auto* kb = new QHBoxLayout;
    kb->addWidget(addKind);
    kb->addWidget(delKind);
    kb->addWidget(change);
    left->addLayout(kb);
    left->addWidget(new QLabel(QStringLiteral("Możliwe rodzaje pracy"), this));
    left->addWidget(cmbRodz_);
    auto* right = new QVBoxLayout;
    right->addWidget(tabs_, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnCancel_);
    bottom->addWidget(btnSave_);
    bottom->addWidget(exit);
    right->addLayout(bottom);
    auto* root = new QHBoxLayout(this);
    root->addLayout(left, 1);
    root->addLayout(right, 3);

    connect(stations_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (syncing_ || row < 0) return;
        // Column 0 holds the station key; the editor switches to that station and the kind list is
        // refilled for it.
        current_ = stations_->item(row, 0)->text();
        ed_.chooseStation(current_);
        fillKinds();
    });
    connect(kinds_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (syncing_ || row < 0) return;
        // The kind's code is carried in the item's UserRole data, not in its displayed name.
        ed_.chooseKind(kinds_->item(row, 0)->data(Qt::UserRole).toInt());
        showValues();
    });
    connect(cmbRodz_, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        ed_.pickKind(KindCode(cmbRodz_->itemText(i)));
        showValues();
    });
    connect(addSt, &QPushButton::clicked, this, [this] {
        ed_.addStation();
        showValues();
    });
    connect(addKind, &QPushButton::clicked, this, [this] {
        ed_.addKind();
        showValues();
    });
    connect(change, &QPushButton::clicked, this, [this] {
        ed_.change();
        showEditing();
    });
    connect(delSt, &QPushButton::clicked, this, [this] { deleteClick(true); });
    connect(delKind, &QPushButton::clicked, this, [this] { deleteClick(false); });
    connect(btnSave_, &QPushButton::clicked, this, [this] { saveClick(); });
    connect(btnCancel_, &QPushButton::clicked, this, [this] {
        ed_.cancel();
        fillStations(); // the current station row reloaded
    });
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);

    fillStations();
}

// Returns the first button whose caption or object name matches, or nullptr when none does.
QPushButton* StationParamsWindow::button(const QString& caption) const {
    for (QPushButton* b : buttons_)
        if (b->text() == caption || b->objectName() == caption) return b;
    return nullptr;
}

QWidget* StationParamsWindow::makeControl(const ParamControl& c, QWidget* parent) {
    const QString name = c.name;
    switch (c.kind) {
    case ParamControl::Check: {
        auto* b = new QCheckBox(c.caption, parent);
        // Also fires when showValues sets the box; the font still follows, but syncing_ stops the
        // value from being written back.
        connect(b, &QCheckBox::toggled, this, [this, b, name](bool on) {
            QFont f = b->font();
            f.setBold(on); // a ticked box stands out
            b->setFont(f);
            if (!syncing_) ed_.setValue(name, on ? QStringLiteral("1") : QStringLiteral("0"));
        });
        return b;
    }
    case ParamControl::Choice: {
        auto* cb = new QComboBox(parent);
        for (const auto& [caption, value] : c.choices)
            cb->addItem(caption, value);
        // activated fires only for user choices, so showValues setting the index writes nothing
        // back.
        connect(cb, qOverload<int>(&QComboBox::activated), this, [this, cb, name](int i) {
            ed_.setValue(name, cb->itemData(i).toString());
            showValues(); // controls shown by the scale's protocol
        });
        return cb;
    }
    default: {
        auto* e = new QLineEdit(parent);
        if (c.maxLength > 0) e->setMaxLength(c.maxLength);
        const bool upper = c.upper;
        // textEdited fires only for typing, not for setText, so repainting writes nothing back;
        // the editor receives the upper-cased text read from the edit.
        connect(e, &QLineEdit::textEdited, this, [this, e, name, upper](const QString& t) {
            if (upper && t != t.toUpper()) e->setText(t.toUpper());
            ed_.setValue(name, e->text());
        });
        return e;
    }
    }
}

void StationParamsWindow::fillStations() {
    // Set only while the rows are written; it is cleared before setCurrentCell so that a real
    // change of row reaches the handler.
    syncing_ = true;
    const QList<ParamsEditor::StationRow> rows = ed_.stations();
    stations_->setRowCount(int(rows.size()));
    // Row 0 is chosen when current_ is not among the stations.
    int cur = 0;
    for (int r = 0; r < rows.size(); ++r) {
        stations_->setItem(r, 0, new QTableWidgetItem(rows[r].key));
        stations_->setItem(r, 1, new QTableWidgetItem(rows[r].opis));
        if (rows[r].key == current_) cur = r;
    }
    syncing_ = false;
    if (!rows.isEmpty()) {
        stations_->setCurrentCell(cur, 0);
        // The station is also chosen explicitly, because setCurrentCell emits nothing when the row
        // is already current.
        ed_.chooseStation(rows[cur].key);
    }
    fillKinds();
}

void StationParamsWindow::fillKinds() {
    syncing_ = true;
    const QList<int> k = ed_.kinds();
    kinds_->setRowCount(int(k.size()));
    for (int r = 0; r < k.size(); ++r) {
        auto* item = new QTableWidgetItem(ParamsEditor::kindName(k[r]));
        item->setData(Qt::UserRole, k[r]);
        kinds_->setItem(r, 0, item);
    }
    // Highlights the editor's kind when it is listed, and the first row otherwise; syncing_ is
    // still set, so the kind handler does not run.
    if (!k.isEmpty()) kinds_->setCurrentCell(int(k.indexOf(ed_.kind()) < 0 ? 0 : k.indexOf(ed_.kind())), 0);
    syncing_ = false;
    showValues();
}

void StationParamsWindow::showValues() {
    syncing_ = true;
    for (const ParamControl& c : ParamControls()) {
        QWidget* w = controls_.value(c.name);
        const QString v = ed_.value(c.name);
        // A check box shows "1" as ticked; a value with no matching item leaves a combo box with
        // no selection, because findData returns -1.
        if (auto* b = qobject_cast<QCheckBox*>(w)) b->setChecked(v == QLatin1String("1"));
        if (auto* cb = qobject_cast<QComboBox*>(w)) cb->setCurrentIndex(cb->findData(v));
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(v);
        // The editor decides, from the current values, whether each control's row and each tab is
        // shown or hidden.
        rows_.value(c.name)->setVisible(ed_.controlShown(c));
    }
    for (int i = 0; i < tabs_->count(); ++i)
        tabs_->setTabVisible(i, ed_.tabShown(tabs_->tabText(i)));
    // The warning is shown only when the editor reports a problem against the installed printers.
    printerWarning_->setText(ed_.printerProblem(labels::installedPrinters()));
    printerWarning_->setVisible(!printerWarning_->text().isEmpty());
    syncing_ = false;
    showEditing();
}

void StationParamsWindow::showEditing() {
    const bool on = ed_.editing();
    // While editing, only the tabs, the kind combo, Save, Cancel and Exit take input; outside
    // editing, Save and Cancel are hidden.
    tabs_->setEnabled(on);
    stations_->setEnabled(!on);
    kinds_->setEnabled(!on);
    for (QPushButton* b : buttons_)
        b->setEnabled(!on);
    btnSave_->setVisible(on);
    btnCancel_->setVisible(on);
    btnSave_->setEnabled(on);
    btnCancel_->setEnabled(on);
    // Exit is found by its caption and stays usable in both states.
    button(QStringLiteral("Wyjście"))->setEnabled(true);
    cmbRodz_->setEnabled(on);
    cmbRodz_->clear();
    // The combo is emptied every time and refilled only while editing.
    if (on) cmbRodz_->addItems(KindEntries(EnabledKinds()));
    cmbRodz_->setCurrentIndex(-1);
}

void StationParamsWindow::saveClick() {
    QString message;
    // A failed save shows the editor's message; either way, the list is reloaded on the editor's
    // current station.
    if (!ed_.save(message)) ShowNotice(message, kTeal);
    current_ = ed_.station();
    fillStations();
}

void StationParamsWindow::deleteClick(bool station) {
    // The deletion is staged in the editor before asking; answering yes saves it, and answering no
    // cancels it.
    station ? ed_.deleteStation() : ed_.deleteKind();
    // A confirmDelete callback, when set, replaces the message box; the message box defaults to
    // No.
    const bool yes =
        confirmDelete
            ? confirmDelete()
            : QMessageBox::question(this, QStringLiteral("Potwierdzenie"), QStringLiteral("Naprawdę usunąć?"),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    if (yes) {
        saveClick();
        return;
    }
    ed_.cancel();
    showValues();
}

void StationParamsWindow::keyPressEvent(QKeyEvent* e) {
    // Escape closes with accept when not editing, and cancels the edit while editing, instead of
    // QDialog's default reject.
    if (e->key() == Qt::Key_Escape) {
        if (!ed_.editing()) {
            accept();
        } else {
            ed_.cancel();
            fillStations();
        }
        return;
    }
    // F2 saves only while editing; every other key goes to QDialog.
    if (e->key() == Qt::Key_F2 && ed_.editing()) {
        saveClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace wg
