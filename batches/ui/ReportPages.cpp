/*
 * Two function-panel pages that gather a few inputs and pass them to a print function, then show
 * its result through showResult. The station key, the label settings and the parameter reload come
 * from PageEnv functions that are called only when Wykonaj or the label button is pressed, not
 * when the page is built.
 */
#include "batches/ui/ReportPages.h"

#include "batches/ui/Widgets.h"
#include "core/Notice.h"
#include "shell/ui/Application.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace wg::batches {

namespace {
// An empty message shows nothing; a Failed outcome is shown in red, and any other outcome in teal.
void showResult(const labels::PrintResult& r) {
    if (!r.message.isEmpty()) ShowNotice(r.message, r.outcome == labels::Outcome::Failed ? kRed : kTeal);
}
} // namespace

ReceiptPage::ReceiptPage(Tdm& db, PageEnv env, QWidget* parent)
    : QWidget(parent), db_(db), env_(std::move(env)) {
    setObjectName(QStringLiteral("tabDr"));
    auto* root = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    root->addWidget(tabs);
    auto* page = new QWidget(tabs);
    tabs->addTab(page, QStringLiteral("Przychód półtusz i ćwierci"));
    auto* lay = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    dtp_ = new QDateEdit(QDate::currentDate(), page);
    dtp_->setObjectName(QStringLiteral("dtp"));
    dtp_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dtp_->setCalendarPopup(true);
    dtp_->setMinimumHeight(45);
    form->addRow(QStringLiteral("Data przychodu"), dtp_);
    lay->addLayout(form);
    which_ = new QButtonGroup(this);
    const QList<std::pair<QString, Carcasses>> choices = {
        {QStringLiteral("Półtusze i ćwierci"), Carcasses::Both},
        {QStringLiteral("Półtusze"), Carcasses::Pork},
        {QStringLiteral("Ćwierci"), Carcasses::Beef}};
    // Each radio button's id is its Carcasses value as an int, which lets choice() convert
    // checkedId() straight back.
    for (const auto& [caption, c] : choices) {
        auto* r = new QRadioButton(caption, page);
        r->setMinimumHeight(35);
        which_->addButton(r, int(c));
        lay->addWidget(r);
    }
    // Both is checked from the start, so a button is always checked when choice() is called.
    which_->button(int(Carcasses::Both))->setChecked(true);
    QPushButton* run = touchButton(QStringLiteral("Wykonaj"), page);
    lay->addWidget(run);
    lay->addStretch();
    connect(run, &QPushButton::clicked, this, [this] { Guarded([this] { this->run(); }); });
}

// The argument must be one of the three values added above; for any other id, button() returns
// null.
void ReceiptPage::choose(Carcasses which) {
    which_->button(int(which))->setChecked(true);
}

Carcasses ReceiptPage::choice() const {
    return Carcasses(which_->checkedId());
}

// The date, the carcass choice, the station key and the label settings are all read at click time.
void ReceiptPage::run() {
    showResult(printCarcassCard(db_, env_.station(), dtp_->date(), choice(), env_.labelSettings()));
}

MarkLabelsPage::MarkLabelsPage(PageEnv env, QWidget* parent) : QWidget(parent), env_(std::move(env)) {
    setObjectName(QStringLiteral("tabEtyk"));
    auto* lay = new QVBoxLayout(this);
    QPushButton* run = touchButton(QStringLiteral("Drukowanie etykiet z numerem weterynaryjnym"), this);
    lay->addWidget(run);
    auto* form = new QFormLayout;
    copies_ = new QLineEdit(this);
    copies_->setObjectName(QStringLiteral("ileEtyk"));
    copies_->setMinimumHeight(45);
    form->addRow(QStringLiteral("Ilość etykiet"), copies_);
    lay->addLayout(form);
    lay->addStretch();
    connect(run, &QPushButton::clicked, this, [this] { Guarded([this] { this->run(); }); });
}

void MarkLabelsPage::run() {
    // reloadParams is optional. When it is set, it runs before labelSettings() is read, so the
    // labels use freshly loaded parameters. The copy count is passed as raw text.
    if (env_.reloadParams) env_.reloadParams();
    showResult(printMarkLabels(env_.labelSettings(), copies_->text()));
}

} // namespace wg::batches
