/*
 * Lists the users in a table with their flag and lets the operator set, clear or toggle that flag.
 * Each change goes through SetUserFlag or ToggleUserFlag and is followed by refill, which reads
 * the list again, sorts it by login and puts the current row back. The radio buttons switch
 * between terminal users and all users. Showing the window does the first fill and closes the
 * window if that read fails.
 */
#include "shell/ui/UsersWindow.h"

#include "shell/Users.h"
#include "shell/ui/Application.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace wg {

namespace {
// Column order of the table; Flag is the "Partie" column that holds the check box.
enum Column { Login, Name, Surname, Flag };
}

UsersWindow::UsersWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Administrowanie"));
    QFont f = font();
    f.setPointSize(13);
    setFont(f);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(
        QStringLiteral(
            "Uprawnienia do programu: przyciski \"Ustaw\" i \"Cofnij\" albo podwójne kliknięcie w pozycję "
            "wykazu"),
        this));
    auto* choice = new QHBoxLayout;
    onlyTerminal_ = new QRadioButton(QStringLiteral("Użytkownicy ŚT"), this);
    all_ = new QRadioButton(QStringLiteral("Wszyscy użytkownicy"), this);
    onlyTerminal_->setChecked(true);
    auto* group = new QButtonGroup(this);
    group->addButton(onlyTerminal_);
    group->addButton(all_);
    choice->addWidget(onlyTerminal_);
    choice->addWidget(all_);
    choice->addStretch();
    lay->addLayout(choice);
    connect(group, &QButtonGroup::buttonClicked, this, [this] { refill(); });

    table_ = new QTableWidget(0, 4, this);
    table_->setHorizontalHeaderLabels({QStringLiteral("Login - identyfikator"), QStringLiteral("Imię"),
                                       QStringLiteral("Nazwisko "), QStringLiteral("Partie")});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->setDefaultSectionSize(40);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setMinimumSize(640, 360);
    lay->addWidget(table_, 1);
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { toggle(row); });
    connect(table_, &QTableWidget::cellClicked, this, [this](int row, int col) {
        // A single click acts only in the flag column, while a double click on any cell toggles.
        if (col == Flag) toggle(row);
    });

    auto* buttons = new QHBoxLayout;
    auto add = [&](const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setMinimumSize(140, 55);
        buttons->addWidget(b);
        return b;
    };
    connect(add(QStringLiteral("Ustaw")), &QPushButton::clicked, this, [this] { setFlag(true); });
    connect(add(QStringLiteral("Cofnij")), &QPushButton::clicked, this, [this] { setFlag(false); });
    buttons->addStretch();
    connect(add(QStringLiteral("Wyjście")), &QPushButton::clicked, this, &QDialog::accept);
    lay->addLayout(buttons);
}

void UsersWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The reject is queued rather than called directly, so the dialog closes only after showing
    // has finished and its exec loop is running.
    if (!refill()) QTimer::singleShot(0, this, &QDialog::reject);
}

bool UsersWindow::refill() {
    // keep is the row position, not the user, so after a change the selection stays on the same
    // row number.
    const int keep = table_->currentRow();
    bool ok = true;
    Guarded([&] {
        // ok is cleared at the start and set again only at the end, so an exception caught by
        // Guarded makes refill return false.
        ok = false;
        DataSet ds = UsersList(onlyTerminal_->isChecked());
        struct Row {
            QString id, login, name, surname;
            // wr stays a QVariant so that a missing field (an empty QVariant) can be told apart
            // from a stored 0. It is later passed back unchanged to ToggleUserFlag.
            QVariant wr;
        };
        std::vector<Row> rows;
        for (; !ds.eof(); ds.next())
            rows.push_back({ds.str(QStringLiteral("iduz")), ds.str(QStringLiteral("loguz")).trimmed(),
                            ds.str(QStringLiteral("imie")).trimmed(),
                            ds.str(QStringLiteral("nazwisko")).trimmed(),
                            ds.hasField(QStringLiteral("wr")) ? ds.value(QStringLiteral("wr")) : QVariant()});
        // The sort uses QString's case-sensitive comparison of the trimmed logins.
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.login < b.login; });
        table_->setRowCount(int(rows.size()));
        for (int i = 0; i < int(rows.size()); ++i) {
            auto* login = new QTableWidgetItem(rows[i].login);
            // The user id is kept in the login item's UserRole; currentId reads it from there.
            login->setData(Qt::UserRole, rows[i].id);
            table_->setItem(i, Login, login);
            table_->setItem(i, Name, new QTableWidgetItem(rows[i].name));
            table_->setItem(i, Surname, new QTableWidgetItem(rows[i].surname));
            auto* flag = new QTableWidgetItem;
            flag->setData(Qt::UserRole, rows[i].wr);
            // Only a value of 1 shows as checked; null, 0 or any other value shows as unchecked.
            flag->setCheckState(!rows[i].wr.isNull() && rows[i].wr.toInt() == 1 ? Qt::Checked
                                                                                : Qt::Unchecked);
            // Without ItemIsUserCheckable the box cannot be ticked directly, so changes reach
            // toggle only through the click handlers.
            flag->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            table_->setItem(i, Flag, flag);
        }
        // qBound fits keep into the new range: -1 (no row) becomes 0, and a row past the end of a
        // shorter list becomes the last row. An empty list selects nothing.
        if (table_->rowCount()) table_->setCurrentCell(qBound(0, keep, table_->rowCount() - 1), 0);
        ok = true;
    });
    return ok;
}

QString UsersWindow::currentId(int row) const {
    // A negative row or a missing item gives an empty id, which setFlag and toggle treat as
    // nothing to do.
    const QTableWidgetItem* it = row >= 0 ? table_->item(row, Login) : nullptr;
    return it ? it->data(Qt::UserRole).toString() : QString();
}

void UsersWindow::setFlag(bool on) {
    const QString id = currentId(table_->currentRow());
    if (id.isEmpty()) return;
    SetUserFlag(id, on);
    refill();
}

void UsersWindow::toggle(int row) {
    const QString id = currentId(row);
    if (id.isEmpty()) return;
    // The flag's stored raw value is sent along, so ToggleUserFlag works from the value the list
    // last showed.
    ToggleUserFlag(id, table_->item(row, Flag)->data(Qt::UserRole));
    refill();
}

} // namespace wg
