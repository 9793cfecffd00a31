#pragma once
// The spice issue station (kind 9, "Rozchód przypraw"): spices and additives issued from their
// store to a production department. The operator scans the package's barcode (the assortment code
// and the batch at the station's BCPRZP positions), weighs the amount taken, names the assortment
// produced with it and confirms; each issue joins the day's document of the station and
// destination, stamped with the produced assortment and the production date, and is written as a
// warehouse movement. A weighing of the list is reversed by recording its negative.
//
// The controller holds the fields, the list, the focus and the key map and runs without a display;
// the window (ui/SpiceWindow.h) shows its state after every changed() and forwards keys and clicks.
#include "core/Bindings.h"
#include "db/DataSet.h"
#include "entry/Lookup.h"
#include "production/CodeFields.h"

#include <QDate>
#include <QObject>
#include <functional>
#include <memory>

namespace wg {

class Tdm;
class StationOps;
struct StationContext;

// The controls of the spice station that take the focus, in the window's tab order.
enum class Sp { None, Dt, Dokad, Asort, Partia, Brutto, AsortP, Grid };

// Where the assortment code stands in a scanned package code (BCPRZP "start;length"); the batch
// follows it. Positions count from 1.
struct PackageCodeLayout {
    int start = 0, length = 0;
    bool valid() const { return start >= 1 && length >= 1; }
    // "1;4" (leading numbers of the two parts); an empty or unreadable setting gives an invalid layout.
    static PackageCodeLayout parse(const QString& setting);
};
// The parts of a scanned code. A code shorter than the layout's end is refused (ok false, with
// the operator's message); without a layout the whole text is the assortment code.
struct PackageCode {
    bool ok = false;
    QString asort, batch, error;
};
PackageCode SplitPackageCode(const PackageCodeLayout& layout, const QString& scanned);

class SpiceStation : public QObject {
    Q_OBJECT
public:
    // The station's context must outlive the controller.
    SpiceStation(Tdm& db, StationContext& stn, QObject* parent = nullptr);
    ~SpiceStation() override;

    // ---- hooks set by the window (all optional)
    std::function<void(const ListRequest&)> openList;
    std::function<void()> showKeyboard;
    std::function<bool()> toggleScale;    // the "Waga" button; returns reading on
    std::function<bool()> scaleAvailable; // false when no reading can be switched on
    std::function<bool()> tareScale;      // "Taruj"
    std::function<void()> closeWindow;    // Ctrl+Q / "Wyjście"

    // ---- lifecycle
    void FormShow();
    // Stores the destination, the document number and the reading state as station settings.
    void FormClose();

    // ---- fields
    FieldRef field(Sp f) const;
    QString text(Sp f) const;
    void setText(Sp f, const QString& text); // an edit by the operator (upper-cased)
    QString label(Sp f) const;               // the name of Dokad, Asort, AsortP
    QString barcodeInfo() const { return label1_; }
    QString hint() const { return hint_; }
    QDate date() const { return dt_; }
    QString weekday() const { return lbDz_; }

    // ---- focus and keys
    Sp focus() const { return focus_; }
    void setFocus(Sp f);
    bool key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier);

    // ---- actions
    void dtChange(const QDate& d);
    void btnDtClick(int tag); // +1, -1, 0 = today
    // Enter in the assortment field: the package code is split into assortment and batch.
    void ScanPackage();
    bool SaveIssue(); // true when saved
    bool Storno();    // reverses the selected row; true when saved
    void lb1Click();  // the hint: a reversal in the list, else a save
    void btnTaraClick();
    void btnWykazClick();
    void btnWagaClick();
    void btnKbdClick();
    void btnExitClick();

    // ---- scale
    void showReading(const QString& text);
    void setScaleOn(bool on);
    bool scaleOn() const { return scaleOn_; }
    QString scaleCaption() const { return scaleCaption_; }
    bool scaleButtonEnabled() const { return scaleButtonEnabled_; }
    bool listButtonVisible() const { return IsListTag(listTag()); }
    QString listCaption() const;

    // ---- the day's list of the destination
    const DataSet& list() const { return list_; }
    int listRow() const { return list_.isEmpty() ? -1 : list_.recNo(); }
    void selectRow(int row);
    int listVersion() const { return version_; }
    bool documentNeeded() const { return docNeeded_; }
    QString documentNumber() const { return nrDok_; }
    int documentPackage() const { return package_; }

signals:
    void changed();

private:
    void openDay();
    void reopen();
    bool editKey(int key);
    void lbeEnter(Sp f);
    void lbeExit(Sp f);
    void nameAsort(Sp f);
    bool OpenDokad();
    void openProducedList();
    int listTag() const;
    // Saves the record as an issue (a reversal of the row `reversed` when not 0).
    bool issue(qint64 reversed);
    void moveTo(Sp f) { setFocus(f); }
    void emitChanged() { emit changed(); }

    Tdm& db_;
    StationContext& stn_;
    std::unique_ptr<StationOps> ops_;
    std::shared_ptr<PlainField> dokad_, asort_, partia_, brutto_, asortP_, lbDokad_, lbAsort_, lbAsortP_,
        dtField_, btnWaga_;
    PackageCodeLayout layout_;
    QString bcprzp_, label1_, hint_, lbDz_, nrDok_;
    int package_ = 0;
    QDate dt_;
    DataSet list_;
    int version_ = 0;
    Sp focus_ = Sp::None;
    Sp current_ = Sp::None; // the field the list fills
    QString filter_;
    bool docNeeded_ = true, scaleOn_ = false, scaleButtonEnabled_ = true, closing_ = false;
    QString scaleCaption_;
};

} // namespace wg
