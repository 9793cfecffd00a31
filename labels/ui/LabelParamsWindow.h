#pragma once
// "Parametry etykiet": the label parameters in four tabs, "Partie" (batch origin), "Terminy i
// temperatury" (shelf life and storage per assortment group), "Kody miejsc" (place codes) and
// "Etykiety" (the label definitions window, embedded). Opened maximised from the main window.
#include <QDate>
#include <QDialog>

class QTabWidget;

namespace wg {
class Tdm;
}

namespace wg::labels {

class DefinitionsWindow;
class GroupTab;
class OriginTab;
class PlaceTab;

class LabelParamsWindow : public QDialog {
    Q_OBJECT
public:
    LabelParamsWindow(Tdm& db, const QDate& docDate, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabs_; }
    OriginTab* origins() const { return origins_; }
    GroupTab* groups() const { return groups_; }
    PlaceTab* places() const { return places_; }
    DefinitionsWindow* definitions() const { return definitions_; }

private:
    QTabWidget* tabs_;
    OriginTab* origins_;
    GroupTab* groups_;
    PlaceTab* places_;
    DefinitionsWindow* definitions_;
};

} // namespace wg::labels
