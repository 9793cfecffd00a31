/*
 * Shows a LookupList in a touch-sized dialog: a search line, a grid of rows, Pick and Close
 * buttons and, in test mode for assortments, a group filter. Every change to the search text,
 * group or list goes to the LookupList, and then fill() rebuilds the grid from its columns and
 * rows. The `filling_` flag is set during every programmatic update, so the grid's and the search
 * line's own signals do not feed back into the list. Up, Down, PageUp and PageDown in the search
 * line move the list cursor. Enter or a double click picks the row and closes the dialog as
 * accepted.
 */
#include "entry/ui/LookupWindow.h"

#include "core/State.h"
#include "entry/ui/KbdWindow.h"
#include "entry/ui/TouchList.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace wg {

namespace {
// Grid colour while the grid has the focus (0x00BBGGRR 8432127: a light orange).
const QColor kFocusColour(0xFF, 0xA9, 0x80);
} // namespace

LookupWindow::LookupWindow(Tdm& db, StationContext& stn, QWidget* parent) : QDialog(parent), list_(db, stn) {
    QFont f = font();
    f.setPointSize(14);
    setFont(f);
    resize(900, 600);

    auto* top = new QHBoxLayout;
    search_ = new QLineEdit(this);
    search_->setMinimumHeight(44);
    kbdButton_ = new QPushButton(QStringLiteral("Klawiatura"), this);
    kbdButton_->setMinimumSize(120, 44);
    kbdButton_->setFocusPolicy(Qt::NoFocus);
    groups_ = new QComboBox(this);
    groupReset_ = new QToolButton(this);
    groupReset_->setText(QStringLiteral("X"));
    top->addWidget(search_, 1);
    top->addWidget(kbdButton_);
    top->addWidget(groups_);
    top->addWidget(groupReset_);

    grid_ = new QTableWidget(this);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->setVisible(false);
    grid_->horizontalHeader()->setStretchLastSection(true);
    MakeTouchList(grid_, 40);

    pick_ = new QPushButton(QStringLiteral("Wybierz\nEnter"), this);
    close_ = new QPushButton(QStringLiteral("Zamknij\nEscape"), this);
    for (QPushButton* b : {pick_, close_}) {
        b->setMinimumSize(140, 60);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(pick_);
    buttons->addWidget(close_);

    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(grid_, 1);
    v->addLayout(buttons);

    search_->installEventFilter(this);
    grid_->installEventFilter(this);
    // Typed text is upper-cased in place with the signals blocked, so the handler does not run
    // twice, and the caret stays where it was.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (filling_) return;
        const int caret = search_->cursorPosition();
        const QString upper = t.toUpper();
        if (upper != t) {
            const QSignalBlocker block(search_);
            search_->setText(upper);
            search_->setCursorPosition(caret);
        }
        list_.setSearch(upper);
        fill();
    });
    // Programmatic cell changes during fill() or showCurrent() are ignored, so clearing the grid
    // does not move the list's cursor.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!filling_ && row >= 0) list_.setCurrent(row);
    });
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        list_.setCurrent(row);
        doPick();
    });
    connect(pick_, &QPushButton::clicked, this, &LookupWindow::doPick);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    connect(kbdButton_, &QPushButton::clicked, this, &LookupWindow::openKeyboard);
    connect(groups_, &QComboBox::activated, this, [this](int i) {
        list_.filterGroup(groups_->itemText(i));
        fill();
    });
    connect(groupReset_, &QToolButton::clicked, this, [this] {
        list_.resetGroup();
        fill();
    });
}

LookupWindow::~LookupWindow() = default;

bool LookupWindow::run() {
    picked_ = false;
    exec();
    return picked_;
}

// list_.show() reads the target field and opens the rows. The search text is then copied in with
// filling_ set, so setSearch() does not reopen the same rows. The caret ends up after the text
// with nothing selected.
void LookupWindow::showEvent(QShowEvent* e) {
    picked_ = false;
    const bool groupsShown = st().TestMode && (list_.tag == kTagAsort || list_.tag == kTagAsort2);
    groups_->setVisible(groupsShown);
    groupReset_->setVisible(groupsShown);
    if (groupsShown) {
        groups_->clear();
        groups_->addItems(list_.groups());
        groups_->setCurrentIndex(groups_->count() > 0 ? 0 : -1);
    }
    list_.show();
    setWindowTitle(list_.caption());
    filling_ = true;
    search_->setText(list_.search());
    filling_ = false;
    fill();
    QDialog::showEvent(e);
    search_->setFocus();
    search_->deselect();
    search_->end(false);
}

void LookupWindow::fill() {
    filling_ = true;
    const auto& cols = list_.columns();
    grid_->clear();
    grid_->setColumnCount(int(cols.size()));
    QStringList titles;
    for (const LookupColumn& c : cols)
        titles << c.title;
    grid_->setHorizontalHeaderLabels(titles);
    // The grid is filled cell by cell through LookupList::cell(), so weights and dates show as
    // that method formats them.
    const int n = list_.rows().recordCount();
    grid_->setRowCount(n);
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < cols.size(); ++c) {
            auto* item = new QTableWidgetItem(list_.cell(r, cols[c].field));
            if (cols[c].centred) item->setTextAlignment(Qt::AlignCenter);
            grid_->setItem(r, c, item);
        }
    }
    grid_->resizeColumnsToContents();
    filling_ = false;
    showCurrent();
}

void LookupWindow::showCurrent() {
    filling_ = true;
    const int row = list_.current();
    if (row >= 0) {
        grid_->setCurrentCell(row, 0);
        grid_->scrollToItem(grid_->item(row, 0));
    }
    filling_ = false;
}

// The grid's default row height sets the page size. A 400-pixel viewport with 40-pixel rows gives
// 10. A minimum of 1 keeps the paging moving even when the grid is tiny.
int LookupWindow::visibleRows() const {
    const int h = grid_->verticalHeader()->defaultSectionSize();
    return std::max(1, grid_->viewport()->height() / std::max(1, h));
}

void LookupWindow::doPick() {
    list_.pick();
    picked_ = true;
    accept();
}

// The keyboard is created once and targets the search line, so its typing goes through textChanged
// like hardware keys.
void LookupWindow::openKeyboard() {
    if (!kbd_) {
        kbd_ = new KbdWindow(this);
        kbd_->keyboard().closing = true;
        kbd_->setTargetEdit(search_, QStringLiteral("Szukaj"));
    }
    kbd_->run();
}

bool LookupWindow::eventFilter(QObject* o, QEvent* e) {
    if ((e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) && o == grid_)
        MarkFocusedList(grid_, e->type() == QEvent::FocusIn, kFocusColour);
    // The caret is moved later through the event queue, so it runs after the focus handling, which
    // may select the text.
    if (e->type() == QEvent::FocusIn && o == search_)
        QMetaObject::invokeMethod(
            search_,
            [this] {
                search_->deselect();
                search_->end(false);
            },
            Qt::QueuedConnection);
    if (e->type() == QEvent::KeyPress && o == search_) {
        auto* k = static_cast<QKeyEvent*>(e);
        int delta = 0;
        switch (k->key()) {
        case Qt::Key_PageUp:
            delta = -visibleRows();
            break;
        case Qt::Key_PageDown:
            delta = visibleRows();
            break;
        case Qt::Key_Up:
            delta = -1;
            break;
        case Qt::Key_Down:
            delta = 1;
            break;
        default:
            break;
        }
        // Arrow and page keys are consumed here, so the search line's caret never moves. The user
        // can type and move through the rows without leaving the field.
        if (delta != 0) {
            list_.move(delta);
            showCurrent();
            search_->end(false);
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void LookupWindow::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    // Enter picks from anywhere in the dialog, since no button is an auto default.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        doPick();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

} // namespace wg
