#pragma once
// "Obcojęzyczne teksty i opisy pól na etykiecie": the label captions of one country.
#include <QDialog>
#include <QList>

class QComboBox;
class QLineEdit;

namespace wg {
class Tdm;
}

namespace wg::labels {

class CaptionsWindow : public QDialog {
    Q_OBJECT
public:
    explicit CaptionsWindow(Tdm& db, QWidget* parent = nullptr);
    QComboBox* countries() const { return cmbKraj_; }
    QList<QLineEdit*> fields() const { return edits_; }
    // "Zachowaj": stores the fields of the chosen country and closes; false when nothing was stored.
    bool save();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void load();
    Tdm& db_;
    QComboBox* cmbKraj_;
    QList<QLineEdit*> edits_;
    bool loaded_ = false;
};

} // namespace wg::labels
