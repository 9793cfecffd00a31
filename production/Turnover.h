#pragma once
// The internal turnover station (kind 1, "Obrót wewnętrzny"): goods weighed from a source
// direction to a destination direction into documents of the station's date.
//
// The controller holds the whole state of the station: its fields (as screen fields the shared
// routines read and write), the panels' states, the two lists, the focus, the key map, and the
// save, reversal and tare logic. It runs without a display; the window (ui/TurnoverWindow.h)
// shows the state after every changed() and forwards keys, edits and clicks.
#include "core/Bindings.h"
#include "entry/Lookup.h"
#include "production/CodeFields.h"
#include "production/TurnoverLists.h"

#include <QObject>
#include <functional>
#include <memory>

namespace wg {

class Tdm;
class StationOps;
struct AsortCard;
struct SaveOptions;
struct SaveResult;
struct StationContext;
struct TRekWaga;

// Panels and captions the window shows.
struct TurnoverPanels {
    bool asortEnabled = false;    // pnlAsort: the weighing fields
    bool closeDokVisible = false; // pnlCloseDok ("Zamknij dok.")
    bool newDokVisible = true;    // pnlNewDok ("Nowy  dok.")
    bool kodVisible = false;      // pnlKod (customer, purchase documents)
    bool docGridVisible = true;   // pnlDok
    bool headerEnabled = true;    // pnlK: source and destination
    bool dateEnabled = true;      // the date panel
    bool dateRed = false;         // an old copy of the program
    bool wykazVisible = false;    // pnlWykaz: the list button
    QString wykazCaption;
    QString stornoCaption = QStringLiteral("Enter\rOtwórz");
    bool scaleOn = false;
    QString scaleCaption;
    bool scaleButtonEnabled = true; // off with "BezWagi.dat": no reading can be switched on
    bool drEtyEnabled = false;      // "Wydruk\retykiety": a weighing is selected
};

class TurnoverStation : public QObject {
    Q_OBJECT
public:
    // The station's context must outlive the controller.
    TurnoverStation(Tdm& db, StationContext& stn, QObject* parent = nullptr);
    ~TurnoverStation() override;

    // ---- hooks set by the window (all optional)
    std::function<void(const ListRequest&)> openList; // shows the lookup list modally
    std::function<void()> showKeyboard;               // on-screen keyboard for the focused field
    std::function<void(const QString&)> messageBox;   // plain message box
    std::function<bool()> toggleScale;                // the "Waga" button; returns reading on
    std::function<bool()> scaleAvailable;             // false when no reading can be switched on
    std::function<void()> closeWindow;                // Ctrl+Q / "Wyjście"
    // Prints the product label of a weighing (its assortment, quantity and batch) for the
    // customer, packed on the date.
    std::function<void(const TRekWaga& weighing, int customer, const QDate& date)> printLabel;

    // ---- lifecycle
    virtual void FormShow();
    // Closing: stores the container weight, tare and directions as station settings.
    void FormClose();

    // ---- fields
    virtual FieldRef field(Fz f) const;
    QString text(Fz f) const;
    // An edit by the operator (upper-cased where the field is).
    void setText(Fz f, const QString& text);
    QString label(Fz f) const; // the name label of Skad, Dokad, Kod, Asort
    QString nrDok() const { return nrDok_->text(); }
    QString weekday() const { return lbDz_; }
    QDate date() const { return dt_; }
    QDate processingDate() const { return dtObTe_->date(); }
    void setProcessingDate(const QDate& d);

    // ---- focus and keys
    Fz focus() const { return focus_; }
    // The operator (or the window) moved the focus: leaving and entering run.
    void setFocus(Fz f);
    // A key in the focused control; true when consumed.
    bool key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier);

    // ---- buttons and clicks
    void dtChange(const QDate& d);
    void btnDtClick(int tag); // +1, -1, 0 = today
    virtual void btnNewDokClick();
    virtual void aBackNewDokExecute(); // "Zamknij dok."
    virtual void dbgDokDblClick();     // open the selected document
    bool WriteAsortExecute();          // "Zapisz"; true when saved
    bool btnStornoClick();             // reverse (weighings grid) or open (documents grid); true when done
    // "Wydruk\retykiety": the product label of the selected weighing, for the current record's
    // customer, dated with the document date.
    void btnDrEtyClick();
    void btnWykazClick();
    void btnKbdClick();
    void btnWagaClick();
    void btnExitClick();
    void pnlFBruttoClick(); // F2
    void pnlFTaraClick();   // F4
    void pnlFPartiaClick(); // propose a batch
    void UstalTare();

    // ---- scale
    // A reading of the loop, shown in the gross field while reading is on; the net follows.
    virtual void showReading(const QString& text);
    // Reading went on or off: the button's caption, and whether it can be pressed at all.
    void setScaleOn(bool on);

    // ---- lists
    TurnoverLists& lists() { return lists_; }
    void selectDocument(int row);
    void selectWeighing(int row);

    // ---- state
    const TurnoverPanels& panels() const { return panels_; }
    bool documentOpen() const { return docOpen_; }
    bool newDocumentPending() const { return newPending_; }
    bool purchase() const { return purchase_; }
    int focusedGrid() const { return focusedGrid_; }
    int lookupTag() const { return codes_.tag(); }

signals:
    void changed();

protected:
    // ---- what a station built on this one (the purchase station) changes
    // The station kind its weighings are recorded with.
    virtual int weighingKind() const { return 1; }
    // A key the station handles before the keys of this one; true when consumed.
    virtual bool stationKey(int, Qt::KeyboardModifiers) { return false; }
    // Checked after the fields, before the save: the issue block here; false stops the save (the
    // station has said why).
    virtual bool checkBeforeSave(const AsortCard& card);
    // The whole save of the filled record.
    virtual SaveResult runSave(const SaveOptions& o);
    // A weighing was saved: the fields cleared and the focus for the next one.
    virtual void afterSave();

    bool writeAsort(); // WriteAsortExecute without its guard against a lost connection
    void showScale(bool on);
    // Field events.
    virtual void lbeEnter(Fz f);
    virtual void lbeExit(Fz f);
    void resolveName(Fz f);
    void SetParamProd();
    bool editKey(int key);
    bool formKey(int key, Qt::KeyboardModifiers mods);
    void moveTo(Fz f);
    virtual bool visibleEnabled(Fz f) const;

    // Documents.
    virtual bool checkHeader();
    // The header's directions: each missing one is added to `errors` and becomes `bad`.
    void checkDirections(QString& errors, Fz& bad) const;
    // The record takes the directions and the customer, then its document types; what cannot be
    // settled is added to `errors` (`noRegister` when a purchase has no purchase register).
    void settleTypes(int kod, QString& errors, const QString& noRegister);
    // Shows the header's errors and moves to the field at fault; true when there are none.
    bool headerChecked(const QString& errors, Fz bad);
    void OpenKod();
    virtual void OpenDok();
    bool OpenKier(Fz f);
    void OpenPoz();
    virtual bool bZakup();

    // Batches and dates.
    void proposeBatch();
    void PartiaChange();

    void emitChanged() {
        panels_.drEtyEnabled = lists_.wazRow() >= 0;
        emit changed();
    }

    Tdm& db_;
    StationContext& stn_;
    std::unique_ptr<StationOps> ops_;
    StationDictionary dict_;
    TurnoverLists lists_;
    CodeFields codes_; // source, destination, customer, assortment and batches with their look-ups

    std::shared_ptr<PlainField> nrZlec_, ilePojem_, ciezar1_, tara_, brutto_, netto_, dtObTe_, dtField_,
        nrDok_, btnWaga_;
    QDate dt_;
    QString lbDz_;

    TurnoverPanels panels_;
    Fz focus_ = Fz::None;
    bool dateLocked_ = false; // a weighing was saved: the date stays until the window closes
    bool docOpen_ = false, newPending_ = false, listsStale_ = false, purchase_ = false, closing_ = false;
    int focusedGrid_ = 0;
};

} // namespace wg
