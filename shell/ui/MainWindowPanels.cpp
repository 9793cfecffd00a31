// The main window's function page (administrator) and the test-mode override panel.
#include "core/State.h"
#include "shell/ui/Application.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/UpdateActions.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace wg {

QWidget* MainWindow::buildFunctions() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabFunL"));
    auto* lay = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    year_ = new QSpinBox(page);
    year_->setObjectName(QStringLiteral("SE"));
    year_->setRange(2000, 2100);
    year_->setValue(c_.year);
    year_->setMinimumHeight(50);
    row->addWidget(year_);
    busy_ = new QLabel(page);
    busy_->setFixedSize(30, 30);
    busy_->setStyleSheet(QStringLiteral("background:red;border-radius:15px;"));
    busy_->setVisible(false);
    row->addWidget(busy_);
    row->addStretch();
    lay->addLayout(row);

    auto* grid = new QGridLayout;
    auto add = [&](const QString& caption, int r, int col) {
        auto* b = new QPushButton(caption, page);
        b->setMinimumHeight(55);
        grid->addWidget(b, r, col);
        return b;
    };
    QPushButton* fazy = add(QStringLiteral("Test FAZY"), 0, 0);
    QPushButton* procs = add(QStringLiteral("Testowanie procedur"), 0, 1);
    QPushButton* whole = add(QStringLiteral("Testowanie całej bazy"), 1, 0);
    QPushButton* remote = add(QStringLiteral("Zdalne połącznie z TARSK"), 1, 1);
    QPushButton* update = add(QStringLiteral("Nowa wersja programu"), 2, 0);
    lay->addLayout(grid);
    progress_ = new QPlainTextEdit(page);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setReadOnly(true);
    QFont pf = progress_->font();
    pf.setPointSize(10);
    progress_->setFont(pf);
    lay->addWidget(progress_, 1);

    connect(fazy, &QPushButton::clicked, this, [this] {
        runTest([this](const std::function<void(const QString&)>&) { return c_.testFazy(); });
    });
    connect(procs, &QPushButton::clicked, this, [this] {
        runTest([this](const std::function<void(const QString&)>& p) { return c_.testProcedures(p); });
    });
    connect(whole, &QPushButton::clicked, this, [this] {
        runTest([this](const std::function<void(const QString&)>& p) { return c_.testWholeDatabase(p); });
    });
    connect(remote, &QPushButton::clicked, this, [] { Guarded(StartRemoteSupport); });
    connect(update, &QPushButton::clicked, this, [this] {
        bool ending = false;
        Guarded([&] { ending = UpdateOnDemand(); });
        if (ending) close(); // the replacement script waits for the program to end
    });
    return page;
}

void MainWindow::runTest(const std::function<QString(const std::function<void(const QString&)>&)>& test) {
    c_.year = year_->value();
    progress_->clear();
    busy_->setVisible(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The indicator and the cursor come back also when the test fails.
    struct Restore {
        QLabel* busy;
        ~Restore() {
            busy->setVisible(false);
            QApplication::restoreOverrideCursor();
        }
    } restore{busy_};
    Guarded([&] {
        const QString summary = test([this](const QString& line) {
            progress_->appendPlainText(line);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        progress_->appendPlainText(QString());
        progress_->appendPlainText(summary);
    });
}

QWidget* MainWindow::buildOverride() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnl30"));
    auto* lay = new QGridLayout(panel);
    cmbM_ = new QComboBox(panel);
    cmbM_->setObjectName(QStringLiteral("cmbM"));
    cmb30_ = new QComboBox(panel);
    cmb30_->setObjectName(QStringLiteral("cmb30"));
    auto* b30 = new QPushButton(QStringLiteral("30"), panel);
    auto* bR = new QPushButton(QStringLiteral("R"), panel);
    for (QWidget* w : {static_cast<QWidget*>(cmbM_), static_cast<QWidget*>(cmb30_),
                       static_cast<QWidget*>(b30), static_cast<QWidget*>(bR)})
        w->setMinimumHeight(45);
    lay->addWidget(cmbM_, 0, 0, 1, 2);
    lay->addWidget(cmb30_, 1, 0);
    lay->addWidget(b30, 1, 1);
    lay->addWidget(bR, 1, 2);
    connect(b30, &QPushButton::clicked, this, [this] {
        Guarded([&] {
            c_.fill30();
            cmb30_->clear();
            cmb30_->addItems(c_.days);
            cmb30_->setCurrentIndex(c_.dayIndex);
        });
    });
    connect(bR, &QPushButton::clicked, this, [this] {
        c_.resetDate();
        cmb30_->setCurrentIndex(-1);
    });
    connect(cmb30_, &QComboBox::activated, this, [this](int i) { c_.pickDay(i); });
    connect(cmbM_, &QComboBox::activated, this, [this](int i) { c_.pickWarehouse(i); });
    return panel;
}

} // namespace wg
