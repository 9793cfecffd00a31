// The internal turnover station: lifecycle, fields, focus and keys.
#include "production/Turnover.h"

#include "core/Dates.h"
#include "core/Log.h"
#include "core/Notice.h"
#include "core/Numbers.h"
#include "core/State.h"
#include "core/Station.h"
#include "core/StationContext.h"
#include "core/Text.h"
#include "db/Query.h"
#include "ops/Save.h"
#include "ops/StationParams.h"
#include "scale/Settings.h"

namespace wg {

namespace {
// Makes an empty field for each of the station's own fields and the reading button.
std::shared_ptr<PlainField> plain() {
    return std::make_shared<PlainField>();
}
} // namespace

// codes_ gets a pointer to the openList member, not a copy, so a hook the window sets after
// construction is still used; the other hooks route CodeFields back into this station's focus,
// focusability and batch handling.
TurnoverStation::TurnoverStation(Tdm& db, StationContext& stn, QObject* parent)
    : QObject(parent), db_(db), stn_(stn), ops_(std::make_unique<StationOps>(db, stn)), dict_(*ops_),
      lists_(db, stn), codes_(stn, *ops_, dict_) {
    for (auto* p : {&nrZlec_, &ilePojem_, &ciezar1_, &tara_, &brutto_, &netto_, &dtObTe_, &dtField_, &nrDok_,
                    &btnWaga_})
        *p = plain();
    codes_.openList = &openList;
    codes_.moveTo = [this](Fz f) { moveTo(f); };
    codes_.canFocus = [this](Fz f) { return visibleEnabled(f); };
    codes_.batchShown = [this] { PartiaChange(); };
}

TurnoverStation::~TurnoverStation() = default;

FieldRef TurnoverStation::field(Fz f) const {
    // CodeFields' fields come first; only values it does not hold fall through to the station's
    // own fields, and unknown values give an empty FieldRef.
    if (FieldRef r = codes_.field(f)) return r;
    switch (f) {
    case Fz::NrZlec:
        return nrZlec_;
    case Fz::IlePojem:
        return ilePojem_;
    case Fz::Ciezar1Pojem:
        return ciezar1_;
    case Fz::Tara:
        return tara_;
    case Fz::Brutto:
        return brutto_;
    case Fz::Netto:
        return netto_;
    case Fz::DtObTe:
        return dtObTe_;
    case Fz::Dt:
        return dtField_;
    default:
        return {};
    }
}

QString TurnoverStation::text(Fz f) const {
    const FieldRef r = field(f);
    return r ? r->text() : QString();
}

QString TurnoverStation::label(Fz f) const {
    const FieldRef l = codes_.label(f);
    // Only CodeFields has labels; other fields give an empty string.
    return l ? l->text() : QString();
}

void TurnoverStation::setText(Fz f, const QString& t) {
    const FieldRef r = field(f);
    if (!r) return;
    // Case follows CodeFields::upperCase; any batch edit reruns PartiaChange before changed() is
    // emitted.
    r->setText(CodeFields::upperCase(f) ? t.toUpper() : t);
    if (f == Fz::Partia || f == Fz::PartiaWe) PartiaChange();
    emitChanged();
}

void TurnoverStation::setProcessingDate(const QDate& d) {
    // The date and its "dd.MM.yyyy" text are set together so both show the same day.
    dtObTe_->setDate(d);
    dtObTe_->setText(d.toString(QStringLiteral("dd.MM.yyyy")));
    emitChanged();
}

// ---------------------------------------------------------------- lifecycle

void TurnoverStation::FormShow() {
    StationContext& s = stn_;
    SetTrace(QStringLiteral("TfmFzL"), QStringLiteral("FormShow"));
    // The date panel is marked red when the program name contains "OLD" in any case.
    panels_.dateRed = st().ProgramName.contains(QLatin1String("OLD"), Qt::CaseInsensitive);
    purchase_ = false;

    // The shared routines work on these fields. The processing date is not the weighing's date:
    // it is copied into DATA_OBTE by the save itself, the date binding is the station's date.
    ScreenBindings& b = s.Bindings;
    // Earlier bindings are dropped so the shared routines work only on this station's fields.
    b.clearEntries();
    b.Skad = codes_.skad;
    b.Dokad = codes_.dokad;
    b.Netto = netto_;
    b.Brutto = brutto_;
    b.Tara = tara_;
    b.Asort = codes_.asort;
    b.Partia = codes_.partia;
    b.Kod = codes_.kod;
    b.Data = dtField_;
    b.lbAsort = codes_.lbAsort;
    b.lbKod = codes_.lbKod;
    b.NrDok = nrDok_;
    b.btnWaga = btnWaga_;

    docOpen_ = false;
    // Unlike the spice station this starts from the document date, falling back to today.
    dt_ = s.DataDok.isValid() ? s.DataDok : QDate::currentDate();
    dtField_->setDate(dt_);
    InitRW(s.RekWaga, dt_, s);
    // Remembered per-container weight and tare are shown only when not zero, so 0 leaves the field
    // empty.
    if (s.par.MC1POJEM != 0) ciezar1_->setText(FormatWeight(stn_, s.par.MC1POJEM));
    if (s.par.MTARA != 0) tara_->setText(FormatWeight(stn_, s.par.MTARA));

    TRekWaga& rw = s.RekWaga;
    rw.SKAD = s.par.MSKAD;
    rw.DOKAD = s.par.MDOKAD;
    // Each opening starts with no document number.
    rw.NUMFAK.clear();
    rw.DATA = dt_;
    rw.STANOWISKO = s.Stnwsk;
    // weighingKind(), not TypStnwsk, marks the kind of these weighings.
    rw.NR_TERM = weighingKind();
    rw.OPERATOR = st().DbUser;
    codes_.skad->setText(rw.SKAD);
    codes_.dokad->setText(rw.DOKAD);
    nrDok_->setText(rw.NUMFAK);
    resolveName(Fz::Skad);
    resolveName(Fz::Dokad);

    codes_.lbAsort->setText(QString());
    // The processing date starts as today, independent of dt_.
    setProcessingDate(QDate::currentDate());

    // The scale reading goes into the gross field; reading starts when the station has a scale.
    // The toggle runs once: the loaded settings leave it so that reading goes on when the station
    // works with a scale and stays off otherwise.
    showScale(toggleScale ? toggleScale() : bool(s.AktywnaWaga));

    // Only a message; the station still opens without a station code.
    if (s.Stnwsk.isEmpty() && messageBox) messageBox(QStringLiteral("Nieustalony kod stanowiska wagowego"));

    // Forces SetParamProd to open the document lists for dt_.
    listsStale_ = true;
    SetParamProd();
    WriteLog(stn_, QStringLiteral("Obrót wewnętrzny: stanowisko ") + s.Stnwsk + QStringLiteral(" otwarte"));

    // The focus starts at the first empty direction, or in the document grid when both are set.
    if (codes_.skad->text().isEmpty())
        moveTo(Fz::Skad);
    else if (codes_.dokad->text().isEmpty())
        moveTo(Fz::Dokad);
    else
        moveTo(Fz::DocGrid);
    emitChanged();
}

void TurnoverStation::FormClose() {
    StationContext& s = stn_;
    closing_ = true;
    // The weight field and the reading button are no longer there for the reading loop.
    s.Bindings.Brutto.reset();
    s.Bindings.btnWaga.reset();
    s.AktywnaWaga = false;
    // Unreadable texts are stored as 0, which FormShow then leaves out.
    s.par.MC1POJEM = StrToNum(ciezar1_->text(), 0);
    s.par.MTARA = StrToNum(tara_->text(), 0);
    s.par.MSKAD = codes_.skad->text();
    s.par.MDOKAD = codes_.dokad->text();
    SaveParExit(db_, stn_);
    s.Bindings.clearEntries();
    WriteLog(stn_, QStringLiteral("Obrót wewnętrzny: stanowisko ") + s.Stnwsk + QStringLiteral(" zamknięte"));
}

void TurnoverStation::btnExitClick() {
    closing_ = true;
    if (closeWindow) closeWindow();
}

// ---------------------------------------------------------------- date

void TurnoverStation::dtChange(const QDate& d) {
    // The date cannot change while its panel is disabled; the same date still reopens the lists.
    if (!panels_.dateEnabled || !d.isValid()) return;
    dt_ = d;
    dtField_->setDate(d);
    listsStale_ = true;
    SetParamProd();
    emitChanged();
}

void TurnoverStation::btnDtClick(int tag) {
    dtChange(tag == 0 ? QDate::currentDate() : dt_.addDays(tag));
}

void TurnoverStation::SetParamProd() {
    StationContext& s = stn_;
    // The directions are copied into the record on every call, even when the lists stay.
    s.RekWaga.SKAD = codes_.skad->text();
    s.RekWaga.DOKAD = codes_.dokad->text();
    if (!listsStale_) return;
    // Cleared before the lists open; later calls only copy the directions until dtChange or
    // FormShow marks the lists stale again.
    listsStale_ = false;
    // DataDok is set before OpenDokFz, and the record's date and the year's catalogue follow it.
    s.DataDok = dt_;
    lists_.OpenDokFz(dt_);
    s.RekWaga.DATA = s.DataDok;
    s.KartasCurrent = KartasName(stn_, s.DataDok);
    lbDz_ = u' ' + WeekdayName(0, dt_) + u' ';
}

// ---------------------------------------------------------------- focus

bool TurnoverStation::visibleEnabled(Fz f) const {
    // CodeFields asks through canFocus as well; values not listed here can always take the focus.
    switch (f) {
    case Fz::Skad:
    case Fz::Dokad:
        return panels_.headerEnabled;
    case Fz::Kod:
        return panels_.kodVisible;
    case Fz::NrZlec:
        return false; // its panel is hidden at this station
    case Fz::BtnNewDok:
        return panels_.newDokVisible && panels_.headerEnabled;
    case Fz::Asort:
    case Fz::Brutto:
    case Fz::Netto:
    case Fz::Partia:
    case Fz::PartiaWe:
    case Fz::DtObTe:
        return panels_.asortEnabled;
    case Fz::DocGrid:
        return panels_.docGridVisible;
    case Fz::Dt:
        return panels_.dateEnabled;
    case Fz::None:
        return false;
    default:
        return true;
    }
}

void TurnoverStation::moveTo(Fz f) {
    setFocus(f);
}

void TurnoverStation::setFocus(Fz f) {
    // Refocusing the same field does nothing; otherwise the old field's exit runs before the new
    // field's enter.
    if (f == focus_) return;
    const Fz old = focus_;
    focus_ = f;
    if (old != Fz::None) lbeExit(old);
    lbeEnter(f);
    emitChanged();
}

void TurnoverStation::lbeEnter(Fz f) {
    if (f == Fz::DocGrid || f == Fz::WeighGrid) {
        // dbgEnter: the Storno button follows the grid.
        focusedGrid_ = f == Fz::WeighGrid ? 1 : 0;
        panels_.stornoCaption =
            focusedGrid_ == 1 ? QStringLiteral("Del\rStorno") : QStringLiteral("Enter\rOtwórz");
        return;
    }
    codes_.enter(f);
    panels_.wykazCaption = codes_.listCaption();
    // The list button shows only when the field has a list caption.
    panels_.wykazVisible = !panels_.wykazCaption.isEmpty();
}

void TurnoverStation::lbeExit(Fz f) {
    // Exits during closing do nothing.
    if (closing_) return;
    StationContext& s = stn_;
    // Leaving the container count or the per-container weight recomputes the tare.
    if (f == Fz::IlePojem || f == Fz::Ciezar1Pojem) UstalTare();
    // Leaving the tare with a positive gross runs NadwazkaExit to recompute from it.
    if (f == Fz::Tara && StrToNum(brutto_->text(), 0) > 0) NadwazkaExit(stn_);
    const int tag = CodeFields::tagOf(f);
    if (tag == kTagSkad || tag == kTagDokad || tag == kTagKod) resolveName(f);
    if (f == Fz::Asort) {
        if (codes_.asort->text().isEmpty()) {
            codes_.lbAsort->setText(QString());
        } else if (codes_.readCard()) {
            // A batch is proposed only when the record's warehouse is the document's source.
            if (s.RekWaga.MAGAZYN == codes_.skad->text()) {
                // Issued from the document's warehouse: its batches.
                codes_.setBatchWarehouse(codes_.skad->text());
                proposeBatch();
            }
        } else {
            codes_.setBatchWarehouse(QString());
            codes_.lbAsort->setText(QStringLiteral("Brak odpowiednika w kartotece asortymentów"));
        }
    }
    // batchLeft runs on every exit, whatever the field.
    codes_.batchLeft(f);
    // Any field with a list tag except the gross one refreshes the directions in the record.
    if (tag != 0 && tag != kTagBrutto) SetParamProd();
}

void TurnoverStation::resolveName(Fz f) {
    codes_.resolveName(f);
}

// ---------------------------------------------------------------- keys

bool TurnoverStation::key(int k, Qt::KeyboardModifiers mods) {
    // stationKey gets first chance at every key.
    if (stationKey(k, mods)) {
        emitChanged();
        return true;
    }
    // Grids, the new-document button, the date and None take no editing keys; Ctrl keys also skip
    // editKey and go to formKey.
    const bool edit = focus_ != Fz::None && focus_ != Fz::DocGrid && focus_ != Fz::WeighGrid &&
                      focus_ != Fz::BtnNewDok && focus_ != Fz::Dt;
    if (edit && !(mods & Qt::ControlModifier) && editKey(k)) {
        emitChanged();
        return true;
    }
    // Enter in the document grid opens the selected document; this path and the button's do not
    // emit changed() here.
    if (focus_ == Fz::DocGrid && (k == Qt::Key_Return || k == Qt::Key_Enter)) {
        dbgDokDblClick();
        return true;
    }
    if (focus_ == Fz::BtnNewDok && (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space)) {
        btnNewDokClick();
        return true;
    }
    const bool used = formKey(k, mods);
    if (used) emitChanged();
    return used;
}

bool TurnoverStation::editKey(int k) {
    // Down moves forward like Enter.
    const bool forward = k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Down;
    const TRekWaga& rw = stn_.RekWaga;
    if (forward) {
        switch (focus_) {
        case Fz::Skad:
            if (OpenKier(Fz::Skad)) {
                stn_.RekWaga.SKAD = codes_.skad->text();
                // Picking the purchase direction as source warns when the general purchase
                // register is 0; the focus still moves on.
                if (codes_.skad->text() == st().plant.KierZakupu && st().plant.RejZakupu == 0)
                    ShowNotice(QStringLiteral("Nieustalony nr rejestru zakupu\r\nw parametrach ogólnych"),
                               kTeal);
                moveTo(Fz::Dokad);
            }
            return true;
        case Fz::Dokad:
            if (OpenKier(Fz::Dokad)) {
                stn_.RekWaga.DOKAD = codes_.dokad->text();
                // Without a source the focus stays; otherwise it goes to the new-document button
                // when that can take the focus, else back to Skad.
                if (!codes_.skad->text().isEmpty())
                    moveTo(visibleEnabled(Fz::BtnNewDok) ? Fz::BtnNewDok : Fz::Skad);
            }
            return true;
        case Fz::Kod:
            OpenKod();
            return true;
        case Fz::IlePojem:
            moveTo(Fz::Ciezar1Pojem);
            return true;
        case Fz::Ciezar1Pojem:
            moveTo(Fz::Tara);
            return true;
        case Fz::Tara:
            if (panels_.asortEnabled) moveTo(Fz::Asort);
            return true;
        case Fz::Asort:
            OpenPoz();
            return true;
        case Fz::Brutto:
            WriteAsortExecute();
            return true;
        case Fz::Partia:
            PartiaChange();
            moveTo(Fz::DtObTe);
            return true;
        case Fz::DtObTe:
        case Fz::NrZlec:
            if (visibleEnabled(codes_.returnField())) moveTo(codes_.returnField());
            return true;
        default:
            return false;
        }
    }
    // Escape in Skad or Dokad restores the record's direction and its name; in Kod it leaves the
    // new document; elsewhere it is only swallowed.
    if (k == Qt::Key_Escape) {
        switch (focus_) {
        case Fz::Kod:
            aBackNewDokExecute();
            return true;
        case Fz::Skad:
            codes_.skad->setText(rw.SKAD);
            resolveName(Fz::Skad);
            return true;
        case Fz::Dokad:
            codes_.dokad->setText(rw.DOKAD);
            resolveName(Fz::Dokad);
            return true;
        default:
            return true;
        }
    }
    // Up is used in every edit field even when it does not move; in Asort it goes to Partia.
    if (k == Qt::Key_Up) {
        switch (focus_) {
        case Fz::Dokad:
            moveTo(Fz::Skad);
            break;
        case Fz::Ciezar1Pojem:
            moveTo(Fz::IlePojem);
            break;
        case Fz::Tara:
            moveTo(Fz::Ciezar1Pojem);
            break;
        case Fz::Asort:
            moveTo(Fz::Partia);
            break;
        case Fz::Brutto:
            moveTo(Fz::Asort);
            break;
        default:
            break;
        }
        return true;
    }
    return false;
}

bool TurnoverStation::formKey(int k, Qt::KeyboardModifiers mods) {
    if (mods & Qt::ControlModifier) {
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
        default:
            return false;
        }
    }
    switch (k) {
    // Without Ctrl, Delete only reverses in the weighing grid; F1 and F3 are taken and do nothing.
    case Qt::Key_Delete:
        if (focus_ == Fz::WeighGrid) {
            btnStornoClick();
            return true;
        }
        return false;
    case Qt::Key_F1:
        return true;
    case Qt::Key_F2:
        // F2 and F4 act only with a document open.
        if (docOpen_) pnlFBruttoClick();
        return true;
    case Qt::Key_F3:
        return true; // the order field is hidden here
    case Qt::Key_F4:
        if (docOpen_) pnlFTaraClick();
        return true;
    case Qt::Key_F5:
        if (panels_.asortEnabled) moveTo(Fz::Asort);
        return true;
    case Qt::Key_F6:
        if (panels_.asortEnabled) moveTo(Fz::PartiaWe);
        return true;
    case Qt::Key_F7:
        if (panels_.asortEnabled) {
            // F7 runs pnlFPartiaClick only when the batch is empty, then focuses the batch.
            if (codes_.partia->text().isEmpty()) pnlFPartiaClick();
            moveTo(Fz::Partia);
        }
        return true;
    case Qt::Key_F8:
        // F8 leaves an open document or starts a new one.
        if (docOpen_)
            aBackNewDokExecute();
        else
            btnNewDokClick();
        return true;
    case Qt::Key_F9:
        if (panels_.headerEnabled) moveTo(Fz::Skad);
        return true;
    case Qt::Key_F10:
        moveTo(Fz::IlePojem);
        return true;
    case Qt::Key_F11:
        if (panels_.docGridVisible) moveTo(Fz::DocGrid);
        return true;
    case Qt::Key_F12:
        // F12 is not checked against visibleEnabled.
        moveTo(Fz::WeighGrid);
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------- scale, keyboard, list

void TurnoverStation::showReading(const QString& t) {
    if (!panels_.scaleOn || closing_) return;
    brutto_->setText(t);
    // The net follows the gross, also when the scale shows nothing or went off.
    if (StrToNum(t, 0) > 0)
        NadwazkaExit(stn_);
    else
        netto_->setText(QString());
    emitChanged();
}

void TurnoverStation::setScaleOn(bool on) {
    // showScale alone emits nothing; setScaleOn adds changed() for callers outside FormShow.
    showScale(on);
    emitChanged();
}

void TurnoverStation::showScale(bool on) {
    panels_.scaleOn = on;
    panels_.scaleCaption = scale::ReadingCaption(on);
    // Enabled when there is no scaleAvailable hook or it reports that a reading can be switched
    // on.
    panels_.scaleButtonEnabled = !scaleAvailable || scaleAvailable();
    btnWaga_->setText(panels_.scaleCaption);
}

void TurnoverStation::btnWagaClick() {
    // A disabled button or a missing hook leaves reading as it is.
    if (!panels_.scaleButtonEnabled) return;
    if (toggleScale) setScaleOn(toggleScale());
}

void TurnoverStation::btnKbdClick() {
    if (showKeyboard) showKeyboard();
}

void TurnoverStation::btnWykazClick() {
    codes_.runList();
    // After the list the focus goes to the field it filled, when that field can take the focus.
    if (visibleEnabled(codes_.current())) moveTo(codes_.current());
    emitChanged();
}

} // namespace wg
