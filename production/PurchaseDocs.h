#pragma once
// The purchase documents' operations, without a display: the save of a purchase weighing with the
// ear-tag limit of quarters, the change of stored weighings (batch, ear tag, class, quantity), the
// change of a document's supplier and the issue document (RW) to cutting built from a document's
// marked weighings. Each runs in one transaction of its own, repeated when it collides with
// another station, and keeps the weighings, the movement lines, the stock cards and the registers
// in step. A commit whose answer was lost with the connection is looked up after the reconnect: the
// save by the WAZENIA key its insert drew, a change by what it wrote (the rows' new values, the new
// RW's package from its generator); it is reported saved when found, failed when not, and in doubt
// (SaveResult::inDoubt, told at the reconnect) while the server cannot be asked.
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace wg {

class StationOps;
class Tdm;
class Tdmu;
struct SaveOptions;
struct SaveResult;
struct TRekWaga;

inline constexpr int kQuartersPerEarTag = 4;
inline const QString kEarTagLimit = QStringLiteral("Z jednym numerem kolczyka mogą być conajwyżej 4 ćwierci");

// The quarters (purchase kind 2) with an ear tag on a day at every station: the positive weighings
// less the reversals.
int QuartersOfEarTag(Tdm& db, const QString& earTag, const QDate& day);

// The save of a purchase weighing (the record filled as for ZapiszWazenie). For quarters (kind 2)
// the ear-tag limit is checked again inside the transaction, after the purchase direction's row is
// taken, so that two stations saving quarters of one ear tag at once are checked one after the
// other: the fifth quarter is refused with kEarTagLimit, whichever station weighs it.
SaveResult SavePurchase(StationOps& ops, SaveOptions o);

// What a change of weighings writes: only the values given.
struct PositionChange {
    std::optional<QString> partia; // the batch, with the batch day `dataPart`
    QDate dataPart;
    std::optional<QString> nrTatu, klasae;
    std::optional<double> ilosc;
};

// Changes the weighings `keys` of the station's documents and, for each, its own movement line
// (batch, batch day, quantity) with the stock card and register following the quantity. Refused
// (nothing written) when a weighing is gone, a reversal's quantity would change, a quantity is not
// above 0, the batch or quantity of a weighing issued to cutting would change, or a weighing's
// movement line is not found.
SaveResult ChangePositions(Tdmu& ops, const QList<qint64>& keys, const PositionChange& c);

// A purchase document: its day, supplier, number and package, and its warehouse.
struct PurchaseDoc {
    QDate date;
    int kod = 0;
    QString numfak;
    int package = 0;
    QString dokad;
};

// The document's supplier becomes `kod` in its weighings, its movement lines and the register that
// holds it (REJZAK for purchases, REJMAG for other documents).
SaveResult ChangeSupplier(Tdmu& ops, const PurchaseDoc& doc, int kod);

// The issue (RW) to the cutting direction `cutting` of the document's weighings `marked`, dated
// with the document's day: the document's own RW when one was built before (its lines replaced,
// their stock-card effect undone first), else a new one; its weighings stamped, the others of the
// document released from it. Refused when a marked weighing was issued to cutting in another
// document. `number` takes the RW's number.
SaveResult BuildCuttingRw(StationOps& ops, const PurchaseDoc& doc, const QList<qint64>& marked,
                          const QString& cutting, QString& number);

} // namespace wg
