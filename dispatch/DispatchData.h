#pragma once
// The dispatch station's data module (`TdmWD`): the day's routes, the orders of a route, the lines
// of the open order with what has been weighed so far, the weighings of the open order and the
// container counts; price determination, the net sums, and the dispatch save and its reversal.
//
// It holds no widgets: the station's controller (Dispatch.h) reads what it holds and shows it.
// Everything works for one station (its context: key, warehouse, document date, record) on one
// connection, so several dispatch stations can work in one process.
#include "db/DataSet.h"
#include "dispatch/Closing.h"
#include "ops/Save.h"

#include <QDate>
#include <QString>
#include <memory>

namespace wg {

class Tdm;
class Tdmu;
struct StationContext;
struct TRekWaga;

// One line of the open order (a row of the order-lines procedure).
struct OrderLineRow {
    int lp = 0;
    QString asort, nazwa, jm, info1, magwyd, partia;
    double zamKg = 0, kg = 0, cena = 0, upust = 0;
    int zSzt = 0, szt = 0, status = 0;
};

// What a dispatch save needs besides the station's record.
struct WydSaveOptions {
    // Hand-document mode: a document without a number is numbered first ("RZ"), and its dispatch
    // header is written after the weighing.
    bool handDocument = false;
    // The order must still be open for weighing (its dispatch row exists and is neither closed,
    // invoiced nor cancelled); off for a new hand document.
    bool checkOrder = true;
    QString magWyd; // the issuing warehouse of the assortment: the row's MAGAZYN
    int maxAttempts = 100;
};

class TdmWD {
public:
    // The station's context must outlive the module.
    TdmWD(Tdm& db, StationContext& stn);
    ~TdmWD();

    Tdm& db() { return db_; }
    Tdmu& ops() { return *ops_; }

    // ---- routes and orders of the day (station warehouse)
    // Opens the routes of the date; the remembered route stays current when it is listed, and its
    // orders are opened.
    void OpenTrasy(const QDate& date);
    // Opens the orders of a route (never those of status 9) and reads the current order's note.
    void OpenZamow(int route, const QDate& date);
    void selectTrasa(int row);
    void selectZamow(int row);
    const DataSet& trasy() const { return trasy_; }
    const DataSet& zamow() const { return zamow_; }
    int trasaRow() const { return trasy_.isEmpty() ? -1 : trasy_.recNo(); }
    int zamowRow() const { return zamow_.isEmpty() ? -1 : zamow_.recNo(); }
    int route() const { return route_; }
    void forgetRoute() { route_ = -1; }
    // The header note of the current order ("info1 awizacja"), and whether it is a priority order.
    const QString& orderNote() const { return orderNote_; }
    bool orderPriority() const;

    // ---- the open order (the order number, customer and date of the station's record)
    // Opens the lines of the order in picking sequence; the cursor goes to the first line with a
    // note (or stays on the remembered assortment when it is listed).
    void OpenWaga(bool ascending);
    // Reopens the lines (after a save), keeping the current line.
    void RefreshWaga();
    // Opens the weighings of the order, newest first, without container rows.
    void OpenWazenia();
    // Reopens the weighings, keeping the current weighing.
    void RefreshWazenia();
    // Closes the lines, weighings and container counts.
    void closeOrder();
    bool wagaOpen() const { return wagaOpen_; }
    const DataSet& waga() const { return waga_; }
    const DataSet& wazenia() const { return wazenia_; }
    int wagaRow() const { return waga_.isEmpty() ? -1 : waga_.recNo(); }
    int wazRow() const { return wazenia_.isEmpty() ? -1 : wazenia_.recNo(); }
    void selectWaga(int row);
    void selectWazenie(int row);
    OrderLineRow line() const; // the current line (empty without one)
    bool locateLine(const QString& asort);
    bool locateWeighing(qint64 klucz);
    qint64 weighingKey() const; // the key of the current weighing, 0 without one
    // The first line with a note, -1 when none (OpenWaga places the cursor there).
    int noteRow() const { return noteRow_; }
    int unweighedLines() const;
    bool ascending() const { return ascending_; }
    // The statements of the last opens (log, tests).
    const QString& wagaSql() const { return wagaSql_; }

    // ---- prices and sums
    // The customer's price category (KARTOD.nrceny), set when a document opens.
    QString priceCategory;
    // Edit mode (weighings may be added) or browse mode, for the log line of an opened order.
    bool editMode = true;
    // Sets the record's price and discount for its assortment: the order's price, else the price
    // list of the customer's category, else 0 with a history line.
    void UstalCene();
    // The same for another record (a correction's own copy).
    void UstalCene(TRekWaga& rw);
    double FSumaKgNetto();
    double FSumaKgNettoP();

    // ---- containers (modes 1 to 3; nothing in mode 0 or with no container codes)
    void PokazPojem();
    void PokazPojem23();
    const DataSet& pojem() const { return pojem_; }
    const DataSet& pojem23() const { return pojem23_; }

    // ---- saves
    // Stores the station's record as one dispatch weighing (ZapisWagaWyd). The row's key comes
    // back in the result; the record's MAGAZYN is the station's again afterwards, NR_ZAMOW holds a
    // new hand document's number.
    SaveResult ZapisWagaWyd(const WydSaveOptions& o);
    // Whether a weighing may be reversed: it exists, is not a reversal itself, and has not been
    // reversed as often as equal weighings were made (same order, customer, date, station and
    // assortment).
    bool StornoAllowed(qint64 klucz);
    // Stores the reversal of a weighing (Stornuj) through a record of its own: a new row with the
    // negative quantities, in the reversed row's warehouse, and its history line, in one
    // transaction. Refused (error "Storno niedozwolone", nothing written) when not allowed.
    SaveResult Stornuj(qint64 klucz, int maxAttempts = 100);
    // A save or reversal of this station whose commit lost its answer, not known yet whether it
    // landed: the next save or reversal waits for the answer (SaveDoubt).
    bool saveInDoubt() const { return doubt_.pending(); }

    // ---- closing (DispatchClose.cpp), for the order of the station's record
    // Whether the document has weighings on the dispatch day (false for an empty number).
    bool hasWeighings(const QString& nr);
    // The final closing (CLoseDokEnd) in one transaction, on the order's row locked first: the
    // header totals, the status, the container rows and the transfer into the buffer warehouse,
    // then the commit. Any failure leaves nothing of it. An invoiced order (status 4) is left as it
    // is; a deleted or cancelled one is refused; a transfer needs the order's package number.
    CloseResult CLoseDokEnd(const CloseRequest& r);
    // The container rows of the order (WritePoj23), in the caller's transaction: in modes 2 and 3
    // the old ones replaced by one row per kind (with BatchMode also a count of 0), otherwise
    // removed. `log` gets " asort count," for each row written.
    bool WritePoj23(int mode, const QVector<ContainerCount>& rows, QString& log);
    // Deletes a document's weighings and its order row in one transaction (a hand document's
    // "Skasuj ważenia"); refused for an invoiced order.
    SaveResult deleteDocument(const QString& nr, const QDate& date, int kod);
    // Puts the order's status back to `status` (leaving without closing); an invoiced order stays.
    bool restoreStatus(int status);

private:
    SaveRound closeOnce(const CloseRequest& q, CloseResult& out, SaveResult& r);
    SaveRound saveOnce(const WydSaveOptions& o, SaveResult& r);
    SaveRound stornoOnce(qint64 klucz, TRekWaga& rec, SaveResult& r);
    double stornoSum(const TRekWaga& rec);
    void readOrderNote();
    QString year() const;
    QString containerWhere() const;
    void openPojem(DataSet& set);

    Tdm& db_;
    StationContext& stn_;
    std::unique_ptr<Tdmu> ops_;
    SaveDoubt doubt_;
    DataSet trasy_, zamow_, waga_, wazenia_, pojem_, pojem23_;
    int route_ = -1;
    QDate date_;
    QString orderNote_;
    QString lineAsort_;      // remembered assortment of the current line
    qint64 weighingKey_ = 0; // remembered key of the current weighing
    int noteRow_ = -1;
    bool ascending_ = true, wagaOpen_ = false;
    QString wagaSql_;
};

} // namespace wg
