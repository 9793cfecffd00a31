/*
 * Edits the kTemplateLines template lines of one label definition, identified by a DefinitionKey.
 * The constructor loads the stored lines into one QLineEdit per line and installs the dialog as
 * their event filter. eventFilter then records the line that last had focus, insertPlaceholder
 * writes the combo box's chosen placeholder into that line, and save() sends all line texts to
 * saveTemplate and lets acceptSaved handle the outcome.
 */
#include "labels/ui/TemplateWindow.h"

#include "core/Notice.h"
#include "db/Firebird.h"
#include "labels/ui/ListTab.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace wg::labels {

TemplateWindow::TemplateWindow(Tdm& db, const DefinitionKey& key, QWidget* parent)
    : QDialog(parent), db_(db), key_(key) {
    setWindowTitle(QStringLiteral("Szablon etykiety"));
    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel(
        QStringLiteral("Asortyment %1, kontrahent %2").arg(key.asort).arg(key.customer), this));
    // If the read fails, stored stays empty, every line starts blank and a red notice is shown.
    QStringList stored;
    try {
        stored = loadTemplate(db_, key_);
    } catch (const fb::Error& e) {
        ShowNotice(QStringLiteral("Nie można odczytać szablonu etykiety: ") + e.text(), kRed);
    }
    auto* form = new QFormLayout;
    for (int i = 1; i <= kTemplateLines; ++i) {
        // value() gives an empty string past the end, so fewer stored lines fill only the first
        // fields.
        auto* e = new QLineEdit(stored.value(i - 1), this);
        e->setObjectName(QStringLiteral("Wiersz%1").arg(i));
        e->setMaxLength(kTemplateLineLength);
        // Without this filter the dialog would never learn which line had focus.
        e->installEventFilter(this);
        lines_ << e;
        form->addRow(QStringLiteral("Wiersz %1").arg(i), e);
    }
    top->addLayout(form);
    auto* symbols = new QHBoxLayout;
    cmbSymb_ = new QComboBox(this);
    cmbSymb_->setObjectName(QStringLiteral("cmbSymb"));
    cmbSymb_->addItems(templateEntries());
    auto* insert = new QPushButton(QStringLiteral("Wpisz szablon"), this);
    insert->setObjectName(QStringLiteral("btnSzablon"));
    symbols->addWidget(cmbSymb_, 1);
    symbols->addWidget(insert);
    top->addLayout(symbols);
    auto* buttons = new QHBoxLayout;
    auto* saveButton = new QPushButton(QStringLiteral("Zachowaj"), this);
    saveButton->setObjectName(QStringLiteral("btnSave"));
    auto* exit = new QPushButton(QStringLiteral("Wyjście"), this);
    exit->setObjectName(QStringLiteral("btnExit"));
    // With autoDefault off, pressing Enter in a line does not click any of these buttons.
    for (QPushButton* b : {insert, saveButton, exit})
        b->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(exit);
    top->addLayout(buttons);
    connect(insert, &QPushButton::clicked, this, [this] { insertPlaceholder(); });
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

bool TemplateWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn)
        if (auto* e = qobject_cast<QLineEdit*>(watched); e && lines_.contains(e)) lastLine_ = e;
    return QDialog::eventFilter(watched, event);
}

void TemplateWindow::insertPlaceholder() {
    // Before any line has had focus, the first line is the target.
    QLineEdit* target = lastLine_ ? lastLine_ : lines_.first();
    // The whole line is replaced, not inserted at the cursor.
    target->setText(placeholderOf(cmbSymb_->currentText()));
}

bool TemplateWindow::save() {
    return acceptSaved(this, saveTemplate(db_, key_, textsOf(lines_)));
}

} // namespace wg::labels
