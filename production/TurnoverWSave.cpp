// The internal turnover (W) station: the save, the reversal, the pair's assortment list and the
// orders panel.
#include "production/TurnoverW.h"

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
#include "ops/Save.h"
#include "ops/StationParams.h"
#include "production/SaveReport.h"

namespace wg {

// ---------------------------------------------------------------- quantity

void TurnoverWStation::BruttoExit() {
    // A text that does not parse becomes 0, with the default passed to StrToNum. The rounded value
    // goes to RekWaga.ILOSC, and the field shows it right-aligned in 10 characters, or nothing
    // when it is 0.
    const double q = RoundWeight(stn_, StrToNum(brutto_->text(), 0));
    stn_.RekWaga.ILOSC = q;
    brutto_->setText(q != 0 ? PadLeft(FormatWeight(stn_, q), 10) : QString());
}

void TurnoverWStation::pnlFBruttoClick() {
    // With the scale panel on, the typed gross is rounded and stored before focus returns to it.
    if (panels_.scaleOn) BruttoExit();
    moveTo(Fz::Brutto);
    emitChanged();
}

// ---------------------------------------------------------------- save

bool TurnoverWStation::WriteAsortExecute() {
    // A failed save still notifies the window, so fields and labels that writeAsort changed before
    // it stopped are redrawn.
    const bool ok = GuardSave([this] { return writeAsort(); },
                              QStringLiteral("Ważenie nie zostało zapisane w bazie danych."));
    if (!ok) emitChanged();
    return ok;
}

// Every check runs before the first stop, so the operator sees all problems in one notice. The
// steps that follow are: store a changed pair, check the issue block, fill and save the record,
// then clear the entry fields and reopen the lists.
bool TurnoverWStation::writeAsort() {
    StationContext& s = stn_;
    SetTrace(QStringLiteral("TfmRzb"), QStringLiteral("WriteAsortExecute"));
    TRekWaga& rw = s.RekWaga;
    QString errors, name;
    const QString code = codes_.asort->text().trimmed();
    if (code.isEmpty())
        errors += QStringLiteral("Nieustalony asortyment\r\n");
    else if (!codes_.readCard())
        errors += QStringLiteral("Brak odpowiednika w kartotece asortymentów\r\n");
    // An empty code adds the caller's own message. A known code puts its name in the field's
    // label. An unknown code adds the shared message. Dokąd is checked first, so its message comes
    // first.
    const auto direction = [&](Fz f, const QString& none) {
        if (text(f).isEmpty())
            errors += none;
        else if (dict_.NazwaKier(text(f), name))
            codes_.label(f)->setText(name);
        else
            errors += QStringLiteral("Brak odpowiednika w kartotece kierunków\r\n");
    };
    direction(Fz::Dokad, QStringLiteral("Nieustalony kierunek rozchodu\r\n"));
    direction(Fz::Skad, QStringLiteral("Nieustalony kierunek SKĄD\r\n"));
    // A container is no goods, as at the other stations.
    if (!code.isEmpty() && dict_.IsContainer(code))
        errors += QStringLiteral("Nie można wprowadzać pojemnika jako towar\r\n");

    // The gross field is rounded and stored in ILOSC before the record is filled and checked.
    BruttoExit();
    Wpisz2RW(stn_);
    rw.DATA = s.DataDok;
    ops_->UstalTypy(rw);
    // UstalTypy sets the record's types; an empty RDOK after it means no document type fits.
    if (rw.RDOK.isEmpty()) errors += QStringLiteral("Nieustalony typ dokumentu\r\n");
    const double q = rw.ILOSC;
    // 0 is always refused. A negative quantity is accepted only with NOCHECKW; for example -5
    // without it adds "Niedopuszczalna ilość: -5".
    if (q == 0)
        errors += QStringLiteral("Ciężar = 0");
    else if (q < 0 && !s.par.NOCHECKW)
        errors += QStringLiteral("Niedopuszczalna ilość: ") + FloatLit(q);
    // Nothing has been written at this point, not even a changed pair.
    if (!errors.isEmpty()) {
        ShowNotice(errors, kRed);
        emitChanged();
        return false;
    }

    // The pair typed but not yet left: its own document.
    if (codes_.skad->text() != s.par.MSKAD || codes_.dokad->text() != s.par.MDOKAD) {
        // Only the member of the pair that changed is stored in s.par and in the station
        // parameters. For example, with MSKAD A and MDOKAD B and fields A and C, only mdokad is
        // written. findDocument then looks up the new pair's document.
        for (Fz f : {Fz::Skad, Fz::Dokad}) {
            QString& stored = f == Fz::Skad ? s.par.MSKAD : s.par.MDOKAD;
            if (text(f) == stored) continue;
            stored = text(f);
            WriteStnParS(db_, stn_, f == Fz::Skad ? QStringLiteral("mskad") : QStringLiteral("mdokad"),
                         stored);
        }
        findDocument();
    }

    // The station's issue block, when it is set: not below the warehouse stock.
    const AsortCard& card = codes_.card();
    // A non-empty text from IssueBlock stops the save. A pair stored above stays stored.
    if (const QString block = dict_.IssueBlock(s, rw.ROBR, card.mag); !block.isEmpty()) {
        ShowNotice(block, kTeal);
        emitChanged();
        return false;
    }

    rw.JM = card.jm;
    rw.GRUPA = card.grupa;
    rw.PARTIA_WE = codes_.partiaWe->text();
    rw.STANOWISKO = s.Stnwsk;
    rw.NR_TERM = 10;
    rw.OPERATOR = st().DbUser;
    // noDoc_ is read before the save, so only a save that started a document clears it and shows
    // the new number.
    const bool newDoc = noDoc_;
    SaveOptions o;
    o.newDocument = newDoc;
    const SaveResult r = ops_->ZapiszWazenie(o);
    if (!r.ok) {
        // A weighing without a document number would be counted twice by the batch stock.
        ReportSaveFailure(db_, stn_, rw, r, QStringLiteral("Ważenie nie zostało zapisane w bazie danych."));
        emitChanged();
        return false;
    }
    WriteLog(stn_, QStringLiteral("Obrót W zapis: ") + rw.NUMFAK + u' ' + rw.ASORT + u' ' +
                       FloatLit(rw.ILOSC) + u' ' + rw.PARTIA);
    if (newDoc) {
        // Later saves of the pair add to this document instead of starting another.
        noDoc_ = false;
        nrDok_->setText(r.number);
    }
    codes_.asort->setText(QString());
    brutto_->setText(QString());
    codes_.partia->setText(QString());
    codes_.lbAsort->setText(QString());
    // After the first saved weighing the date cannot be changed, so all weighings stay on one
    // document date.
    panels_.dateEnabled = false;
    dateLocked_ = true;
    lists_.openWeighings(dt_);
    reopenLists();
    // focus_ is cleared first, so moveTo starts from no field when it goes to the assortment.
    focus_ = Fz::None;
    moveTo(Fz::Asort);
    emitChanged();
    return true;
}

// ---------------------------------------------------------------- reversal and removal

bool TurnoverWStation::btnStornoClick() {
    bool done = false;
    // The action follows the focused grid: a weighing is reversed, an assortment leaves the pair's
    // list, and any other grid does nothing and returns false.
    if (grid_ == Fz::WeighGrid)
        done = reverse();
    else if (grid_ == Fz::AsortList)
        done = removeAsort();
    emitChanged();
    return done;
}

bool TurnoverWStation::reverse() {
    const DataSet& w = lists_.weighings();
    // Without a selected row, or when its quantity is 0 or below, nothing is reversed.
    if (TurnoverWLists::row(w) < 0 || w.number(QStringLiteral("ILOSC")) <= 0) return false;
    const qint64 klucz = w.integer(QStringLiteral("KLUCZ"));
    // The reversal works on a record of its own: the weighing being entered stays as it is.
    TRekWaga rec;
    // The station operations are built over rec, not over s.RekWaga, so a half-typed weighing
    // survives the reversal.
    StationOps ops(db_, stn_, rec);
    const SaveResult r = ops.Storno(klucz);
    // "Storno niedozwolone" is neither shown nor logged and returns false. Other errors are shown
    // in red and logged on one line, with newlines turned into spaces.
    if (!r.ok && r.error != QLatin1String("Storno niedozwolone")) {
        ShowNotice(FailedSaveText(r, QStringLiteral("Storno nie zostało zapisane w bazie danych.")), kRed);
        WriteLog(stn_, QStringLiteral("Storno nieudane: ") + QString(r.error).replace(u'\n', u' '));
    } else if (r.ok) {
        WriteLog(stn_,
                 QStringLiteral("Storno: ") + rec.NUMFAK + u' ' + rec.ASORT + u' ' + FloatLit(rec.ILOSC));
        lists_.openWeighings(dt_);
    }
    return r.ok;
}

// The selected assortment leaves the stored pair's list. The lists are reopened even on failure,
// and the Storno button hides once the list is empty.
bool TurnoverWStation::removeAsort() {
    const DataSet& a = lists_.asort();
    if (TurnoverWLists::row(a) < 0) return false;
    const QString asort = a.str(QStringLiteral("ASORT")).trimmed();
    const bool ok = ops_->UsunZWykazuR(stn_.par.MSKAD, stn_.par.MDOKAD, asort);
    if (!ok) ShowDbError(QStringLiteral("Asortyment nie został usunięty z wykazu."), db_.LastError);
    reopenLists();
    panels_.stornoVisible = !lists_.asort().isEmpty();
    return ok;
}

// ---------------------------------------------------------------- lists

void TurnoverWStation::selectRow(Fz grid, int row) {
    DataSet* d = lists_.grid(grid);
    // Unknown grids and rows outside 0 to recordCount-1 are ignored.
    if (!d || row < 0 || row >= d->recordCount()) return;
    d->moveTo(row);
    emitChanged();
}

void TurnoverWStation::chooseListRow(Fz grid) {
    DataSet* d = lists_.grid(grid);
    if (!d || d->isEmpty()) return;
    // A source or destination list row fills that field and its label. An assortment row fills the
    // code, name and incoming batch, reads the card and proposes a batch.
    if (grid == Fz::SkadList || grid == Fz::DokadList) {
        const Fz f = grid == Fz::SkadList ? Fz::Skad : Fz::Dokad;
        field(f)->setText(d->str(f == Fz::Skad ? QStringLiteral("SKAD") : QStringLiteral("DOKAD")).trimmed());
        codes_.label(f)->setText(d->str(QStringLiteral("NAZWA")).trimmed());
        moveTo(f);
    } else if (grid == Fz::AsortList) {
        codes_.asort->setText(d->str(QStringLiteral("ASORT")).trimmed());
        codes_.lbAsort->setText(d->str(QStringLiteral("NAZWA")).trimmed());
        codes_.partiaWe->setText(d->str(QStringLiteral("PARTIA_WE")).trimmed());
        stn_.RekWaga.ASORT = codes_.asort->text();
        codes_.readCard();
        proposeBatch();
        moveTo(Fz::Asort);
    }
    emitChanged();
}

// ---------------------------------------------------------------- orders

OrderFilter TurnoverWStation::orderFilter() const {
    // Only zlecSkad and zlecDokad reach the filter, so "all" works by clearing those two.
    OrderFilter f;
    f.skad = panels_.zlecSkad;
    f.dokad = panels_.zlecDokad;
    f.skadCode = codes_.skad->text();
    f.dokadCode = codes_.dokad->text();
    f.number = nrZlec_->text().trimmed();
    return f;
}

void TurnoverWStation::showOrders() {
    lists_.openOrders(orderFilter());
    panels_.itemsShown = false;
    moveTo(Fz::ZlecGrid);
    emitChanged();
}

// The order's number goes into the number field first, so the items are opened with the filter
// that contains it.
void TurnoverWStation::chooseOrder() {
    const DataSet& z = lists_.orders();
    if (z.isEmpty()) return;
    nrZlec_->setText(z.str(QStringLiteral("NR_ZLEC")).trimmed());
    lists_.openItems(orderFilter());
    panels_.itemsShown = true;
    moveTo(Fz::ZlecPozGrid);
    emitChanged();
}

void TurnoverWStation::chooseItem() {
    const DataSet& p = lists_.items();
    if (p.isEmpty()) return;
    codes_.asort->setText(p.str(QStringLiteral("ASORT")).trimmed());
    moveTo(Fz::Asort);
    emitChanged();
}

// The level on screen (orders or the items of one) is reopened with the current switches.
void TurnoverWStation::reloadOrders() {
    if (panels_.itemsShown)
        lists_.openItems(orderFilter());
    else
        lists_.openOrders(orderFilter());
    emitChanged();
}

void TurnoverWStation::setZlecSkad(bool on) {
    panels_.zlecSkad = on;
    // Turning a source or destination condition on clears "all"; turning it off leaves the other
    // switches as they are.
    if (on) panels_.zlecAll = false;
    reloadOrders();
}

void TurnoverWStation::setZlecDokad(bool on) {
    panels_.zlecDokad = on;
    if (on) panels_.zlecAll = false;
    reloadOrders();
}

void TurnoverWStation::setZlecAll(bool on) {
    panels_.zlecAll = on;
    // Turning "all" on clears both conditions, so the filter then has neither.
    if (on) panels_.zlecSkad = panels_.zlecDokad = false;
    reloadOrders();
}

} // namespace wg
