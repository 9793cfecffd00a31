// The dispatch station: the correction of a stored weighing ("zm.asort") and the scanned entry.
#include "dispatch/Dispatch.h"

#include "core/Barcode.h"
#include "core/Literals.h"
#include "core/Log.h"
#include "core/Notice.h"
#include "core/Numbers.h"
#include "core/State.h"
#include "core/Station.h"
#include "core/StationContext.h"
#include "core/Text.h"
#include "db/History.h"
#include "db/Query.h"
#include "ops/Weighing.h"
#include "scale/Scale.h"

namespace wg {

namespace {
bool isContainer(const QString& code) {
    return !code.isEmpty() && (u',' + st().plant.KodyPojemSql + u',').contains(u',' + Q(code) + u',');
}
const QString kContainerAsGoods = QStringLiteral("Nie można wprowadzać pojemnika jako towar");
} // namespace

// ---------------------------------------------------------------- correction

void DispatchStation::btnZmAsoClick() {
    // The correction panel opens only when it is not already open, a document is open in edit mode
    // and nothing is busy.
    if (panels_.correction || !docOpen_ || !editMode_ || busy_) return;
    const qint64 klucz = wd_.weighingKey();
    // A key of 0 means there is no current weighing, because weighingKey returns 0 when the set is
    // empty or at its end.
    if (klucz == 0) return;
    // The stored row, read whole into a record of its own.
    TRekWaga rec;
    Tdmu reader(db_, stn_, rec);
    // When InitQRW returns false, the panel stays closed and nothing else changes.
    if (!reader.InitQRW(klucz)) return;
    // Counts rows on the document date with this row's order and assortment and a negative
    // quantity. A single such reversal row is enough to refuse the code change.
    const int reversed =
        db_.ReadInteger(QStringLiteral("ILE"),
                        QStringLiteral("select count(*) as ile from Wazenia where data=") + D(stn_.DataDok) +
                            QStringLiteral(" and nr_zamow=") + Q(rec.NR_ZAMOW) +
                            QStringLiteral(" and asort=") + Q(rec.ASORT) + QStringLiteral(" and ilosc<0"),
                        0);
    if (reversed >= 1) {
        ShowNotice(QStringLiteral("Nie można zmieniać kodu asortymentu który był stornowany"), kRed);
        return;
    }
    // The correction is reset before it is filled, so nothing from an earlier correction survives.
    // closeCorrection later reads klucz from it.
    corr_ = Correction{};
    corr_.klucz = klucz;
    corr_.oldAsort = rec.ASORT.trimmed();
    // The name comes from ops_.cur only when NazwaAsort finds the code; otherwise the old name
    // stays empty in the question.
    corr_.oldName = ops_.NazwaAsort(corr_.oldAsort) ? ops_.cur.nazwa : QString();
    corr_.cena = rec.CENA;
    corr_.upust = rec.UPUST;
    corr_.ilosc = rec.ILOSC;
    corr_.partia = rec.PARTIA.trimmed();
    // nettoShown keeps the exact padded text put into the edit. storeCorrection compares the
    // trimmed edit text against it to tell whether the operator changed the quantity.
    corr_.nettoShown = PadLeft(FormatWeight(stn_, rec.ILOSC), 10);
    asortZm_->setText(corr_.oldAsort);
    cenaZm_->setText(FormatFixed(2, rec.CENA));
    nettoZm_->setText(corr_.nettoShown);
    partiaZm_->setText(corr_.partia);
    lbAsortZm_ = corr_.oldName;
    panels_.correction = true;
    focus_ = Wd::None;
    setFocus(Wd::AsortZm);
}

QString DispatchStation::correctionText(Wd f) const {
    return text(f);
}

// Escape closes the panel in any mode. Keys other than Return or Enter return false, so the caller
// handles them. In browse mode, Enter is swallowed without effect.
bool DispatchStation::correctionKey(int k) {
    if (k == Qt::Key_Escape) {
        closeCorrection();
        return true;
    }
    if (k != Qt::Key_Return && k != Qt::Key_Enter) return false;
    if (!editMode_) return true;
    switch (focus_) {
    case Wd::AsortZm: {
        // The code is upper-cased and written back, so the edit shows exactly what storeCorrection
        // will read again.
        const QString a = asortZm_->text().trimmed().toUpper();
        asortZm_->setText(a);
        // A container code sets the label to kContainerAsGoods. That label later sends Enter on
        // the batch or price back to the assortment instead of storing.
        if (isContainer(a)) {
            lbAsortZm_ = kContainerAsGoods;
        } else if (ops_.NazwaAsort(a)) {
            lbAsortZm_ = u'(' + ops_.cur.jm + QStringLiteral(") ") + ops_.cur.nazwa;
            // The new price on a record of its own: the weighing being entered stays as it is.
            TRekWaga rec = stn_.RekWaga;
            rec.ASORT = a;
            rec.MAGWYD = ops_.cur.mag;
            wd_.UstalCene(rec);
            corr_.cena = rec.CENA;
            corr_.upust = rec.UPUST;
            cenaZm_->setText(FormatFixed(2, rec.CENA));
            setFocus(Wd::NettoZm);
            return true;
        } else {
            // An unknown code marks the label and starts a lookup under kTagAsort2. The label's
            // prefix is what the Enter handling below checks.
            lbAsortZm_ = QStringLiteral("Brak odpowiednika");
            lookup(kTagAsort2, a);
        }
        emitChanged();
        return true;
    }
    // Enter moves from quantity to batch. Enter on the batch or price field is what stores the
    // correction.
    case Wd::NettoZm:
        setFocus(Wd::PartiaZm);
        return true;
    case Wd::PartiaZm:
    case Wd::CenaZm:
        // Storing is refused while the label still says the code is unknown or is a container.
        // Focus goes back to the assortment edit instead.
        if (lbAsortZm_.startsWith(QLatin1String("Brak odpowiednika")) || lbAsortZm_ == kContainerAsGoods)
            setFocus(Wd::AsortZm);
        else
            storeCorrection();
        return true;
    default:
        return true;
    }
}

void DispatchStation::storeCorrection() {
    const QString a = asortZm_->text().trimmed().toUpper();
    // The assortment text is read and checked again here, because the edit may have changed after
    // its own Enter was handled.
    if (isContainer(a)) {
        // The same check as a save: a container is never stored as goods.
        lbAsortZm_ = kContainerAsGoods;
        setFocus(Wd::AsortZm);
        return;
    }
    // The values as stored unless the operator changed their text: a rounded display is never
    // read back into the row.
    const double ilosc = nettoZm_->text().trimmed() == corr_.nettoShown.trimmed()
                             ? corr_.ilosc
                             : StrToNum(nettoZm_->text().trimmed(), corr_.ilosc);
    // Unchanged text keeps the stored value. For example, a stored 12.345 shown as 12.35 stays
    // 12.345. Changed text is parsed, with the stored price passed as StrToNum's second argument.
    const double cena = cenaZm_->text().trimmed() == FormatFixed(2, corr_.cena)
                            ? corr_.cena
                            : StrToNum(cenaZm_->text().trimmed(), corr_.cena);
    // The question shows the old code with its name and the new code with its label.
    const QString question = QStringLiteral("Czy zamienić \r\n") + corr_.oldAsort + u' ' + corr_.oldName +
                             QStringLiteral("\r\nna \r\n") + a + u' ' + lbAsortZm_ + QStringLiteral(" ?");
    // The row is updated only after confirmation. Closing the panel and locating the line happen
    // whether or not the operator agrees.
    if (askUser(question, QStringLiteral("Zmiana kodu asortymentu"))) {
        const QString nr = stn_.RekWaga.NR_ZAMOW;
        // The day is written as the number of days since 1899-12-30. For example, 1900-01-01 gives
        // 2, and it is formatted with FloatLit.
        const QString day = FloatLit(double(QDate(1899, 12, 30).daysTo(stn_.RekWaga.DATA)));
        // The row is updated by its key. Discount comes from corr_, which an assortment change has
        // repriced; batch and quantity come from the edits.
        const bool ok = db_.RunSQL(
            QStringLiteral("update Wazenia set Asort=") + Q(a) + QStringLiteral(",cena=") + FloatLit(cena) +
            QStringLiteral(",upust=") + FloatLit(corr_.upust) + QStringLiteral(",partia=") +
            Q(partiaZm_->text().trimmed()) + QStringLiteral(",ilosc=") + FloatLit(ilosc) +
            QStringLiteral(" where klucz=") + QString::number(corr_.klucz));
        // On success, a history line records old -> new and the lines and sums are reopened. On
        // failure, the history line carries db_.LastError instead.
        if (ok) {
            WriteHist(db_, stn_,
                      QStringLiteral("Zmiana Asort: ") + Q(nr) + u',' + day + QStringLiteral(", ") +
                          corr_.oldAsort + QStringLiteral(" -> ") + a);
            // OpenWaga reopens the lines in ascending order and also reopens the weighings.
            wd_.OpenWaga(true);
            showSums();
        } else {
            WriteHist(db_, stn_,
                      QStringLiteral("Zmiana Asort: ") + Q(nr) + u',' + day + QStringLiteral(",\r\n") +
                          db_.LastError);
        }
    }
    // After closing, locateLine moves the line cursor to the new assortment when it is listed, and
    // to the first line otherwise.
    closeCorrection();
    wd_.locateLine(a);
}

void DispatchStation::closeCorrection() {
    panels_.correction = false;
    focus_ = Wd::None;
    // With the lines grid active, focus simply returns to it. Otherwise the weighings are reloaded
    // and the corrected row's key is located, so that row stays current.
    if (activeGrid_ == 1) {
        setFocus(Wd::Lines);
    } else {
        wd_.RefreshWazenia();
        wd_.locateWeighing(corr_.klucz);
        setFocus(Wd::Weighings);
    }
}

// ---------------------------------------------------------------- scanning

void DispatchStation::aSkanExecute() {
    if (!docOpen_ || !editMode_) return;
    if (scale::scaleTrace()) WriteLog(stn_, QStringLiteral("Skan start"));
    // scanWasOn_ records whether the scale was on. Scanning toggles it off, and endScanning
    // toggles it back only in that case.
    scanWasOn_ = panels_.scaleOn;
    if (scanWasOn_ && toggleScale) panels_.scaleOn = toggleScale();
    stn_.trybSkanowania = true;
    panels_.scanning = true;
    // Saving by button is off while scanning. endScanning restores it from asortEnabled.
    panels_.zapiszEnabled = false;
    scanResult_.clear();
    if (scanningShown) scanningShown(true);
    emitChanged();
}

void DispatchStation::endScanning() {
    // A second call does nothing, so the scale is never toggled twice.
    if (!panels_.scanning) return;
    stn_.trybSkanowania = false;
    panels_.scanning = false;
    panels_.piecesEntry = false;
    panels_.zapiszEnabled = panels_.asortEnabled;
    brutto_->setText({});
    netto_->setText({});
    if (scanWasOn_ && toggleScale) panels_.scaleOn = toggleScale();
    if (scale::scaleTrace()) WriteLog(stn_, QStringLiteral("Skan koniec"));
    if (scanningShown) scanningShown(false);
    emitChanged();
}

void DispatchStation::scan(const QString& input) {
    const QString code = input.trimmed();
    // The result and piece entry are cleared on every call, even outside scanning mode.
    scanResult_.clear();
    panels_.piecesEntry = false;
    if (!panels_.scanning) return;
    if (scanContainer(code)) return; // a container label: its container becomes current
    if (!BarcodeValid(code)) {
        scanResult_ = QStringLiteral("Błędny odczyt kodu");
        // An invalid 13-character code ending in a digit gets the check-digit remark appended to
        // the message.
        if (code.size() == 13 && code.back().isDigit())
            scanResult_ += QStringLiteral(": zła cyfra kontrolna");
        emitChanged();
        return;
    }
    // A customer's own code: the whole of it, or its whole article prefix (the first seven
    // digits); a shorter part could name another article. The customer's own row first.
    const QString order =
        QStringLiteral(" order by iif(kod=") + IntLit(stn_.RekWaga.KOD) + QStringLiteral(",0,1)");
    // Codes starting with 590 match kod_ean whole; other codes match on their first seven
    // characters. The iif gives 0 to rows of the record's customer and 1 to the rest, so the
    // customer's rows sort first.
    QString asort =
        code.startsWith(QLatin1String("590"))
            ? db_.ReadString(QStringLiteral("ASORT"),
                             QStringLiteral("select asort from obcyas where kod_ean=") + Q(code) + order)
            : db_.ReadString(
                  QStringLiteral("ASORT"),
                  QStringLiteral("select asort from obcyas where substring(kod_ean from 1 for 7)=") +
                      Q(code.left(7)) + order);
    asort = asort.trimmed();
    double weight = 0;
    QString batch;
    if (!asort.isEmpty()) {
        // For a customer-coded article, the weight is characters 8 to 12 divided by 1000. For
        // example, "01250" gives 1.25; the batch stays empty.
        weight = StrToNum(code.mid(7, 5), 0) / 1000;
    } else {
        // Without a customer code, the code, weight and batch are all decoded by the Barcode
        // helpers.
        asort = BarcodeCode(code);
        weight = BarcodeWeight(code);
        batch = BarcodeBatch(code).trimmed();
    }
    if (!ops_.NazwaAsort(asort)) {
        scanResult_ = asort + QStringLiteral(" Brak odpowiednika w kartotece asortymentowej");
        emitChanged();
        return;
    }
    TRekWaga& rw = stn_.RekWaga;
    asort_->setText(asort);
    lbAsort_->setText(ops_.cur.nazwa);
    jm_ = ops_.cur.jm;
    rw.ASORT = asort;
    // The issuing warehouse is the matching order line's magwyd when that line exists and has one,
    // else the assortment's own. locateLine also moves the line cursor.
    rw.MAGWYD = wd_.locateLine(asort) && !wd_.line().magwyd.isEmpty() ? wd_.line().magwyd : ops_.cur.mag;
    scanAsort_ = asort;
    scanCode_ = code;
    // Piece goods stop here and wait for scanPieces. scanAsort_ and scanCode_ carry the scan over
    // to that call.
    if (!ops_.cur.czyKg) {
        // Pieces: counted on the screen.
        panels_.piecesEntry = true;
        partia_->setText(ops_.FPartia(asort, rw.KOD));
        scanBatch_ = partia_->text();
        scanStock_ = FormatGrouped(0, ops_.cur.stanPartii);
        emitChanged();
        return;
    }
    // Weight goods are stored at once, with the decoded weight.
    scanResult_ = FormatWeight(stn_, weight) + QStringLiteral(" kg   ") + asort + u' ' + ops_.cur.nazwa;
    scanSave(asort, weight, batch);
}

void DispatchStation::scanPieces(const QString& pieces) {
    if (!panels_.piecesEntry || scanAsort_.isEmpty()) return;
    int n = 0;
    try {
        // A count that cannot be parsed leaves n at 0, which is then stored as the pieces.
        n = LeadInt(pieces.trimmed());
    } catch (const ConversionError&) {
    }
    stn_.RekWaga.SZTUKI = n;
    panels_.piecesEntry = false;
    // The piece count goes into the weight parameter, so brutto_ shows the count.
    scanSave(scanAsort_, n, partia_->text());
}

bool DispatchStation::scanSave(const QString& asort, double weight, const QString& batch) {
    TRekWaga& rw = stn_.RekWaga;
    // A batch taken from the code fills the edit and reads that batch's stock. Without one,
    // FPartia picks a batch for the issuing warehouse when the edit is empty or piece entry is
    // off.
    if (!batch.isEmpty()) {
        partia_->setText(batch);
        ops_.StanPartii(asort, rw.MAGWYD, batch);
    } else if (partia_->text().isEmpty() || !panels_.piecesEntry) {
        ops_.cur.magPart = rw.MAGWYD;
        partia_->setText(ops_.FPartia(asort, rw.KOD));
    }
    rw.ASORT = asort;
    rw.PARTIA = partia_->text();
    scanBatch_ = partia_->text();
    scanStock_ = FormatGrouped(3, ops_.cur.stanPartii);
    if (scale::scaleTrace())
        WriteLog(stn_, QStringLiteral("Skan:") + scanCode_ + QStringLiteral(" asort: ") + asort +
                           QStringLiteral(" partia: ") + scanBatch_ + QStringLiteral(" stan: ") + scanStock_);
    brutto_->setText(FormatWeight(stn_, weight));
    rw.EAN = scanCode_;
    // scanWeight_ holds the exact weight only while WriteAsortExecute runs; -1 marks that no
    // scanned weight is set.
    scanWeight_ = weight; // the code's own weight, not its display
    const bool ok = WriteAsortExecute();
    scanWeight_ = -1;
    if (!ok) scanResult_ += QStringLiteral("  - nie zapisano");
    // EAN carries the scanned code only for this one save.
    rw.EAN.clear();
    emitChanged();
    return ok;
}

} // namespace wg
