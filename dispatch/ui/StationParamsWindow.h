#pragma once
// "Parametry": the station parameters window. The stations and their kinds of work on the left,
// the parameters of the chosen station and kind on four tabs (made from ParamControls), and the
// editing buttons; everything it does is the editor's (dispatch/ParamsEditor.h).
#include "dispatch/ParamsEditor.h"

#include <QDialog>
#include <QHash>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace wg {

class StationParamsWindow : public QDialog {
    Q_OBJECT
public:
    // Opens on the station `current` (its key) when it is listed.
    StationParamsWindow(Tdm& db, const QString& current, QWidget* parent = nullptr);

    ParamsEditor& editor() { return ed_; }
    QTableWidget* stationsGrid() const { return stations_; }
    QTableWidget* kindsGrid() const { return kinds_; }
    QTabWidget* tabs() const { return tabs_; }
    QComboBox* possibleKinds() const { return cmbRodz_; }
    QLabel* printerWarning() const { return printerWarning_; }
    // The control of a value (QLineEdit, QCheckBox or QComboBox).
    QWidget* control(const QString& name) const { return controls_.value(name); }
    QPushButton* button(const QString& caption) const;
    // "Naprawdę usunąć?" (No by default); absent: a message box.
    std::function<bool()> confirmDelete;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QWidget* makeControl(const ParamControl& c, QWidget* parent);
    void fillStations();
    void fillKinds();
    void showValues();
    void showEditing();
    void saveClick();
    void deleteClick(bool station);

    ParamsEditor ed_;
    QString current_;
    QTableWidget *stations_ = nullptr, *kinds_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QComboBox* cmbRodz_ = nullptr;
    QLabel* printerWarning_ = nullptr;
    QHash<QString, QWidget*> controls_;
    QHash<QString, QWidget*> rows_; // the caption and control of each value
    QList<QPushButton*> buttons_;
    QPushButton *btnSave_ = nullptr, *btnCancel_ = nullptr;
    bool syncing_ = false;
};

} // namespace wg
