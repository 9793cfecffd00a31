#pragma once
// Warehouse documents of the trade program written for a weighing: the movement line (MAGA of the
// year), the stock card (KAMA of the year), the register of warehouse documents (REJMAG) and the
// purchase register (REJZAK); the book price of an assortment.
//
// Every statement runs in the caller's open transaction; the caller commits or rolls back. A
// statement that fails ends the caller's transaction (see db/Query.h), so a concurrent station's
// conflict makes the whole save fail — the caller repeats it (ops/Save.h). Stock-card and
// register rows are updated first and inserted only when no row was updated.
#include "db/Firebird.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

namespace wg {

class Tdm;
struct StationContext;
struct TRekWaga;

// One line of the movement table; the values not listed are the fixed zeros and empty texts.
struct MagaLine {
    QString partia_we, asort;
    double cena = 0; // Cena_brutto, Cena_Ewid, Cena_Netto, Cena_UPUST, Cena_Wal, Cena
    QDate data_dwp, data_faktury, data_obte, data_part, data_wplywu;
    int fv = 0;
    QString grupa_as;
    double ilosc = 0;
    QString jm, kierunek;
    int kod = 0;
    QString magazyn, nr_dok;
    int nr_paczki = 0;
    QString nr_tatu, nr_zamow, nr_zlec, numfak, operator_, partia;
    int rej = 0, rf = 0, robr = 0;
    QString rodz_dok, rokmc;
    int typm = 1, typz = 0;
    double wartosc = 0;
};

// The document set-up of a kind.
struct DocSetup {
    int robr = 0; // 0: unchanged
    int fv = 0, rf = 0, typz = 0, rej = 0;
};
DocSetup InitDok(const QString& kind, int rejZakupu);

// The warehouse-document data module of one station on one connection, writing for the station's
// current weighing record (its key marks the movement lines, its document date gives the month).
class Tdmh {
public:
    // On the station's current weighing record, or on another record of the station.
    Tdmh(Tdm& db, StationContext& stn);
    Tdmh(Tdm& db, StationContext& stn, TRekWaga& rw);

    // Movement, stock card and warehouse register (any kind but purchases); for a transfer
    // (PRZESUN) also the mirrored side.
    bool ZapiszMagaR();
    // The same for a purchase, with the purchase register.
    bool ZapiszMagaP();

    // One half of a batch transfer (zeroing or correcting a batch) from the record, in the month
    // `rokmc`: the movement line; the stock card where the warehouse keeps its batch stock — the
    // batch's own row (TYPM 3) when the warehouse keeps batches on its card (VPARTIE 2 with batch
    // mode), else the assortment row; and the register row of its package, paired with
    // NR_PACZKI2. Runs in the caller's transaction; false when a statement failed.
    bool ZapiszPartieMM(const QString& rokmc);

    // The book price of an assortment on a date (price column named by the parameter cenaewid).
    double FCenaEwid(const QString& asort, const QDate& date);
    // Reads the book price now and keeps it for the next FCenaEwid of the same assortment and
    // date (a save reads it before it takes the document counter, which it then holds less long).
    void readPriceAhead(const QString& asort, const QDate& date);

    // Stock-card change of the assortment row (and, for mode 2, the batch row) of a line.
    bool P_AktuKama(const MagaLine& line, int mode, double issue, double receipt);
    bool AddMaga(const MagaLine& line);

    // ---- corrections of stored documents (Corrections.cpp), in the caller's transaction
    // Removes the movement lines of a package from the movement table of `date`'s year together
    // with what they added to the stock cards, and the package's register rows (REJMAG, REJZAK).
    bool RemovePackage(int package, const QDate& date);
    // One movement line of a package, found by what it holds (assortment, batch, quantity), takes
    // a new batch, batch day and quantity; the stock card and the warehouse register follow the
    // change of quantity. 1 changed, 0 no such line, -1 a statement failed.
    int ChangeLine(int package, const QDate& date, const QString& asort, const QString& partia, double ilosc,
                   const QString& newPartia, const QDate& newDataPart, double newIlosc);

    // ---- transfer documents and package numbers (Transfer.cpp)
    // A new package number (PNEWKLUCZYK); 0 when none could be drawn.
    int FnrPaczki();
    // The package of a document already in the movement table of the date's year; 0 when none.
    int DajNrPaczki(const QString& mag, const QString& kind, const QString& numfak, const QDate& date);
    // The transfer of the current order (NR_ZAMOW, KOD, MAGAZYN, DATA of the record) into the
    // buffer warehouse MagBuf, in the month of the document date; replaces an earlier transfer of
    // the same order. Runs in the caller's transaction; false when a statement failed.
    bool TworzMM();
    // Values common to every transfer line.
    MagaLine InitMagaMM(const QString& rokmc) const;

    // KIERUNKI.WSK and the VPARTIE value of a direction (VPARTIE counts for warehouses only).
    struct DirInfo {
        QString wsk;
        int vpartie = 0;
        qint64 readAt = 0;
    };
    static constexpr qint64 kDirCacheMs = 30000;
    void forgetDirections() { dirs_.clear(); }
    DirInfo dir(const QString& code);
    int vpartie(const QString& mag) { return dir(mag).vpartie; }

    // Column names of the assortment card that may hold a book price (CENA_n).
    QStringList priceColumns(int year);

    Tdm& db() { return db_; }
    StationContext& station() { return stn_; }
    TRekWaga& rw() { return rw_; }
    // Passes of the writes that waited for a row another station held and then ran again.
    int waits() const { return waits_; }

private:
    // Adds to a row (`update`) or, when none was updated, inserts it (`insert`), in one round
    // trip; the first insert of a row is serialised on the direction row of `mag`, so two
    // stations never make two rows of one key. 1 updated, 2 inserted, 0 failed.
    int addOrInsert(const QString& update, const fb::Params& up, const QString& insert, const fb::Params& ins,
                    const QString& mag);
    static QString kamaInsert(const QString& table);
    bool oneSide(const DocSetup& dok, const QString& rokmc, double book);
    bool AddKama(const MagaLine& line);
    bool AddKamaPartii(const MagaLine& line);
    bool UpdtOrAddRejMag(const MagaLine& line);
    bool UpdtOrAddRejZaSp(const MagaLine& line);
    QStringList vatRates();
    MagaLine InitMaga(const DocSetup& dok, const QString& rokmc, double book) const;
    void hist(const QString& text);

    Tdm& db_;
    StationContext& stn_;
    TRekWaga& rw_;
    QHash<int, QStringList> priceCols_; // per year, read once per connection
    QHash<QString, DirInfo> dirs_;
    QStringList vat_;
    bool vatRead_ = false;
    int waits_ = 0;
    struct PriceAhead {
        QString asort;
        QDate date;
        double price = 0;
        bool held = false;
    } ahead_;
};

} // namespace wg
