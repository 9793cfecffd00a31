#pragma once
// The dispatch station (kind 0, "Wydawka detal"): goods weighed out against the day's orders.
//
// The controller holds the whole state of the screen: its fields (screen fields the shared routines
// and the reading loop write), the dispatch flags, the panels' states, the key map, the touch
// keypad, the save with its stability test, the reversal, the correction of a stored weighing and
// the scanned entry. It runs without a display; the window (ui/DispatchWindow.h) shows the state
// after every changed() and forwards keys, edits and clicks. The data it shows is the data
// module's (DispatchData.h).
//
// Hooks left for the windows of other parts of the station: the order window (`openOrders`, which
// calls openOrder), the closing of an order (`closeDocument`). Containers (modes 1 and 3) and their
// labels are the controller's own (DispatchPojem.cpp); `labelSettings` says where labels go.
#include "core/Bindings.h"
#include "dispatch/Closing.h"
#include "dispatch/DispatchData.h"
#include "dispatch/Invoicing.h"
#include "entry/Lookup.h"
#include "labels/Containers.h"
#include "labels/Print.h"
#include "ops/Lookups.h"
#include "scale/Protocols.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <future>
#include <memory>

class QTimer;

namespace wg {

namespace scale {
class ScaleLoop;
}

// The controls of the dispatch screen that take the focus.
enum class Wd {
    None,
    Dt,
    Kod,
    Asort,
    Brutto,
    Netto,
    Partia,
    Lines,
    Weighings,
    AsortZm,
    NettoZm,
    PartiaZm,
    CenaZm
};

// Entry tags of the fields without a list (the others are the lookup tags of entry/Lookup.h).
inline constexpr int kTagNetto = 108;

struct DispatchPanels {
    bool asortEnabled = false;  // the assortment panel: Asort, Brutto, Partia, "Zapisz"
    bool zapiszEnabled = false; // "Zapisz" (off while a save runs)
    bool stornoEnabled = false;
    bool zamowEnabled = true; // "Zamówienia" (F10) and the date panel: no order selected
    bool newDokVisible = true, newDokEntry = false; // "Nowy  dok." / the customer entry of a hand document
    bool endDokVisible = false;                     // "Zamknij\rzamówienie"
    bool wykazVisible = false;
    QString wykazCaption;
    bool linesView = true; // the order lines (else the weighings)
    QString pnl8Caption = QStringLiteral("Pokaż ważenia");
    QString sortCaption = QStringLiteral("Sortuj zam.malejąco");
    bool zamowVisible = true; // the ordered quantity ("Zamów."), not in hand documents
    bool correction = false;  // pnlZmianaAsort
    bool lbAsortRed = false;  // lbAsort shows an error
    bool batchRed = false;    // the batch stock is below the tolerance
    bool infoVisible = false; // the note of the current order line
    bool piecesEntry = false; // scanning: the pieces panel
    bool scaleOn = false;
    bool scanning = false;     // scanning mode (trybSkanowania)
    bool pojemVisible = false; // the container strip (pnlPojem): modes 1 and 3 with a document open
    QString label7;        // "Niezważone: " n
    QString positions;     // n " poz. w zam."
};

// The correction of a stored weighing (pnlZmianaAsort), on a copy of its own.
struct Correction {
    qint64 klucz = 0;
    QString oldAsort, oldName;
    double cena = 0, upust = 0, ilosc = 0;
    QString partia;
    QString nettoShown; // the quantity as shown: the stored one stays unless the operator changed it
};

class DispatchStation : public QObject {
    Q_OBJECT
public:
    // The station's context must outlive the controller; `loop` may be null (no scale, tests).
    DispatchStation(Tdm& db, StationContext& stn, scale::ScaleLoop* loop = nullptr,
                    QObject* parent = nullptr);
    ~DispatchStation() override;

    TdmWD& data() { return wd_; }

    // ---- hooks set by the window (all optional)
    std::function<void(int tag, const QString& filter, const QString& caption)> openList; // lookup list
    std::function<bool()> toggleScale;   // "Waga": returns whether reading is now on
    std::function<void()> closeWindow;   // Ctrl+Q / "Wyjście"
    std::function<void()> openOrders;    // F10: the order window (it calls openOrder)
    std::function<void()> warehouseMenu; // F1: the warehouse menu (it calls setWarehouse)
    std::function<void()> closeDocument; // closing an open document; default: CLoseDok()
    // The closing window ("Zamknięcie zamówienia"): shows the offer, may change its container
    // counts, returns the choice. Absent: "Rezygnacja z zamknięcia".
    std::function<int(ClosingOffer& offer)> closingWindow;
    // The label printer and plant settings for container labels; default: the station's
    // parameters with the program folder.
    std::function<labels::LabelSettings()> labelSettings;
    std::function<void(bool on)> scanningShown;     // F12: the scanning panel opened or closed
    std::function<void(const QString&)> messageBox;
    // Asks a question (default answer No); absent: the notice window's question.
    std::function<bool(const QString& text, const QString& caption)> ask;
    // Brings the year's database objects up to date before the day changes (true: done).
    std::function<bool(int year)> prepareYear;
    // Folder of the switch files ("BezZapisu.dat", "BezTary.dat"): the working folder.
    QString markerFolder = QStringLiteral(".");

    // ---- lifecycle
    void FormShow();
    // False (with the notice) while an edited document with weighings is open.
    bool FormCloseQuery();
    void FormClose();

    // ---- fields
    FieldRef field(Wd f) const;
    QString text(Wd f) const;
    void setText(Wd f, const QString& text); // an edit by the operator
    QString lbKod() const { return lbKod_->text(); }
    QString lbAsort() const { return lbAsort_->text(); }
    QString nrDok() const { return nrDok_->text(); }
    QString sumaKgNetto() const { return suma_->text(); }
    QString lbeZamow() const { return zamowQty_->text(); }
    QString tara() const { return tara_->text(); }
    void setTara(const QString& t);
    QString info() const { return info_; }
    QString lbAsortZm() const { return lbAsortZm_; }
    QDate date() const { return dt_; }
    QString weekday() const { return lbDz_; }
    QString magCaption() const;
    const QStringList& batches() const { return batches_; }

    // ---- state
    const DispatchPanels& panels() const { return panels_; }
    bool orderSelected() const { return orderSelected_; }
    bool documentOpen() const { return docOpen_; }
    bool editMode() const { return editMode_; }
    bool handDocument() const { return handDoc_; }
    bool busy() const { return busy_; } // a save (or its stability test) is running
    int positions() const { return positions_; }
    bool savedSinceOpening() const { return saved_; }
    int activeGrid() const { return activeGrid_; } // 1 order lines, 0 weighings
    int entryTag() const { return tag_; }
    Wd focus() const { return focus_; }

    // ---- focus, keys, keypad
    void setFocus(Wd f);
    bool key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier);
    void keypad(const QString& caption); // "0".."9", "."
    void keypadBackspace();              // "Cofnij"
    void keypadClear();                  // "Skasuj"
    void keypadAbort();                  // "Przerwij"
    void keypadEnter();                  // "Zatwierdź"
    QString keypadDisplay() const { return pnl_; }

    // ---- day, warehouse, orders
    void dtChange(const QDate& d);
    void btnDtClick(int tag); // +1, -1, 0 = today
    // The warehouse menu's items: the code padded to 4, four blanks, the lower-case name.
    QStringList warehouses(bool byName);
    void setWarehouse(const QString& code);
    void pnlZamowClick(); // F10
    // The order window's choice: the current order of the data module, for editing or viewing.
    // False (with the message) when the order cannot be opened as asked.
    bool openOrder(bool edit);
    void OpenCLoseDokExecute(); // F11
    // Closing without the order window's choices: the order's status as it was when opened, and
    // the screen back to its idle state.
    void closeDefault();
    // Back to the idle state (closing's last step).
    void cleanup();
    // Closing the open document (F11 while it is open): in browse mode or without weighings only
    // back to idle; otherwise the closing window's choice (or "Zamknij zamówienie" when neither
    // invoicing nor container modes 2 and 3 are on) is carried out. A closing that fails leaves
    // the document open with the error shown and nothing of the closing written.
    void CLoseDok();
    // The station invoices (PRDRUK does not say "bez") / has a printing program (PRDRUK set).
    bool invoicePrint() const;
    bool withPrintingProgram() const;

    // ---- the order window's commands on the current order of the data module
    bool orderEdit();           // "Edycja" (F3, double click): refused for an invoiced order
    bool orderView();           // "Podgląd" (F4)
    bool printEnabled() const;  // "Druk": status 4
    bool deleteEnabled() const; // "Ważenia": a hand document ("RZ/") not invoiced
    void orderPrint();          // "Druk" (F5): the invoice printed again
    void orderDelete();         // "Ważenia" (F6): the hand document deleted after the question
    // Starts the invoicing program (FAKTURA or DRFA) with the history line; false with a notice.
    bool invoice(const InvoiceCall& call);
    void btnNewDokClick();     // F8
    void aBackNewDokExecute(); // "Rezygnacja"

    // ---- the weighing
    void confirmAsort();
    void FunPartie();          // the batch list (F7)
    void pickBatch(int index); // cmbPartieCloseUp
    void showReading(const QString& text);
    void setScaleOn(bool on);
    // Starts a save ("Zapisz", Enter in Brutto, Ctrl+Z, keypad Enter). With the scale read, the
    // save waits for a fresh reading and the stability test and finishes later (busy() meanwhile);
    // without it, it finishes at once. False when it was refused or a save is already running.
    bool WriteAsortExecute();
    // The outcome of the last save that finished: true stored.
    bool lastSaveOk() const { return lastSaveOk_; }
    bool btnStornoClick();
    void aSetZamowExecute();
    void aSetWazeniaExecute();
    void Pnl8Click(); // F5
    void btnSortClick();
    void selectLine(int row);
    void selectWeighing(int row);
    void tare(); // "Tarowanie wagi"
    void zero();

    // ---- correction of a stored weighing ("zm.asort")
    void btnZmAsoClick();
    const Correction& correction() const { return corr_; }
    QString correctionText(Wd f) const;

    // ---- scanning (F12)
    void aSkanExecute();
    void endScanning();
    // A scanned code (Enter in the scanning window); the result line says what happened.
    void scan(const QString& code);
    void scanPieces(const QString& pieces); // F10 in the pieces panel
    QString scanResult() const { return scanResult_; }
    QString scanBatch() const { return scanBatch_; }
    QString scanStock() const { return scanStock_; }

    // ---- containers (modes 1 and 3) and container labels (DispatchPojem.cpp)
    struct ContainerKind {
        QString asort, name;
        int count = 0; // the order's containers of this kind
    };
    bool tracksContainers() const;
    const labels::ContainerState& containers() const { return pojem_; }
    QString container() const { return pojem_.currentEan; } // empty: none current
    QString containerKind() const { return pojem_.currentKind(); }
    QString containerCaption() const { return pojemCaption_; } // "Il. w pojemniku " + EAN
    QString containerSum() const { return pojemSum_; }         // its net kg, padded
    QVector<ContainerKind> containerKinds() const;
    // The kind the next new container gets (the last kind until the operator chooses one).
    QString chosenKind() const { return chosenKind_; }
    void chooseKind(const QString& asort);
    // "Nowy pojemnik" (Ctrl+P): the day's next EAN of the chosen kind becomes current; with
    // automatic labels the container being left gets its label. False (with the notice) when no
    // EAN could be drawn: the current container stays.
    bool NewPojem();
    // "Wybór pojemnika": the current weighing's container becomes current with its own kind.
    bool btnZmPojemClick();
    // The current container's caption and net kg.
    void aSumaPojExecute();
    // Ctrl+D, "Drukuj etykietę": the label of the current weighing's container.
    bool btnDrEtyClick();
    // The container label of `ean` of the open document (its position in the order's list).
    labels::PrintResult DrukEtykL(const QString& ean, bool lastOfClosedOrder = false);
    // A scanned container label (its EAN, or its whole barcode "EAN total"): a container of this
    // order becomes current; one of another order or unknown is refused with the reason in
    // scanResult(). False when the code is no container number.
    bool scanContainer(const QString& code);

signals:
    void changed();
    void saveFinished(bool ok);

private:
    // Fields and keys (Dispatch.cpp).
    void lbeEnter(Wd f);
    void lbeExit(Wd f);
    bool formKey(int key, Qt::KeyboardModifiers mods);
    bool fieldKey(int key);
    void moveTo(Wd f);
    void returnFocus();
    void confirmCustomer();
    void lookup(int tag, const QString& text);
    void SetButtons(bool editable);
    void OpenDok();
    bool prepareHandDocument();
    void showLine();
    void recount();
    void showSums();
    void KolorPartii();
    bool askUser(const QString& text, const QString& caption);
    // Containers (DispatchPojem.cpp).
    void openContainers();
    bool startPojem(QString& error);
    void closeContainers();
    void savedInContainer();
    void printClosingLabel(int finalStatus);

    // The save (DispatchWeigh.cpp).
    void pollStability();
    void finishSave(bool stable, double weighed);
    bool storeWeighing(double weighed, QString& message);
    void afterSave(bool ok, const QString& message);
    bool correctionKey(int key);
    void storeCorrection();
    void closeCorrection();
    bool scanSave(const QString& asort, double weight, const QString& batch);

    void emitChanged() { emit changed(); }

    Tdm& db_;
    StationContext& stn_;
    scale::ScaleLoop* loop_;
    TdmWD wd_;
    Tdmu& ops_;

    std::shared_ptr<PlainField> kod_, lbKod_, asort_, lbAsort_, brutto_, netto_, tara_, partia_, nrDok_,
        suma_, zamowQty_, asortZm_, nettoZm_, partiaZm_, cenaZm_, dtField_, btnWaga_;
    QDate dt_;
    QString lbDz_, info_, lbAsortZm_, pnl_;
    DispatchPanels panels_;
    Wd focus_ = Wd::None, editing_ = Wd::None;
    int tag_ = 0;
    FieldRef keypadTarget_;
    QString keypadStart_, asortAtEntry_;
    bool typing_ = false;
    bool selected_ = false; // the keypad target's whole text is selected
    QStringList batches_;
    QString jm_; // the unit of the confirmed assortment (upper case)

    bool orderSelected_ = false, docOpen_ = false, editMode_ = false, handDoc_ = false;
    int openingStatus_ = 0;
    int positions_ = 0;
    bool saved_ = false;
    int activeGrid_ = 1;
    double weighed_ = 0; // the weighed quantity (BruttoChange)
    labels::ContainerState pojem_;
    QString pojemCaption_ = QStringLiteral("Il. w pojemniku "), pojemSum_, chosenKind_;

    // The running save.
    bool busy_ = false, lastSaveOk_ = false;
    std::future<scale::Reading> freshReading_;
    std::future<bool> stableTest_;
    double freshWeight_ = 0;
    QTimer* poll_ = nullptr;

    Correction corr_;
    QString scanResult_, scanBatch_, scanStock_, scanAsort_, scanCode_;
    bool scanWasOn_ = false; // reading was on when scanning began
    double scanWeight_ = -1; // the weight of the scanned code for the save it starts
};

} // namespace wg
