/*
 * A touch window for the internal turnover purchase station that holds a PurchaseStation
 * controller. It has a header, a weighing panel, a row of buttons, three change panels (a position
 * change, a new supplier, an issue document to cutting) and lists of documents and weighings.
 * Buttons, grid row moves, mark checkboxes and context menu entries call the controller. The
 * controller's callbacks print labels and ask questions through this window. refresh copies the
 * controller's panel flags, captions and mode colour into the widgets with syncing_ set. The grids
 * are rebuilt only on a new list version, but the weighings' marks are set again on every refresh.
 */
#include "production/ui/PurchaseWindow.h"

#include "core/Notice.h"
#include "core/State.h"
#include "core/StationContext.h"
#include "entry/ui/TouchList.h"
#include "labels/Print.h"
#include "production/ui/Touch.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace wg {

namespace {
// This green is the window background in Open mode and the highlight of whichever list has focus.
const QColor kMoneyGreen(0xC0, 0xDC, 0xC0);
} // namespace

PurchaseWindow::PurchaseWindow(const StationSession& session, QWidget* parent)
    : StationDialog(session, parent) {
    SetUpStationWindow(this, QStringLiteral("Obrót wewnętrzny"));
    // Auto-fill makes the dialog paint its background with the palette's Window colour, which
    // refresh sets by mode.
    setAutoFillBackground(true);

    btnKbd_ = TouchButton(QStringLiteral("Klawiatura"), this, 120);
    btnExit_ = TouchButton(QStringLiteral("Wyjście"), this, 110);
    QHBoxLayout* top = buildTop();

    QHBoxLayout* header = buildHeader(hdr_, QStringLiteral("Dostawca"));

    // Buttons.
    btnSave_ = TouchButton(QStringLiteral("Zapisz"), this, 120);
    btnStorno_ = TouchButton(QStringLiteral("Del\rStorno"), this, 120);
    btnWykaz_ = TouchButton(QStringLiteral("Wykaz"), this, 140);
    btnZmPoz_ = TouchButton(QStringLiteral("Enter\rZmiany\rw pozycji"), this, 120);
    btnZmKod_ = TouchButton(QStringLiteral("Ctrl+Enter\rZmień\r kontr"), this, 120);
    btnTwDpr_ = TouchButton(QStringLiteral("Dokument\rRW"), this, 120);
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{btnSave_, btnStorno_, btnZmPoz_, btnZmKod_, btnTwDpr_})
        buttons->addWidget(w);
    buttons->addWidget(HintLabel(QStringLiteral("Ctrl+Z"), this));
    buttons->addWidget(btnWykaz_);
    buttons->addStretch();
    buttons->addWidget(btnKbd_);
    buttons->addWidget(HintLabel(QStringLiteral("Ctrl+Q"), this));
    buttons->addWidget(btnExit_);

    // Lists.
    pnlDok_ = new QWidget(this);
    auto* dokBox = new QVBoxLayout(pnlDok_);
    dokBox->setContentsMargins(0, 0, 0, 0);
    dokGrid_ = touchGrid({QStringLiteral("Nr dokum."), QStringLiteral("Skąd"), QStringLiteral("Dokąd"),
                          QStringLiteral("Dostawca"), QString()},
                         pnlDok_);
    dokBox->addWidget(labelled(QStringLiteral("Dokumenty"), dokGrid_, QStringLiteral("F11")));
    widgets_.insert(int(Fz::DocGrid), dokGrid_);
    wazGrid_ =
        touchGrid({QString(), QStringLiteral("Asort"), QStringLiteral("Klasa WBC"), QStringLiteral("Ilość"),
                   QStringLiteral("Partia"), QStringLiteral("Kolczyk"), QString()},
                  this);
    widgets_.insert(int(Fz::WeighGrid), wazGrid_);
    wazGrid_->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Each entry pairs a caption with a controller member function that takes no arguments. The
    // action calls it on ctl_ when triggered.
    const std::pair<QString, void (PurchaseStation::*)()> menu[] = {
        {QStringLiteral("Zaznacz wszystko"), &PurchaseStation::markAll},
        {QStringLiteral("Odznacz wszystko"), &PurchaseStation::unmarkAll},
        {QStringLiteral("Odwróć zaznaczenia"), &PurchaseStation::invertMarks}};
    for (const auto& [caption, slot] : menu) {
        auto* a = new QAction(caption, wazGrid_);
        // slot is copied into its own capture because a structured binding cannot be captured by a
        // lambda before C++20.
        connect(a, &QAction::triggered, this, [this, slot = slot] { (ctl_.get()->*slot)(); });
        wazGrid_->addAction(a);
    }
    auto* lists = new QHBoxLayout;
    lists->addWidget(pnlDok_, 2);
    lists->addWidget(labelled(QStringLiteral("Ważenia"), wazGrid_, QStringLiteral("F12")), 3);

    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(header);
    v->addWidget(hdr_.pnlKod);
    v->addWidget(buildWeighing());
    v->addLayout(buttons);
    v->addWidget(buildPanels());
    v->addLayout(lists, 1);

    connect(btnSave_, &QPushButton::clicked, this, [this] { ctl_->WriteAsortExecute(); });
    connect(btnStorno_, &QPushButton::clicked, this, [this] { ctl_->btnStornoClick(); });
    connect(btnWykaz_, &QPushButton::clicked, this, [this] { ctl_->btnWykazClick(); });
    connect(btnZmPoz_, &QPushButton::clicked, this, [this] { ctl_->btnZmPozClick(); });
    connect(btnZmKod_, &QPushButton::clicked, this, [this] { ctl_->btnZmKodClick(); });
    connect(btnTwDpr_, &QPushButton::clicked, this, [this] { ctl_->btnTwDprzClick(); });
    connect(btnKbd_, &QPushButton::clicked, this, [this] { ctl_->btnKbdClick(); });
    connect(btnExit_, &QPushButton::clicked, this, [this] { ctl_->btnExitClick(); });
    // The syncing_ and row checks keep refresh's setCurrentCell from selecting the same document
    // or weighing again.
    connect(dokGrid_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!syncing_ && row >= 0 && row != ctl_->lists().dokRow()) ctl_->selectDocument(row);
    });
    connect(wazGrid_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!syncing_ && row >= 0 && row != ctl_->lists().wazRow()) ctl_->selectWeighing(row);
    });
    // Only the mark column (0) toggles a mark. The setCheckState calls in fillGrids also fire
    // itemChanged, and syncing_ keeps them from toggling marks again.
    connect(wazGrid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!syncing_ && item->column() == 0) ctl_->toggleMark(item->row());
    });
    connect(dokGrid_, &QTableWidget::cellDoubleClicked, this, [this] { ctl_->dbgDokDblClick(); });
    // A double-click on a weighing does the same as the "Zmiany w pozycji" button.
    connect(wazGrid_, &QTableWidget::cellDoubleClicked, this, [this] { ctl_->btnZmPozClick(); });

    // The label is built from the weighing, customer and date the controller passes. Its settings
    // come from the station's parameters, the plant, the station type and the program directory.
    ctl_->printLabel = [this](const TRekWaga& weighing, int customer, const QDate& date) {
        const StationContext& s = session_.station;
        labels::DrukEty_Mat(session_.db, labels::productRequest(weighing, customer, date),
                            labels::labelSettingsFrom(s.par, st().plant, s.TypStnwsk, st().ExeDir));
    };
    // The question is shown as a teal notice with true as the third argument, and its result is
    // returned to the controller.
    ctl_->ask = [](const QString& question) { return ShowNotice(question, kTeal, true); };
    connectController();
}

PurchaseWindow::~PurchaseWindow() = default;

QWidget* PurchaseWindow::buildWeighing() {
    pnlAsort_ = new QWidget(this);
    auto* wa = new QGridLayout(pnlAsort_);
    wa->setContentsMargins(0, 0, 0, 0);
    lbAsort_ = new QLabel(pnlAsort_);
    lbAsort_->setStyleSheet(QStringLiteral("font-size: 14pt;"));
    rbCwp_ = TouchButton(QString(), pnlAsort_, 260);
    rbCwt_ = TouchButton(QString(), pnlAsort_, 260);
    connect(rbCwp_, &QPushButton::clicked, this, [this] { ctl_->rbCwClick(false); });
    connect(rbCwt_, &QPushButton::clicked, this, [this] { ctl_->rbCwClick(true); });
    QLineEdit* brutto = addEdit(Fz::Brutto, 200);
    QFont big = brutto->font();
    big.setPointSize(28);
    big.setBold(true);
    brutto->setFont(big);
    brutto->setAlignment(Qt::AlignRight);
    addEdit(Fz::Netto)->setVisible(false); // the quantity: gross less tare
    edWaga_ = new QLabel(pnlAsort_);
    edWaga_->setFont(big);
    edWaga_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edWaga_->setMinimumWidth(200);
    edWaga_->setStyleSheet(QStringLiteral("background: black; color: #40ff40; padding: 2px 6px;"));
    pnlWaga_ = labelled(QStringLiteral("Waga"), edWaga_, QStringLiteral("F2"));
    bruttoBox_ = labelled(QStringLiteral("Brutto"), brutto);
    // The caption is a QLabel child of the Brutto box; refresh changes its text by kind.
    bruttoCaption_ = bruttoBox_->findChild<QLabel*>();
    pnlTatu_ = labelled(QStringLiteral("Kolczyk"), addEdit(Fz::NrTatu, 200), QStringLiteral("F6"));
    pnlKlasa_ = labelled(QStringLiteral("Klasa WBC"), addEdit(Fz::KlasaE, 60), QStringLiteral("F3"));
    pnlPojem_ = new QWidget(pnlAsort_);
    auto* pojem = new QHBoxLayout(pnlPojem_);
    pojem->setContentsMargins(0, 0, 0, 0);
    pojem->addWidget(
        labelled(QStringLiteral("Ilość ważonych pojem."), addEdit(Fz::IlePojem), QStringLiteral("F10")));
    pojem->addWidget(
        labelled(QStringLiteral("Ciężar 1 pojem."), addEdit(Fz::Ciezar1Pojem), QStringLiteral("F4")));
    auto* quarters = new QHBoxLayout;
    quarters->addWidget(rbCwp_);
    quarters->addWidget(rbCwt_);
    quarters->addStretch();
    // Grid rows: the quarter buttons, then assortment and its name, then tag, WBC class and batch,
    // then scale, gross and tare, then the container counts.
    wa->addLayout(quarters, 0, 0, 1, 4);
    wa->addWidget(labelled(QStringLiteral("Asortyment"), addEdit(Fz::Asort, 140), QStringLiteral("F5")), 1,
                  0);
    wa->addWidget(lbAsort_, 1, 1, 1, 3);
    wa->addWidget(pnlTatu_, 2, 0);
    wa->addWidget(pnlKlasa_, 2, 1);
    wa->addWidget(labelled(QStringLiteral("Partia"), addEdit(Fz::Partia, 140), QStringLiteral("F7")), 2, 2);
    wa->addWidget(pnlWaga_, 3, 0);
    wa->addWidget(bruttoBox_, 3, 1);
    wa->addWidget(labelled(QStringLiteral("Tara"), addEdit(Fz::Tara)), 3, 2);
    wa->addWidget(pnlPojem_, 4, 0, 1, 3);
    wa->setColumnStretch(3, 1);
    return pnlAsort_;
}

QWidget* PurchaseWindow::buildPanels() {
    auto* box = new QWidget(this);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    // The position change of the marked weighings.
    pnlZmiana_ = new QWidget(box);
    auto* zm = new QHBoxLayout(pnlZmiana_);
    zm->setContentsMargins(0, 0, 0, 0);
    zm->addWidget(labelled(QStringLiteral("Partia"), addEdit(Fz::PartiaZm, 140), QStringLiteral("F7")));
    zm->addWidget(labelled(QStringLiteral("Kolczyk"), addEdit(Fz::NrTatuZm, 180)));
    zm->addWidget(labelled(QStringLiteral("Ilość"), addEdit(Fz::IloscZm, 110)));
    zm->addWidget(labelled(QStringLiteral("Klasa WBC"), addEdit(Fz::KlasaEZm, 60)));
    zm->addWidget(new QLabel(QStringLiteral(" Rezygnacja:  [ Escape ] "), pnlZmiana_));
    zm->addStretch();
    // The new supplier of a document.
    pnlZm2_ = new QWidget(box);
    auto* zk = new QHBoxLayout(pnlZm2_);
    zk->setContentsMargins(0, 0, 0, 0);
    lbKodZm_ = new QLabel(pnlZm2_);
    zk->addWidget(labelled(QStringLiteral("Nowy dostawca"), addEdit(Fz::KodZm, 110)));
    zk->addWidget(lbKodZm_, 1);
    zk->addWidget(new QLabel(QStringLiteral(" Rezygnacja:  [ Escape ] "), pnlZm2_));
    // The issue document to cutting.
    pnlRw_ = new QWidget(box);
    auto* rw = new QHBoxLayout(pnlRw_);
    rw->setContentsMargins(0, 0, 0, 0);
    cmbRzch_ = new QComboBox(pnlRw_);
    cmbRzch_->setMinimumSize(240, 40);
    widgets_.insert(int(Fz::RwDir), cmbRzch_);
    auto* run = TouchButton(QStringLiteral("Twórz dokument"), pnlRw_, 160);
    auto* cancel = TouchButton(QStringLiteral(" Rezygnacja:  [ Escape ] "), pnlRw_, 160);
    rw->addWidget(labelled(QStringLiteral("Kierunek rozchodu"), cmbRzch_));
    // Only marked weighings go into the issue document, and creating it again overwrites it.
    rw->addWidget(new QLabel(QStringLiteral("   W dokumencie będą tylko zaznaczone pozycje.    Powtórzenie "
                                            "tworzenia dokumentu spowoduje jego nadpisanie"),
                             pnlRw_),
                  1);
    rw->addWidget(run);
    rw->addWidget(cancel);
    connect(run, &QPushButton::clicked, this, [this] { ctl_->btnRunRwClick(); });
    connect(cancel, &QPushButton::clicked, this, [this] { ctl_->btnCanRwClick(); });
    // The controller gets the text of the picked direction, not its index.
    connect(cmbRzch_, &QComboBox::activated, this,
            [this](int i) { ctl_->cmbRzchCloseUp(cmbRzch_->itemText(i)); });
    for (QWidget* w : {pnlZmiana_, pnlZm2_, pnlRw_})
        v->addWidget(w);
    return box;
}

void PurchaseWindow::refresh() {
    syncing_ = true;
    refreshTop();
    refreshHeader(hdr_);
    const TurnoverPanels& p = ctl_->panels();
    const PurchasePanels& pp = ctl_->purchasePanels();
    refreshEdits({Fz::Skad, Fz::Dokad, Fz::Kod, Fz::IlePojem, Fz::Ciezar1Pojem, Fz::Tara, Fz::Asort,
                  Fz::Brutto, Fz::Netto, Fz::Partia, Fz::NrTatu, Fz::KlasaE, Fz::PartiaZm, Fz::NrTatuZm,
                  Fz::IloscZm, Fz::KlasaEZm, Fz::KodZm});
    lbKodZm_->setText(ctl_->label(Fz::KodZm));
    lbAsort_->setText(ctl_->label(Fz::Asort));
    edWaga_->setText(ctl_->weight());

    // Set up by kind.
    pnlPojem_->setVisible(pp.pojem);
    pnlTatu_->setVisible(pp.tatu);
    pnlKlasa_->setVisible(pp.klasa);
    pnlWaga_->setVisible(pp.waga);
    btnWaga_->setVisible(ctl_->kind() != 8);
    rbCwp_->setVisible(pp.quarters);
    rbCwt_->setVisible(pp.quarters);
    rbCwp_->setText(pp.rbCwp);
    rbCwt_->setText(pp.rbCwt);
    const QString chosen = QStringLiteral("background: yellow; color: red;");
    // pp.rear picks which of the two quarter buttons gets the highlight; the other gets an empty
    // style sheet.
    rbCwp_->setStyleSheet(pp.rear ? QString() : chosen);
    rbCwt_->setStyleSheet(pp.rear ? chosen : QString());
    bruttoCaption_->setText(pp.bruttoCaption);
    // Columns 2 (WBC class) and 5 (tag) of the weighings grid are hidden with their entry panels.
    wazGrid_->setColumnHidden(2, !pp.klasa);
    wazGrid_->setColumnHidden(5, !pp.tatu);

    pnlAsort_->setEnabled(p.asortEnabled);
    btnSave_->setEnabled(p.asortEnabled);
    pnlDok_->setVisible(p.docGridVisible);
    btnWykaz_->setVisible(p.wykazVisible);
    btnWykaz_->setText(p.wykazCaption);
    btnStorno_->setText(QString(p.stornoCaption).replace(u'\r', u'\n'));
    // focusedGrid is 0 for documents and 1 for weighings.
    const bool weighings = ctl_->focusedGrid() == 1;
    btnZmPoz_->setVisible(weighings);
    // The change-supplier button is shown with documents focused, or with weighings focused while
    // a document is open.
    btnZmKod_->setVisible(!weighings || ctl_->documentOpen());
    pnlZmiana_->setVisible(pp.zmiana);
    pnlZm2_->setVisible(pp.zmKod);
    pnlRw_->setVisible(pp.rw);
    // The combo is refilled only when the number of directions changes, which keeps the operator's
    // choice across refreshes.
    if (cmbRzch_->count() != ctl_->cuttingDirections().size()) {
        cmbRzch_->clear();
        cmbRzch_->addItems(ctl_->cuttingDirections());
    }
    // An item is chosen when its first three characters, trimmed, equal the controller's
    // direction; for example "AB Xyz" gives "AB". The last matching item wins.
    for (int i = 0; i < cmbRzch_->count(); ++i)
        if (cmbRzch_->itemText(i).left(3).trimmed() == ctl_->cuttingDirection()) cmbRzch_->setCurrentIndex(i);

    // The window's colour tells the mode.
    QPalette pal = palette();
    // The background shows the mode: green when Open, pale yellow for NewSupplier, grey otherwise.
    pal.setColor(QPalette::Window, pp.mode == PurchasePanels::Open          ? kMoneyGreen
                                   : pp.mode == PurchasePanels::NewSupplier ? QColor(0xFF, 0xFF, 0xE0)
                                                                            : QColor(0xEC, 0xEC, 0xEC));
    setPalette(pal);
    MarkFocusedList(dokGrid_, ctl_->focusedGrid() == 0, kMoneyGreen);
    MarkFocusedList(wazGrid_, weighings, kMoneyGreen);

    fillGrids();
    followFocus();
    syncing_ = false;
}

void PurchaseWindow::fillGrids() {
    const TurnoverLists& l = ctl_->lists();
    if (l.version() != gridsVersion_) {
        gridsVersion_ = l.version();
        // Document columns start at 0. Weighing columns start at 1, after the mark column, and
        // their cells are styled by styleWeighing.
        fillGrid(dokGrid_, l.dok(),
                 {QStringLiteral("NUMFAK"), QStringLiteral("SKAD"), QStringLiteral("DOKAD"),
                  QStringLiteral("KOD"), QStringLiteral("NAZWA")});
        const DataSet& w = l.wazenia();
        fillGrid(wazGrid_, w,
                 {QStringLiteral("ASORT"), QStringLiteral("KLASAE"), QStringLiteral("ILOSC"),
                  QStringLiteral("PARTIA"), QStringLiteral("NR_TATU"), QStringLiteral("NAZWA")},
                 1, [this, &w](int r, int c, QTableWidgetItem* item) { styleWeighing(w, r, c, 2, item); });
    }
    // Each row gets a checkable, non-editable item in column 0 if it has none. Its check state is
    // reset from the controller every refresh, so marks show correctly even when the grid was not
    // rebuilt.
    for (int r = 0; r < wazGrid_->rowCount(); ++r) {
        QTableWidgetItem* mark = wazGrid_->item(r, 0);
        if (!mark) {
            mark = new QTableWidgetItem;
            mark->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            wazGrid_->setItem(r, 0, mark);
        }
        mark->setCheckState(ctl_->marked(r) ? Qt::Checked : Qt::Unchecked);
    }
    if (l.dokRow() >= 0 && dokGrid_->currentRow() != l.dokRow()) dokGrid_->setCurrentCell(l.dokRow(), 1);
    // The weighings' current cell is set in column 1, so the mark column's checkbox is not the
    // focused cell.
    if (l.wazRow() >= 0 && wazGrid_->currentRow() != l.wazRow()) wazGrid_->setCurrentCell(l.wazRow(), 1);
}

} // namespace wg
