#pragma once
// The general parameters window ("  Parametry ogólne"): the administrator's plant-wide settings,
// shown and saved by GeneralParams; a code that is not found turns its field red.
#include "shell/GeneralParams.h"

#include <QDialog>
#include <QHash>

class QPushButton;

namespace wg {

class GeneralParamsWindow : public QDialog {
    Q_OBJECT
public:
    // The year of the document date selects the stock-card table.
    GeneralParamsWindow(Tdm& db, const QDate& docDate, QWidget* parent = nullptr);
    ~GeneralParamsWindow() override;

    GeneralParams& params() { return params_; }
    // The control of a setting (a line edit, check box, radio button, list or text box).
    QWidget* control(Og f) const { return controls_.value(int(f)); }
    QPushButton* saveButton() const { return btnSave_; }
    QPushButton* exitButton() const { return btnExit_; }
    // Shows the settings' values and the red marks.
    void refresh();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QWidget* add(Og f);
    void edited(Og f);
    void left(Og f);

    GeneralParams params_;
    QHash<int, QWidget*> controls_;
    QPushButton *btnSave_ = nullptr, *btnExit_ = nullptr;
    bool shown_ = false, syncing_ = false;
};

} // namespace wg
