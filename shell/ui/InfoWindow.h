#pragma once
// The program information window ("Informacje o programie ").
#include <QDialog>

class QLabel;

namespace wg {

class InfoWindow : public QDialog {
    Q_OBJECT
public:
    explicit InfoWindow(QWidget* parent = nullptr, const QString& programFile = {});
    QLabel* label(const QString& objectName) const;

protected:
    void keyReleaseEvent(QKeyEvent* e) override;
};

} // namespace wg
