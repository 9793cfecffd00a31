// The spice issue station: the day's list, scanning a package, the issue and its reversal.
#include "production/Spice.h"

#include "core/Literals.h"
#include "core/Log.h"
#include "core/Notice.h"
#include "core/Numbers.h"
#include "core/Records.h"
#include "core/State.h"
#include "core/Station.h"
#include "core/StationContext.h"
#include "db/History.h"
#include "db/Query.h"
#include "ops/Save.h"
#include "ops/Weighing.h"
#include "production/SaveReport.h"

namespace wg {

namespace {
// The produced assortment of nr_zlec ("produced/dd.MM.yyyy"): the text before its first "/", the
// whole text when it has none.
QString producedExpr(const QString& column) {
    // Built as SQL text: for "P1/…" the position of '/' is 3, so substring from 1 for 2 gives
    // "P1"; a value without '/' is returned whole.
    return QStringLiteral("iif(position('/' in ") + column + QStringLiteral(")>0,substring(") + column +
           QStringLiteral(" from 1 for position('/' in ") + column + QStringLiteral(")-1),") + column + u')';
}
} // namespace

// ---------------------------------------------------------------- the day's list

// " where stanowisko=… and nr_term=… and data=… and dokad=…": the day's weighings of the station
// and kind for the destination (columns of the table named by `w`, when given).
static QString dayWhere(const StationContext& s, const QDate& d, const QString& dokad,
                        const QString& w = {}) {
    // w is put before each column, e.g. "w." gives "w.stanowisko=…"; nr_term is matched to the
    // station type TypStnwsk.
    return QStringLiteral(" where ") + w + QStringLiteral("stanowisko=") + Q(s.Stnwsk) +
           QStringLiteral(" and ") + w + QStringLiteral("nr_term=") + IntLit(s.TypStnwsk) +
           QStringLiteral(" and ") + w + QStringLiteral("data=") + D(d) + QStringLiteral(" and ") + w +
           QStringLiteral("dokad=") + Q(dokad);
}

void SpiceStation::openDay() {
    const QString where = dayWhere(stn_, dt_, stn_.RekWaga.DOKAD);
    // The day's document is the weighing with the lowest klucz that has a number; rows without
    // numfak are passed over.
    const DataSet doc = db_.Open(QStringLiteral("select first 1 numfak,nr_paczki from wazenia") + where +
                                 QStringLiteral(" and numfak<>'' order by klucz"));
    // No numbered row yet: the next issue opens a new document, with a blank number and package 0.
    docNeeded_ = doc.isEmpty();
    nrDok_ = docNeeded_ ? QString() : doc.str(QStringLiteral("NUMFAK")).trimmed();
    package_ = docNeeded_ ? 0 : int(doc.integer(QStringLiteral("NR_PACZKI")));
    // The list is reloaded every time, also when the document stays.
    reopen();
}

void SpiceStation::reopen() {
    const QString kartas = KartasName(stn_, dt_);
    const QString produced = producedExpr(QStringLiteral("w.nr_zlec"));
    // The year's catalogue is joined twice: k names the issued assortment, kp the produced one
    // through the text before '/' in nr_zlec; rows sort by document number, then key.
    list_ = db_.Open(
        QStringLiteral("select w.klucz,w.numfak,w.nr_paczki,w.asort,w.ilosc,k.nazwa,k.jm,k.grupa,w.dokad,"
                       "w.partia,w.nr_zlec,") +
        produced + QStringLiteral(" as asortp, kp.nazwa as nazwap from Wazenia w left join ") + kartas +
        QStringLiteral(" k on w.asort=k.asort left join ") + kartas + QStringLiteral(" kp on kp.asort=") +
        produced + dayWhere(stn_, dt_, stn_.RekWaga.DOKAD, QStringLiteral("w.")) +
        QStringLiteral(" order by 2,1"));
    // The cursor goes to the last row, so Storno without a selection reverses the last row in that
    // order.
    if (!list_.isEmpty()) list_.moveTo(list_.recordCount() - 1);
    // version_ changes on every load so the window can tell a new list from the same one.
    ++version_;
}

void SpiceStation::selectRow(int row) {
    // An out-of-range row keeps the cursor but still emits changed().
    if (row >= 0 && row < list_.recordCount()) list_.moveTo(row);
    emitChanged();
}

// ---------------------------------------------------------------- scanning

void SpiceStation::ScanPackage() {
    const QString scanned = asort_->text();
    // Shows the setting, the parsed layout and the raw scan, e.g. "3;5  3;5  >AB12345XYZ<".
    label1_ = bcprzp_ + QStringLiteral("  ") + QString::number(layout_.start) + u';' +
              QString::number(layout_.length) + QStringLiteral("  >") + scanned + u'<';
    const PackageCode c = SplitPackageCode(layout_, scanned);
    // A refused scan keeps the field text and the focus; a notice is shown only when there is a
    // reason text.
    if (!c.ok) {
        if (!c.error.isEmpty()) ShowNotice(c.error, kRed);
        emitChanged();
        return;
    }
    asort_->setText(c.asort);
    // Without a layout the batch field keeps whatever the operator had.
    if (layout_.valid()) partia_->setText(c.batch);
    if (ops_->NazwaAsort(c.asort)) {
        lbAsort_->setText(ops_->cur.nazwa.trimmed());
        moveTo(Sp::Partia);
    } else {
        lbAsort_->setText(QStringLiteral("Brak odpowiednika w kartotece asortymentów"));
    }
    emitChanged();
}

// ---------------------------------------------------------------- saving

bool SpiceStation::SaveIssue() {
    SetTrace(QStringLiteral("TfmRoPrz"), QStringLiteral("Zapisz"));
    TRekWaga& rw = stn_.RekWaga;
    // The record is built again from the fields on every save.
    InitRW(rw, dt_, stn_);
    rw.DOKAD = dokad_->text();
    rw.ILOSC = StrToNum(brutto_->text(), 0);
    rw.ASORT = asort_->text();
    // Each refusal shows a teal notice and refocuses its field; focus_ is cleared first so the
    // field is entered again even when it already had the focus.
    const auto refuse = [this](const QString& text, Sp f) {
        ShowNotice(text, kTeal);
        focus_ = Sp::None;
        moveTo(f);
        emitChanged();
        return false;
    };
    // Checked in this order, so the first failing field gets the focus; a zero or unreadable
    // weight (StrToNum gives 0) sends the operator back to the assortment.
    if (rw.ASORT.isEmpty() || !ops_->NazwaAsort(rw.ASORT))
        return refuse(QStringLiteral("Nieustalony asortyment"), Sp::Asort);
    if (asortP_->text().isEmpty() || !ops_->NazwaAsort(asortP_->text()))
        return refuse(QStringLiteral("Nieustalony asortyment do produkcji"), Sp::AsortP);
    if (partia_->text().isEmpty()) return refuse(QStringLiteral("Nieustalona partia"), Sp::Partia);
    if (rw.DOKAD.isEmpty()) return refuse(QStringLiteral("Nieustalony kierunek rozchodu"), Sp::Dokad);
    if (rw.ILOSC <= 0) return refuse(QStringLiteral("Cieżar musi być większy od zera"), Sp::Asort);
    rw.SKAD = stn_.par.MSKAD;
    rw.PARTIA = partia_->text();
    // The produced code, '/' and the document date; producedExpr reads the code back out of this
    // text.
    rw.NR_ZLEC = asortP_->text() + u'/' + stn_.DataDok.toString(QStringLiteral("dd.MM.yyyy"));
    rw.DATA = dt_;
    rw.STANOWISKO = stn_.Stnwsk;
    rw.NR_TERM = stn_.TypStnwsk;
    rw.OPERATOR = st().DbUser;
    // On failure the fields stay as typed for another try.
    if (!issue(0)) return false;
    // Destination and produced assortment stay, so the next package joins the same document and
    // product.
    asort_->setText(QString());
    partia_->setText(QString());
    brutto_->setText(QString());
    lbAsort_->setText(QString());
    focus_ = Sp::None;
    moveTo(Sp::Asort);
    emitChanged();
    return true;
}

bool SpiceStation::Storno() {
    SetTrace(QStringLiteral("TfmRoPrz"), QStringLiteral("Storno"));
    // An empty list leaves nothing to reverse.
    if (listRow() < 0) return false;
    const qint64 klucz = list_.integer(QStringLiteral("KLUCZ"));
    TRekWaga& rw = stn_.RekWaga;
    // After InitQRW the record's amount is checked: zero or negative, as in an earlier reversal,
    // is not reversed.
    if (!ops_->InitQRW(klucz) || rw.ILOSC <= 0) return false;
    // The reversal repeats the weighing with negated amount and pieces: 2.5 becomes -2.5.
    rw.ILOSC = -rw.ILOSC;
    rw.SZTUKI = -rw.SZTUKI;
    rw.OPERATOR = st().DbUser;
    const bool ok = issue(klucz);
    if (!ok) {
        // The weighing being entered keeps the station's own values.
        rw.DOKAD = dokad_->text();
        rw.SKAD = stn_.par.MSKAD;
    }
    emitChanged();
    return ok;
}

bool SpiceStation::issue(qint64 reversed) {
    TRekWaga& rw = stn_.RekWaga;
    ops_->UstalTypy(rw);
    // UstalTypy is expected to fill RDOK; without a document type nothing is saved.
    if (rw.RDOK.isEmpty()) {
        ShowNotice(QStringLiteral("Nieustalony typ dokumentu"), kTeal);
        return false;
    }
    // Unit and group come from the current catalogue; an unknown assortment leaves both empty.
    const DataSet card = db_.Open(QStringLiteral("select jm,grupa from ") + KartasName(stn_) +
                                  QStringLiteral(" where asort=") + Q(rw.ASORT));
    rw.JM = card.isEmpty() ? QString() : card.str(QStringLiteral("JM"));
    rw.GRUPA = card.isEmpty() ? QString() : card.str(QStringLiteral("GRUPA"));
    SaveOptions o;
    o.wykaz = false;
    // A reversal keeps its row's document; the first issue of the day numbers the document.
    o.newDocument = reversed == 0 && docNeeded_;
    // Later issues of the day join the loaded document and its package; a reversal keeps the
    // number its record already holds.
    if (!o.newDocument && reversed == 0) {
        rw.NUMFAK = nrDok_;
        rw.NR_PACZKI = package_;
    }
    // For a reversal ILOSC is negative, so q is the amount taken back, e.g. 2.5.
    const double q = -rw.ILOSC;
    if (reversed != 0) {
        o.check = [this, reversed, q, &rw](QString& refusal) {
            // The reversed row is held until the end: two reversals of it meet here.
            if (!db_.OpenWrite(QStringLiteral("select klucz from wazenia where klucz=") +
                               QString::number(reversed) + QStringLiteral(" with lock")))
                return false;
            // Issues of 2.5 and 1.0 sum 3.5; reversing the 2.5 leaves 1.0, which passes; reversing
            // it again gives 1.0 - 2.5 < 0 and is refused.
            const double s = db_.ReadFloat(QStringLiteral("ILE"),
                                           QStringLiteral("select sum(ilosc) as ile from wazenia") +
                                               dayWhere(stn_, rw.DATA, rw.DOKAD) +
                                               QStringLiteral(" and asort=") + Q(rw.ASORT),
                                           0);
            if (RoundTo(3, s - q) < 0) {
                refusal = QStringLiteral("Nie można wystornować więcej niż było zważone");
                return false;
            }
            return true;
        };
    }
    // Reads rw by reference, so it writes the record's values as they are when the save runs it,
    // marking the inserted row with the produced code and the issue document's number, package and
    // date.
    o.afterInsert = [this, &rw](qint64 klucz) {
        return db_.RunSQL(QStringLiteral(" update wazenia set nr_zlec=") + Q(rw.NR_ZLEC) + u',' +
                          QStringLiteral("nr_rw=") + Q(rw.NUMFAK) + u',' + QStringLiteral("nr_paczki_rw=") +
                          IntLit(rw.NR_PACZKI) + u',' + QStringLiteral("data_rw=") + D(rw.DATA) +
                          QStringLiteral(" where klucz=") + QString::number(klucz));
    };
    const SaveResult r = ops_->ZapiszWazenie(o);
    // The report names what was not saved; the list and the loaded document stay as they were.
    if (!r.ok) {
        ReportSaveFailure(db_, stn_, rw, r, QStringLiteral("Rozchód nie został zapisany w bazie danych."));
        return false;
    }
    // The new number and package are kept so the day's later issues join them without another
    // query.
    if (o.newDocument) {
        nrDok_ = r.number;
        package_ = rw.NR_PACZKI;
        docNeeded_ = false;
        WriteHist(db_, stn_,
                  QStringLiteral("Przyprawy nowy dok: ") + r.number + u' ' + rw.SKAD +
                      QStringLiteral(" -> ") + rw.DOKAD);
    }
    WriteLog(stn_, (reversed ? QStringLiteral("Przyprawy storno: ") : QStringLiteral("Przyprawy zapis: ")) +
                       rw.NUMFAK + u' ' + rw.ASORT + u' ' + FloatLit(rw.ILOSC) + u' ' + rw.PARTIA + u' ' +
                       rw.NR_ZLEC);
    // With automatic taring the scale is tared after each save.
    if (stn_.par.WAGATAROWANIEAUTO) btnTaraClick();
    // Only the list is reloaded; the document is not looked up again.
    reopen();
    return true;
}

} // namespace wg
