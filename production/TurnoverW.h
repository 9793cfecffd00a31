#pragma once
// The internal turnover (W) station (kind 10, "Obrót wewnętrzny"): goods weighed from a source
// direction to a destination direction without explicit documents. All weighings of one day,
// station and direction pair belong to one document, numbered by the day's first weighing. The
// source, destination and assortment come from lists of the pair's history (ASORT_FAZY) or from
// open processing orders; one weight ("Ciężar"), no tare and no customer. The station remembers
// its last pair as its settings MSKAD and MDOKAD.
//
// The controller holds the station's whole state and runs without a display; the window
// (ui/TurnoverWWindow.h) shows it after every changed() and forwards keys, edits and clicks.
#include "production/CodeFields.h"
#include "production/TurnoverWLists.h"

#include <QObject>
#include <functional>
#include <memory>

namespace wg {

class Tdm;
class StationOps;
struct StationContext;

struct TurnoverWPanels {
    bool dateEnabled = true;   // the date panel (disabled after the first save)
    bool dateRed = false;      // an old copy of the program
    bool wykazVisible = false; // the list button of the entered field
    QString wykazCaption = QStringLiteral("Asortymenty");
    bool stornoVisible = false; // shown when the grid entered last has rows
    QString stornoCaption = QStringLiteral("Del\rStorno");
    bool itemsShown = false; // the orders panel shows the items of an order (else the orders)
    bool zlecSkad = false, zlecDokad = false, zlecAll = true; // the orders panel's check boxes
    bool scaleOn = false;
    QString scaleCaption;
    bool scaleButtonEnabled = true; // off with "BezWagi.dat": no reading can be switched on
};

class TurnoverWStation : public QObject {
    Q_OBJECT
public:
    // The station's context must outlive the controller.
    TurnoverWStation(Tdm& db, StationContext& stn, QObject* parent = nullptr);
    ~TurnoverWStation() override;

    // ---- hooks set by the window (all optional)
    std::function<void(const ListRequest&)> openList; // shows the lookup list modally
    std::function<void()> showKeyboard;               // on-screen keyboard for the focused field
    std::function<void(const QString&)> messageBox;   // plain message box
    std::function<bool()> toggleScale;                // the "Waga" button; returns reading on
    std::function<bool()> scaleAvailable;             // false when no reading can be switched on
    std::function<void()> closeWindow;                // Ctrl+Q / "Wyjście"

    // ---- lifecycle
    void FormShow();
    // Closing: stores the pair, the reading state and the diverter switch as station settings.
    void FormClose();

    // ---- fields
    FieldRef field(Fz f) const;
    QString text(Fz f) const;
    void setText(Fz f, const QString& text); // an edit by the operator
    QString label(Fz f) const;               // the name label of Skad, Dokad, Asort
    QString nrDok() const { return nrDok_->text(); }
    QString weekday() const { return lbDz_; }
    QDate date() const { return dt_; }

    // ---- focus and keys
    Fz focus() const { return focus_; }
    void setFocus(Fz f);
    // A key in the focused control; true when consumed.
    bool key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier);

    // ---- buttons
    void dtChange(const QDate& d);
    void btnDtClick(int tag); // +1, -1, 0 = today
    bool WriteAsortExecute(); // "Zapisz"; true when saved
    // Reverses the selected weighing (weighings grid) or removes the selected assortment from the
    // pair's list (assortment list), by the grid entered last; true when done.
    bool btnStornoClick();
    void btnWykazClick();
    void btnKbdClick();
    void btnWagaClick();
    void btnExitClick();
    void pnlFBruttoClick(); // F2

    // ---- the orders panel
    void showOrders();  // F3, Enter in Nr_Zlec
    void chooseOrder(); // Enter in the orders grid
    void chooseItem();  // Enter in the items grid
    void setZlecSkad(bool on);
    void setZlecDokad(bool on);
    void setZlecAll(bool on);

    // ---- lists
    TurnoverWLists& lists() { return lists_; }
    // Selects a row of a grid (the window's cursor).
    void selectRow(Fz grid, int row);
    // Enter in the source, destination or assortment list: the code goes into its field.
    void chooseListRow(Fz grid);

    // ---- scale
    void showReading(const QString& text);
    void setScaleOn(bool on);

    // ---- state
    const TurnoverWPanels& panels() const { return panels_; }
    bool noDocumentYet() const { return noDoc_; }
    Fz gridEntered() const { return grid_; }
    const CodeFields& codes() const { return codes_; }

signals:
    void changed();

private:
    bool writeAsort(); // WriteAsortExecute without its guard against a lost connection
    void lbeEnter(Fz f);
    void lbeExit(Fz f);
    void directionLeft(Fz f);
    void SetParamProd();
    void OpenDok();
    void findDocument();
    void reopenLists();
    void proposeBatch();
    void BruttoExit();
    bool editKey(int key);
    bool formKey(int key, Qt::KeyboardModifiers mods);
    void moveTo(Fz f) { setFocus(f); }
    bool visibleEnabled(Fz f) const;
    bool isGrid(Fz f) const;
    OrderFilter orderFilter() const;
    void reloadOrders();
    bool removeAsort();
    bool reverse();
    void emitChanged() { emit changed(); }

    Tdm& db_;
    StationContext& stn_;
    std::unique_ptr<StationOps> ops_;
    StationDictionary dict_;
    TurnoverWLists lists_;
    CodeFields codes_;
    std::shared_ptr<PlainField> brutto_, nrZlec_, nrDok_, btnWaga_;
    QDate dt_;
    QString lbDz_;
    TurnoverWPanels panels_;
    Fz focus_ = Fz::None;
    Fz grid_ = Fz::None; // the grid entered last
    bool noDoc_ = true, closing_ = false, dateLocked_ = false;
};

} // namespace wg
