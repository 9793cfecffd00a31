// The purchase station's changes of stored documents: the marks of the weighings list, the
// position change, the supplier change and the RW to cutting.
#include "production/Purchase.h"

#include "core/Log.h"
#include "core/Notice.h"
#include "core/Numbers.h"
#include "core/State.h"
#include "core/Station.h"
#include "core/StationContext.h"
#include "db/Params.h"
#include "db/Query.h"
#include "ops/CodeEntry.h"
#include "ops/Save.h"
#include "production/PurchaseDocs.h"
#include "production/SaveReport.h"
#include "warehouse/Movement.h"

namespace wg {

namespace {

// Gives 0 for a row outside the list, which toggleMark takes as nothing to mark; otherwise the
// KLUCZ of the weighing at that row, read through a local DataSet moved to that row.
qint64 keyAt(const DataSet& list, int row) {
    if (row < 0 || row >= list.recordCount()) return 0;
    DataSet w = list;
    w.moveTo(row);
    return w.integer(QStringLiteral("KLUCZ"));
}

const QString kAskChange = QStringLiteral("Wykonać zmianę?");

} // namespace

// ---------------------------------------------------------------- marks

bool PurchaseStation::marked(int row) const {
    return marks_.contains(keyAt(lists_.wazenia(), row));
}

void PurchaseStation::toggleMark(int row) {
    const qint64 k = keyAt(lists_.wazenia(), row);
    if (k == 0) return;
    // remove() returns false when the key was not marked, so a single lookup either unmarks the
    // key or marks it.
    if (!marks_.remove(k)) marks_.insert(k);
    emitChanged();
}

void PurchaseStation::markAll() {
    for (int r = 0; r < lists_.wazenia().recordCount(); ++r)
        marks_.insert(keyAt(lists_.wazenia(), r));
    emitChanged();
}

void PurchaseStation::unmarkAll() {
    marks_.clear();
    emitChanged();
}

// Goes through toggleMark, so changed() is emitted once per row, and not at all for an empty list.
void PurchaseStation::invertMarks() {
    for (int r = 0; r < lists_.wazenia().recordCount(); ++r)
        toggleMark(r);
}

QList<qint64> PurchaseStation::markedKeys() const {
    // In the list's order; marks of rows no longer listed do not count.
    QList<qint64> keys;
    // For example, marks {5, 9} with the list now holding keys 3, 5 and 7 give [5]: key 9 stays in
    // marks_ but is not returned.
    for (int r = 0; r < lists_.wazenia().recordCount(); ++r)
        if (const qint64 k = keyAt(lists_.wazenia(), r); marks_.contains(k)) keys << k;
    return keys;
}

// Reloads the weighings and keeps the cursor near where it was: row 7 with 5 rows left selects row
// 4, and an empty list asks for row -1.
void PurchaseStation::reopenKeeping() {
    const int row = lists_.wazRow();
    lists_.OpenWazeniaFz();
    lists_.selectWazenie(qMin(row, lists_.wazenia().recordCount() - 1));
}

void PurchaseStation::closePanels() {
    // Hides all three change panels together; the marks are left as they are.
    pp_.zmiana = pp_.zmKod = pp_.rw = false;
    emitChanged();
}

PurchaseDoc PurchaseStation::selectedDocument() {
    // The open document, or the one selected in the documents list.
    const TRekWaga& r = docOpen_ ? stn_.RekWaga : stn_.RekWagaB;
    PurchaseDoc d;
    d.date = dt_;
    d.kod = r.KOD;
    // The open document's number is taken from its edit field; the selected one's comes from the
    // list's record.
    d.numfak = docOpen_ ? nrDok_->text() : r.NUMFAK;
    // A new, unsaved document carries a placeholder number, which is emptied so the supplier
    // change refuses it.
    if (d.numfak == QLatin1String("Nowy dokument")) d.numfak.clear();
    d.package = r.NR_PACZKI;
    d.dokad = r.DOKAD;
    return d;
}

// ---------------------------------------------------------------- the position change

void PurchaseStation::btnZmPozClick() {
    if (lists_.wazRow() < 0) return;
    // With no marks, the selected row's weighing is marked, so the change acts on that weighing
    // alone.
    if (markedKeys().isEmpty()) marks_.insert(keyAt(lists_.wazenia(), lists_.wazRow()));
    const DataSet& w = lists_.wazenia();
    // These copies of the selected row's values let applyPositionChange tell which fields the
    // operator edited.
    filledPartia_ = w.str(QStringLiteral("PARTIA")).trimmed();
    filledTatu_ = w.str(QStringLiteral("NR_TATU")).trimmed();
    filledKlasa_ = w.str(QStringLiteral("KLASAE")).trimmed();
    filledIlosc_ = FormatFixed(2, w.number(QStringLiteral("ILOSC")));
    partiaZm_->setText(filledPartia_);
    nrTatuZm_->setText(filledTatu_);
    klasaEZm_->setText(filledKlasa_);
    iloscZm_->setText(filledIlosc_);
    pp_.zmiana = true;
    moveTo(Fz::PartiaZm);
    emitChanged();
}

bool PurchaseStation::applyPositionChange() {
    SetTrace(QStringLiteral("TfmPrz"), QStringLiteral("ZmianaPozycji"));
    // Declining the question writes nothing and leaves the panel open.
    if (ask && !ask(kAskChange)) return false;
    normaliseEarTag(nrTatuZm_);
    // Only what the operator changed is written: the other values stay each weighing's own.
    PositionChange c;
    if (partiaZm_->text() != filledPartia_) {
        c.partia = partiaZm_->text();
        c.dataPart = stn_.DataDok;
    }
    // The ear tag and the class are written only when their panels are shown for this kind.
    if (pp_.tatu && nrTatuZm_->text() != filledTatu_) c.nrTatu = nrTatuZm_->text();
    if (pp_.klasa && klasaEZm_->text() != filledKlasa_) c.klasae = klasaEZm_->text();
    // Quantities are compared as numbers, so a retyped 12.5 against a filled 12.50 counts as no
    // change.
    if (const double q = StrToNum(iloscZm_->text(), 0); q != StrToNum(filledIlosc_, 0)) c.ilosc = q;
    const QList<qint64> keys = markedKeys();
    // ChangePositions either writes all the marked weighings in one transaction or refuses them
    // all.
    const SaveResult r = ChangePositions(*ops_, keys, c);
    if (!r.ok) {
        ReportSaveFailure(db_, stn_, stn_.RekWaga, r,
                          QStringLiteral("Zmiana nie została zapisana w bazie danych."));
        emitChanged();
        return false;
    }
    WriteLog(stn_, QStringLiteral("Zakup zmiana pozycji: ") + QString::number(keys.size()) +
                       QStringLiteral(" poz. dokumentu ") + stn_.RekWagaB.NUMFAK);
    // Marks are cleared only on success; after a failure they remain for another try.
    marks_.clear();
    pp_.zmiana = false;
    reopenKeeping();
    moveTo(Fz::WeighGrid);
    emitChanged();
    return true;
}

// ---------------------------------------------------------------- the supplier change

void PurchaseStation::btnZmKodClick() {
    // A document without a number has no stored weighings whose supplier could change.
    if (selectedDocument().numfak.isEmpty()) return;
    codes_.kodZm->setText(QString());
    codes_.lbKodZm->setText(QString());
    pp_.zmKod = true;
    moveTo(Fz::KodZm);
    emitChanged();
}

bool PurchaseStation::applySupplierChange() {
    SetTrace(QStringLiteral("TfmPrz"), QStringLiteral("ZmianaKontrahenta"));
    PurchaseDoc doc = selectedDocument();
    const int kod = DigitsInt(codes_.kodZm->text());
    // An unchanged supplier, or no document, returns false without a message.
    if (doc.numfak.isEmpty() || kod == doc.kod) return false;
    SearchHook search;
    // When openList is set, a code that is not found opens the lookup with the typed text as its
    // filter.
    if (openList) search = [this](const QString& filter) { codes_.lookupNotFound(Fz::KodZm, filter); };
    if (!wg::OpenKartod(*ops_, codes_.kodZm->text(), *codes_.lbKodZm, search)) {
        emitChanged();
        return false;
    }
    if (ask && !ask(kAskChange)) return false;
    // The package number is fetched when the record lacks one, so that ChangeSupplier also updates
    // the movement lines and registers.
    if (doc.package <= 0)
        doc.package = ops_->dmh().DajNrPaczki(doc.dokad, QStringLiteral("PZ"), doc.numfak, doc.date);
    const SaveResult r = ChangeSupplier(*ops_, doc, kod);
    if (!r.ok) {
        ReportSaveFailure(db_, stn_, stn_.RekWaga, r,
                          QStringLiteral("Zmiana nie została zapisana w bazie danych."));
        emitChanged();
        return false;
    }
    WriteLog(stn_, QStringLiteral("Zakup zmiana dostawcy: ") + doc.numfak + u' ' + QString::number(doc.kod) +
                       QStringLiteral(" -> ") + QString::number(kod));
    // The open document's header and record take the new supplier, so later weighings are saved
    // under it.
    if (docOpen_) {
        codes_.kod->setText(QString::number(kod));
        codes_.lbKod->setText(codes_.lbKodZm->text());
        stn_.RekWaga.KOD = kod;
    }
    pp_.zmKod = false;
    // The documents list is reloaded and the changed document selected again.
    lists_.OpenDokFz(dt_);
    lists_.locateDok(doc.numfak);
    moveTo(docOpen_ ? Fz::Asort : Fz::DocGrid);
    emitChanged();
    return true;
}

// ---------------------------------------------------------------- the RW to cutting

void PurchaseStation::btnTwDprzClick() {
    if (lists_.wazRow() < 0) return;
    pp_.rw = true;
    moveTo(Fz::RwDir);
    emitChanged();
}

void PurchaseStation::btnCanRwClick() {
    closePanels();
    moveTo(Fz::WeighGrid);
}

void PurchaseStation::cmbRzchCloseUp(const QString& entry) {
    // Only the first three characters, trimmed, are kept: "R10 Rozbiór" gives "R10", which is also
    // stored as ROZBIOR_WO.
    cutting_ = entry.left(3).trimmed();
    WriteParS(QStringLiteral("ROZBIOR_WO"), cutting_);
    emitChanged();
}

bool PurchaseStation::btnRunRwClick() {
    SetTrace(QStringLiteral("TfmPrz"), QStringLiteral("btnRunRwClick"));
    if (lists_.wazRow() < 0) return false;
    // Without a cutting direction the RW would have no destination, so it is refused before
    // anything is written.
    if (cutting_.isEmpty()) {
        ShowNotice(QStringLiteral("Nieustalony kierunek rozchodu"), kRed);
        return false;
    }
    // As in the position change, an unmarked list issues just the selected weighing.
    if (markedKeys().isEmpty()) marks_.insert(keyAt(lists_.wazenia(), lists_.wazRow()));
    // The RW is made on a record of its own: the weighing being entered stays as it is.
    TRekWaga rec;
    StationOps ops(db_, stn_, rec);
    // The separate record is prepared from the selected weighing before BuildCuttingRw fills in
    // the RW's fields.
    ops.InitQRW(keyAt(lists_.wazenia(), lists_.wazRow()));
    const PurchaseDoc doc = selectedDocument();
    QString number;
    const SaveResult r = BuildCuttingRw(ops, doc, markedKeys(), cutting_, number);
    if (!r.ok) {
        ReportSaveFailure(db_, stn_, rec, r,
                          QStringLiteral("Dokument RW nie został zapisany w bazie danych."));
        emitChanged();
        return false;
    }
    // number holds either the document's earlier RW number when that RW was rebuilt, or a newly
    // drawn one.
    lastRw_ = number;
    WriteLog(stn_, QStringLiteral("Zakup RW: ") + number + QStringLiteral(" z dokumentu ") + doc.numfak +
                       QStringLiteral(" -> ") + cutting_);
    // Marks and the panel are cleared only after the RW is saved; a failure keeps them for another
    // attempt.
    marks_.clear();
    pp_.rw = false;
    reopenKeeping();
    moveTo(Fz::WeighGrid);
    emitChanged();
    return true;
}

} // namespace wg
