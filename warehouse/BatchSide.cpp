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
    const QString where = QStringLiteral(" where rokmc=") + Q(m.rokmc) +
                          QStringLiteral(" and typm=3 and magazyn=") + Q(m.magazyn) +
                          QStringLiteral(" and asort=") + Q(m.asort) + QStringLiteral(" and partia=") +
                          Q(m.partia);
    const QString ins =
        QStringLiteral("insert into ") + table +
        QStringLiteral(
            " (rokmc,typm,magazyn,asort,sp,sp2,sp3,przychody,rozchody,data,cena,partia,pilosc2,rilosc2,"
            "wart_sp,wart_sp2,wart_prz,wart_rozch,cena_sr,pilosc3,rilosc3,grupa_as,jm,rezerwacja) values (") +
        QC(m.rokmc) + QStringLiteral("3,") + QC(m.magazyn) + QC(m.asort) + QStringLiteral("0,0,0,") +
        FloatLitC(receipt) + FloatLitC(issue) + DC(m.data_part.isValid() ? m.data_part : m.data_dwp) +
        FloatLitC(m.cena) + QC(m.partia) + QStringLiteral("0,0,0,0,0,0,0,0,0,") + QC(m.grupa_as) + QC(m.jm) +
        QStringLiteral("0)");
    const int done =
        kamaAdd(QStringLiteral("update ") + table + QStringLiteral(" set przychody=przychody+") +
                    FloatLit(receipt) + QStringLiteral(",rozchody=rozchody+") + FloatLit(issue) + where,
                ins, m.magazyn);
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
