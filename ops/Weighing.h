#pragma once
// Recording weighings: the current weighing record, the document kind of a weighing, the WAZENIA
// row, the internal turnover list, the warehouse movement and the order disposition.
//
// The operations work for one station (its context: key, kind, document date, parameters,
// records) on one connection, so several stations can run in one process, each with its own
// context and its own or a shared `Tdm`.
#include "db/Firebird.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <memory>

namespace wg {

class Tdm;
class Tdmh;
class DataSet;
struct StationContext;
struct TRekWaga;

// Resets the record to its defaults for a document date and the station (its key, warehouse and
// the operator).
void InitRW(TRekWaga& rw, const QDate& date, const StationContext& stn);
// Copies a WAZENIA row (the current row of `q`) into the record.
void InitDRW(TRekWaga& rw, const DataSet& q);
// DATA_PART of a weighing: 1 January of the year of `docDate` plus the number in the first three
// characters of the batch (leading minus sign and digits; none gives 0).
QDate DataPartii(const QString& partia, const QDate& docDate);
// Every run of blanks replaced by a single blank.
QString UsunSpacje(const QString& text);
// Grid formatting: the station's weight format ("0." and NRND zeros), three decimals, prices.
QString GetWaga(const StationContext& stn, double x);
QString GetWaga3(double x);
QString GetCena(double x);
QString GetSztM(double ilosc, int czyKg);
QString GetWagaM(const StationContext& stn, double x, int czyKg);
// Whether a grid field takes the weight format (its upper-cased name holds KG, IL_ or ILOSC).
bool WeightField(const QString& fieldName);

// What the lookups publish for the station (the name found, the current assortment and customer,
// the batch warehouse) and the current batch stock.
struct OpsCurrent {
    QString nazwa;          // the name found by the last lookup
    QString jm, grupa, mag; // current assortment: unit (upper case), group, warehouse
    bool czyKg = false;     // sold by weight
    QString nrCeny;         // current customer: price list
    int trasa = 0;          //                   route
    QString magPart;        // the warehouse whose batches are meant
    int vpartie = 0;        // its VPARTIE value
    double stanPartii = 0;  // stock of the proposed or chosen batch
    QString filter;         // search filter for the station's search window
};

// The shared weighing operations of one station on one connection.
class Tdmu {
public:
    // On the station's current weighing record.
    Tdmu(Tdm& db, StationContext& stn);
    // On another record of the station (a reversal's own copy, a reader), the current one untouched.
    Tdmu(Tdm& db, StationContext& stn, TRekWaga& rw);
    ~Tdmu();

    // Loads a stored weighing into the record; false when the row does not exist.
    bool InitQRW(qint64 klucz);
    // Document kind, ROBR, MAGAZYN, KIERUNEK, TYPM and PRZESUN from SKAD and DOKAD.
    void UstalTypy(TRekWaga& r);
    void UstalTypy() { UstalTypy(rw_); }
    // KIERUNKI.WSK of a direction; empty when none.
    QString DajTypM(const QString& code);

    // The steps of a save, each in the caller's transaction; false when its statement failed.
    // ZapisWazenia: the record as one WAZENIA row (DATA_PART from the batch), nothing else.
    bool ZapisWazenia();
    // The same, giving the new row's key (INSERT … RETURNING): no other station's row can be taken
    // for it.
    bool ZapisWazenia(qint64& klucz);
    // The combination of station, source, destination and assortment in the turnover list.
    bool ZapiszWykazR();
    // The movement line(s), stock card and register of the record (Tdmh; purchases also REJZAK).
    bool ZapiszMaga();
    // The order disposition of the record's order, assortment and customer (PBL_PISZ_DY_ZAM).
    bool PiszDysp(int wsk);

    // Removes an assortment from the station's combinations of a direction pair (ASORT_FAZY rows
    // of this station and kind). Every combination list of the process forgets what it knew, so
    // a later save of the combination stores its row again.
    bool UsunZWykazuR(const QString& skad, const QString& dokad, const QString& asort);

    // ---- batches (Batches.cpp)
    // The batch to propose for ASORT in magPart on the document date (sets stanPartii).
    QString WezPartie();
    // ASORT and KOD into the record, DATA = document date, then WezPartie.
    QString FPartia(const QString& asort, int kod);
    void StanPartii(const QString& asort, const QString& mag, const QString& partia);
    // A new batch number: the three-digit day of the year of DATA (the day before at dispatch)
    // and the assortment code.
    QString NrPartii();
    QString ReadPartia();
    bool WritePartia(const QString& asort, const QString& partia);
    // The batch remembered for an assortment at the station and kind whatever its day, and its
    // write without a time (the internal turnover W station).
    QString ReadPartiaL(const QString& asort);
    bool WritePartiaL(const QString& asort, const QString& partia);
    // Warehouse stock of ASORT left after issuing ILOSC.
    double UjemnyStan();
    // The batch procedure of the warehouse of mode `vpartie` for the document date's year.
    QString partieProc(int vpartie) const;

    // ---- dictionaries and lookups (Lookups.cpp)
    bool NazwaAsort(const QString& asort);
    bool NazwaKier(const QString& code);
    bool NazwaKtrh(int kod);
    QString NazwaOdbiorcy(int kod);
    QString NazwaObcyAs(int kod, const QString& asort);
    QString NazwaKraju(const QString& code);
    QString UstalKodyPoj();
    // The next container barcode of a day, reserved in the database for this station.
    QString NextEanPoj(const QDate& date);
    // The VPARTIE value of a warehouse (0 when it is none).
    int VPartie(const QString& mag);

    OpsCurrent cur;

    Tdm& db() { return db_; }
    StationContext& station() { return stn_; }
    TRekWaga& rw() { return rw_; }
    // The warehouse-document module on the same connection, station and record.
    Tdmh& dmh() { return *h_; }

private:
    // The insert of the WAZENIA row and its values (the values also set the row's batch date).
    static QString insertWazenia();
    fb::Params wazeniaValues();

    Tdm& db_;
    StationContext& stn_;
    TRekWaga& rw_;
    std::unique_ptr<Tdmh> h_;
    QSet<QString> fazyKnown_;    // combinations known to be stored
    quint64 fazyGeneration_ = 0; // the removals of the process it has seen
};

} // namespace wg
