#pragma once
// Changes of batch stock through the corrections warehouse (MagKPart): zeroing a batch, and the
// batch correction (a quantity off one batch and/or onto another). Each change is written as
// pairs of MM movements between the warehouse and the corrections warehouse, every half with its
// stock card where the warehouse keeps its batch stock and its register row cross-referenced to
// the other half's package, and its history line — all in one transaction, or nothing. A change
// has a date of its own (its documents' date and month) and leaves the station's dates alone;
// the station only marks its lines and its history line.
//
// A change that fails leaves nothing of itself; its error goes to the history as "fmPartie: "
// with the database's text, and is returned for the operator.
#include <QDate>
#include <QList>
#include <QString>

namespace wg {
class Tdm;
struct StationContext;
} // namespace wg

namespace wg::batches {

inline const QString kNoCorrectionsWarehouse = QStringLiteral("Nieustalony magazyn korekt");
inline const QString kNoCorrectionParams = QStringLiteral("Nieustalone parametry korekty");

// The batch's assortment as the browser lists it.
struct AsortInfo {
    QString asort, name, group, unit;
};

struct ZeroRequest {
    QString warehouse; // the browsed warehouse
    AsortInfo asort;
    QString batch;
    QDate batchDate;  // the batch's date (DATA_PART of the lines)
    double stock = 0; // the stock being taken off
    QDate date;       // "Data zerowania partii"
    QString magKPart; // the corrections warehouse
};

struct CorrectionRequest {
    QString warehouse;
    AsortInfo asort;
    QString from; // "Zdejmij z partii": off this batch into the corrections warehouse
    QString to;   // "Dopisz do partii": from the corrections warehouse onto this batch
    double quantity = 0;
    QDate date;
    QString magKPart;
};

// One MM document of a change, as written.
struct HalfWritten {
    QString warehouse, counterParty, number, batch;
    int robr = 0, package = 0, package2 = 0;
};

struct ChangeResult {
    bool ok = false;
    QString error;       // for the operator; empty when the change was made
    bool notice = false; // the error is a refusal before anything was tried (teal)
    QList<HalfWritten> halves;
    QString history; // the history line written with the change
    int attempts = 0;
};

// "Mag: " + warehouse + " Asort: " + assortment + " Partia " + batch + " Stan: " + stock "0.000"
QString zeroDetails(const ZeroRequest& r);
// The question asked before zeroing.
QString zeroQuestion(const ZeroRequest& r);
// Why a zeroing cannot be made (the teal notice), checked before the question; empty when it can.
QString zeroRefusal(const ZeroRequest& r);
QString correctionRefusal(const CorrectionRequest& r);
// The history line of a correction.
QString correctionHistory(const CorrectionRequest& r);

// Takes the batch's whole stock off into the corrections warehouse: the issue numbered for the
// warehouse, the receipt numbered for the corrections warehouse, and "Wyzerowana " with the
// details in the history.
ChangeResult zeroBatch(Tdm& db, const StationContext& station, const ZeroRequest& r);
// Moves the quantity off `from` into the corrections warehouse and/or from there onto `to`;
// each pair carries the number of the warehouse it leaves.
ChangeResult correctBatch(Tdm& db, const StationContext& station, const CorrectionRequest& r);

} // namespace wg::batches
