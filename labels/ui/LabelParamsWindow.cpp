/*
 * Hosts three list tabs and the embedded definitions dialog in one tab widget. Each tab is
 * reloaded when it is selected, so it shows what the other tabs changed. Every exit path,
 * including the definitions' own, ends in reject.
 */
#include "labels/ui/LabelParamsWindow.h"

#include "labels/ui/DefinitionsWindow.h"
#include "labels/ui/ParamTabs.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace wg::labels {

LabelParamsWindow::LabelParamsWindow(Tdm& db, const QDate& docDate, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Parametry etykiet"));
    auto* top = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabs"));
    origins_ = new OriginTab(db, tabs_);
    groups_ = new GroupTab(db, tabs_);
    places_ = new PlaceTab(db, tabs_);
    definitions_ = new DefinitionsWindow(db, docDate, tabs_);
    // Turns the dialog into a plain child widget, so it sits inside its tab instead of opening as
    // a window of its own.
    definitions_->setWindowFlags(Qt::Widget);
    tabs_->addTab(origins_, QStringLiteral("Partie"));
    tabs_->addTab(groups_, QStringLiteral("Terminy i temperatury"));
    tabs_->addTab(places_, QStringLiteral("Kody miejsc"));
    tabs_->addTab(definitions_, QStringLiteral("Etykiety"));
    top->addWidget(tabs_, 1);
    // A tab shows what the others changed (the place codes a batch origin offers, new definitions).
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        // A list tab with its editor open is not reloaded. DefinitionsWindow is not a ListTab, so
        // the cast yields null for it and the second test reloads it instead.
        if (auto* t = qobject_cast<ListTab*>(tabs_->widget(index)); t && !t->editing()) t->reload();
        if (tabs_->widget(index) == definitions_) definitions_->reload();
    });
    // The definitions' "Wyjście" (or Escape there) closes the whole window.
    connect(definitions_, &QDialog::rejected, this, &QDialog::reject);

    auto* bottom = new QHBoxLayout;
    auto* exit = new QPushButton(QStringLiteral("Wyjście"), this);
    exit->setObjectName(QStringLiteral("btnExit"));
    // The button is not auto-default, so Enter inside a tab does not press Wyjście.
    exit->setAutoDefault(false);
    bottom->addStretch();
    bottom->addWidget(exit);
    top->addLayout(bottom);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    resize(1200, 800);
}

} // namespace wg::labels
