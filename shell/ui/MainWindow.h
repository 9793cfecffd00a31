#pragma once
// The main window ("Tmf"): station and kind of work, "Ważenie", the administrator's buttons and
// function pages, the test-mode override panel. The logic is MainControl; this window mirrors it.
#include "shell/MainControl.h"

#include <QWidget>
#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;

namespace wg {

class ConnectionWatch;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    MainControl& control() { return c_; }
    // The start sequence: the login (false when the program is to end), then the station choice.
    // `login` shows the login window and returns whether it connected.
    bool startUp(const std::function<bool()>& login);
    // After the login: rights, parameters, station list, last choice; mirrors the result.
    void afterLogin();
    // Mirrors the control's state into the controls.
    void sync();

    // For tests and screenshots.
    QPushButton* wazenieButton() const { return wazenie_; }
    QComboBox* stationCombo() const { return stations_; }
    QGroupBox* kindsBox() const { return kindsBox_; }
    QTabWidget* functionPages() const { return pages_; }
    QWidget* overridePanel() const { return pnl30_; }
    QPlainTextEdit* progressView() const { return progress_; }
    QList<QPushButton*> adminButtons() const { return adminButtons_; }
    QList<QPushButton*> batchButtons() const { return batchButtons_; }
    QPushButton* button(const QString& caption) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void build();
    QWidget* buildFunctions();
    QWidget* buildOverride();
    void fillKinds();
    void syncPages();
    bool openStation(StationSession& session, const QString& title);
    void openShellWindow(const QString& name, const QString& caption);
    void runTest(const std::function<QString(const std::function<void(const QString&)>&)>& test);
    void guarded(const std::function<void()>& f);

    MainControl c_;
    QLabel* label1_;
    QComboBox* stations_;
    QGroupBox* kindsBox_;
    QVBoxLayout* kindsLay_;
    QButtonGroup* kinds_;
    QPushButton *wazenie_, *info_, *exit_;
    QList<QPushButton*> adminButtons_, batchButtons_;
    QCheckBox* histWaga_;
    QWidget* pnl30_;
    QComboBox *cmbM_, *cmb30_;
    QTabWidget* pages_;
    QSpinBox* year_;
    QLabel* busy_;
    QPlainTextEdit* progress_;
    QList<std::pair<QWidget*, std::function<bool(const MainControl&)>>> extraPages_;
    bool syncing_ = false;
    // From the login to the close: the program's connection watched and restored.
    std::unique_ptr<ConnectionWatch> watch_;
};

// Lets window messages run for `ms` milliseconds.
void ProcessEventsFor(int ms);

} // namespace wg
