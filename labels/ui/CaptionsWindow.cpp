/*
 * Dialog for editing the foreign-language captions of one country at a time. The country list is
 * loaded on the first show. Choosing a country fills one edit per caption field from the database,
 * and Zachowaj writes all the edits back for the selected country.
 */
#include "labels/ui/CaptionsWindow.h"

#include "core/Notice.h"
#include "labels/Definitions.h"
#include "labels/ui/ListTab.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace wg::labels {

CaptionsWindow::CaptionsWindow(Tdm& db, QWidget* parent) : QDialog(parent), db_(db) {
    setWindowTitle(QStringLiteral("Obcojęzyczne teksty i opisy pól na etykiecie"));
    auto* top = new QVBoxLayout(this);
    cmbKraj_ = new QComboBox(this);
    cmbKraj_->setObjectName(QStringLiteral("cmbKraj"));
    top->addWidget(cmbKraj_);
    auto* form = new QFormLayout;
    int n = 0;
    // Every field gets an edit and is stored in edits_, hidden ones included, so index i of edits_
    // matches the i-th value read or written.
    for (const CaptionField& f : captionFields()) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("Edit%1").arg(++n));
        if (f.maxLength > 0) e->setMaxLength(f.maxLength);
        upperCaseInput(e);
        edits_ << e;
        if (f.hidden) {
            e->hide();
            continue;
        }
        form->addRow(f.caption, e);
    }
    top->addLayout(form);
    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton(QStringLiteral("Zachowaj"), this);
    save->setObjectName(QStringLiteral("btnSave"));
    auto* exit = new QPushButton(QStringLiteral("Wyjście"), this);
    exit->setObjectName(QStringLiteral("btnExit"));
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(exit);
    top->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, [this] { this->save(); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmbKraj_, &QComboBox::currentIndexChanged, this, [this] { load(); });
}

void CaptionsWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The country list is loaded on the first show only. A failure shows the message and leaves
    // the combo box empty.
    if (loaded_) return;
    loaded_ = true;
    QStringList entries;
    QString message;
    if (!countryEntries(db_, entries, &message)) {
        ShowNotice(message, kRed);
        return;
    }
    cmbKraj_->addItems(entries);
    if (!entries.isEmpty()) cmbKraj_->setCurrentIndex(0);
    load();
}

void CaptionsWindow::load() {
    const QString country = countryOfEntry(cmbKraj_->currentText());
    // With no country every edit is cleared, and value(i) also gives an empty string for edits
    // beyond the values read.
    const QStringList values = country.isEmpty() ? QStringList() : readCountryCaptions(db_, country);
    for (int i = 0; i < edits_.size(); ++i)
        edits_[i]->setText(values.value(i));
}

bool CaptionsWindow::save() {
    const QString country = countryOfEntry(cmbKraj_->currentText());
    // Without a country nothing is written and false is returned. Otherwise acceptSaved receives
    // the result of the write, which includes the texts of hidden edits.
    if (country.isEmpty()) return false;
    return acceptSaved(this, writeCountryCaptions(db_, country, textsOf(edits_)));
}

} // namespace wg::labels
