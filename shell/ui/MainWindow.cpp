/*
 * Builds the shell's main window and keeps it in step with c_. The constructor installs c_'s hooks
 * for opening station windows, showing messages and pumping events, then build() lays out the
 * widgets. User actions call a c_ method inside Guarded() and then sync(), which copies c_'s
 * captions, lists, indexes and flags onto the widgets. startUp() runs a login callback and, on
 * success, afterLogin() starts the connection watch, offers an update and calls c_.start().
 * Station and shell windows come from factories looked up by type or name and run modally.
 */
#include "shell/ui/MainWindow.h"

#include "core/Notice.h"
#include "core/State.h"
#include "db/Query.h"
#include "scale/Scale.h"
#include "shell/ConnectionWatch.h"
#include "shell/Rights.h"
#include "shell/ui/Application.h"
#include "shell/ui/InfoWindow.h"
#include "shell/ui/StationWindows.h"
#include "shell/ui/UpdateActions.h"
#include "shell/ui/UsersWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace wg {

// Keeps the event loop running for ms milliseconds, giving each pass the time still left but at
// least 1 ms. With ms = 0 the do-while still runs one pass with a 1 ms limit. With ms = 50 and 30
// ms gone, the next pass gets 20 ms.
void ProcessEventsFor(int ms) {
    QElapsedTimer t;
    t.start();
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, qMax(1, ms - int(t.elapsed())));
    while (t.elapsed() < ms);
}

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Tmf"));
    QFont f = font();
    f.setPointSize(14);
    setFont(f);
    c_.openStation = [this](StationSession& session, const QString& title) {
        return openStation(session, title);
    };
    // Touch-sized: the notice window, never a small system box.
    c_.messageBox = [](const QString& text) { ShowNotice(text, kRed); };
    c_.processEvents = ProcessEventsFor;
    build();
}

namespace {
QPushButton* touchButton(const QString& caption, QWidget* parent, int height = 60) {
    auto* b = new QPushButton(caption, parent);
    b->setMinimumHeight(height);
    b->setMinimumWidth(200);
    return b;
}
} // namespace

void MainWindow::build() {
    auto* root = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    root->addLayout(left, 2);

    label1_ = new QLabel(this);
    label1_->setObjectName(QStringLiteral("Label1"));
    QFont lf = font();
    lf.setPointSize(18);
    lf.setBold(true);
    label1_->setFont(lf);
    left->addWidget(label1_);
    stations_ = new QComboBox(this);
    stations_->setObjectName(QStringLiteral("cmbStnwsk"));
    stations_->setMinimumHeight(50);
    left->addWidget(stations_);
    // activated fires only for the user's choices, not for setCurrentIndex() in sync(), so this
    // handler needs no syncing_ check.
    connect(stations_, &QComboBox::activated, this, [this](int i) {
        Guarded([&] {
            c_.cmbStnwskCloseUp(i);
            sync();
        });
    });

    kindsBox_ = new QGroupBox(QStringLiteral(" Rodzaj pracy "), this);
    kindsBox_->setObjectName(QStringLiteral("rgRodzaj"));
    kindsLay_ = new QVBoxLayout(kindsBox_);
    kinds_ = new QButtonGroup(this);
    connect(kinds_, &QButtonGroup::idClicked, this, [this](int id) {
        // This is ignored while sync() updates the buttons. The id is the index into c_.kinds that
        // fillKinds() gave the button.
        if (syncing_) return;
        Guarded([&] {
            c_.rgRodzajClick(id);
            setWindowTitle(c_.caption);
            sync();
        });
    });
    left->addWidget(kindsBox_);

    wazenie_ = touchButton(QStringLiteral("Ważenie"), this, 90);
    wazenie_->setObjectName(QStringLiteral("btnWazenie"));
    QFont wf = font();
    wf.setPointSize(22);
    wf.setBold(true);
    wazenie_->setFont(wf);
    left->addWidget(wazenie_);
    connect(wazenie_, &QPushButton::clicked, this, [this] {
        // The wait cursor is restored after Guarded() returns and before sync().
        QApplication::setOverrideCursor(Qt::WaitCursor);
        Guarded([&] { c_.btnWazenieClick(); });
        QApplication::restoreOverrideCursor();
        sync();
    });

    histWaga_ = new QCheckBox(QStringLiteral("HistWaga"), this);
    histWaga_->setObjectName(QStringLiteral("cbHW"));
    connect(histWaga_, &QCheckBox::toggled, this, [](bool on) { scale::setScaleTrace(on); });
    left->addWidget(histWaga_);
    pnl30_ = buildOverride();
    left->addWidget(pnl30_);
    left->addStretch();

    auto* right = new QVBoxLayout;
    root->addLayout(right, 3);
    auto* buttons = new QGridLayout;
    right->addLayout(buttons);
    const QList<std::pair<QString, QString>> admin = {
        {QStringLiteral("Parametry stanowisk"), kParamWindow},
        {QStringLiteral("Parametry ogólne"), kParamOgWindow},
        {QStringLiteral("Użytkownicy"), QString()},
        {QStringLiteral("Etykiety"), kLabelsWindow},
    };
    // Each button's caption picks its handler below, so renaming a caption changes what the button
    // does. Użytkownicy has no window name and opens UsersWindow directly.
    int row = 0;
    for (const auto& [caption, name] : admin) {
        QPushButton* b = touchButton(caption, this);
        adminButtons_ << b;
        buttons->addWidget(b, row++, 0);
        if (caption == QStringLiteral("Użytkownicy")) {
            connect(b, &QPushButton::clicked, this, [this] {
                Guarded([&] {
                    UsersWindow w(this);
                    w.exec();
                });
            });
        } else if (caption == QStringLiteral("Parametry stanowisk")) {
            b->setProperty("window", name);
            connect(b, &QPushButton::clicked, this, [this, name] {
                Guarded([&] {
                    // The before and after calls bracket the modal window, and sync() then shows
                    // any change made while it was open.
                    c_.beforeParamWindow();
                    openShellWindow(name, QStringLiteral("  Parametry stanowisk ważenia"));
                    c_.afterParamWindow();
                    sync();
                });
            });
        } else {
            b->setProperty("window", name);
            // Only the general-parameters window gets a caption here. An empty caption keeps the
            // factory's own title, since openShellWindow() skips it.
            const QString windowCaption =
                name == kParamOgWindow ? QStringLiteral("  Parametry ogólne") : QString();
            connect(b, &QPushButton::clicked, this,
                    [this, name, windowCaption] { Guarded([&] { openShellWindow(name, windowCaption); }); });
        }
    }
    row = 0;
    for (const QString& caption : {QStringLiteral("Partie"), QStringLiteral("Korekty partii")}) {
        QPushButton* b = touchButton(caption, this);
        batchButtons_ << b;
        buttons->addWidget(b, row++, 1);
        // These buttons fill column 1 from row 0. The window name follows from the caption, and
        // the caption with two leading spaces becomes the window title.
        const QString name = caption == QStringLiteral("Partie") ? kBatchesWindow : kBatchCorrWindow;
        b->setProperty("window", name);
        connect(b, &QPushButton::clicked, this, [this, name, caption] {
            Guarded([&] {
                if (name == kBatchesWindow) c_.CheckChoice(false); // the station's parameters first
                openShellWindow(name, QStringLiteral("  ") + caption);
            });
        });
    }
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("ppcf"));
    pages_->addTab(buildFunctions(), QStringLiteral("Funkcje"));
    right->addWidget(pages_, 1);

    auto* bottom = new QHBoxLayout;
    info_ = new QPushButton(this);
    info_->setObjectName(QStringLiteral("btnInfo"));
    info_->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    info_->setIconSize(QSize(40, 40));
    info_->setMinimumSize(60, 60);
    info_->setToolTip(QStringLiteral("Informacje o programie "));
    connect(info_, &QPushButton::clicked, this, [this] {
        Guarded([&] {
            InfoWindow w(this);
            w.exec();
        });
    });
    exit_ = touchButton(QStringLiteral("Wyjście"), this);
    exit_->setObjectName(QStringLiteral("btnExit"));
    connect(exit_, &QPushButton::clicked, this, &QWidget::close);
    bottom->addWidget(info_);
    bottom->addStretch();
    bottom->addWidget(exit_);
    right->addLayout(bottom);

    // Enter presses the focused button.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(true);
    // sync() runs after the autoDefault loop, so push buttons on pages that syncPages() adds are
    // not reached by that loop.
    sync();
}

QPushButton* MainWindow::button(const QString& caption) const {
    // findChildren searches the whole widget tree. The first button whose text matches exactly is
    // returned, or null when none matches.
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

MainWindow::~MainWindow() = default;

bool MainWindow::startUp(const std::function<bool()>& login) {
    if (!login()) return false;
    afterLogin();
    return true;
}

void MainWindow::afterLogin() {
    // The watch is created first, so it runs through the update check and start-up; closeEvent()
    // resets it.
    watch_ = std::make_unique<ConnectionWatch>(dm());
    // A newer program version is offered first; installing it ends the program.
    bool ending = false;
    Guarded([&] { ending = OfferUpdateAtStart(); });
    // When the update ends the program, c_.start() is never called and the window closes at once.
    if (ending) {
        close();
        return;
    }
    Guarded([&] { c_.start(); });
    if (st().OldCopy) setStyleSheet(QStringLiteral("QWidget#Tmf{background:rgb(255,166,166);}"));
    sync();
    if (wazenie_->isEnabled()) wazenie_->setFocus();
}

void MainWindow::fillKinds() {
    // Old buttons are removed from the group before deletion. Each new button's id is its index in
    // c_.kinds, so for kinds {A, B, C}, clicking B sends id 1, and button(kindIndex) finds the
    // matching button.
    for (QAbstractButton* b : kinds_->buttons()) {
        kinds_->removeButton(b);
        delete b;
    }
    for (int i = 0; i < c_.kinds.size(); ++i) {
        auto* r = new QRadioButton(c_.kinds[i], kindsBox_);
        r->setMinimumHeight(25);
        kinds_->addButton(r, i);
        kindsLay_->addWidget(r);
    }
}

void MainWindow::sync() {
    syncing_ = true;
    setWindowTitle(c_.caption);
    label1_->setText(c_.label1);
    // The list is rebuilt only when its length or first entry differs; a change further down at
    // the same length is not picked up.
    if (stations_->count() != c_.stations.size() ||
        (c_.stations.size() && stations_->itemText(0) != c_.stations.first())) {
        stations_->clear();
        stations_->addItems(c_.stations);
    }
    stations_->setCurrentIndex(c_.stationIndex);
    stations_->setVisible(c_.admin);
    QStringList shown;
    for (QAbstractButton* b : kinds_->buttons())
        shown << b->text();
    if (shown != c_.kinds) fillKinds();
    // An index with no button, such as -1, checks nothing and leaves any previous check in place.
    if (QAbstractButton* b = kinds_->button(c_.kindIndex)) b->setChecked(true);
    // The height is the value c_ asks for, at least 30, plus 20: 0 gives 50 and 100 gives 120.
    kindsBox_->setFixedHeight(qMax(c_.kindsHeight(), 30) + 20);
    wazenie_->setEnabled(c_.wazenieEnabled);
    for (QPushButton* b : adminButtons_)
        b->setVisible(c_.admin);
    for (QPushButton* b : batchButtons_)
        b->setVisible(c_.batchRights);
    histWaga_->setVisible(c_.showHistWaga);
    pnl30_->setVisible(c_.testPanel);
    pages_->setVisible(c_.admin);
    syncPages();
    if (cmbM_->count() != c_.warehouses.size()) {
        cmbM_->clear();
        cmbM_->addItems(c_.warehouses);
    }
    cmbM_->setCurrentIndex(c_.warehouseIndex);
    syncing_ = false;
}

void MainWindow::syncPages() {
    // The pages other folders registered (after this window was made) join the panel once; each
    // shows while its rule holds.
    const QList<FunctionPage> registered = wg::functionPages();
    // Starting at extraPages_.size() handles each registered entry once: with three registered and
    // two already held, only index 2 is made. Entries with no make function or a null page are
    // still appended, keeping both lists aligned by index.
    for (qsizetype i = extraPages_.size(); i < registered.size(); ++i) {
        QWidget* page = registered[i].make ? registered[i].make(c_.choice(), pages_) : nullptr;
        if (page) pages_->addTab(page, registered[i].title);
        extraPages_.append({page, registered[i].shown});
    }
    for (const auto& [page, shown] : extraPages_)
        if (page) pages_->setTabVisible(pages_->indexOf(page), shown && shown(c_));
}

bool MainWindow::openStation(StationSession& session, const QString& title) {
    const int kind = session.station.TypStnwsk;
    const StationWindowFactory factory = stationWindow(kind);
    // Returns false when no factory exists for the station type or when the factory makes no
    // window.
    if (!factory) return false;
    std::unique_ptr<QDialog> w(factory(session, this));
    if (!w) return false;
    w->setWindowTitle(title);
    const QRect screen = this->screen() ? this->screen()->geometry() : QRect(0, 0, 1024, 768);
    const bool test = st().TestMode;
    // Type 0, and type 1 in test mode, get the full screen geometry without maximising. Type 1 or
    // 10 outside test mode, and any type outside test mode, are also maximised. Any other type in
    // test mode, such as type 5, keeps the geometry its factory gave it.
    if (kind == 0 || (kind == 1 && test)) {
        w->setGeometry(screen);
    } else if (kind == 1 || kind == 10 || !test) {
        w->setGeometry(screen);
        w->setWindowState(Qt::WindowMaximized);
    }
    w->exec();
    return true;
}

void MainWindow::openShellWindow(const QString& name, const QString& caption) {
    const WindowFactory factory = shellWindow(name);
    if (!factory) return;
    std::unique_ptr<QDialog> w(factory(c_.choice(), this));
    if (!w) return;
    if (!caption.isEmpty()) w->setWindowTitle(caption);
    if (name == kLabelsWindow) w->setWindowState(Qt::WindowMaximized);
    w->exec();
}

void MainWindow::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // Enter presses the focused button or picks the focused kind of work.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Any enabled focused button is clicked, radio buttons included, so Enter on a kind of
        // work fires idClicked just as a mouse click does.
        if (auto* b = qobject_cast<QAbstractButton*>(focusWidget()); b && b->isEnabled()) {
            b->click();
            return;
        }
    }
    QWidget::keyPressEvent(e);
}

void MainWindow::closeEvent(QCloseEvent* e) {
    watch_.reset(); // the program ends: no more notices about the connection
    // c_.FormClose() runs before the base handler accepts the close. The close() calls from
    // Escape, Wyjście and the update path all arrive here.
    Guarded([&] { c_.FormClose(); });
    QWidget::closeEvent(e);
}

} // namespace wg
