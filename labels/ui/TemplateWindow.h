#pragma once
// "Szablon etykiety": the ten template lines of one label definition (the material label prints
// them with their placeholders replaced), with the placeholder list.
#include "labels/Definitions.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLineEdit;

namespace wg {
class Tdm;
}

namespace wg::labels {

class TemplateWindow : public QDialog {
    Q_OBJECT
public:
    TemplateWindow(Tdm& db, const DefinitionKey& key, QWidget* parent = nullptr);
    QList<QLineEdit*> lines() const { return lines_; }
    // "Zachowaj": writes the lines and closes; false (with the notice shown) when nothing was written.
    bool save();
    // "Wpisz szablon": the chosen placeholder replaces the line that had the focus last.
    void insertPlaceholder();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Tdm& db_;
    DefinitionKey key_;
    QList<QLineEdit*> lines_;
    QLineEdit* lastLine_ = nullptr;
    QComboBox* cmbSymb_;
};

} // namespace wg::labels
