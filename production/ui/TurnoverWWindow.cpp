/*
 * Builds the window of the internal turnover W station and keeps it in step with its controller,
 * ctl_. The constructor lays out the edits, six grids and the buttons. It registers each of them
 * under its Fz key in widgets_ and forwards their clicks to the controller. refresh copies the
 * controller's texts, panel flags and grid contents back into the widgets while syncing_ is set,
 * so the signals raised by those programmatic changes are not sent back. fillGrids rebuilds the
 * grid items only when the controller's list version changes; otherwise it only moves each grid's
 * current row.
 */
#include "production/ui/TurnoverWWindow.h"

#include "core/StationContext.h"
#include "entry/ui/TouchList.h"
#include "ops/Weighing.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace wg {

namespace {
// The grids and the columns they show (upper-case field names; "#" the row number).
struct GridSpec {
    // The grid's key, its column fields and its header titles. The constructor reads titles by
    // position (0 for SkadList up to 5 for ZlecPozGrid), so the list order and those indexes must
    // change together.
    Fz grid;
    QStringList fields, titles;
};

// Built once on first use and shared by the constructor, refresh and fillGrids.
const QList<GridSpec>& gridSpecs() {
    static const QList<GridSpec> specs = {
        {Fz::SkadList, {"SKAD", "NAZWA"}, {"Kier.rozchodu", "Nazwa kierunku SKĄD"}},
        {Fz::DokadList, {"DOKAD", "NAZWA"}, {"Kier.rozchodu", "Nazwa kierunku DOKĄD"}},
        {Fz::AsortList, {"ASORT", "PARTIA_WE", "NAZWA"}, {"Asort", "Partia we.", "Nazwa asort."}},
        {Fz::WeighGrid,
         {"#", "ASORT", "ILOSC", "DOKAD", "PARTIA_WE", "PARTIA", "NAZWAD", "NAZWA"},
         {"Lp", "Asortyment", "Ilość", "Dokąd", "Partia we.", "Partia", "Nazwa kierunku rozchodu", "Nazwa"}},
        {Fz::ZlecGrid, {"NR_ZLEC", "ASORT_WG", "NAZWA"}, {"Numer zlecenia", "Asortyment", "Nazwa"}},
        {Fz::ZlecPozGrid,
         {"ASORT", "MAGAZYN", "FAZA", "ILOSC", "NAZWA"},
         {"Asort", "Skąd", "Dokad", "Ilość", "Nazwa asort"}},
    };
    return specs;
}
} // namespace

TurnoverWWindow::TurnoverWWindow(const StationSession& session, QWidget* parent)
    : StationDialog(session, parent) {
    SetUpStationWindow(this, QStringLiteral("Obrót wewnętrzny"));

    // Upper panel: date, station, scale.
    QHBoxLayout* top = buildTop();

    // The fields.
    lbSkad_ = new QLabel(this);
    lbDokad_ = new QLabel(this);
    lbAsort_ = new QLabel(this);
    lbAsort_->setStyleSheet(QStringLiteral("font-size: 14pt;"));
    nrDok_ = new QLabel(this);
    nrDok_->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15pt;"));
    // The gross edit is enlarged to 28-point bold and right-aligned before it goes into the field
    // grid.
    QLineEdit* brutto = addEdit(Fz::Brutto, 200);
    QFont big = brutto->font();
    big.setPointSize(28);
    big.setBold(true);
    brutto->setFont(big);
    brutto->setAlignment(Qt::AlignRight);
    auto* fields = new QGridLayout;
    fields->addWidget(labelled(QStringLiteral("Skąd"), addEdit(Fz::Skad, 70), QStringLiteral("F8")), 0, 0);
    fields->addWidget(lbSkad_, 0, 1);
    fields->addWidget(labelled(QStringLiteral("Dokąd"), addEdit(Fz::Dokad, 70), QStringLiteral("F9")), 1, 0);
    fields->addWidget(lbDokad_, 1, 1);
    fields->addWidget(labelled(QStringLiteral("Dok."), nrDok_), 2, 0);
    fields->addWidget(labelled(QStringLiteral("Nr zlecenia"), addEdit(Fz::NrZlec, 140), QStringLiteral("F3")),
                      2, 1);
    fields->addWidget(labelled(QStringLiteral("Asortyment"), addEdit(Fz::Asort, 140), QStringLiteral("F5")),
                      3, 0);
    fields->addWidget(lbAsort_, 3, 1);
    fields->addWidget(labelled(QStringLiteral("Partia"), addEdit(Fz::Partia, 140), QStringLiteral("F7")), 4,
                      0);
    fields->addWidget(
        labelled(QStringLiteral("Partia wejściowa"), addEdit(Fz::PartiaWe, 140), QStringLiteral("F6")), 4, 1);
    fields->addWidget(labelled(QStringLiteral("Ciężar"), brutto, QStringLiteral("F2")), 5, 0, 1, 2);
    // Column 1 takes the spare width, so the name labels stretch while the code edits keep their
    // widths.
    fields->setColumnStretch(1, 1);

    // The pair's lists.
    auto* pairLists = new QVBoxLayout;
    auto* dirs = new QHBoxLayout;
    dirs->addWidget(
        labelled(QStringLiteral("Skąd"), addGrid(Fz::SkadList, gridSpecs()[0].titles), QStringLiteral("F4")));
    dirs->addWidget(labelled(QStringLiteral("Dokąd"), addGrid(Fz::DokadList, gridSpecs()[1].titles),
                             QStringLiteral("F10")));
    pairLists->addLayout(dirs, 1);
    pairLists->addWidget(labelled(QStringLiteral("Asortymenty"),
                                  addGrid(Fz::AsortList, gridSpecs()[2].titles), QStringLiteral("F11")),
                         2);
    auto* middle = new QHBoxLayout;
    // The fields get 5 parts of the width and the pair's lists 4.
    middle->addLayout(fields, 5);
    middle->addLayout(pairLists, 4);

    // Buttons.
    btnSave_ = TouchButton(QStringLiteral("Zapisz"), this, 130);
    // Unlike the other touch buttons, the save button can take the focus. It is also registered in
    // widgets_ under Fz::BtnSave, beside the fields and grids.
    btnSave_->setFocusPolicy(Qt::StrongFocus);
    widgets_.insert(int(Fz::BtnSave), btnSave_);
    btnStorno_ = TouchButton(QStringLiteral("Del\rStorno"), this, 130);
    btnWykaz_ = TouchButton(QStringLiteral("Asortymenty"), this, 150);
    btnKbd_ = TouchButton(QStringLiteral("Klawiatura"), this, 120);
    btnExit_ = TouchButton(QStringLiteral("Wyjście"), this, 110);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnSave_);
    buttons->addWidget(btnStorno_);
    buttons->addWidget(HintLabel(QStringLiteral("Ctrl+Z"), this));
    buttons->addWidget(btnWykaz_);
    buttons->addStretch();
    buttons->addWidget(btnKbd_);
    buttons->addWidget(HintLabel(QStringLiteral("Ctrl+Q"), this));
    buttons->addWidget(btnExit_);

    // The weighings and the orders panel.
    auto* orders = new QWidget(this);
    auto* ov = new QVBoxLayout(orders);
    ov->setContentsMargins(0, 0, 0, 0);
    auto* ticks = new QHBoxLayout;
    cbZlecSkad_ = new QCheckBox(QStringLiteral("Skąd"), orders);
    cbZlecDokad_ = new QCheckBox(QStringLiteral("Dokąd"), orders);
    cbZlecAll_ = new QCheckBox(QStringLiteral("Wszystkie"), orders);
    ticks->addWidget(new QLabel(QStringLiteral("Zlecenia"), orders));
    ticks->addWidget(HintLabel(QStringLiteral("F1"), orders));
    // The ticks never take focus. Only user clicks reach the controller, because clicked is not
    // emitted by the setChecked calls in refresh.
    for (QCheckBox* c : {cbZlecSkad_, cbZlecDokad_, cbZlecAll_}) {
        c->setFocusPolicy(Qt::NoFocus);
        ticks->addWidget(c);
    }
    ticks->addStretch();
    ov->addLayout(ticks);
    // Page 0 lists the orders and page 1 the items of one order; refresh picks the page from
    // itemsShown.
    zlecStack_ = new QStackedWidget(orders);
    zlecStack_->addWidget(addGrid(Fz::ZlecGrid, gridSpecs()[4].titles));
    zlecStack_->addWidget(addGrid(Fz::ZlecPozGrid, gridSpecs()[5].titles));
    ov->addWidget(zlecStack_);
    auto* lists = new QHBoxLayout;
    lists->addWidget(labelled(QStringLiteral("Ważenia"), addGrid(Fz::WeighGrid, gridSpecs()[3].titles),
                              QStringLiteral("F12")),
                     3);
    lists->addWidget(orders, 2);

    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    // Stretch 3 goes to the fields and lists above the buttons, and 2 to the weighings and orders
    // below them.
    v->addLayout(middle, 3);
    v->addLayout(buttons);
    v->addLayout(lists, 2);

    // Forwarding.
    connect(btnSave_, &QPushButton::clicked, this, [this] { ctl_->WriteAsortExecute(); });
    connect(btnStorno_, &QPushButton::clicked, this, [this] { ctl_->btnStornoClick(); });
    connect(btnWykaz_, &QPushButton::clicked, this, [this] { ctl_->btnWykazClick(); });
    connect(btnKbd_, &QPushButton::clicked, this, [this] { ctl_->btnKbdClick(); });
    connect(btnExit_, &QPushButton::clicked, this, [this] { ctl_->btnExitClick(); });
    connect(cbZlecSkad_, &QCheckBox::clicked, this, [this](bool on) { ctl_->setZlecSkad(on); });
    connect(cbZlecDokad_, &QCheckBox::clicked, this, [this](bool on) { ctl_->setZlecDokad(on); });
    connect(cbZlecAll_, &QCheckBox::clicked, this, [this](bool on) { ctl_->setZlecAll(on); });

    connectController();
}

TurnoverWWindow::~TurnoverWWindow() = default;

// qobject_cast gives null for keys that hold an edit or a button, and isGrid relies on that.
QTableWidget* TurnoverWWindow::grid(Fz f) const {
    return qobject_cast<QTableWidget*>(widgets_.value(int(f)));
}

QTableWidget* TurnoverWWindow::addGrid(Fz f, const QStringList& titles) {
    QTableWidget* g = touchGrid(titles, this);
    widgets_.insert(int(f), g);
    // A row change raised during refresh (syncing_) or by clearing the table (row -1) is ignored.
    // A row the controller already holds is not sent back, which keeps the two from echoing each
    // other.
    connect(g, &QTableWidget::currentCellChanged, this, [this, f](int row) {
        if (syncing_ || row < 0) return;
        if (const DataSet* d = ctl_->lists().grid(f); d && row != TurnoverWLists::row(*d))
            ctl_->selectRow(f, row);
    });
    // A double-click acts as if the grid were chosen and Return pressed in it.
    connect(g, &QTableWidget::cellDoubleClicked, this, [this, f] {
        ctl_->setFocus(f);
        ctl_->key(Qt::Key_Return);
    });
    return g;
}

void TurnoverWWindow::refresh() {
    // The flag is held for the whole refresh, so no widget change below is forwarded to the
    // controller, including the current rows set in fillGrids.
    syncing_ = true;
    refreshTop();
    const TurnoverWPanels& p = ctl_->panels();
    refreshEdits({Fz::Skad, Fz::Dokad, Fz::NrZlec, Fz::Asort, Fz::Brutto, Fz::Partia, Fz::PartiaWe});
    lbSkad_->setText(ctl_->label(Fz::Skad));
    lbDokad_->setText(ctl_->label(Fz::Dokad));
    lbAsort_->setText(ctl_->label(Fz::Asort));
    nrDok_->setText(ctl_->nrDok());
    btnWykaz_->setVisible(p.wykazVisible);
    btnWykaz_->setText(p.wykazCaption);
    btnStorno_->setVisible(p.stornoVisible);
    // The controller's caption may contain \r, which is turned into a line break the same way
    // TouchButton does.
    btnStorno_->setText(QString(p.stornoCaption).replace(u'\r', u'\n'));
    cbZlecSkad_->setChecked(p.zlecSkad);
    cbZlecDokad_->setChecked(p.zlecDokad);
    cbZlecAll_->setChecked(p.zlecAll);
    zlecStack_->setCurrentIndex(p.itemsShown ? 1 : 0);
    // The grid entered last is money green.
    const QColor green(0xC0, 0xDC, 0xC0);
    // Only the grid the controller last entered gets the green mark.
    for (const GridSpec& s : gridSpecs())
        MarkFocusedList(grid(s.grid), ctl_->gridEntered() == s.grid, green);
    fillGrids();
    followFocus();
    syncing_ = false;
}

void TurnoverWWindow::fillGrids() {
    TurnoverWLists& l = ctl_->lists();
    // gridsVersion_ starts at -1, so the first refresh refills unless the lists report that
    // version. After that, items are rebuilt only when the version differs.
    const bool refill = l.version() != gridsVersion_;
    gridsVersion_ = l.version();
    for (const GridSpec& s : gridSpecs()) {
        QTableWidget* g = grid(s.grid);
        // Each grid in gridSpecs is expected to have a data set here.
        const DataSet& d = *l.grid(s.grid);
        if (refill) {
            g->setRowCount(d.recordCount());
            // The ILOSC column is looked up once per grid; a list without it gives q = 0 for every
            // row.
            const int qty = d.rows().column(QStringLiteral("ILOSC"));
            for (int r = 0; r < d.recordCount(); ++r) {
                const auto& row = d.rows().data[r];
                const double q = qty >= 0 ? row[qty].toDouble() : 0;
                for (int c = 0; c < s.fields.size(); ++c) {
                    const QString& field = s.fields[c];
                    QString t;
                    // "#" numbers the rows from 1. ILOSC goes through GetWaga with the station in
                    // the weighings grid and is written to two decimals elsewhere, so 12.5 shows
                    // as 12.50. Any other field shows its trimmed text.
                    if (field == QLatin1String("#"))
                        t = QString::number(r + 1);
                    else if (field == QLatin1String("ILOSC"))
                        t = s.grid == Fz::WeighGrid ? GetWaga(session_.station, q)
                                                    : QString::number(q, 'f', 2);
                    else
                        t = row[d.rows().column(field)].toString().trimmed();
                    auto* item = new QTableWidgetItem(t);
                    if (field == QLatin1String("ILOSC"))
                        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                    // q is taken per row, so a negative quantity colours every cell of that
                    // weighing row red.
                    if (s.grid == Fz::WeighGrid && q < 0) item->setForeground(Qt::red); // reversals
                    g->setItem(r, c, item);
                }
            }
            g->resizeColumnsToContents();
        }
        // The current row is synced on every refresh, even when the items were not rebuilt; a row
        // below 0 leaves the grid's current cell as it is.
        const int row = TurnoverWLists::row(d);
        if (row >= 0 && g->currentRow() != row) g->setCurrentCell(row, 0);
    }
}

} // namespace wg
