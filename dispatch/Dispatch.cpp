// The dispatch station: fields, keys, keypad, the day and warehouse, opening and leaving documents.
#include "dispatch/Dispatch.h"

#include "core/Dates.h"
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
#include "ops/Refresh.h"
#include "ops/Weighing.h"
#include "scale/ScaleLoop.h"

#include <QTimer>

namespace wg {

namespace {
// This notice is shown by pnlZamowClick and btnNewDokClick when no issuing warehouse is set.
const QString kNoWarehouse = QStringLiteral("Nieustalony magazyn wydający\r\nWykaz magazynów jest w menu "
                                            "kontekstowym \r\n(prawy przycisk myszy)\r\n na polu Mag.");
// Each call makes a new field, so every member below gets its own instance.
std::shared_ptr<PlainField> plain() {
    return std::make_shared<PlainField>();
}
} // namespace

DispatchStation::DispatchStation(Tdm& db, StationContext& stn, scale::ScaleLoop* loop, QObject* parent)
    : QObject(parent), db_(db), stn_(stn), loop_(loop), wd_(db, stn), ops_(wd_.ops()), kod_(plain()),
      lbKod_(plain()), asort_(plain()), lbAsort_(plain()), brutto_(plain()), netto_(plain()), tara_(plain()),
      partia_(plain()), nrDok_(plain()), suma_(plain()), zamowQty_(plain()), asortZm_(plain()),
      nettoZm_(plain()), partiaZm_(plain()), cenaZm_(plain()), dtField_(plain()), btnWaga_(plain()) {
    // The 5 ms poll timer is only created and connected here, not started; FormClose stops it.
    poll_ = new QTimer(this);
    poll_->setInterval(5);
    connect(poll_, &QTimer::timeout, this, &DispatchStation::pollStability);
    // The screen's fields are the station's bindings: the shared routines and the reading loop
    // write the weight into Brutto and compute the net from it.
    ScreenBindings& b = stn_.Bindings;
    // The destructor clears these bindings again and nulls the three callbacks, so shared routines
    // never reach a destroyed station.
    b.clearEntries();
    b.Kod = kod_;
    b.lbKod = lbKod_;
    b.Asort = asort_;
    b.lbAsort = lbAsort_;
    b.Brutto = brutto_;
    // Brutto and edWaga are the same field, so a weight written to either one shows in both.
    b.edWaga = brutto_;
    b.Tara = tara_;
    b.Netto = netto_;
    b.Partia = partia_;
    b.NrDok = nrDok_;
    b.Data = dtField_;
    b.btnWaga = btnWaga_;
    b.WriteAsort = [this] { WriteAsortExecute(); };
    b.OpenCloseDoc = [this] { OpenCLoseDokExecute(); };
    b.CountUnweighed = [this] { recount(); };
    // The picked day's year: its tables are checked and its procedures brought up to date (created
    // or replaced by the administrator when missing or outdated, checked for anyone else); a year
    // that cannot be worked on leaves the day as it was.
    prepareYear = [this](int year) {
        Refresh r(db_, &stn_);
        if (r.ProcRoczne(year)) return true;
        // The notice lists each reported problem, separated by blank lines, or falls back to a
        // generic message naming the year.
        ShowNotice(r.problems().isEmpty()
                       ? QStringLiteral("Nie można przygotować bazy danych na rok ") + QString::number(year)
                       : r.problems().join(QStringLiteral("\r\n\r\n")),
                   kRed);
        return false;
    };
    // Without a reading loop, toggleScale stays empty. FormShow then takes AktywnaWaga as the
    // scale state, and Ctrl+W only returns focus.
    if (loop_) {
        toggleScale = [this] { return loop_->ToggleReading(); };
        connect(loop_, &scale::ScaleLoop::reading, this, [this](double, bool, const QString& t, quint64) {
            showReading(t);
            emitChanged();
        });
        connect(loop_, &scale::ScaleLoop::readingSwitched, this, [this](bool on) { setScaleOn(on); });
        // A failed reading clears the gross and net fields, so no stale weight remains shown, and
        // marks the scale off.
        connect(loop_, &scale::ScaleLoop::readingFailed, this, [this](const QString& m) {
            ShowNotice(m, kRed);
            brutto_->setText({});
            netto_->setText({});
            setScaleOn(false);
        });
    }
}

DispatchStation::~DispatchStation() {
    stn_.Bindings.clearEntries();
    stn_.Bindings.WriteAsort = stn_.Bindings.OpenCloseDoc = stn_.Bindings.CountUnweighed = nullptr;
}

// ---------------------------------------------------------------- lifecycle

void DispatchStation::FormShow() {
    SetTrace(QStringLiteral("TfmWDL"), QStringLiteral("FormShow"));
    // Everything shown and the order flags are reset before the day is set. Order matters here:
    // dtChange ignores the day while orderSelected_ is still true.
    stn_.trybSkanowania = false;
    partia_->setText({});
    for (const auto& f : {tara_, suma_, brutto_, netto_, nrDok_, lbKod_, lbAsort_})
        f->setText({});
    info_.clear();
    wd_.forgetRoute();
    orderSelected_ = docOpen_ = false;
    // Without container-code SQL the container mode is forced to 0, so the closing window never
    // offers the container panel.
    if (st().plant.KodyPojemSql.isEmpty()) stn_.par.MWDPOJEM = 0;
    if (stn_.Stnwsk.isEmpty() && messageBox)
        messageBox(QStringLiteral("Nieustalony kod stanowiska wagowego"));
    dtChange(stn_.DataPracy.isValid() ? stn_.DataPracy : QDate::currentDate());
    SetButtons(false);
    LogStationSettings(stn_);
    // The toggle runs once: the loaded settings leave it so that reading goes on when the station
    // works with a scale and stays off otherwise.
    panels_.scaleOn = toggleScale ? toggleScale() : bool(stn_.AktywnaWaga);
    emitChanged();
}

bool DispatchStation::FormCloseQuery() {
    // Closing is refused only for an open document in edit mode that has at least one weighing;
    // viewed or empty documents can be left.
    if (docOpen_ && editMode_ && positions_ > 0) {
        ShowNotice(QStringLiteral("Zamknij aktywny dokument"), kTeal);
        return false;
    }
    stn_.AktywnaWaga = false;
    return true;
}

void DispatchStation::FormClose() {
    poll_->stop();
    wd_.closeOrder();
    WriteLog(stn_, QStringLiteral("TfmWDL Koniec pracy"));
}

// ---------------------------------------------------------------- fields

FieldRef DispatchStation::field(Wd f) const {
    // Views and None have no field, so they give nullptr; text and setText check for that.
    switch (f) {
    case Wd::Kod:
        return kod_;
    case Wd::Asort:
        return asort_;
    case Wd::Brutto:
        return brutto_;
    case Wd::Netto:
        return netto_;
    case Wd::Partia:
        return partia_;
    case Wd::AsortZm:
        return asortZm_;
    case Wd::NettoZm:
        return nettoZm_;
    case Wd::PartiaZm:
        return partiaZm_;
    case Wd::CenaZm:
        return cenaZm_;
    case Wd::Dt:
        return dtField_;
    default:
        return nullptr;
    }
}

QString DispatchStation::text(Wd f) const {
    const FieldRef r = field(f);
    return r ? r->text() : QString();
}

void DispatchStation::setText(Wd f, const QString& t) {
    const FieldRef r = field(f);
    if (!r) return;
    // Goods codes are stored in upper case; a gross weight typed in is also passed through
    // showReading, as a scale reading is.
    r->setText(f == Wd::Asort || f == Wd::AsortZm ? t.toUpper() : t);
    if (f == Wd::Brutto) showReading(t);
    emitChanged();
}

void DispatchStation::setTara(const QString& t) {
    tara_->setText(t);
    NadwazkaExit(stn_);
    emitChanged();
}

QString DispatchStation::magCaption() const {
    return QStringLiteral("Mag.") + stn_.par.MMAGAZYN;
}

bool DispatchStation::askUser(const QString& text, const QString& caption) {
    // Without an ask handler, the question goes to ShowNotice with its third argument set.
    if (ask) return ask(text, caption);
    return ShowNotice(text, kTeal, true);
}

// ---------------------------------------------------------------- focus

void DispatchStation::moveTo(Wd f) {
    // Leaving the old field runs first, so leaving Asort can look up the goods and their batches
    // before the new field is entered.
    if (focus_ == f) return;
    const Wd old = focus_;
    focus_ = f;
    lbeExit(old);
    lbeEnter(f);
}

void DispatchStation::setFocus(Wd f) {
    moveTo(f);
    emitChanged();
}

void DispatchStation::returnFocus() {
    // editing_ survives only while typing_ is set; keypadEnter sets it around this call so that
    // tag_ and editing_ still name the field.
    if (editing_ != Wd::None) moveTo(editing_);
    if (!typing_) editing_ = Wd::None;
}

void DispatchStation::lbeEnter(Wd f) {
    // Grid focus only picks the active grid, even when the document is only being viewed.
    if (f == Wd::Lines || f == Wd::Weighings) {
        activeGrid_ = f == Wd::Lines ? 1 : 0;
        return;
    }
    // Field editing is prepared only in edit mode or for a hand document; otherwise tag_ and the
    // keypad target stay as they were.
    if (!editMode_ && !handDoc_) return;
    switch (f) {
    case Wd::Kod:
        tag_ = kTagKod;
        break;
    case Wd::Asort:
        tag_ = kTagAsort;
        asortAtEntry_ = asort_->text();
        break;
    case Wd::Brutto:
        tag_ = kTagBrutto;
        break;
    case Wd::Netto:
        tag_ = kTagNetto;
        break;
    case Wd::AsortZm:
        tag_ = kTagAsort2;
        break;
    default:
        return;
    }
    editing_ = f;
    stn_.Bindings.PickList = rEditIni(tag_);
    keypadTarget_ = field(f);
    // Pick-list fields start with their whole text selected, so the first key replaces it. Brutto
    // keeps its trimmed text and appends to it.
    if (f == Wd::Kod || f == Wd::Asort || f == Wd::AsortZm) {
        typing_ = false;
        pnl_.clear();
        keypadStart_ = keypadTarget_->text();
        selected_ = true;
        panels_.wykazVisible = true;
        panels_.wykazCaption = QStringLiteral("   ") + stn_.Bindings.PickList.Title;
    } else if (f == Wd::Brutto) {
        keypadStart_ = brutto_->text().trimmed();
        selected_ = false;
    }
}

void DispatchStation::lbeExit(Wd f) {
    // Only leaving Kod or Asort has effects; leaving other fields does nothing.
    if (f != Wd::Kod && f != Wd::Asort) return;
    panels_.wykazVisible = handDoc_ || orderSelected_;
    if (f == Wd::Asort && docOpen_) {
        const QString a = asort_->text().trimmed();
        // An empty code leaves RekWaga.ASORT and the goods label unchanged.
        if (a.isEmpty()) return;
        stn_.RekWaga.ASORT = a;
        if (ops_.NazwaAsort(a)) {
            lbAsort_->setText(QStringLiteral("( ") + ops_.cur.jm + QStringLiteral(" ) ") + ops_.cur.nazwa);
            panels_.lbAsortRed = false;
            // Batches are picked again when the code changed since entry or no batch is set.
            // Example: entered as "ABC", left as "ABD", so FunPartie runs.
            if (a != asortAtEntry_ || partia_->text().isEmpty()) FunPartie();
        } else {
            lbAsort_->setText(QStringLiteral("Brak odpowiednika w kartotece"));
            panels_.lbAsortRed = true;
        }
    }
}

// ---------------------------------------------------------------- keys

bool DispatchStation::key(int k, Qt::KeyboardModifiers mods) {
    if (busy_) {
        // A save is running: its keys are not taken twice.
        return k == Qt::Key_Return || k == Qt::Key_Enter || (k == Qt::Key_Z && (mods & Qt::ControlModifier));
    }
    // The correction panel gets keys first, then the form shortcuts, and only then does Enter go
    // to the focused field.
    if (panels_.correction && correctionKey(k)) return true;
    if (formKey(k, mods)) return true;
    if (k == Qt::Key_Return || k == Qt::Key_Enter) return fieldKey(k);
    if (k == Qt::Key_Escape) {
        if (panels_.newDokEntry) {
            aBackNewDokExecute();
            return true;
        }
        if (focus_ == Wd::Brutto) {
            setFocus(Wd::Asort);
            return true;
        }
    }
    if (k == Qt::Key_Up && focus_ == Wd::Brutto) {
        setFocus(Wd::Asort);
        return true;
    }
    if (k == Qt::Key_Delete && focus_ == Wd::Weighings) return btnStornoClick() || true;
    return false;
}

bool DispatchStation::formKey(int k, Qt::KeyboardModifiers mods) {
    // Every listed Ctrl combination reports the key as handled even when its condition fails.
    // Ctrl+Enter and Ctrl+E are swallowed without doing anything.
    if (mods & Qt::ControlModifier) {
        switch (k) {
        case Qt::Key_C:
            if (panels_.zamowEnabled) setFocus(Wd::Dt);
            return true;
        case Qt::Key_D:
            if (orderSelected_) btnDrEtyClick();
            return true;
        case Qt::Key_P:
            if (orderSelected_ && editMode_) NewPojem();
            return true;
        case Qt::Key_Q:
            if (closeWindow) closeWindow();
            return true;
        case Qt::Key_W:
            if (toggleScale) setScaleOn(toggleScale());
            returnFocus();
            emitChanged();
            return true;
        case Qt::Key_Z:
            if (panels_.zapiszEnabled) WriteAsortExecute();
            return true;
        case Qt::Key_F7:
            FunPartie();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_E:
            return true;
        default:
            return false;
        }
    }
    switch (k) {
    case Qt::Key_F1:
        if (!docOpen_ && warehouseMenu) warehouseMenu();
        return true;
    case Qt::Key_F3:
        if (orderSelected_ && panels_.asortEnabled) setFocus(Wd::Asort);
        return true;
    case Qt::Key_F4:
        lookup(tag_, {});
        return true;
    case Qt::Key_F5:
        Pnl8Click();
        return true;
    case Qt::Key_F6:
        if (orderSelected_) setFocus(panels_.linesView ? Wd::Lines : Wd::Weighings);
        return true;
    case Qt::Key_F7:
        if (orderSelected_ && panels_.asortEnabled) FunPartie();
        return true;
    case Qt::Key_F8:
        // F8 starts a new hand document when that button is shown; otherwise it backs out of the
        // entry.
        if (panels_.newDokVisible)
            btnNewDokClick();
        else
            aBackNewDokExecute();
        return true;
    case Qt::Key_F10:
        pnlZamowClick();
        return true;
    case Qt::Key_F11:
        OpenCLoseDokExecute();
        return true;
    case Qt::Key_F12:
        aSkanExecute();
        return true;
    default:
        return false;
    }
}

// Enter on the order lines saves just as Enter on Brutto does; on Partia it only returns focus.
bool DispatchStation::fieldKey(int) {
    switch (focus_) {
    case Wd::Kod:
        confirmCustomer();
        return true;
    case Wd::Asort:
        confirmAsort();
        return true;
    case Wd::Brutto:
        WriteAsortExecute();
        return true;
    case Wd::Lines:
        WriteAsortExecute();
        return true;
    case Wd::Partia:
        returnFocus();
        emitChanged();
        return true;
    default:
        return false;
    }
}

void DispatchStation::lookup(int tag, const QString& text) {
    // Lists open only for the customer and the two goods tags, and only with an openList handler.
    // Empty text opens the list without a filter.
    if (!openList || (tag != kTagKod && tag != kTagAsort && tag != kTagAsort2)) return;
    const TREdit p = rEditIni(tag);
    openList(tag, text.isEmpty() ? QString() : SearchFilter(text), QStringLiteral("   ") + p.Title);
}

// ---------------------------------------------------------------- keypad

void DispatchStation::keypad(const QString& caption) {
    if (!keypadTarget_) return;
    // The whole text is selected when the field is entered: the first key replaces it.
    keypadTarget_->setText(selected_ ? caption : keypadTarget_->text() + caption);
    selected_ = false;
    pnl_ = keypadTarget_->text();
    emitChanged();
}

void DispatchStation::keypadBackspace() {
    if (!keypadTarget_) return;
    selected_ = false;
    keypadTarget_->setText(DropLast(keypadTarget_->text(), 1));
    pnl_ = keypadTarget_->text();
    emitChanged();
}

void DispatchStation::keypadClear() {
    if (!keypadTarget_) return;
    keypadTarget_->setText({});
    pnl_.clear();
    emitChanged();
}

void DispatchStation::keypadAbort() {
    if (!keypadTarget_) return;
    // Aborting restores the text the field had when it was entered.
    keypadTarget_->setText(keypadStart_);
    pnl_.clear();
    typing_ = false;
    returnFocus();
    emitChanged();
}

void DispatchStation::keypadEnter() {
    if (!keypadTarget_) return;
    // typing_ is held across returnFocus so that editing_ is kept, then cleared before tag_
    // chooses the confirming action.
    typing_ = true;
    returnFocus();
    typing_ = false;
    switch (tag_) {
    case kTagKod:
        confirmCustomer();
        break;
    case kTagAsort:
        confirmAsort();
        break;
    case kTagBrutto:
        WriteAsortExecute();
        break;
    default:
        break;
    }
    emitChanged();
}

// ---------------------------------------------------------------- day and warehouse

void DispatchStation::dtChange(const QDate& d) {
    // The day cannot change while an order is selected; an invalid date is ignored.
    if (!d.isValid() || orderSelected_) return;
    // The change is logged before the year check, so a day that is then refused is logged too.
    if (d != stn_.DataDok)
        WriteHist(db_, stn_,
                  QStringLiteral("dtChange ") + stn_.DataDok.toString(QStringLiteral("dd.MM.yyyy")) +
                      QStringLiteral(" -> ") + d.toString(QStringLiteral("dd.MM.yyyy")));
    if (prepareYear && !prepareYear(d.year())) {
        // A refused year puts the field back to dt_, the last accepted day, and changes nothing
        // else.
        dtField_->setDate(dt_);
        emitChanged();
        return;
    }
    dt_ = d;
    dtField_->setDate(d);
    stn_.DataDok = d;
    stn_.KartasCurrent = KartasName(stn_, d);
    lbDz_ = u' ' + WeekdayName(0, d) + u' ';
    wd_.OpenTrasy(d);
    emitChanged();
}

void DispatchStation::btnDtClick(int tag) {
    // Tag 0 jumps to today; any other tag is a day offset from the shown day, for example -1 for
    // the previous day.
    dtChange(tag == 0 ? QDate::currentDate() : dt_.addDays(tag));
}

QStringList DispatchStation::warehouses(bool byName) {
    QStringList items;
    DataSet d =
        db_.Open(QStringLiteral("select kierunek,nazwa from kierunki where wsk=") + Q(QStringLiteral("M")) +
                 QStringLiteral(" order by ") + (byName ? QStringLiteral("2") : QStringLiteral("1")));
    for (d.first(); !d.eof(); d.next())
        items << PadLeft(d.str(QStringLiteral("KIERUNEK")).trimmed(), 4) + QStringLiteral("    ") +
                     d.str(QStringLiteral("NAZWA")).trimmed().toLower();
    return items;
}

void DispatchStation::setWarehouse(const QString& code) {
    // The warehouse is fixed while a document is open.
    if (docOpen_) return;
    stn_.par.MMAGAZYN = code.left(4).trimmed();
    stn_.RekWaga.MAGAZYN = stn_.par.MMAGAZYN;
    wd_.OpenTrasy(stn_.DataDok);
    emitChanged();
}

void DispatchStation::pnlZamowClick() {
    if (orderSelected_) return;
    if (stn_.par.MMAGAZYN.isEmpty()) {
        ShowNotice(kNoWarehouse, kTeal);
        return;
    }
    wd_.OpenTrasy(stn_.DataDok);
    if (openOrders) openOrders();
    emitChanged();
}

// ---------------------------------------------------------------- documents

void DispatchStation::SetButtons(bool editable) {
    // Order selection is switched freely only while no order is selected; the pick list is shown
    // for a selected order or a hand document.
    panels_.stornoEnabled = editable;
    panels_.zapiszEnabled = editable;
    panels_.asortEnabled = editable;
    panels_.zamowEnabled = !orderSelected_;
    panels_.wykazVisible = orderSelected_ || handDoc_;
}

bool DispatchStation::openOrder(bool edit) {
    const DataSet& z = wd_.zamow();
    if (z.isEmpty()) return false;
    const int status = int(z.integer(QStringLiteral("STATUS")));
    // Status 4 documents can only be viewed; asking to edit one opens nothing.
    if (edit && status == 4) {
        if (messageBox)
            messageBox(QStringLiteral("Tego dokumentu nie można zmieniać. Można go tylko obejrzeć."));
        return false;
    }
    TRekWaga& rw = stn_.RekWaga;
    InitRW(rw, stn_.DataDok, stn_);
    // Fields are filled from the current order row after InitRW has reset the record.
    rw.ROBR = 2;
    rw.NUMFAK = z.str(QStringLiteral("NUMFAK")).trimmed();
    rw.NR_ZAMOW = z.str(QStringLiteral("NR_ZAMOW")).trimmed();
    rw.KOD = int(z.integer(QStringLiteral("KOD")));
    rw.STATUS = status;
    rw.TRASA = wd_.route();
    rw.NR_PACZKI = int(z.integer(QStringLiteral("NR_PACZKI")));
    // The opening status is kept so that closeDefault can restore it after an edit.
    openingStatus_ = status;
    editMode_ = edit;
    wd_.editMode = edit;
    handDoc_ = false;
    kod_->setText(QString::number(rw.KOD));
    nrDok_->setText(rw.NR_ZAMOW);
    orderSelected_ = true;
    // The result is whether a document actually opened, for example false when the station code is
    // missing.
    OpenCLoseDokExecute();
    return docOpen_;
}

void DispatchStation::OpenCLoseDokExecute() {
    SetTrace(QStringLiteral("TfmWDL"), QStringLiteral("OpenCLoseDokExecute"));
    if (stn_.Stnwsk.isEmpty()) {
        if (messageBox) messageBox(QStringLiteral("Nieustalony kod stanowiska wagowego"));
        return;
    }
    batches_.clear();
    // A second call while a document is open closes it, through the closeDocument handler when one
    // is set.
    if (docOpen_) {
        if (closeDocument)
            closeDocument();
        else
            CLoseDok();
        return;
    }
    // A hand document must first pass the customer check; if it fails, nothing opens and focus
    // goes back to Kod.
    if (handDoc_ && !prepareHandDocument()) {
        emitChanged();
        return;
    }
    if (!orderSelected_) return;
    panels_.zamowVisible = !handDoc_;
    OpenDok();
    panels_.linesView = true;
    // If a weighing is current, the line with its goods code is selected before the line is shown.
    if (wd_.weighingKey() != 0) wd_.locateLine(wd_.wazenia().str(QStringLiteral("ASORT")).trimmed());
    showLine();
    showSums();
    // focus_ is cleared first so that moveTo does not skip lbeEnter when the target is already the
    // focused field.
    focus_ = Wd::None;
    if (panels_.asortEnabled) moveTo(handDoc_ ? Wd::Asort : Wd::Brutto);
    emitChanged();
}

void DispatchStation::OpenDok() {
    TRekWaga& rw = stn_.RekWaga;
    openContainers();
    if (!handDoc_) {
        // Editing an order sets its dysponent row to status 2; closeDefault later restores the
        // opening status.
        if (editMode_)
            db_.RunSQL(QStringLiteral("update dysponent set status=2, typm=0 where nr_zamow=") +
                       Q(rw.NR_ZAMOW) + QStringLiteral(" and data=") + D(rw.DATA) +
                       QStringLiteral(" and kod=") + IntLit(rw.KOD));
        if (ops_.NazwaKtrh(rw.KOD)) {
            lbKod_->setText(ops_.cur.nazwa);
            wd_.priceCategory = ops_.cur.nrCeny;
        }
        // Hand documents do not reach this branch, because prepareHandDocument already called
        // OpenWaga.
        wd_.OpenWaga(true);
    }
    panels_.newDokVisible = false;
    panels_.endDokVisible = true;
    // The number of weighings at opening feeds FormCloseQuery's check.
    positions_ = wd_.wazenia().recordCount();
    saved_ = false;
    docOpen_ = true;
    SetButtons(editMode_);
    recount();
    aSumaPojExecute();
}

void DispatchStation::closeDefault() {
    // Only an edited order from the list gets its status restored; hand documents and viewed
    // orders do not.
    if (editMode_ && !handDoc_) wd_.restoreStatus(openingStatus_);
    cleanup();
}

void DispatchStation::cleanup() {
    wd_.closeOrder();
    orderSelected_ = docOpen_ = handDoc_ = false;
    editMode_ = false;
    panels_ = DispatchPanels{};
    // All panel state is reset, then the scale flag is rebuilt from the station settings.
    panels_.scaleOn = stn_.AktywnaWaga && !stn_.BezWagi;
    for (const auto& f : {kod_, lbKod_, asort_, lbAsort_, partia_, nrDok_, suma_, zamowQty_, brutto_, netto_})
        f->setText({});
    info_.clear();
    closeContainers();
    positions_ = 0;
    SetButtons(false);
    focus_ = Wd::None;
    wd_.OpenTrasy(stn_.DataDok);
    emitChanged();
}

void DispatchStation::btnNewDokClick() {
    if (stn_.par.MMAGAZYN.isEmpty()) {
        ShowNotice(kNoWarehouse, kTeal);
        return;
    }
    handDoc_ = true;
    // A hand document is always in edit mode, and selecting an order is blocked until it is opened
    // or backed out of.
    editMode_ = true;
    wd_.editMode = true;
    panels_.newDokEntry = true;
    panels_.newDokVisible = false;
    panels_.zamowEnabled = false;
    panels_.wykazVisible = true;
    setFocus(Wd::Kod);
}

void DispatchStation::aBackNewDokExecute() {
    // Backing out only works during new-document entry; it clears the customer and shows the
    // new-document button again.
    if (!panels_.newDokEntry) return;
    handDoc_ = false;
    panels_.newDokEntry = false;
    panels_.newDokVisible = true;
    panels_.zamowEnabled = true;
    panels_.wykazVisible = false;
    kod_->setText({});
    lbKod_->setText({});
    focus_ = Wd::None;
    emitChanged();
}

void DispatchStation::confirmCustomer() {
    batches_.clear();
    // Non-digit input reduces to a number, and 0 means no customer.
    const int kod = DigitsInt(kod_->text());
    stn_.RekWaga.KOD = kod;
    if (kod != 0 && ops_.NazwaKtrh(kod)) {
        kod_->setText(QString::number(kod));
        lbKod_->setText(ops_.cur.nazwa);
        wd_.priceCategory = ops_.cur.nrCeny;
        orderSelected_ = true;
        OpenCLoseDokExecute();
        return;
    }
    lbKod_->setText(QStringLiteral("Brak odpowiednika"));
    // An unknown code opens the customer list, filtered by the text that was typed.
    lookup(kTagKod, kod_->text());
    emitChanged();
}

bool DispatchStation::prepareHandDocument() {
    const int kod = DigitsInt(kod_->text());
    const QString name = lbKod_->text();
    // The customer counts only with a non-zero code and a resolved name, not the "Brak
    // odpowiednika" placeholder.
    orderSelected_ = kod != 0 && !name.isEmpty() && name != QLatin1String("Brak odpowiednika");
    if (!orderSelected_) {
        lbKod_->setText(kod == 0 ? QStringLiteral("Nieustalony kod kontrahenta")
                                 : QStringLiteral("Brak odpowiednika"));
        moveTo(Wd::Kod);
        return false;
    }
    TRekWaga& rw = stn_.RekWaga;
    InitRW(rw, stn_.DataDok, stn_);
    rw.KOD = kod;
    rw.ROBR = 2;
    // Hand documents start at status 3 with document kind "RZ", on the customer's own route.
    rw.STATUS = 3;
    rw.TRASA = ops_.cur.trasa;
    rw.RDOK = QStringLiteral("RZ");
    panels_.newDokEntry = false;
    wd_.OpenWaga(true);
    nrDok_->setText({});
    editMode_ = true;
    return true;
}

// ---------------------------------------------------------------- lines and views

void DispatchStation::showLine() {
    const OrderLineRow l = wd_.line();
    // A missing current line leaves every line field as it was.
    if (l.asort.isEmpty()) return;
    TRekWaga& rw = stn_.RekWaga;
    asort_->setText(l.asort);
    lbAsort_->setText(QStringLiteral("( ") + l.jm.toUpper() + QStringLiteral(" ) ") + l.nazwa);
    panels_.lbAsortRed = false;
    jm_ = l.jm.toUpper();
    rw.ASORT = l.asort;
    rw.MAGWYD = l.magwyd.isEmpty() ? stn_.par.MMAGAZYN : l.magwyd;
    rw.DATA = stn_.DataDok;
    partia_->setText(l.partia);
    QString q = u' ' + FormatFixed(2, l.zamKg);
    // Example: 12.5 kg ordered plus 4 pieces shows as " 12.50 kg 4 szt"; with zero pieces only the
    // weight is shown.
    if (l.zSzt != 0) q += QStringLiteral(" kg ") + QString::number(l.zSzt) + QStringLiteral(" szt");
    zamowQty_->setText(q);
    panels_.infoVisible = !l.info1.isEmpty();
    info_ = l.info1;
    // Batch stock is read only for a line that has a batch, and the colour check uses the current
    // stock.
    if (!l.partia.isEmpty()) ops_.StanPartii(l.asort, rw.MAGWYD, l.partia);
    KolorPartii();
}

void DispatchStation::recount() {
    panels_.positions = QString::number(wd_.waga().recordCount()) + QStringLiteral(" poz. w zam.");
    panels_.label7 = QStringLiteral("Niezważone: ") + QString::number(wd_.unweighedLines());
}

void DispatchStation::showSums() {
    suma_->setText(PadLeft(FormatWeight(stn_, wd_.FSumaKgNetto()), 10));
}

void DispatchStation::KolorPartii() {
    // The batch is drawn red when its stock is below the plant's batch tolerance.
    panels_.batchRed = ops_.cur.stanPartii < st().plant.TolPartia;
}

void DispatchStation::selectLine(int row) {
    wd_.selectWaga(row);
    showLine();
    emitChanged();
}

void DispatchStation::selectWeighing(int row) {
    wd_.selectWazenie(row);
    emitChanged();
}

void DispatchStation::aSetZamowExecute() {
    if (!orderSelected_) return;
    panels_.linesView = true;
    panels_.pnl8Caption = QStringLiteral("Pokaż ważenia");
    // The lines are opened with the current sort order when empty, and refreshed otherwise.
    if (wd_.waga().isEmpty())
        wd_.OpenWaga(wd_.ascending());
    else
        wd_.RefreshWaga();
    setFocus(Wd::Lines);
}

void DispatchStation::aSetWazeniaExecute() {
    if (!orderSelected_) return;
    wd_.RefreshWazenia();
    panels_.linesView = false;
    panels_.pnl8Caption = QStringLiteral("Pokaż zamówienie");
    setFocus(Wd::Weighings);
}

void DispatchStation::Pnl8Click() {
    if (panels_.linesView)
        aSetWazeniaExecute();
    else
        aSetZamowExecute();
}

void DispatchStation::btnSortClick() {
    if (!docOpen_) return;
    // A caption containing "rosn" reopens the lines in ascending order and switches to offering
    // descending, and the reverse; the first line is then selected.
    const bool ascending = panels_.sortCaption.contains(QLatin1String("rosn"));
    panels_.sortCaption =
        ascending ? QStringLiteral("Sortuj zam.malejąco") : QStringLiteral("Sortuj zam.rosnąco");
    wd_.OpenWaga(ascending);
    wd_.selectWaga(0);
    showLine();
    emitChanged();
}

} // namespace wg
