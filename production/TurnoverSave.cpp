// The internal turnover station: documents, the save, the reversal, tare and batches.
#include "production/Turnover.h"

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
#include "ops/CodeEntry.h"
#include "ops/Save.h"
#include "production/SaveReport.h"

namespace wg {

// ---------------------------------------------------------------- documents

bool TurnoverStation::bZakup() {
    // A document counts as a purchase when its source direction is the plant's purchase direction;
    // the cached purchase_ steers OpenDok and the window.
    purchase_ = codes_.skad->text() == st().plant.KierZakupu;
    return purchase_;
}

bool TurnoverStation::checkHeader() {
    // All errors are gathered into one notice. bad ends on the last failing field in check order
    // (Skad, Dokad, Kod), because each later check overwrites it.
    QString errors;
    Fz bad = Fz::None;
    checkDirections(errors, bad);
    // The customer is checked only while its panel shows, which btnNewDokClick arranges for
    // purchases.
    if (panels_.kodVisible && !wg::OpenKartod(*ops_, codes_.kod->text(), *codes_.lbKod, {})) {
        errors += QStringLiteral("Błędny kod kontrahenta\r\n");
        bad = Fz::Kod;
    }
    // Types are settled only when the directions and customer passed; otherwise RekWaga is left
    // untouched.
    if (errors.isEmpty()) {
        bZakup();
        int kod = 0;
        // An unreadable customer code leaves kod at 0.
        try {
            kod = LeadInt(codes_.kod->text());
        } catch (const ConversionError&) {
        }
        settleTypes(kod, errors, QStringLiteral("Nieustalony nr rejestru zakupu w parametrach ogólnych\r\n"));
    }
    return headerChecked(errors, bad);
}

void TurnoverStation::checkDirections(QString& errors, Fz& bad) const {
    if (codes_.skad->text().isEmpty()) {
        errors += QStringLiteral("Nieustalony kierunek przychodu\r\n");
        bad = Fz::Skad;
    }
    if (codes_.dokad->text().isEmpty()) {
        errors += QStringLiteral("Nieustalony kierunek rozchodu\r\n");
        bad = Fz::Dokad;
    }
}

void TurnoverStation::settleTypes(int kod, QString& errors, const QString& noRegister) {
    // Writes into the working record, not the browse copy, so the next save uses these directions
    // and types. An empty RDOK after UstalTypy means no document type is known for the pair.
    TRekWaga& rw = stn_.RekWaga;
    rw.SKAD = codes_.skad->text();
    rw.DOKAD = codes_.dokad->text();
    rw.KOD = kod;
    ops_->UstalTypy(rw);
    if (rw.RDOK.isEmpty()) errors += QStringLiteral("Nieustalony typ dokumentu\r\n");
    // A purchase register of 0 in the plant parameters counts as not set.
    if (rw.SKAD == st().plant.KierZakupu && st().plant.RejZakupu == 0) errors += noRegister;
}

bool TurnoverStation::headerChecked(const QString& errors, Fz bad) {
    if (errors.isEmpty()) return true;
    ShowNotice(errors, kRed);
    if (bad != Fz::None) moveTo(bad);
    return false;
}

// A non-purchase opens at once. A purchase first asks for the customer, and OpenKod then checks
// the header and opens the document.
void TurnoverStation::btnNewDokClick() {
    if (!bZakup()) {
        OpenDok();
    } else {
        panels_.closeDokVisible = true;
        panels_.newDokVisible = false;
        panels_.kodVisible = true;
        moveTo(Fz::Kod);
    }
    emitChanged();
}

void TurnoverStation::OpenKod() {
    SearchHook search;
    if (openList) search = [this](const QString& filter) { codes_.lookupNotFound(Fz::Kod, filter); };
    // With a list hook, a code that is not found stops here and the search hook handles it.
    // Without the hook the check below runs and reports the bad code.
    if (!wg::OpenKartod(*ops_, codes_.kod->text(), *codes_.lbKod, search) && openList) return;
    if (checkHeader()) {
        OpenDok();
    } else {
        panels_.kodVisible = true;
        moveTo(Fz::Kod);
    }
}

void TurnoverStation::OpenDok() {
    // A failed check puts the station back on the document list.
    if (!checkHeader()) {
        aBackNewDokExecute();
        return;
    }
    if (!purchase_) {
        // A customer belongs to purchase documents only.
        codes_.kod->setText(QString());
        codes_.lbKod->setText(QString());
        stn_.RekWaga.KOD = 0;
    }
    // A new document has no number until its first weighing is saved. The empty NUMFAK, NR_PACZKI
    // of 0 and newPending_ make writeAsort ask the save for a new document.
    nrDok_->setText(QStringLiteral("Nowy dokument"));
    stn_.RekWaga.NUMFAK.clear();
    stn_.RekWaga.NR_PACZKI = 0;
    newPending_ = true;
    panels_.asortEnabled = true;
    panels_.closeDokVisible = true;
    panels_.newDokVisible = false;
    panels_.docGridVisible = false;
    panels_.headerEnabled = false;
    // In an open document the key on the weighings grid reverses instead of opening.
    panels_.stornoCaption = QStringLiteral("Del\rStorno");
    lists_.closeWazenia();
    docOpen_ = true;
    moveTo(Fz::Asort);
    emitChanged();
}

// Opens an existing document: the header comes from the selected row, and the date panel is locked
// while it is open.
void TurnoverStation::dbgDokDblClick() {
    const DataSet& d = lists_.dok();
    if (lists_.dokRow() < 0) {
        emitChanged();
        return;
    }
    StationContext& s = stn_;
    TRekWaga& rw = s.RekWaga;
    nrDok_->setText(d.str(QStringLiteral("NUMFAK")).trimmed());
    codes_.skad->setText(d.str(QStringLiteral("SKAD")).trimmed());
    codes_.dokad->setText(d.str(QStringLiteral("DOKAD")).trimmed());
    nrZlec_->setText(d.str(QStringLiteral("NR_ZLEC")).trimmed());
    rw.NUMFAK = nrDok_->text();
    rw.NR_PACZKI = int(d.integer(QStringLiteral("NR_PACZKI")));
    rw.KOD = int(d.integer(QStringLiteral("KOD")));
    resolveName(Fz::Skad);
    resolveName(Fz::Dokad);
    // bZakup reads the source direction just set from the row.
    if (bZakup()) {
        panels_.kodVisible = true;
        codes_.kod->setText(QString::number(rw.KOD));
        resolveName(Fz::Kod);
    }
    panels_.headerEnabled = false;
    panels_.dateEnabled = false;
    rw.SKAD = codes_.skad->text();
    rw.DOKAD = codes_.dokad->text();
    // Types are settled again for the working record so that saves into this document use its
    // types.
    ops_->UstalTypy(rw);
    newPending_ = false;
    panels_.asortEnabled = true;
    panels_.closeDokVisible = true;
    panels_.newDokVisible = false;
    docOpen_ = true;
    panels_.docGridVisible = false;
    moveTo(Fz::Asort);
    emitChanged();
}

void TurnoverStation::aBackNewDokExecute() {
    newPending_ = false;
    panels_.asortEnabled = false;
    panels_.closeDokVisible = false;
    panels_.kodVisible = false;
    panels_.newDokVisible = true;
    panels_.headerEnabled = true;
    // Once a weighing has been saved the date stays locked even with no document open.
    panels_.dateEnabled = !dateLocked_;
    panels_.docGridVisible = true;
    nrDok_->setText(QString());
    stn_.RekWaga.NUMFAK.clear();
    docOpen_ = false;
    codes_.setReturnField(Fz::None);
    // Reopening the documents makes a document created since the last open appear in the grid.
    lists_.OpenDokFz(dt_);
    moveTo(Fz::DocGrid);
    emitChanged();
}

bool TurnoverStation::OpenKier(Fz f) {
    return codes_.OpenKier(f);
}

void TurnoverStation::OpenPoz() {
    if (codes_.OpenPoz()) moveTo(Fz::Brutto);
}

// ---------------------------------------------------------------- batches and tare

void TurnoverStation::proposeBatch() {
    codes_.proposeBatch();
}

void TurnoverStation::pnlFPartiaClick() {
    proposeBatch();
    emitChanged();
}

void TurnoverStation::PartiaChange() {
    // The batch's leading day number gives the processing date in the year shown. A batch
    // without one leaves the date as it is (the year would otherwise move back each time).
    const QString head = codes_.partia->text().left(3);
    // Example: a batch starting "045" gives n = 45, so the date becomes 1 January plus 44 days in
    // the current year.
    int n = 0;
    try {
        n = LeadInt(head);
    } catch (const ConversionError&) {
    }
    if (n <= 0) return;
    // An invalid processing date falls back to today's year.
    const QDate cur = dtObTe_->date().isValid() ? dtObTe_->date() : QDate::currentDate();
    const QDate d = QDate(cur.year(), 1, 1).addDays(n - 1);
    dtObTe_->setDate(d);
    dtObTe_->setText(d.toString(QStringLiteral("dd.MM.yyyy")));
}

void TurnoverStation::UstalTare() {
    // Tare is the container count times one container's weight, rounded by the station's rule.
    // Example: 3 containers of 1.5 give "4.50". NadwazkaExit runs again only when a positive gross
    // is entered.
    const double t = RoundWeight(stn_, StrToNum(ilePojem_->text(), 0) * StrToNum(ciezar1_->text(), 0));
    tara_->setText(FormatFixed(2, t));
    if (StrToNum(brutto_->text(), 0) > 0) NadwazkaExit(stn_);
}

void TurnoverStation::pnlFTaraClick() {
    // Derives one container's weight from the gross. Example: gross 30 with 4 containers gives
    // 7.5, which is stored in MC1POJEM, and the tare becomes 4 × 7.5 = 30. A zero count or gross
    // changes nothing.
    const int n = DigitsInt(ilePojem_->text());
    const double w = RoundWeight(stn_, StrToNum(brutto_->text(), 0));
    if (n != 0 && w != 0) {
        const double one = RoundWeight(stn_, w / n);
        ciezar1_->setText(FormatWeight(stn_, one));
        stn_.par.MC1POJEM = one;
        UstalTare();
        moveTo(codes_.asort->text().isEmpty() ? Fz::Asort : Fz::Brutto);
    }
    emitChanged();
}

void TurnoverStation::pnlFBruttoClick() {
    // Only while reading is on: the live reading is rounded, formatted and padded to 10
    // characters, which fixes it in the field.
    if (panels_.scaleOn) {
        brutto_->setText(PadLeft(FormatWeight(stn_, RoundWeight(stn_, StrToNum(brutto_->text(), 0))), 10));
        NadwazkaExit(stn_);
    }
    moveTo(Fz::Brutto);
    emitChanged();
}

// ---------------------------------------------------------------- save

bool TurnoverStation::WriteAsortExecute() {
    const bool ok = GuardSave([this] { return writeAsort(); },
                              QStringLiteral("Ważenie nie zostało zapisane w bazie danych."));
    if (!ok) emitChanged();
    return ok;
}

bool TurnoverStation::writeAsort() {
    StationContext& s = stn_;
    SetTrace(QStringLiteral("TfmFzL"), QStringLiteral("WriteAsortExecute"));
    TRekWaga& rw = s.RekWaga;
    // With no document open nothing is saved and no notice is shown.
    if (!docOpen_) return false;
    QString errors;
    AsortCard card;
    const QString code = codes_.asort->text().trimmed();
    if (code.isEmpty()) {
        errors += QStringLiteral("Nieustalony asortyment\r\n");
    } else if (!dict_.NazwaAsort(code, card)) {
        errors += QStringLiteral("Brak odpowiednika w kartotece asortymentów\r\n");
    } else {
        codes_.lbAsort->setText(card.name);
    }
    // The container check runs even when the card was not found. Its text has no line break, so a
    // later error joins it on the same line.
    if (!code.isEmpty() && dict_.IsContainer(code))
        errors += QStringLiteral("Nie można wprowadzać pojemnika jako towar");

    // These copy the screen fields into rw before rw.ILOSC is read.
    NadwazkaExit(stn_);
    Wpisz2RW(stn_);
    rw.DATA = s.DataDok;
    rw.DATA_OBTE = dtObTe_->date();
    const double q = rw.ILOSC;
    // A zero quantity is always refused; a negative one passes only with NOCHECKW set.
    if (q == 0)
        errors += QStringLiteral("Ciężar = 0");
    else if (q < 0 && !s.par.NOCHECKW)
        errors += QStringLiteral("Niedopuszczalna ilość: ") + FloatLit(q);
    if (!errors.isEmpty()) {
        ShowNotice(errors, kRed);
        emitChanged();
        return false;
    }

    // The subclass hook runs only after every field check has passed.
    if (!checkBeforeSave(card)) {
        emitChanged();
        return false;
    }

    rw.JM = card.jm;
    rw.GRUPA = card.grupa;
    rw.PARTIA_WE = codes_.partiaWe->text();
    rw.STANOWISKO = s.Stnwsk;
    rw.NR_TERM = weighingKind();
    rw.OPERATOR = st().DbUser;
    const bool newDoc = newPending_;
    // An existing document keeps the number shown in the field; the new-document caption maps to
    // an empty number.
    if (!newDoc) rw.NUMFAK = nrDok_->text() == QLatin1String("Nowy dokument") ? QString() : nrDok_->text();
    SaveOptions o;
    o.newDocument = newDoc;
    const SaveResult r = runSave(o);
    if (!r.ok) {
        ReportSaveFailure(db_, stn_, rw, r, QStringLiteral("Ważenie nie zostało zapisane w bazie danych."));
        emitChanged();
        return false;
    }
    WriteLog(stn_, QStringLiteral("Fazy zapis: ") + rw.NUMFAK + u' ' + rw.ASORT + u' ' + FloatLit(rw.ILOSC) +
                       u' ' + rw.PARTIA);
    // Only gross and net are cleared: tare, container count and container weight carry over to the
    // next weighing.
    brutto_->setText(QString());
    netto_->setText(QString());
    panels_.dateEnabled = false;
    dateLocked_ = true;
    // The save returns the new number, which is shown, located in the reopened list and recorded
    // in the history.
    if (newDoc) {
        newPending_ = false;
        nrDok_->setText(r.number);
        lists_.OpenDokFz(dt_);
        lists_.locateDok(r.number);
        WriteHist(db_, stn_,
                  QStringLiteral("Fazy nowy dok: ") + r.number + u' ' + rw.RDOK + u' ' + rw.SKAD +
                      QStringLiteral(" -> ") + rw.DOKAD);
    } else {
        lists_.OpenDokFz(dt_);
        lists_.locateDok(rw.NUMFAK);
    }
    focus_ = Fz::None;
    afterSave();
    emitChanged();
    return true;
}

bool TurnoverStation::checkBeforeSave(const AsortCard& card) {
    // An issue must not drive the warehouse stock below the tolerance.
    const QString block = dict_.IssueBlock(stn_, stn_.RekWaga.ROBR, card.mag);
    if (block.isEmpty()) return true;
    ShowNotice(block, kTeal);
    return false;
}

SaveResult TurnoverStation::runSave(const SaveOptions& o) {
    return ops_->ZapiszWazenie(o);
}

void TurnoverStation::afterSave() {
    codes_.asort->setText(QString());
    codes_.lbAsort->setText(QString());
    moveTo(Fz::Asort);
}

// ---------------------------------------------------------------- reversal

bool TurnoverStation::btnStornoClick() {
    // Grid 1 is the weighings grid. From any other grid the button opens the selected document and
    // reports false.
    if (focusedGrid_ != 1) {
        dbgDokDblClick();
        return false;
    }
    const DataSet& w = lists_.wazenia();
    // Rows with a negative quantity are reversals themselves and are not reversed again.
    if (lists_.wazRow() < 0 || w.number(QStringLiteral("ILOSC")) < 0) return false;
    const qint64 klucz = w.integer(QStringLiteral("KLUCZ"));
    // The reversal works on a record of its own: the weighing being entered stays as it is.
    TRekWaga rec;
    // Storno fills the local rec with the reversed weighing's data, which the log line below
    // reads; RekWaga is left as it is.
    StationOps ops(db_, stn_, rec);
    const SaveResult r = ops.Storno(klucz);
    if (!r.ok && r.error != QLatin1String("Storno niedozwolone")) {
        // A refusal (already reversed as often as weighed) stays silent; a database failure says
        // what failed, the server's text below.
        ShowNotice(FailedSaveText(r, QStringLiteral("Storno nie zostało zapisane w bazie danych.")), kRed);
        WriteLog(stn_, QStringLiteral("Storno nieudane: ") + QString(r.error).replace(u'\n', u' '));
    } else if (r.ok) {
        WriteLog(stn_,
                 QStringLiteral("Storno: ") + rec.NUMFAK + u' ' + rec.ASORT + u' ' + FloatLit(rec.ILOSC));
        // The number is read before the lists reopen, so the same document is selected again.
        const QString numfak = rec.NUMFAK;
        lists_.OpenDokFz(dt_);
        lists_.locateDok(numfak);
    }
    emitChanged();
    return r.ok;
}

void TurnoverStation::selectDocument(int row) {
    lists_.selectDok(row);
    emitChanged();
}

void TurnoverStation::selectWeighing(int row) {
    lists_.selectWazenie(row);
    emitChanged();
}

void TurnoverStation::btnDrEtyClick() {
    SetTrace(QStringLiteral("TfmFzL"), QStringLiteral("btnDrEtyClick"));
    // The browse copy holds the selected weighing; a reversal (negative) prints nothing.
    if (lists_.wazRow() < 0 || !printLabel) return;
    // The weighing comes from the browse copy of the selected row, while the customer comes from
    // the working record and the date is DataDok.
    printLabel(stn_.RekWagaB, stn_.RekWaga.KOD, stn_.DataDok);
}

} // namespace wg
