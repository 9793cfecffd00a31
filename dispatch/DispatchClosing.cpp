// The dispatch station: closing the open document, and the order window's commands.
#include "dispatch/Dispatch.h"

#include "core/Dates.h"
#include "core/Literals.h"
#include "core/Log.h"
#include "core/Notice.h"
#include "core/Numbers.h"
#include "core/State.h"
#include "core/StationContext.h"
#include "db/History.h"
#include "db/Query.h"

#include <QFileInfo>

namespace wg {

// Any PRDRUK without "bez", in any case, counts as invoicing, an empty one included.
bool DispatchStation::invoicePrint() const {
    return !stn_.par.PRDRUK.contains(QLatin1String("bez"), Qt::CaseInsensitive);
}

bool DispatchStation::withPrintingProgram() const {
    return !stn_.par.PRDRUK.trimmed().isEmpty();
}

// The history line is written before the start, so it stays even when the start fails; the failure
// is logged and shown in red.
bool DispatchStation::invoice(const InvoiceCall& call) {
    const QString prog = stn_.par.PRDRUK.trimmed();
    WriteHist(db_, stn_, invoiceCommandShown(prog, call, st().DbUser));
    QString error;
    if (startInvoicing(st().ExeDir, prog, call, error)) return true;
    WriteLog(stn_, error);
    ShowNotice(error, kRed);
    return false;
}

void DispatchStation::CLoseDok() {
    if (!orderSelected_) return;
    SetTrace(QStringLiteral("TfmWDL"), QStringLiteral("CLoseDok"));
    TRekWaga& rw = stn_.RekWaga;
    // With the switch file present, the closing writes nothing: the screen only goes back to idle.
    if (QFileInfo::exists(markerFolder + QStringLiteral("/BezZapisu.dat"))) {
        cleanup();
        return;
    }
    // A customer field that differs from the record only leaves a history line, with the date as
    // days from 30.12.1899; the closing goes on with the record's code.
    if (kod_->text().trimmed() != QString::number(rw.KOD))
        WriteHist(db_, stn_,
                  QStringLiteral("CLoseDok: ") + Q(rw.NR_ZAMOW) + u',' +
                      QString::number(QDate(1899, 12, 30).daysTo(rw.DATA)) + u',' + QStringLiteral(" kod.") +
                      kod_->text() + QStringLiteral(" <-> rw.") + QString::number(rw.KOD));
    const bool has = wd_.hasWeighings(rw.NR_ZAMOW);
    if (!editMode_) {
        cleanup();
        return;
    }
    // Leaving without a closing puts an ordinary order back to the status it had when opened; a
    // hand document has none to restore.
    const bool restore = !handDoc_;
    if (!has) {
        if (restore) wd_.restoreStatus(openingStatus_);
        cleanup();
        return;
    }
    const int mode = stn_.par.MWDPOJEM;
    int choice = kCloseOrder;
    QVector<ContainerCount> containers;
    // Without invoicing and outside container modes 2 and 3 the choice stays "Zamknij zamówienie"
    // with no containers. A missing closingWindow hook counts as going back. An "RZ/" number is
    // offered like a hand document.
    if (invoicePrint() || mode == 2 || mode == 3) {
        const bool reopened = rw.NR_ZAMOW.contains(QLatin1String("RZ/"));
        ClosingOffer offer =
            makeClosingOffer(wd_, stn_, {editMode_, orderSelected_, handDoc_ || reopened, openingStatus_});
        choice = closingWindow ? closingWindow(offer) : int(kCloseBack);
        containers = offer.containers;
        brutto_->setText({});
        netto_->setText({});
        for (const CloseButton& b : offer.buttons())
            if (b.code == choice) WriteLog(stn_, b.caption);
    }
    if (choice == kCloseBack || choice == kCloseBack2) {
        if (restore) wd_.restoreStatus(openingStatus_);
        cleanup();
        return;
    }
    // busy_ and the signal come before the database work, so the window shows the closing as
    // running.
    busy_ = true;
    emitChanged();
    bool ok = true;
    QString error;
    if (choice == kCloseDelete) {
        const SaveResult r = wd_.deleteDocument(rw.NR_ZAMOW, rw.DATA, rw.KOD);
        ok = r.ok;
        error = r.error;
    } else {
        CloseRequest q;
        q.choice = choice;
        q.editMode = editMode_;
        q.containerMode = mode;
        q.containers = containers;
        const QString buf = st().plant.MagBuf.trimmed();
        // The transfer is asked only for a completed order in batch mode with a buffer warehouse
        // set and WritMagBuf on; "No" closes it as not completed. The label below still follows
        // `choice`.
        if (choice == kCloseCompleted && st().BatchMode && !buf.isEmpty() && st().plant.WritMagBuf) {
            q.transfer = askUser(QStringLiteral("Zakończone zamówienie zostanie przeniesione do magazynu ") +
                                     buf + QStringLiteral("- bufor\r\nCzy zakończyć i przenieść ?"),
                                 QString());
            if (!q.transfer) q.choice = kCloseNotCompleted;
        }
        const CloseResult r = wd_.CLoseDokEnd(q);
        ok = r.ok;
        error = r.error;
        if (ok && !r.log.isEmpty()) WriteLog(stn_, QStringLiteral("Pojemniki: ") + r.log);
        // The label gets the status the closing left: 3 or 1, or 4 for an order already invoiced.
        if (ok && (choice == kCloseCompleted || choice == kCloseNotCompleted)) printClosingLabel(r.status);
        if (ok && r.invoiced && choice != kClosePrint)
            ShowNotice(QStringLiteral("Zamówienie ") + rw.NR_ZAMOW +
                           QStringLiteral(" zostało zafakturowane: jego stan się nie zmienia."),
                       kTeal);
        // FAKTURA starts only when the order was not invoiced meanwhile; DRFA reprints by the
        // invoice number NUMFAK.
        if (ok && choice == kCloseInvoice && !r.invoiced)
            invoice({QStringLiteral("FAKTURA"), rw.MAGAZYN, rw.KOD, stn_.DataDok, rw.NR_ZAMOW});
        if (ok && choice == kClosePrint)
            invoice({QStringLiteral("DRFA"), rw.NUMFAK, rw.KOD, stn_.DataDok, rw.NR_ZAMOW});
    }
    busy_ = false;
    if (!ok) {
        // Nothing of the closing was written: the document stays open to be closed again.
        WriteLog(stn_, QStringLiteral("CLoseDok: ") + error);
        ShowNotice(QStringLiteral("Zamówienie nie zostało zamknięte\r\n") + error, kRed);
        emitChanged();
        return;
    }
    // The history kind: "HZam" for a hand document, "VHZam" for an opened "RZ/" number, "Zam"
    // otherwise.
    const QString kind = handDoc_                                     ? QStringLiteral("HZam: ")
                         : rw.NR_ZAMOW.contains(QLatin1String("RZ/")) ? QStringLiteral("VHZam: ")
                                                                      : QStringLiteral("Zam: ");
    WriteHist(db_, stn_,
              kind + QStringLiteral(" kod:") + QString::number(rw.KOD) + QStringLiteral(" NrDok:") +
                  rw.NR_ZAMOW + QStringLiteral(" IlePoz:") + QString::number(positions_) + u' ' +
                  stn_.DataDok.toString(QStringLiteral("dd.MM.yyyy")));
    cleanup();
}

// ---------------------------------------------------------------- the order window's commands

bool DispatchStation::orderEdit() {
    // With no current order the edit is refused silently; an invoiced one is refused with the
    // message through the hook, or a notice without it.
    const DataSet& z = wd_.zamow();
    if (z.isEmpty()) return false;
    if (z.integer(QStringLiteral("STATUS")) == 4) {
        if (messageBox)
            messageBox(QStringLiteral("Tego dokumentu nie można zmieniać. Można go tylko obejrzeć."));
        else
            ShowNotice(QStringLiteral("Tego dokumentu nie można zmieniać. Można go tylko obejrzeć."), kTeal);
        return false;
    }
    return openOrder(true);
}

bool DispatchStation::orderView() {
    return !wd_.zamow().isEmpty() && openOrder(false);
}

bool DispatchStation::printEnabled() const {
    const DataSet& z = wd_.zamow();
    return !z.isEmpty() && z.integer(QStringLiteral("STATUS")) == 4;
}

bool DispatchStation::deleteEnabled() const {
    const DataSet& z = wd_.zamow();
    return !z.isEmpty() && z.integer(QStringLiteral("STATUS")) != 4 &&
           z.str(QStringLiteral("NR_ZAMOW")).contains(QLatin1String("RZ/"));
}

void DispatchStation::orderPrint() {
    if (!printEnabled()) return;
    const DataSet& z = wd_.zamow();
    invoice({QStringLiteral("DRFA"), z.str(QStringLiteral("NUMFAK")), int(z.integer(QStringLiteral("KOD"))),
             stn_.DataDok, z.str(QStringLiteral("NR_ZAMOW"))});
}

void DispatchStation::orderDelete() {
    if (!deleteEnabled()) return;
    if (!askUser(QStringLiteral("Czy naprawdę skasować dokument?"), QStringLiteral("Kasowanie ważeń")))
        return;
    const DataSet& z = wd_.zamow();
    const QString nr = z.str(QStringLiteral("NR_ZAMOW")).trimmed();
    // The document is deleted by the station's document day, not by the order's own DATA column.
    const SaveResult r = wd_.deleteDocument(nr, stn_.DataDok, int(z.integer(QStringLiteral("KOD"))));
    if (!r.ok)
        ShowNotice(QStringLiteral("Dokument nie został skasowany\r\n") + r.error, kRed);
    else
        WriteHist(db_, stn_, QStringLiteral("Kasowanie ważeń: ") + nr);
    // The order list is read again for the route and day whether the delete worked or not, so the
    // window shows what the database holds.
    wd_.OpenZamow(wd_.route(), stn_.DataDok);
    emitChanged();
}

} // namespace wg
