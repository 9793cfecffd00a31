#pragma once
// The purchase station (kinds 2, 3, 4 and 8): goods bought from a supplier weighed into purchase
// documents — beef quarters by ear tag (2), pork half-carcasses with their ear tag and class (3),
// meat in containers (4), and goods weighed by hand (8). It is the internal turnover station with
// a supplier for every document, and adds the change of stored weighings (batch, ear tag, class,
// quantity), the change of a document's supplier and the issue document (RW) to cutting built
// from the marked weighings of a document (PurchaseDocs.h).
//
// The controller runs without a display; the window (ui/PurchaseWindow.h) shows its state after
// every changed() and forwards keys, edits and clicks.
#include "production/Turnover.h"

#include <QSet>
#include <QStringList>

namespace wg {

struct PurchaseDoc;

// What the window shows beyond the internal turnover station's panels.
struct PurchasePanels {
    bool pojem = false;    // containers and the weight of one (kind 4)
    bool klasa = false;    // the carcass class (kind 3)
    bool tatu = false;     // the ear tag (kinds 2 and 3)
    bool waga = false;     // the separate weight display, taken with F2 (kinds 2 to 4)
    bool quarters = false; // the front and rear quarter choice (kind 2)
    bool rear = false;     // the rear quarter is chosen
    QString rbCwp, rbCwt;  // their captions
    QString bruttoCaption = QStringLiteral("Brutto");
    bool zmiana = false; // the position change panel
    bool zmKod = false;  // the supplier change panel
    bool rw = false;     // the RW panel
    // The window's colour: browsing, a new document's supplier entered, a document open.
    enum Mode { Browsing, NewSupplier, Open } mode = Browsing;
};

class PurchaseStation : public TurnoverStation {
    Q_OBJECT
public:
    PurchaseStation(Tdm& db, StationContext& stn, QObject* parent = nullptr);
    ~PurchaseStation() override;

    // Asks the operator a question (teal, Enter yes); none: the answer is yes.
    std::function<bool(const QString&)> ask;

    void FormShow() override;
    FieldRef field(Fz f) const override;
    const PurchasePanels& purchasePanels() const { return pp_; }
    QString weight() const { return edWaga_->text(); }
    int kind() const { return kind_; }

    // ---- marks of the weighings list
    bool marked(int row) const;
    void toggleMark(int row);
    void markAll();
    void unmarkAll();
    void invertMarks();
    QList<qint64> markedKeys() const;

    // ---- actions
    void btnNewDokClick() override;
    void aBackNewDokExecute() override;
    void dbgDokDblClick() override;
    void showReading(const QString& text) override;
    void rbCwClick(bool rear);  // Ctrl+P, Ctrl+T
    void takeWeight();          // F2: the weight display into the gross field
    void aDrukEtyExecute();     // Ctrl+D
    void btnZmPozClick();       // the position change panel
    bool applyPositionChange(); // Enter in its last field; true when changed
    void btnZmKodClick();       // the supplier change panel
    bool applySupplierChange(); // Enter in the new supplier; true when changed
    void btnTwDprzClick();      // the RW panel
    bool btnRunRwClick();       // "Twórz dokument"; true when built
    void btnCanRwClick();       // Escape
    void closePanels();
    // The cutting directions offered ("R10 Rozbiór") and the chosen one (remembered as ROZBIOR_WO).
    const QStringList& cuttingDirections() const { return cuttingList_; }
    QString cuttingDirection() const { return cutting_; }
    void cmbRzchCloseUp(const QString& entry);
    QString lastRw() const { return lastRw_; }

protected:
    int weighingKind() const override { return kind_; }
    bool stationKey(int k, Qt::KeyboardModifiers mods) override;
    bool checkBeforeSave(const AsortCard& card) override;
    SaveResult runSave(const SaveOptions& o) override;
    void afterSave() override;
    void lbeExit(Fz f) override;
    bool visibleEnabled(Fz f) const override;
    bool checkHeader() override;
    void OpenDok() override;
    bool bZakup() override;

private:
    bool panelKey(int k);
    bool weighingKey(int k);
    void quarterCaptions();
    void normaliseEarTag(const FieldRef& f);
    PurchaseDoc selectedDocument();
    void reopenKeeping();
    void setMode(PurchasePanels::Mode m);

    PurchasePanels pp_;
    int kind_ = 2;
    std::shared_ptr<PlainField> nrTatu_, klasaE_, edWaga_, partiaZm_, nrTatuZm_, iloscZm_, klasaEZm_;
    QString filledPartia_, filledTatu_, filledKlasa_, filledIlosc_; // the change panel as filled
    QSet<qint64> marks_;
    QStringList cuttingList_;
    QString cutting_, lastRw_;
};

} // namespace wg
