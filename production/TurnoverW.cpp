// The internal turnover (W) station: lifecycle, fields, focus and keys.
#include "production/TurnoverW.h"

#include "core/Dates.h"
#include "core/Log.h"
#include "core/Numbers.h"
#include "core/State.h"
#include "core/Station.h"
#include "core/StationContext.h"
#include "entry/Lookup.h"
#include "ops/Save.h"
#include "ops/StationParams.h"
#include "scale/Settings.h"

namespace wg {

// Members are initialised in header declaration order: ops_ first, then dict_ and codes_, which
// are built from *ops_. Keep ops_ declared before dict_ and codes_ in the header.
TurnoverWStation::TurnoverWStation(Tdm& db, StationContext& stn, QObject* parent)
    : QObject(parent), db_(db), stn_(stn), ops_(std::make_unique<StationOps>(db, stn)), dict_(*ops_),
      lists_(db, stn), codes_(stn, *ops_, dict_), brutto_(std::make_shared<PlainField>()),
      nrZlec_(std::make_shared<PlainField>()), nrDok_(std::make_shared<PlainField>()),
      btnWaga_(std::make_shared<PlainField>()) {
    // codes_ holds the address of the openList hook, not a copy, so it sees whatever the window
    // assigns later. Its focus moves and focus checks come back through moveTo and visibleEnabled,
    // so the code fields follow this station's visibility rules.
    codes_.rememberedAnyDay = true;
    codes_.openList = &openList;
    codes_.moveTo = [this](Fz f) { moveTo(f); };
    codes_.canFocus = [this](Fz f) { return visibleEnabled(f); };
}

TurnoverWStation::~TurnoverWStation() = default;

// ---------------------------------------------------------------- fields

FieldRef TurnoverWStation::field(Fz f) const {
    // Kod is never taken from codes_. It falls through to the switch and gets an empty reference,
    // as does any field that neither codes_ nor this station owns. text, label and setText treat
    // an empty reference as nothing.
    if (FieldRef r = codes_.field(f); r && f != Fz::Kod) return r;
    switch (f) {
    case Fz::Brutto:
        return brutto_;
    case Fz::NrZlec:
        return nrZlec_;
    default:
        return {};
    }
}

QString TurnoverWStation::text(Fz f) const {
    const FieldRef r = field(f);
    return r ? r->text() : QString();
}

QString TurnoverWStation::label(Fz f) const {
    // Kod never has a name label. For other fields a missing label from codes_ gives an empty
    // string.
    const FieldRef l = f == Fz::Kod ? FieldRef() : codes_.label(f);
    return l ? l->text() : QString();
}

void TurnoverWStation::setText(Fz f, const QString& t) {
    const FieldRef r = field(f);
    if (!r) return;
    // Fields that CodeFields marks as upper case store the text upper-cased, so typing "ab1"
    // stores "AB1". changed() is only sent when the field exists.
    r->setText(CodeFields::upperCase(f) ? t.toUpper() : t);
    emitChanged();
}

// ---------------------------------------------------------------- lifecycle

void TurnoverWStation::FormShow() {
    StationContext& s = stn_;
    SetTrace(QStringLiteral("TfmRzb"), QStringLiteral("FormShow"));
    // dateRed is only a display flag, set when the program name contains "OLD" in any letter case.
    panels_.dateRed = st().ProgramName.contains(QLatin1String("OLD"), Qt::CaseInsensitive);

    // The shared routines work on these fields; the quantity is set from the gross by the save.
    ScreenBindings& b = s.Bindings;
    // The bindings are cleared before they are filled, so no entry from an earlier screen stays
    // bound; FormClose clears them again.
    b.clearEntries();
    b.Skad = codes_.skad;
    b.Dokad = codes_.dokad;
    b.Brutto = brutto_;
    b.Asort = codes_.asort;
    b.Partia = codes_.partia;
    b.Nr_Zlec = nrZlec_;
    b.lbAsort = codes_.lbAsort;
    b.NrDok = nrDok_;
    b.btnWaga = btnWaga_;

    // Without a valid document date in the context, the station starts on today.
    dt_ = s.DataDok.isValid() ? s.DataDok : QDate::currentDate();
    // InitRW runs before the assignments below, so these values are the ones left in the record.
    InitRW(s.RekWaga, dt_, s);
    TRekWaga& rw = s.RekWaga;
    // The source and its warehouse both take the stored source code; the destination and direction
    // both take the stored destination.
    rw.SKAD = rw.MAGAZYN = s.par.MSKAD;
    rw.DOKAD = rw.KIERUNEK = s.par.MDOKAD;
    rw.DATA = dt_;
    rw.STANOWISKO = s.Stnwsk;
    rw.NR_TERM = 10;
    rw.OPERATOR = st().DbUser;
    codes_.dokad->setText(s.par.MDOKAD);
    codes_.resolveName(Fz::Dokad);
    codes_.lbAsort->setText(QString());

    // The toggle runs once: reading goes on when the station works with a scale.
    setScaleOn(toggleScale ? toggleScale() : bool(s.AktywnaWaga));
    if (s.Stnwsk.isEmpty() && messageBox) messageBox(QStringLiteral("Nieustalony kod stanowiska wagowego"));

    // SetParamProd opens the pair's lists, document and weighings for dt_ and so sets noDoc_. That
    // flag then decides the first field: Skad when there is no document yet, otherwise Asort.
    SetParamProd();
    WriteLog(stn_, QStringLiteral("Obrót wewnętrzny W: stanowisko ") + s.Stnwsk + QStringLiteral(" otwarte"));
    moveTo(noDoc_ ? Fz::Skad : Fz::Asort);
    emitChanged();
}

void TurnoverWStation::FormClose() {
    StationContext& s = stn_;
    // closing_ is set first, so lbeExit skips validation and showReading ignores readings during
    // teardown.
    closing_ = true;
    s.Bindings.Brutto.reset();
    s.Bindings.btnWaga.reset();
    s.AktywnaWaga = false;
    // The text in the destination field is stored as MDOKAD even if directionLeft never confirmed
    // it.
    s.par.MDOKAD = codes_.dokad->text();
    SaveParExit(db_, stn_);
    // The diverter switch is written as the integer 1 or 0.
    WriteStnParI(db_, stn_, QStringLiteral("bZwrotnica"), s.par.BZWROTNICA ? 1 : 0);
    s.Bindings.clearEntries();
    WriteLog(stn_,
             QStringLiteral("Obrót wewnętrzny W: stanowisko ") + s.Stnwsk + QStringLiteral(" zamknięte"));
}

void TurnoverWStation::btnExitClick() {
    // closing_ is set before the window closes, so the focus loss that follows runs no field
    // checks.
    closing_ = true;
    if (closeWindow) closeWindow();
}

// ---------------------------------------------------------------- date and document

void TurnoverWStation::dtChange(const QDate& d) {
    // A date change is ignored while the date panel is disabled or when the date is invalid; dt_
    // keeps its value.
    if (!panels_.dateEnabled || !d.isValid()) return;
    dt_ = d;
    SetParamProd();
    emitChanged();
}

void TurnoverWStation::btnDtClick(int tag) {
    // A tag of 0 means today; any other tag shifts the current date by that many days. For
    // example, -1 moves from the 10th to the 9th.
    dtChange(tag == 0 ? QDate::currentDate() : dt_.addDays(tag));
}

void TurnoverWStation::SetParamProd() {
    StationContext& s = stn_;
    // The record and DataDok are set before reopenLists because the lists build the name of their
    // card table from DataDok's year. Moving the date into another year therefore switches them to
    // that year's table.
    s.RekWaga.DOKAD = codes_.dokad->text();
    s.DataDok = dt_;
    s.RekWaga.DATA = s.DataDok;
    reopenLists();
    OpenDok();
    s.KartasCurrent = KartasName(stn_, s.DataDok);
    // The weekday label is padded with one space on each side.
    lbDz_ = u' ' + WeekdayName(0, dt_) + u' ';
}

void TurnoverWStation::reopenLists() {
    lists_.openPairLists();
}

void TurnoverWStation::findDocument() {
    const TurnoverWLists::Document doc = lists_.findDocument(dt_);
    // With no numbered weighing for the day and pair, noDoc_ becomes true. NUMFAK, the package and
    // the shown number then take the default values of an empty Document.
    noDoc_ = !doc.found();
    stn_.RekWaga.NUMFAK = doc.numfak;
    stn_.RekWaga.NR_PACZKI = doc.package;
    nrDok_->setText(doc.numfak);
}

void TurnoverWStation::OpenDok() {
    findDocument();
    // The weighings are ordered newest first and the cursor stands on the first row. So the fields
    // read below come from the pair's latest weighing of the day, or are empty when there is none.
    lists_.openWeighings(dt_);
    // The next weighing repeats the pair's last assortment and batches.
    TRekWaga& rw = stn_.RekWaga;
    const DataSet& w = lists_.weighings();
    // Source and destination are reset to the stored pair, dropping any unconfirmed text in their
    // fields.
    rw.SKAD = stn_.par.MSKAD;
    rw.DOKAD = stn_.par.MDOKAD;
    rw.ASORT = w.isEmpty() ? QString() : w.str(QStringLiteral("ASORT")).trimmed();
    rw.PARTIA = w.isEmpty() ? QString() : w.str(QStringLiteral("PARTIA")).trimmed();
    rw.PARTIA_WE = w.isEmpty() ? QString() : w.str(QStringLiteral("PARTIA_WE")).trimmed();
    codes_.skad->setText(rw.SKAD);
    codes_.dokad->setText(rw.DOKAD);
    codes_.asort->setText(rw.ASORT);
    codes_.partia->setText(rw.PARTIA);
    codes_.partiaWe->setText(rw.PARTIA_WE);
    // A code that is present gets its name looked up; an empty code blanks its label so no stale
    // name is left.
    for (Fz f : {Fz::Skad, Fz::Dokad, Fz::Asort}) {
        if (text(f).isEmpty())
            codes_.label(f)->setText(QString());
        else
            codes_.resolveName(f);
    }
}

// ---------------------------------------------------------------- focus

bool TurnoverWStation::isGrid(Fz f) const {
    // A field counts as a grid exactly when lists_ has a data set for it.
    return lists_.grid(f) != nullptr;
}

// Only the date and the two order grids can be unavailable. The orders panel shows the orders grid
// or the items grid, depending on itemsShown, never both.
bool TurnoverWStation::visibleEnabled(Fz f) const {
    switch (f) {
    case Fz::None:
        return false;
    case Fz::Dt:
        return panels_.dateEnabled;
    case Fz::ZlecGrid:
        return !panels_.itemsShown;
    case Fz::ZlecPozGrid:
        return panels_.itemsShown;
    default:
        return true;
    }
}

void TurnoverWStation::setFocus(Fz f) {
    // Setting focus to the field that already has it does nothing, so no exit and enter pair runs.
    if (f == focus_) return;
    const Fz old = focus_;
    focus_ = f;
    // lbeExit runs after focus_ already names the new field, and before the new field's lbeEnter.
    if (old != Fz::None) lbeExit(old);
    lbeEnter(f);
    emitChanged();
}

void TurnoverWStation::lbeEnter(Fz f) {
    // grid_ remembers which of these four grids was entered last; btnStornoClick acts on that
    // grid.
    if (f == Fz::SkadList || f == Fz::DokadList || f == Fz::AsortList || f == Fz::WeighGrid) {
        // dbgEnter: the Storno button follows the grid. The source and destination lists hold
        // only the stored pair: nothing is removed from them.
        grid_ = f;
        // Storno is only offered in the weighings grid or the assortment list, and only when that
        // grid has rows. The caption names a reversal for weighings and a removal for the
        // assortment list.
        panels_.stornoVisible = (f == Fz::WeighGrid || f == Fz::AsortList) && !lists_.grid(f)->isEmpty();
        panels_.stornoCaption =
            f == Fz::WeighGrid ? QStringLiteral("Del\rStorno") : QStringLiteral("Del\rSkasuj");
        return;
    }
    // The other grids, the save button and the date do not enter the code fields, so the list
    // button keeps its last state.
    if (isGrid(f) || f == Fz::BtnSave || f == Fz::Dt) return;
    codes_.enter(f);
    panels_.wykazCaption = codes_.listCaption();
    // The list button shows only when the entered field has a list caption.
    panels_.wykazVisible = !panels_.wykazCaption.isEmpty();
}

void TurnoverWStation::lbeExit(Fz f) {
    // Fields are not validated while closing, so no lookups or settings writes happen during
    // teardown.
    if (closing_) return;
    switch (f) {
    case Fz::Skad:
    case Fz::Dokad:
        directionLeft(f);
        break;
    case Fz::Asort:
        // An empty assortment clears its name. A code found in the card file goes into the record
        // and gets a proposed batch. Any other code leaves the record unchanged and shows the
        // missing-card message in the label.
        if (codes_.asort->text().isEmpty()) {
            codes_.lbAsort->setText(QString());
        } else if (codes_.readCard()) {
            stn_.RekWaga.ASORT = codes_.asort->text();
            proposeBatch();
        } else {
            codes_.lbAsort->setText(QStringLiteral("Brak odpowiednika w kartotece"));
        }
        break;
    case Fz::Brutto:
        BruttoExit();
        break;
    default:
        break;
    }
    // batchLeft runs for every field that is left, after the checks above.
    codes_.batchLeft(f);
}

void TurnoverWStation::directionLeft(Fz f) {
    const QString code = text(f);
    QString name;
    // An empty code blanks the label; a code without a direction name shows the missing-card
    // message. In both cases the stored pair stays as it was.
    if (code.isEmpty() || !dict_.NazwaKier(code, name)) {
        codes_.label(f)->setText(code.isEmpty() ? QString()
                                                : QStringLiteral("Brak odpowiednika w kartotece"));
        return;
    }
    codes_.label(f)->setText(name);
    QString& stored = f == Fz::Skad ? stn_.par.MSKAD : stn_.par.MDOKAD;
    // Confirming the code that is already stored reopens nothing.
    if (code == stored) return;
    // A new pair: stored at once as the station's setting, its lists, document and weighings.
    stored = code;
    WriteStnParS(db_, stn_, f == Fz::Skad ? QStringLiteral("mskad") : QStringLiteral("mdokad"), code);
    reopenLists();
    OpenDok();
}

void TurnoverWStation::proposeBatch() {
    // The remembered batch first; otherwise the record's fields decide (source warehouse or not).
    Wpisz2RW(stn_);
    codes_.proposeBatch();
}

// ---------------------------------------------------------------- keys

bool TurnoverWStation::key(int k, Qt::KeyboardModifiers mods) {
    // editKey only sees keys without Ctrl, Alt or Shift; every other key, or an unconsumed one,
    // goes to formKey. For example, Shift+F3 skips editKey and reaches F3's Shift branch.
    const bool consumed =
        (!(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) && editKey(k)) ||
        formKey(k, mods);
    // changed() is sent once per consumed key, after whichever handler consumed it.
    if (consumed) emitChanged();
    return consumed;
}

bool TurnoverWStation::editKey(int k) {
    // Enter walks Skad, Dokad, Asort, Brutto; from Brutto or the save button it saves.
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    if (enter) {
        switch (focus_) {
        case Fz::Skad:
            moveTo(Fz::Dokad);
            return true;
        case Fz::Dokad:
            moveTo(Fz::Asort);
            return true;
        case Fz::Asort:
            moveTo(Fz::Brutto);
            return true;
        case Fz::Brutto:
        case Fz::BtnSave:
            WriteAsortExecute();
            return true;
        case Fz::Partia:
        case Fz::PartiaWe:
        case Fz::Dt:
            // From a batch field or the date, Enter moves to the return field only when that field
            // can take focus. The key counts as consumed either way.
            if (visibleEnabled(codes_.returnField())) moveTo(codes_.returnField());
            return true;
        case Fz::NrZlec:
            showOrders();
            return true;
        case Fz::SkadList:
        case Fz::DokadList:
        case Fz::AsortList:
            chooseListRow(focus_);
            return true;
        case Fz::ZlecGrid:
            chooseOrder();
            return true;
        case Fz::ZlecPozGrid:
            chooseItem();
            return true;
        default:
            return false;
        }
    }
    // Escape in the items grid goes back to the orders grid. In any field without its own case,
    // Escape returns to the return field when it can take focus.
    if (k == Qt::Key_Escape) {
        switch (focus_) {
        case Fz::ZlecPozGrid:
            panels_.itemsShown = false;
            moveTo(Fz::ZlecGrid);
            return true;
        case Fz::Skad:
        case Fz::Dokad:
            // The stored code again.
            field(focus_)->setText(focus_ == Fz::Skad ? stn_.par.MSKAD : stn_.par.MDOKAD);
            codes_.resolveName(focus_);
            return true;
        default:
            if (visibleEnabled(codes_.returnField())) moveTo(codes_.returnField());
            return true;
        }
    }
    // Up only moves from Dokad and Brutto. Other plain fields swallow it, while grids get it back
    // for their own cursor.
    if (k == Qt::Key_Up) {
        if (focus_ == Fz::Dokad)
            moveTo(Fz::Skad);
        else if (focus_ == Fz::Brutto)
            moveTo(Fz::Asort);
        else
            return isGrid(focus_) ? false : true;
        return true;
    }
    // Down follows Skad, Dokad, Asort, Partia, Brutto, save button; from NrZlec it wraps to Skad.
    if (k == Qt::Key_Down) {
        switch (focus_) {
        case Fz::Skad:
            moveTo(Fz::Dokad);
            return true;
        case Fz::Dokad:
            moveTo(Fz::Asort);
            return true;
        case Fz::Asort:
            moveTo(Fz::Partia);
            return true;
        case Fz::Partia:
            moveTo(Fz::Brutto);
            return true;
        case Fz::Brutto:
            moveTo(Fz::BtnSave);
            return true;
        case Fz::NrZlec:
            moveTo(Fz::Skad);
            return true;
        default:
            return false;
        }
    }
    return false;
}

bool TurnoverWStation::formKey(int k, Qt::KeyboardModifiers mods) {
    // Ctrl+F3 bypasses the Ctrl shortcuts and reaches the F3 case below, where Ctrl selects the
    // destination filter.
    if ((mods & Qt::ControlModifier) && k != Qt::Key_F3) {
        switch (k) {
        case Qt::Key_C:
            if (panels_.dateEnabled) moveTo(Fz::Dt);
            return true;
        case Qt::Key_Q:
            btnExitClick();
            return true;
        case Qt::Key_W:
            btnWagaClick();
            return true;
        case Qt::Key_Z:
            btnWykazClick();
            return true;
        case Qt::Key_X:
            return true; // swallowed
        default:
            return false;
        }
    }
    switch (k) {
    // Delete reverses a weighing only from the weighings grid; elsewhere it is left to the
    // control.
    case Qt::Key_Delete:
        if (focus_ == Fz::WeighGrid) {
            btnStornoClick();
            return true;
        }
        return false;
    case Qt::Key_F1:
        // F1 opens whichever order grid the panel currently shows and puts the cursor on its first
        // row.
        moveTo(panels_.itemsShown ? Fz::ZlecPozGrid : Fz::ZlecGrid);
        selectRow(focus_, 0);
        return true;
    case Qt::Key_F2:
        pnlFBruttoClick();
        return true;
    case Qt::Key_F3:
        if (mods & Qt::ShiftModifier)
            setZlecSkad(true);
        else if (mods & Qt::ControlModifier)
            setZlecDokad(true);
        else if (mods & Qt::AltModifier)
            setZlecAll(true);
        else {
            showOrders();
            moveTo(Fz::NrZlec);
        }
        return true;
    case Qt::Key_F4:
        moveTo(Fz::SkadList);
        return true;
    case Qt::Key_F10:
        moveTo(Fz::DokadList);
        return true;
    case Qt::Key_F11:
        moveTo(Fz::AsortList);
        return true;
    case Qt::Key_F12:
        moveTo(Fz::WeighGrid);
        return true;
    case Qt::Key_F5:
        moveTo(Fz::Asort);
        return true;
    case Qt::Key_F6:
        moveTo(Fz::PartiaWe);
        return true;
    case Qt::Key_F7:
        // F7 proposes a batch only when the batch field is empty, so a typed batch is kept.
        if (codes_.partia->text().isEmpty()) proposeBatch();
        moveTo(Fz::Partia);
        return true;
    case Qt::Key_F8:
        moveTo(Fz::Skad);
        return true;
    case Qt::Key_F9:
        moveTo(Fz::Dokad);
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------- scale, keyboard, list

void TurnoverWStation::showReading(const QString& t) {
    // Readings are dropped while reading is off or the station is closing, so the gross stays
    // editable by hand.
    if (!panels_.scaleOn || closing_) return;
    brutto_->setText(t);
    emitChanged();
}

void TurnoverWStation::setScaleOn(bool on) {
    panels_.scaleOn = on;
    panels_.scaleCaption = scale::ReadingCaption(on);
    // Without an availability hook, the scale button stays enabled.
    panels_.scaleButtonEnabled = !scaleAvailable || scaleAvailable();
    btnWaga_->setText(panels_.scaleCaption);
    emitChanged();
}

void TurnoverWStation::btnWagaClick() {
    if (!panels_.scaleButtonEnabled) return;
    // A disabled button does nothing. Without a toggle hook the state is left unchanged.
    if (toggleScale) setScaleOn(toggleScale());
}

void TurnoverWStation::btnKbdClick() {
    if (showKeyboard) showKeyboard();
}

void TurnoverWStation::btnWykazClick() {
    // After the list has run, focus goes to the code fields' current field, if that field can take
    // focus.
    codes_.runList();
    if (visibleEnabled(codes_.current())) moveTo(codes_.current());
    emitChanged();
}

} // namespace wg
