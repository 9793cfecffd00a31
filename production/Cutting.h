#pragma once
// The issue-to-cutting station (kinds 5, 6 and 7, "Przychód na rozbiór"): the purchased carcass
// parts of a meat kind (beef quarters of purchase kind 2, pork half-carcasses of kind 3) that have
// not been issued yet, listed from every station and day; confirming a row issues that part to
// cutting: an issue movement from the station's source to its destination in the RW document of
// the meat kind (one per meat kind while the window stays open), and the purchase weighing stamped
// with that document. The stamp is conditional: a part that another station issued meanwhile is
// refused with a message, so that no part is issued twice.
//
// The controller runs without a display; the window (ui/CuttingWindow.h) shows its state after
// every changed() and forwards keys and clicks.
#include "core/Bindings.h"
#include "db/DataSet.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <functional>
#include <memory>

namespace wg {

class Tdm;
class StationOps;
struct SaveResult;
struct StationContext;

// The controls that take the focus.
enum class Cz { None, Dt, Search, Grid };

// The RW document of a meat kind: empty until its first issue numbers it.
struct CuttingDoc {
    QString number;
    int package = 0;
};

// Issues the stored purchase weighing `klucz` to cutting on `date` in one transaction: the
// weighing stamped with the RW document (only when no station has issued it yet) and the issue
// movement from the station's source to its destination, with the weighing's own quantity. The
// first issue numbers the document (`doc` takes its number and package). Refused with the
// operator's message when the part was issued already, weighs nothing or is gone.
SaveResult IssueToCutting(StationOps& ops, qint64 klucz, const QDate& date, CuttingDoc& doc);

class CuttingStation : public QObject {
    Q_OBJECT
public:
    // The station's context must outlive the controller.
    CuttingStation(Tdm& db, StationContext& stn, QObject* parent = nullptr);
    ~CuttingStation() override;

    std::function<void()> closeWindow; // "Wyjście"

    void FormShow();
    void FormClose();

    // ---- state
    int meatKind() const { return meat_; } // 2 beef quarters, 3 pork half-carcasses
    QString meatCaption() const;
    QDate date() const { return dt_; }
    QString search() const { return search_; }
    QString weight() const { return weight_; } // the scale's reading, shown
    QString hint() const;
    Cz focus() const { return focus_; }
    // The RW document the next confirmation of the meat kind goes into (empty before the first).
    QString rwNumber() const { return rw_.value(meat_).number; }
    int rwPackage() const { return rw_.value(meat_).package; }

    // ---- the list
    const DataSet& list() const { return list_; }
    int listRow() const { return list_.isEmpty() ? -1 : list_.recNo(); }
    int listVersion() const { return version_; }
    void selectRow(int row);
    bool searchVisible() const { return !list_.isEmpty(); }

    // ---- actions
    void setFocus(Cz f);
    bool key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier);
    void setSearchText(const QString& text) { searchText_ = text; }
    QString searchText() const { return searchText_; }
    void dtChange(const QDate& d);
    void btnDtClick(int tag);
    void btnRodzClick(); // F1: the other meat kind
    void applySearch();  // Enter in the search field
    bool Confirm();      // Enter in the list: the selected part to cutting; true when issued
    void showReading(const QString& text);
    void btnExitClick();

signals:
    void changed();

private:
    void reopen();
    void emitChanged() { emit changed(); }

    Tdm& db_;
    StationContext& stn_;
    std::unique_ptr<StationOps> ops_;
    int meat_ = 2;
    QDate dt_;
    QString search_, searchText_, weight_;
    QHash<int, CuttingDoc> rw_; // meat kind -> its RW document
    DataSet list_;
    int version_ = 0;
    Cz focus_ = Cz::None;
};

} // namespace wg
