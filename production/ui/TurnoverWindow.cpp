/*
 * Builds the internal turnover station's window and ties it to the controller ctl_. The window
 * holds a header, the container and tare edits, the weighing panel, and two grids of documents and
 * weighings. Clicks, date edits and row changes go to the controller. The constructor also
 * installs the controller's label-printing and scale callbacks, which use the session's database,
 * station and reading loop. refresh copies the controller's state back under syncing_, and
 * fillGrids reloads both grids through fillGrid only when the lists' version changes.
 */
#include "production/ui/TurnoverWindow.h"

#include "core/Notice.h"
#include "core/State.h"
#include "core/StationContext.h"
#include "entry/ui/TouchList.h"
#include "labels/Print.h"
#include "ops/Weighing.h"
#include "production/ui/Touch.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace wg {

TurnoverWindow::TurnoverWindow(const StationSession& session, QWidget* parent)
    : StationDialog(session, parent) {
    SetUpStationWindow(this, QStringLiteral("Obrót wewnętrzny"));

    // Upper panel: date, station, scale and keyboard.
    btnKbd_ = TouchButton(QStringLiteral("Klawiatura"), this, 120);
    btnExit_ = TouchButton(QStringLiteral("Wyjście"), this, 110);
    QHBoxLayout* top = buildTop();

    QHBoxLayout* header = buildHeader(hdr_, QStringLiteral("Kontrahent"));

    // Containers and tare, in a column beside the weighing.
    auto* pojem = new QVBoxLayout;
    pojem->addWidget(
        labelled(QStringLiteral("Ilość ważonych pojem."), addEdit(Fz::IlePojem), QStringLiteral("F10")));
    pojem->addWidget(
        labelled(QStringLiteral("Ciężar 1 pojem."), addEdit(Fz::Ciezar1Pojem), QStringLiteral("F4")));
    pojem->addWidget(labelled(QStringLiteral("Tara"), addEdit(Fz::Tara)));
    pojem->addStretch();

    // The weighing.
    pnlAsort_ = new QWidget(this);
    auto* wa = new QGridLayout(pnlAsort_);
    wa->setContentsMargins(0, 0, 0, 0);
    lbAsort_ = new QLabel(pnlAsort_);
    lbAsort_->setStyleSheet(QStringLiteral("font-size: 14pt;"));
    QLineEdit* brutto = addEdit(Fz::Brutto, 200);
    QFont big = brutto->font();
    big.setPointSize(28);
    big.setBold(true);
    brutto->setFont(big);
    brutto->setAlignment(Qt::AlignRight);
    QLineEdit* netto = addEdit(Fz::Netto, 160);
    // The net value is for display only: it is read-only and reuses the bold font at 22 points.
    netto->setReadOnly(true);
    big.setPointSize(22);
    netto->setFont(big);
    netto->setAlignment(Qt::AlignRight);
    dtObTe_ = new QDateEdit(pnlAsort_);
    dtObTe_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // The date edit is registered in widgets_ under Fz::DtObTe, like the grids below.
    widgets_.insert(int(Fz::DtObTe), dtObTe_);
    wa->addWidget(labelled(QStringLiteral("Asortyment"), addEdit(Fz::Asort, 140), QStringLiteral("F5")), 0,
                  0);
    wa->addWidget(lbAsort_, 0, 1, 1, 2);
    wa->addWidget(labelled(QStringLiteral("Brutto"), brutto, QStringLiteral("F2")), 1, 0);
    wa->addWidget(labelled(QStringLiteral("Netto"), netto), 1, 1);
    wa->addWidget(labelled(QStringLiteral("Partia"), addEdit(Fz::Partia, 140), QStringLiteral("F7")), 2, 0);
    wa->addWidget(labelled(QStringLiteral("Partia WE"), addEdit(Fz::PartiaWe, 140), QStringLiteral("F6")), 2,
                  1);
    wa->addWidget(labelled(QStringLiteral("Data obr.term"), dtObTe_), 3, 0);
    wa->setColumnStretch(2, 1);

    // Buttons.
    btnSave_ = TouchButton(QStringLiteral("Zapisz"), this, 130);
    btnStorno_ = TouchButton(QStringLiteral("Del\rStorno"), this, 130);
    btnWykaz_ = TouchButton(QStringLiteral("Wykaz"), this, 150);
    btnDrEty_ = TouchButton(QStringLiteral("Wydruk\retykiety"), this, 130);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnSave_);
    buttons->addWidget(btnStorno_);
    buttons->addWidget(HintLabel(QStringLiteral("Ctrl+Z"), this));
    buttons->addWidget(btnWykaz_);
    buttons->addWidget(btnDrEty_);
    buttons->addStretch();
    buttons->addWidget(btnKbd_);
    buttons->addWidget(HintLabel(QStringLiteral("Ctrl+Q"), this));
    buttons->addWidget(btnExit_);

    // Lists.
    pnlDok_ = new QWidget(this);
    auto* dokBox = new QVBoxLayout(pnlDok_);
    dokBox->setContentsMargins(0, 0, 0, 0);
    // Five titles cover the five columns fillGrid loads. The empty titles sit over the names NSKAD
    // and NDOKAD, next to the codes under Skąd and Dokąd.
    dokGrid_ = touchGrid(
        {QStringLiteral("Nr dokum."), QStringLiteral("Skąd"), QString(), QStringLiteral("Dokąd"), QString()},
        pnlDok_);
    dokBox->addWidget(labelled(QStringLiteral("Dokumenty"), dokGrid_, QStringLiteral("F11")));
    widgets_.insert(int(Fz::DocGrid), dokGrid_);
    // The last, untitled column holds NAZWA.
    wazGrid_ = touchGrid({QStringLiteral("Asortyment"), QStringLiteral("Ilość"), QStringLiteral("Partia we."),
                          QStringLiteral("Partia"), QStringLiteral("Data obróbki"), QString()},
                         this);
    widgets_.insert(int(Fz::WeighGrid), wazGrid_);
    auto* lists = new QHBoxLayout;
    lists->addWidget(pnlDok_, 2);
    lists->addWidget(labelled(QStringLiteral("Ważenia"), wazGrid_, QStringLiteral("F12")), 3);

    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(header);
    // The header's code panel is added as its own row below the header layout.
    v->addWidget(hdr_.pnlKod);
    auto* middle = new QHBoxLayout;
    middle->addWidget(pnlAsort_, 3);
    middle->addLayout(pojem, 1);
    v->addLayout(middle);
    v->addLayout(buttons);
    v->addLayout(lists, 1);

    // Forwarding.
    connect(dtObTe_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!syncing_) ctl_->setProcessingDate(d);
    });
    connect(btnSave_, &QPushButton::clicked, this, [this] { ctl_->WriteAsortExecute(); });
    connect(btnStorno_, &QPushButton::clicked, this, [this] { ctl_->btnStornoClick(); });
    connect(btnWykaz_, &QPushButton::clicked, this, [this] { ctl_->btnWykazClick(); });
    connect(btnDrEty_, &QPushButton::clicked, this, [this] { ctl_->btnDrEtyClick(); });
    connect(btnKbd_, &QPushButton::clicked, this, [this] { ctl_->btnKbdClick(); });
    connect(btnExit_, &QPushButton::clicked, this, [this] { ctl_->btnExitClick(); });
    // A row is forwarded only when the user moves off the controller's current row. Changes during
    // refresh and row -1 from a cleared table are ignored.
    connect(dokGrid_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!syncing_ && row >= 0 && row != ctl_->lists().dokRow()) ctl_->selectDocument(row);
    });
    connect(wazGrid_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!syncing_ && row >= 0 && row != ctl_->lists().wazRow()) ctl_->selectWeighing(row);
    });
    connect(dokGrid_, &QTableWidget::cellDoubleClicked, this, [this] { ctl_->dbgDokDblClick(); });

    // The product label goes to the station's label printer (or the preview with "ViewEty.dat");
    // a refusal is said in the notice window.
    ctl_->printLabel = [this](const TRekWaga& weighing, int customer, const QDate& date) {
        const StationContext& s = session_.station;
        labels::DrukEty_Mat(session_.db, labels::productRequest(weighing, customer, date),
                            labels::labelSettingsFrom(s.par, st().plant, s.TypStnwsk, st().ExeDir));
    };
    // Without a reading loop the toggle does nothing and reports false.
    ctl_->toggleScale = [this] { return session_.loop ? session_.loop->ToggleReading() : false; };
    // With no loop the scale counts as available; with one, the loop decides.
    ctl_->scaleAvailable = [this] { return !session_.loop || session_.loop->ScaleAvailable(); };
    connectController();
}

TurnoverWindow::~TurnoverWindow() = default;

void TurnoverWindow::refresh() {
    syncing_ = true;
    refreshTop();
    refreshHeader(hdr_);
    const TurnoverPanels& p = ctl_->panels();
    refreshEdits({Fz::Skad, Fz::Dokad, Fz::Kod, Fz::IlePojem, Fz::Ciezar1Pojem, Fz::Tara, Fz::Asort,
                  Fz::Brutto, Fz::Netto, Fz::Partia, Fz::PartiaWe});
    // The date is set only when it differs, so dateChanged is not raised needlessly; while
    // syncing_ is set it is ignored anyway.
    if (dtObTe_->date() != ctl_->processingDate()) dtObTe_->setDate(ctl_->processingDate());
    lbAsort_->setText(ctl_->label(Fz::Asort));

    // The weighing panel and the save button are enabled or disabled together.
    pnlAsort_->setEnabled(p.asortEnabled);
    btnSave_->setEnabled(p.asortEnabled);
    pnlDok_->setVisible(p.docGridVisible);
    btnWykaz_->setVisible(p.wykazVisible);
    btnWykaz_->setText(p.wykazCaption);
    btnDrEty_->setEnabled(p.drEtyEnabled);
    btnStorno_->setText(QString(p.stornoCaption).replace(u'\r', u'\n'));
    const QColor green(0xC0, 0xDC, 0xC0);
    // focusedGrid 0 marks the documents grid and 1 the weighings grid; any other value marks
    // neither.
    MarkFocusedList(dokGrid_, ctl_->focusedGrid() == 0, green);
    MarkFocusedList(wazGrid_, ctl_->focusedGrid() == 1, green);

    fillGrids();
    followFocus();
    syncing_ = false;
}

void TurnoverWindow::fillGrids() {
    const TurnoverLists& l = ctl_->lists();
    // gridsVersion_ starts at -1, so the first refresh reloads unless the lists report that
    // version.
    if (l.version() != gridsVersion_) {
        gridsVersion_ = l.version();
        fillGrid(dokGrid_, l.dok(),
                 {QStringLiteral("NUMFAK"), QStringLiteral("SKAD"), QStringLiteral("NSKAD"),
                  QStringLiteral("DOKAD"), QStringLiteral("NDOKAD")});
        const DataSet& w = l.wazenia();
        fillGrid(wazGrid_, w,
                 {QStringLiteral("ASORT"), QStringLiteral("ILOSC"), QStringLiteral("PARTIA_WE"),
                  QStringLiteral("PARTIA"), QStringLiteral("DATA_OBTE"), QStringLiteral("NAZWA")},
                 0, [this, &w](int r, int c, QTableWidgetItem* item) { styleWeighing(w, r, c, 1, item); });
    }
    // Current rows follow the controller on every call. A row below 0 leaves the grid's selection
    // alone, and the currentRow check skips a needless setCurrentCell.
    if (l.dokRow() >= 0 && dokGrid_->currentRow() != l.dokRow()) dokGrid_->setCurrentCell(l.dokRow(), 0);
    if (l.wazRow() >= 0 && wazGrid_->currentRow() != l.wazRow()) wazGrid_->setCurrentCell(l.wazRow(), 0);
}

} // namespace wg
