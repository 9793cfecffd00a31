// One half of a batch transfer: zeroing a batch or correcting it through the corrections
// warehouse moves the batch's stock with an MM line whose stock-card change lands where the
// warehouse's batch stock is read from.
#include "core/Literals.h"
#include "core/Records.h"
#include "core/State.h"
#include "db/Query.h"
#include "warehouse/Movement.h"

namespace wg {

bool Tdmh::AddKamaPartii(const MagaLine& m) {
    // The batch rows of a card that keeps batches: TYPM 3, one per month, warehouse, assortment
    // and batch; the stock is SP + PRZYCHODY - ROZCHODY.
    const double receipt = m.robr == 1 ? m.ilosc : 0.0;
    const double issue = m.robr == 1 ? 0.0 : m.ilosc;
    const QString table = QStringLiteral("kama") + m.rokmc.left(4);
    const int done = addOrInsert(
        QStringLiteral("update ") + table +
            QStringLiteral(" set przychody=przychody+?,rozchody=rozchody+? where rokmc=? and typm=3 and "
                           "magazyn=? and asort=? and partia=?"),
        {receipt, issue, QV(m.rokmc), QV(m.magazyn), QV(m.asort), QV(m.partia)}, kamaInsert(table),
        {QV(m.rokmc), 3, QV(m.magazyn), QV(m.asort), receipt, issue,
         DV(m.data_part.isValid() ? m.data_part : m.data_dwp), m.cena, QV(m.partia), QV(m.grupa_as),
         QV(m.jm)},
        m.magazyn);
    return done != 0 && !db_.transactionFailed();
}

bool Tdmh::ZapiszPartieMM(const QString& rokmc) {
    const DocSetup dok = InitDok(rw_.RDOK, st().plant.RejZakupu);
    const MagaLine m = InitMaga(dok, rokmc, FCenaEwid(rw_.ASORT, rw_.DATA));
    const DirInfo d = dir(rw_.MAGAZYN);
    if (!AddMaga(m)) return false;
    if (d.wsk != QLatin1String("M")) return true;
    const bool batchesOnCard = st().BatchMode && d.vpartie == 2;
    if (!(batchesOnCard ? AddKamaPartii(m) : AddKama(m))) return false;
    return UpdtOrAddRejMag(m);
}

} // namespace wg
