#pragma once
// The report pages of the main window's function panel: "Wydruki" with the carcass receipt card
// of the station's day ("Przychód półtusz i ćwierci"), and "Etykiety" with the
// identification-mark labels. What a page needs of the station (its key, its label printer
// settings, reloading its parameters) it asks for when the operator starts the printout.
#include "batches/Receipt.h"

#include <QWidget>
#include <functional>

class QButtonGroup;
class QDateEdit;
class QLineEdit;

namespace wg::batches {

struct PageEnv {
    std::function<QString()> station;                     // the station's key
    std::function<labels::LabelSettings()> labelSettings; // its label printer and plant settings
    std::function<void()> reloadParams;                   // its parameters loaded again
};

class ReceiptPage : public QWidget {
    Q_OBJECT
public:
    ReceiptPage(Tdm& db, PageEnv env, QWidget* parent = nullptr);
    QDateEdit* date() const { return dtp_; }
    void choose(Carcasses which);
    Carcasses choice() const;
    // "Wykonaj"
    void run();

private:
    Tdm& db_;
    PageEnv env_;
    QDateEdit* dtp_;
    QButtonGroup* which_;
};

class MarkLabelsPage : public QWidget {
    Q_OBJECT
public:
    MarkLabelsPage(PageEnv env, QWidget* parent = nullptr);
    QLineEdit* copies() const { return copies_; }
    // "Drukowanie etykiet z numerem weterynaryjnym"
    void run();

private:
    PageEnv env_;
    QLineEdit* copies_;
};

} // namespace wg::batches
