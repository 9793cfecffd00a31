// The issue-to-cutting station: the list of parts not yet issued and the issue of one of them.
#include "production/Cutting.h"

#include "core/Dates.h"
#include "core/Literals.h"
#include "core/Log.h"
#include "core/Notice.h"
#include "core/Records.h"
#include "core/State.h"
#include "core/Station.h"
#include "core/StationContext.h"
#include "db/Query.h"
#include "ops/Save.h"
#include "ops/Weighing.h"
#include "production/SaveReport.h"

namespace wg {

// ops_ is built on the same database and context, so its operations work on this station's record
// and parameters.
CuttingStation::CuttingStation(Tdm& db, StationContext& stn, QObject* parent)
    : QObject(parent), db_(db), stn_(stn), ops_(std::make_unique<StationOps>(db, stn)) {}

CuttingStation::~CuttingStation() = default;

// Any kind other than 2 is captioned as pork.
QString CuttingStation::meatCaption() const {
    return meat_ == 2 ? QStringLiteral(" Rozbiór ćwierci wołowych ")
                      : QStringLiteral(" Rozbiór półtusz wieprzowych ");
}

QString CuttingStation::hint() const {
    // Only the search field and the list have their own hints; the date and no focus show the F1
    // hint.
    switch (focus_) {
    case Cz::Search:
        return QStringLiteral(" [ Zatwierdzenie wyszukiwania: Enter ]  ");
    case Cz::Grid:
        return QStringLiteral(" [ Zatwierdzenie rozchodu: Enter ] ");
    default:
        return QStringLiteral("[ Zmień rodzaj mięsa: F1 ]   ");
    }
}

void CuttingStation::FormShow() {
    SetTrace(QStringLiteral("TfmRzch"), QStringLiteral("FormShow"));
    // Opening always starts on beef and forgets every RW document begun before, so the first issue
    // after a reopening numbers a new document.
    meat_ = 2;
    rw_.clear();
    search_.clear();
    // The production date is the RW's date, its number's and its year tables'.
    dt_ = stn_.DataPracy.isValid() ? stn_.DataPracy : QDate::currentDate();
    stn_.DataDok = dt_;
    // The list and the issue read the card table for this date, so the context's table is moved
    // along with the date.
    stn_.KartasCurrent = KartasName(stn_, dt_);
    reopen();
    WriteLog(stn_, QStringLiteral("Rozbiór: stanowisko ") + stn_.Stnwsk + QStringLiteral(" otwarte"));
    focus_ = Cz::Grid;
    emitChanged();
}

void CuttingStation::FormClose() {
    WriteLog(stn_, QStringLiteral("Rozbiór: stanowisko ") + stn_.Stnwsk + QStringLiteral(" zamknięte"));
}

void CuttingStation::btnExitClick() {
    if (closeWindow) closeWindow();
}

void CuttingStation::reopen() {
    // The search is appended as a ready SQL fragment. Rows come from every station and day; only
    // those of the meat kind that carry no issue date yet are listed. The left joins keep a
    // weighing whose supplier or card row is missing, with empty names.
    list_ = db_.Open(QStringLiteral("select w.klucz,w.nr_tatu,w.ilosc,w.asort,a.jm,a.grupa,w.kod,k.nazwa as "
                                    "nazwa_ktrh,a.nazwa as nazwa_as from wazenia w  left join kartod k on "
                                    "k.kod=w.kod  left join ") +
                     KartasName(stn_, dt_) + QStringLiteral(" a on a.asort=w.asort  where w.nr_term=") +
                     IntLit(meat_) + QStringLiteral(" and w.data_rw is null ") + search_ +
                     QStringLiteral(" order by w.klucz"));
    // The version changes on each reload, so the window knows to rebuild its grid even when the
    // row count stays the same.
    ++version_;
}

void CuttingStation::selectRow(int row) {
    // An out-of-range row leaves the cursor where it was, but the window is still refreshed.
    if (row >= 0 && row < list_.recordCount()) list_.moveTo(row);
    emitChanged();
}

void CuttingStation::setFocus(Cz f) {
    focus_ = f;
    emitChanged();
}

void CuttingStation::dtChange(const QDate& d) {
    // A repeated or invalid date changes nothing and keeps the current RW document.
    if (!d.isValid() || d == dt_) return;
    dt_ = d;
    stn_.DataDok = d;
    stn_.KartasCurrent = KartasName(stn_, d);
    // Another date is another RW document.
    rw_.clear();
    reopen();
    emitChanged();
}

void CuttingStation::btnDtClick(int tag) {
    // Tag 0 means today; any other tag is a day offset from the shown date. For example, -1 on a
    // shown date three days back gives four days back.
    dtChange(tag == 0 ? QDate::currentDate() : dt_.addDays(tag));
}

void CuttingStation::btnRodzClick() {
    // The other meat kind; its RW document, when one was begun, continues. The station keeps its
    // own kind and parameters: the issue goes from its source to its destination either way.
    meat_ = meat_ == 2 ? 3 : 2;
    // rw_ is keyed by meat kind, so switching back picks up the other kind's document where it
    // stopped.
    reopen();
    emitChanged();
}

void CuttingStation::applySearch() {
    // The search applies only while the list has rows.
    if (list_.isEmpty()) return;
    search_ = searchText_.isEmpty() ? QString()
                                    : QStringLiteral(" and w.nr_tatu like ") + Q(u'%' + searchText_ + u'%');
    reopen();
    focus_ = Cz::Grid;
    emitChanged();
}

void CuttingStation::showReading(const QString& text) {
    // The reading is only shown: the issue uses the stored weight.
    weight_ = text;
    emitChanged();
}

bool CuttingStation::key(int k, Qt::KeyboardModifiers mods) {
    if ((mods & Qt::ControlModifier) && k == Qt::Key_C) {
        setFocus(Cz::Dt);
        return true;
    }
    switch (k) {
    case Qt::Key_F1:
        btnRodzClick();
        return true;
    case Qt::Key_F2:
        setFocus(Cz::Search);
        return true;
    case Qt::Key_F3:
        setFocus(Cz::Grid);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter is consumed in every focus, even when it does nothing there; Escape and other keys
        // go back to the window.
        if (focus_ == Cz::Grid && !list_.isEmpty())
            Confirm();
        else if (focus_ == Cz::Search)
            applySearch();
        return true;
    case Qt::Key_Escape:
        return false;
    default:
        return false;
    }
}

SaveResult IssueToCutting(StationOps& ops, qint64 klucz, const QDate& date, CuttingDoc& doc) {
    SaveResult refused;
    refused.refused = true;
    TRekWaga& rw = ops.rw();
    // InitQRW loads the stored weighing into the ops record; false means its key is no longer
    // found.
    if (!ops.InitQRW(klucz)) {
        refused.error = QStringLiteral("Tej pozycji nie ma już w bazie");
        return refused;
    }
    // The part leaves with its own weight, the one it was bought with.
    if (rw.ILOSC <= 0) {
        refused.error = QStringLiteral("Nie można wydać pozycji o ciężarze ") + FloatLit(rw.ILOSC) +
                        QStringLiteral(" kg");
        return refused;
    }
    StationContext& stn = ops.station();
    Tdm& db = ops.db();
    rw.DATA = date;
    rw.SKAD = stn.par.MSKAD;
    rw.DOKAD = stn.par.MDOKAD;
    ops.UstalTypy(rw);
    // The unit and group are read again from the card table of the issue date, and left blank when
    // the assortment is not in that table.
    const DataSet card = db.Open(QStringLiteral("select jm,grupa from ") + KartasName(stn, date) +
                                 QStringLiteral(" where asort=") + Q(rw.ASORT));
    rw.JM = card.isEmpty() ? QString() : card.str(QStringLiteral("JM"));
    rw.GRUPA = card.isEmpty() ? QString() : card.str(QStringLiteral("GRUPA"));
    SaveOptions o;
    o.wykaz = false;
    // An empty number means the kind's first issue, which creates the document; later issues go
    // into the same number and package.
    o.newDocument = doc.number.isEmpty();
    if (!o.newDocument) {
        rw.NUMFAK = doc.number;
        rw.NR_PACZKI = doc.package;
    }
    // rw is captured by reference, so the stamp takes the number and package as they stand when
    // the save runs the row write, not when the lambda is built.
    o.writeRow = [&db, &rw, klucz, date](QString& refusal) {
        // Only a part not issued yet: of two stations issuing it at once one wins, the other is told.
        const int n = db.RunCount(QStringLiteral(" update wazenia set nr_rw=") + Q(rw.NUMFAK) + u',' +
                                  QStringLiteral("nr_paczki_rw=") + IntLit(rw.NR_PACZKI) + u',' +
                                  QStringLiteral("data_rw=") + D(date) + QStringLiteral(" where klucz=") +
                                  QString::number(klucz) + QStringLiteral(" and data_rw is null"));
        if (n == 0) refusal = QStringLiteral("Ta pozycja została już wydana do rozbioru");
        return n > 0;
    };
    const SaveResult r = ops.ZapiszWazenie(o);
    // Only the first successful issue fills doc, so a refused first issue leaves the next one
    // still creating a document.
    if (r.ok && o.newDocument) doc = {r.number, rw.NR_PACZKI};
    return r;
}

bool CuttingStation::Confirm() {
    SetTrace(QStringLiteral("TfmRzch"), QStringLiteral("Rozchod"));
    // Without a selected row nothing is issued.
    if (listRow() < 0) return false;
    TRekWaga& rw = stn_.RekWaga;
    // operator[] adds an empty document on the kind's first use, which is what makes
    // IssueToCutting create one.
    CuttingDoc& doc = rw_[meat_];
    const SaveResult r = IssueToCutting(*ops_, list_.integer(QStringLiteral("KLUCZ")), dt_, doc);
    if (!r.ok) {
        ReportSaveFailure(db_, stn_, rw, r, QStringLiteral("Rozchód nie został zapisany w bazie danych."));
        // The list is reloaded after a failure too, because a refused part may have been issued
        // elsewhere or removed.
        reopen();
        emitChanged();
        return false;
    }
    WriteLog(stn_, QStringLiteral("Rozbiór: ") + rw.NUMFAK + u' ' + rw.ASORT + u' ' + rw.NR_TATU + u' ' +
                       FloatLit(rw.ILOSC));
    const int row = listRow();
    reopen();
    // The cursor stays at the same position. When the issued part was the last row, qMin moves it
    // to the new last row.
    if (!list_.isEmpty()) list_.moveTo(qMin(row, list_.recordCount() - 1));
    emitChanged();
    return true;
}

} // namespace wg
