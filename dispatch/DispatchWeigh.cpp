// The dispatch station: the assortment and its batches, the reading, the save with its stability
// test, the reversal, tare and zero.
#include "dispatch/Dispatch.h"

#include "core/Literals.h"
#include "core/Log.h"
#include "core/Notice.h"
#include "core/Numbers.h"
#include "core/State.h"
#include "core/Station.h"
#include "core/StationContext.h"
#include "core/Text.h"
#include "db/Query.h"
#include "ops/Weighing.h"
#include "scale/ScaleLoop.h"

#include <QFileInfo>
#include <QTimer>

namespace wg {

namespace {
const QString kUnstable = QStringLiteral("Wskazania wagi nie są stabilne");
const QString kFailed = QStringLiteral("Nieudany zapis ważenia.\r\nOperację trzeba powtórzyć");

// True only when the future still holds a result and it is available right now; the zero wait
// keeps each timer tick from blocking, and a default or already read future counts as not ready.
bool ready(const auto& future) {
    return future.valid() && future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}
} // namespace

// ---------------------------------------------------------------- the assortment and batches

void DispatchStation::confirmAsort() {
    if (!docOpen_) return;
    TRekWaga& rw = stn_.RekWaga;
    // The code is upper-cased and written back to the field and the record, and the batch is
    // cleared, before any check, so a refused code still replaces the previous assortment.
    const QString a = asort_->text().trimmed().toUpper();
    asort_->setText(a);
    rw.ASORT = a;
    partia_->setText({});
    if (!panels_.scaleOn) netto_->setText({});
    // Only when the order has a line for this assortment are its ordered quantity, issuing
    // warehouse and note taken; a line without a warehouse falls back to the station's MMAGAZYN.
    if (wd_.locateLine(a)) {
        const OrderLineRow l = wd_.line();
        QString q = u' ' + FormatWeight(stn_, l.zamKg);
        // With 10 pieces ordered the text becomes the weight followed by " kg 10 szt"; with none
        // it is the weight alone.
        if (l.zSzt != 0) q += QStringLiteral(" kg ") + QString::number(l.zSzt) + QStringLiteral(" szt");
        zamowQty_->setText(q);
        rw.MAGWYD = l.magwyd.isEmpty() ? stn_.par.MMAGAZYN : l.magwyd;
        info_ = l.info1;
        panels_.infoVisible = !l.info1.isEmpty();
    }
    // The label stays red unless the code passes every check below and at least one batch has
    // stock.
    panels_.lbAsortRed = true;
    // The container list is searched for Q(a), the code in its quoted literal form.
    if (!a.isEmpty() && st().plant.KodyPojemSql.contains(Q(a))) {
        lbAsort_->setText(QStringLiteral("Nie można wprowadzać pojemnika jako towar"));
    } else if (!ops_.NazwaAsort(a)) {
        lbAsort_->setText(QStringLiteral("Brak odpowiednika w kartotece"));
        lookup(kTagAsort, a);
    } else {
        jm_ = ops_.cur.jm;
        // The card's warehouse is used when no order line gave one, or when the current line
        // belongs to another assortment because locateLine found none for this one.
        if (rw.MAGWYD.isEmpty() || wd_.line().asort != a) rw.MAGWYD = ops_.cur.mag;
        lbAsort_->setText(a + u' ' + ops_.cur.nazwa + QStringLiteral(" (") + ops_.cur.jm + u')');
        panels_.lbAsortRed = false;
        FunPartie();
        if (batches_.isEmpty()) {
            lbAsort_->setText(QStringLiteral("Brak asortymentu w magazynie"));
            panels_.lbAsortRed = true;
        } else {
            const OrderLineRow l = wd_.line();
            // The order line's batch is preset only when the current line is this assortment; its
            // stock is then read so that KolorPartii can colour it.
            partia_->setText(l.asort == a ? l.partia : QString());
            rw.PARTIA = partia_->text();
            if (!rw.PARTIA.isEmpty()) ops_.StanPartii(a, rw.MAGWYD, rw.PARTIA);
            KolorPartii();
            moveTo(Wd::Brutto);
        }
    }
    emitChanged();
}

void DispatchStation::FunPartie() {
    batches_.clear();
    const TRekWaga& rw = stn_.RekWaga;
    if (rw.ASORT.isEmpty()) return;
    const QString mag = rw.MAGWYD.isEmpty() ? stn_.par.MMAGAZYN : rw.MAGWYD;
    // The warehouse's batch kind picks the procedure and its last arguments: kind 2 passes 9 and
    // the plant's PartiaProg, any other kind passes 1.
    const int kind = ops_.VPartie(mag);
    const QString sql = QStringLiteral("select partia,stan from ") + ops_.partieProc(kind) + '(' +
                        QC(rw.ASORT) + QC(mag) + D(stn_.DataDok) +
                        (kind == 2 ? QStringLiteral(",9,") + st().plant.PartiaProg : QStringLiteral(",1")) +
                        QStringLiteral(") order by partia desc");
    // The batch procedures keep work rows: they run in a transaction that may write.
    const std::optional<DataSet> ds = db_.OpenWrite(sql);
    // With no result the list stays empty, and confirmAsort reports that as no stock.
    if (!ds) return;
    DataSet d = *ds;
    for (d.first(); !d.eof(); d.next()) {
        const double stan = d.number(QStringLiteral("STAN"));
        // Batches whose stock is at or below TBlokWydP are never offered.
        if (stan <= st().plant.TBlokWydP) continue;
        // Each item is the batch padded to 20 characters followed by its stock with two decimals;
        // pickBatch splits the item at character 20, so the two widths must agree.
        batches_ << PadRight(d.str(QStringLiteral("PARTIA")).trimmed(), 20) +
                        PadLeft(FormatFixed(2, stan), 8);
    }
}

void DispatchStation::pickBatch(int index) {
    if (index < 0 || index >= batches_.size()) return;
    const QString item = batches_[index];
    partia_->setText(item.left(20).trimmed());
    // The stock is read back from the item's text; text that does not parse gives 0.
    ops_.cur.stanPartii = StrToNum(item.mid(20, 10).trimmed(), 0);
    stn_.RekWaga.PARTIA = partia_->text();
    KolorPartii();
    setFocus(Wd::Lines);
}

// ---------------------------------------------------------------- the reading

void DispatchStation::showReading(const QString& text) {
    if (busy_) return; // reading is frozen while a save runs
    // With the scale read, the weighed quantity is the scale's last value; else the typed gross.
    weighed_ = panels_.scaleOn && loop_ ? loop_->LastWeight() : StrToNum(text.trimmed(), 0);
    NadwazkaExit(stn_);
}

void DispatchStation::setScaleOn(bool on) {
    panels_.scaleOn = on;
    emitChanged();
}

void DispatchStation::tare() {
    // A BezTary.dat marker turns taring off entirely, and the tare field is left as it is.
    if (QFileInfo::exists(markerFolder + QStringLiteral("/BezTary.dat"))) return;
    tara_->setText({});
    // A station without a scale loop counts as a failed tare.
    if (!loop_ || !loop_->ScaleTare()) {
        WriteLog(stn_, QStringLiteral("Blad tarowania "));
        ShowNotice(QStringLiteral("Trzeba ręcznie wytarować wagę"), kTeal);
    }
    emitChanged();
}

void DispatchStation::zero() {
    tara_->setText({});
    // With the scale off, zeroing only clears the tare field, and no notice is shown.
    if (panels_.scaleOn && (!loop_ || !loop_->ScaleZero())) {
        WriteLog(stn_, QStringLiteral("Blad zerowania "));
        ShowNotice(QStringLiteral("Trzeba ręcznie wyzerować wagę"), kTeal);
    }
    emitChanged();
}

// ---------------------------------------------------------------- the save

bool DispatchStation::WriteAsortExecute() {
    SetTrace(QStringLiteral("TfmWDL"), QStringLiteral("WriteAsortExecute"));
    // One save at a time: a second Enter while the stability test or the save runs is not a
    // second weighing.
    if (busy_ || !docOpen_ || !editMode_) return false;
    // busy_ stays set until afterSave, which every path through finishSave reaches, including the
    // asynchronous one.
    busy_ = true;
    lastSaveOk_ = false;
    panels_.zapiszEnabled = false;
    const bool scanning = stn_.trybSkanowania;
    // On this path the call returns at once; the outcome arrives later through saveFinished, so
    // lastSaveOk_ is only final on the synchronous path.
    if (!scanning && panels_.scaleOn && loop_) {
        // A reading taken for this save, then the station's stability test on it: a stable flag
        // of an earlier reading does not count.
        freshReading_ = loop_->directRead();
        stableTest_ = {};
        poll_->start();
        emitChanged();
        return true;
    }
    // While scanning, a scanned weight of zero or more is used; a negative scanWeight_ falls back
    // to the typed gross.
    finishSave(true, scanning && scanWeight_ >= 0 ? scanWeight_ : StrToNum(brutto_->text().trimmed(), 0));
    return lastSaveOk_;
}

void DispatchStation::pollStability() {
    // The poll has two phases. get() empties freshReading_, so later ticks go straight to waiting
    // on the stability test.
    if (freshReading_.valid()) {
        if (!ready(freshReading_)) return;
        const scale::Reading r = freshReading_.get();
        // An incomplete or unstable reading ends the save as unstable without running the test.
        if (!r.complete || !r.stable) {
            poll_->stop();
            finishSave(false, 0);
            return;
        }
        // The rounded weight is the one that is stored, while the stability test runs on the raw
        // value.
        freshWeight_ = RoundWeight(stn_, r.weight);
        stableTest_ = loop_->stableReading(r.weight);
        return;
    }
    if (!ready(stableTest_)) return;
    poll_->stop();
    const bool stable = stableTest_.get();
    finishSave(stable, freshWeight_);
}

void DispatchStation::finishSave(bool stable, double weighed) {
    if (!stable) {
        ShowNotice(kUnstable, kTeal);
        brutto_->setText({});
        netto_->setText({});
        afterSave(false, {});
        return;
    }
    // With the scale on, the gross field shows the weight about to be stored.
    if (!stn_.trybSkanowania && panels_.scaleOn) brutto_->setText(PadLeft(FormatWeight(stn_, weighed), 10));
    QString message;
    // A read meeting a lost connection ends the save as failed, said in the notice window.
    const bool ok = GuardSave([&] { return storeWeighing(weighed, message); }, kFailed);
    afterSave(ok, message);
}

bool DispatchStation::storeWeighing(double weighed, QString& message) {
    TRekWaga& rw = stn_.RekWaga;
    const bool pieces = jm_ == QLatin1String("SZT");
    const QString taraText = tara_->text();
    // For piece goods the tare field is emptied while TARA_POJ is read, so that field is 0, and it
    // is restored afterwards.
    if (pieces) tara_->setText({});
    NadwazkaExit(stn_);
    rw.TARA_POJ = StrToNum(tara_->text().trimmed(), 0);
    rw.ILOSC = RoundTo(3, weighed);
    rw.PARTIA = partia_->text().trimmed();
    rw.ASORT = asort_->text().trimmed();
    if (pieces) tara_->setText(taraText);

    QString errors;
    // A piece count such as 12.5 is refused.
    if (pieces && rw.ILOSC != std::floor(rw.ILOSC))
        errors += QStringLiteral("Ilość sztuk musi być całkowita\r\n");
    if (kod_->text().trimmed().isEmpty()) errors += QStringLiteral("Nieustalony kontrahent\r\n");
    if (rw.ASORT.isEmpty())
        errors += QStringLiteral("Nieustalony asortyment\r\n");
    else if (!ops_.NazwaAsort(rw.ASORT))
        errors += QStringLiteral("Brak odpowiednika w kartotece asortymentów\r\n");
    if (!rw.ASORT.isEmpty() && st().plant.KodyPojemSql.contains(Q(rw.ASORT)))
        errors += QStringLiteral("Nie można wprowadzać pojemnika jako towar\r\n");
    if (rw.ILOSC == 0)
        errors += QStringLiteral("Ciężar = 0");
    else if (rw.ILOSC < 0)
        errors += QStringLiteral("Niedopuszczalna ilość: ") + FloatLit(rw.ILOSC);
    // All field errors go back in one message, which afterSave shows in red.
    if (!errors.isEmpty()) {
        message = errors;
        return false;
    }
    // Stock and batch blocks show their own notice and leave message empty, so afterSave adds no
    // second notice.
    if (rw.PARTIA.isEmpty()) {
        ShowNotice(QStringLiteral("Nieustalona partia. Blokada wydania"), kTeal);
        return false;
    }
    const QString mag = rw.MAGWYD.isEmpty() ? ops_.cur.mag : rw.MAGWYD;
    if (stn_.par.MBLOKWYD) {
        ops_.cur.mag = mag;
        const double stock = ops_.UjemnyStan();
        // The sign of TBlokWyd is ignored: with 5 or -5, a stock of -4 passes and -6 blocks.
        if (stock < -qAbs(st().plant.TBlokWyd)) {
            ShowNotice(QStringLiteral("Ujemny stan w magazynie ") + mag + QStringLiteral(" ( ") +
                           FormatFixed(2, stock) + QStringLiteral(" ). Blokada wydania"),
                       kTeal);
            return false;
        }
    }
    if (stn_.par.MBLOKWYDP) {
        ops_.StanPartii(rw.ASORT, mag, rw.PARTIA);
        const double stock = ops_.cur.stanPartii;
        if (stock < st().plant.TBlokWydP) {
            ShowNotice(QStringLiteral("Stan partii ( ") + FormatFixed(2, stock) +
                           QStringLiteral(" ) poniżej dopuszczalnego minimum( ") +
                           FormatFixed(2, st().plant.TBlokWydP) + QStringLiteral(" ). Blokada wydania"),
                       kTeal);
            return false;
        }
        // With a batch stock of 100, an issue of 120 and TolPartia 0, the remainder is -20 < 0 and
        // the issue is blocked.
        if (stock - rw.ILOSC < st().plant.TolPartia) {
            ShowNotice(QStringLiteral("Wydanie większe niż dopuszczalny stan partii ( ") +
                           FormatFixed(2, stock) + QStringLiteral(" ). Blokada wydania"),
                       kTeal);
            return false;
        }
    }
    // Containers (modes 1 and 3): a container is started when none is current; a goods row is
    // never stored without one.
    if (tracksContainers() && pojem_.currentEan.isEmpty() && !startPojem(message)) return false;
    // The row is stamped only after a current container is certain; STATUS 3 and the price follow
    // on the same record.
    labels::stampWeighing(pojem_, rw);
    rw.STATUS = 3;
    wd_.UstalCene();

    if (QFileInfo::exists(markerFolder + QStringLiteral("/BezZapisu.dat"))) {
        // The test switch: nothing is written, and both the screen and the log say so.
        const QString said = QStringLiteral("BezZapisu.dat: ważenie nie zostało zapisane w bazie danych");
        WriteLog(stn_, said + QStringLiteral(" (") + rw.NR_ZAMOW + u' ' + rw.ASORT + u' ' +
                           FloatLit(rw.ILOSC) + u')');
        ShowNotice(said, kTeal);
        // Returning true makes afterSave clear the fields as after a real save, but no counters,
        // refreshes or container sums change.
        return true;
    }
    WydSaveOptions o;
    o.handDocument = handDoc_;
    o.checkOrder = true;
    // The row carries the issuing warehouse; saveOnce restores the header's warehouse after
    // writing it.
    o.magWyd = mag;
    const SaveResult r = wd_.ZapisWagaWyd(o);
    if (!r.ok) {
        // A save in doubt says so and what happens next.
        message = r.inDoubt           ? r.error
                  : r.error.isEmpty() ? kFailed
                                      : kFailed + QStringLiteral("\r\n") + r.error;
        WriteLog(stn_, QStringLiteral("Nieudany zapis: ") + rw.NR_ZAMOW + u' ' + rw.ASORT + u' ' +
                           QString(r.error).replace(u'\n', u' '));
        return false;
    }
    WriteLog(stn_, QStringLiteral("Zapis: ") + rw.NR_ZAMOW + u' ' + rw.ASORT + u' ' + FloatLit(rw.ILOSC) +
                       u' ' + rw.PARTIA + QStringLiteral(" klucz ") + QString::number(r.klucz));
    ++positions_;
    saved_ = true;
    // A hand document gets its number from the first save, which then reopens the document list.
    if (handDoc_ && nrDok_->text().isEmpty()) nrDok_->setText(rw.NR_ZAMOW);
    if (!r.number.isEmpty()) wd_.OpenWaga(true);
    wd_.RefreshWaga();
    // Weighings are refreshed before locating r.klucz so the new row can be found.
    // savedInContainer runs last, so the container sum includes the new row.
    wd_.RefreshWazenia();
    wd_.locateWeighing(r.klucz);
    wd_.locateLine(rw.ASORT);
    showSums();
    savedInContainer();
    return true;
}

void DispatchStation::afterSave(bool ok, const QString& message) {
    const bool scanning = stn_.trybSkanowania;
    busy_ = false;
    lastSaveOk_ = ok;
    // The scanned package code is cleared after every attempt, so the duplicate test in the next
    // save never sees a stale code.
    stn_.RekWaga.EAN.clear();
    if (ok && !scanning) {
        // Automatic tare and zero run only after a successful save with the scale, not while
        // scanning.
        if (stn_.par.WAGATAROWANIEAUTO && loop_) loop_->ScaleTare();
        if (stn_.par.WAGAZEROWANIEAUTO && loop_) loop_->ScaleZero();
        if (stn_.par.WAGATAROWANIEAUTO || stn_.par.WAGAZEROWANIEAUTO) tara_->setText({});
        brutto_->setText({});
        netto_->setText({});
        if (handDoc_) {
            asort_->setText({});
            lbAsort_->setText({});
        }
    }
    recount();
    if (!ok && !message.isEmpty()) ShowNotice(message, kRed);
    if (!scanning) {
        // With ZMIANAWIERSZA, the next order line is selected unless the current one is the last.
        if (ok && stn_.par.ZMIANAWIERSZA && wd_.wagaRow() >= 0 &&
            wd_.wagaRow() + 1 < wd_.waga().recordCount())
            wd_.selectWaga(wd_.wagaRow() + 1);
        if (ok) showLine();
        panels_.zapiszEnabled = panels_.asortEnabled;
        focus_ = Wd::None;
        moveTo(Wd::Brutto);
    }
    emitChanged();
    emit saveFinished(ok);
}

// ---------------------------------------------------------------- the reversal

bool DispatchStation::btnStornoClick() {
    if (!docOpen_ || !editMode_ || busy_) return false;
    const qint64 klucz = wd_.weighingKey();
    // This check runs without a lock; stornoOnce repeats it under a lock on the row, so two
    // stations cannot both reverse it.
    if (klucz == 0 || !wd_.StornoAllowed(klucz)) {
        setFocus(Wd::Weighings);
        return false;
    }
    const SaveResult r = wd_.Stornuj(klucz);
    if (r.ok) {
        WriteLog(stn_, QStringLiteral("Storno: ") + stn_.RekWaga.NR_ZAMOW + QStringLiteral(" klucz ") +
                           QString::number(klucz));
        wd_.RefreshWazenia();
        wd_.RefreshWaga();
        recount();
        showSums();
    } else if (r.error != QLatin1String("Storno niedozwolone")) {
        ShowNotice(FailedSaveText(r, QStringLiteral("Storno nie zostało zapisane w bazie danych.")), kRed);
    }
    focus_ = Wd::None;
    setFocus(Wd::Weighings);
    return r.ok;
}

} // namespace wg
