/*
 * A horizontal strip that shows the DispatchStation's current container caption and net sum, a
 * combo of container kinds, and four touch buttons. Every control only calls the controller.
 * refresh() pulls all shown state back, including visibility and which buttons are enabled. Only
 * the Suma button refreshes the strip itself; any other change becomes visible when its owner
 * calls refresh().
 */
#include "dispatch/ui/ContainerPanel.h"

#include "dispatch/Dispatch.h"
#include "dispatch/ui/Grids.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace wg {

ContainerPanel::ContainerPanel(DispatchStation& ctl, QWidget* parent) : QWidget(parent), ctl_(ctl) {
    // Narrow enough for the 1024-wide screen beside the keypad: the caption wraps after its words.
    caption_ = new QLabel(this);
    caption_->setWordWrap(true);
    caption_->setFixedWidth(150);
    sum_ = new QLabel(this);
    sum_->setMinimumWidth(90);
    // A fixed vertical size keeps the bold 14pt sum from making the strip taller.
    sum_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    sum_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sum_->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14pt; background: white; padding: 2px;"));
    kinds_ = new QComboBox(this);
    kinds_->setMinimumWidth(150);
    kinds_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With NoFocus, the combo never takes keyboard focus away from the window's edit fields.
    kinds_->setFocusPolicy(Qt::NoFocus);
    btnNew_ = touchButton(QStringLiteral("Ctrl+P\rNowy\rpojemnik"), this, 80);
    btnChoose_ = touchButton(QStringLiteral("Wybór\rpojemnika"), this, 80);
    btnSum_ = touchButton(QStringLiteral("Suma"), this, 60);
    btnLabel_ = touchButton(QStringLiteral("Ctrl+D\rDrukuj\retykietę"), this, 80);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(caption_);
    row->addWidget(sum_);
    row->addWidget(kinds_);
    for (QPushButton* b : {btnNew_, btnChoose_, btnSum_, btnLabel_})
        row->addWidget(b);
    row->addStretch();

    // activated fires only on a user pick, not on the setCurrentIndex in refresh, so redrawing
    // never sends a kind back to the controller.
    connect(kinds_, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { ctl_.chooseKind(kinds_->itemData(i).toString()); });
    connect(btnNew_, &QPushButton::clicked, this, [this] { ctl_.NewPojem(); });
    connect(btnChoose_, &QPushButton::clicked, this, [this] { ctl_.btnZmPojemClick(); });
    connect(btnSum_, &QPushButton::clicked, this, [this] {
        ctl_.aSumaPojExecute();
        // The sum changes in the controller, so the labels are reread right away.
        refresh();
    });
    connect(btnLabel_, &QPushButton::clicked, this, [this] { ctl_.btnDrEtyClick(); });
}

void ContainerPanel::refresh() {
    setVisible(ctl_.panels().pojemVisible);
    caption_->setText(ctl_.containerCaption());
    sum_->setText(ctl_.containerSum());
    QStringList items, codes;
    for (const DispatchStation::ContainerKind& k : ctl_.containerKinds()) {
        // A kind with asort 12, name Box and count 4 shows as "12  Box (4)".
        items << k.asort + QStringLiteral("  ") + k.name + QStringLiteral(" (") + QString::number(k.count) + u')';
        codes << k.asort;
    }
    QStringList shown;
    for (int i = 0; i < kinds_->count(); ++i)
        shown << kinds_->itemText(i);
    // The items are rebuilt only when their texts change, so a refresh with the same list leaves
    // the combo untouched.
    if (shown != items) {
        kinds_->clear();
        for (int i = 0; i < items.size(); ++i)
            kinds_->addItem(items[i], codes[i]);
    }
    // indexOf gives -1 when the chosen kind is not in the list, and -1 leaves the combo with no
    // selection.
    kinds_->setCurrentIndex(int(codes.indexOf(ctl_.chosenKind())));
    // New containers and kind changes need a selected order in edit mode. Choosing a container and
    // printing a label need only at least one weighing.
    const bool editable = ctl_.orderSelected() && ctl_.editMode();
    const bool weighed = !ctl_.data().wazenia().isEmpty();
    kinds_->setEnabled(editable);
    btnNew_->setEnabled(editable);
    btnChoose_->setEnabled(weighed);
    btnLabel_->setEnabled(weighed);
}

} // namespace wg
