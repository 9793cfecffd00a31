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

namespace wg {

namespace {
std::shared_ptr<PlainField> plain() {
    return std::make_shared<PlainField>();
}

bool upperField(Fz f) {
    return f == Fz::Skad || f == Fz::Dokad || f == Fz::Asort || f == Fz::Partia || f == Fz::PartiaWe;
}

int tagOf(Fz f) {
    switch (f) {
    case Fz::Skad:
        return kTagSkad;
    case Fz::Dokad:
        return kTagDokad;
    case Fz::Kod:
        return kTagKod;
    case Fz::Asort:
        return kTagAsort;
    case Fz::Partia:
    case Fz::PartiaWe:
        return kTagPartia;
    case Fz::Brutto:
        return kTagBrutto;
    default:
        return 0;
    }
}

QString listCaption(int tag) {
    switch (tag) {
    case kTagSkad:
    case kTagDokad:
        return QStringLiteral("Kierunki");
    case kTagKod:
        return QStringLiteral("Kontrahenci");
    case kTagAsort:
        return QStringLiteral("Asortymenty");
    case kTagPartia:
        return QStringLiteral("Partie");
    default:
        return {};
    }
}

QString listKey(int tag) {
    switch (tag) {
    case kTagSkad:
    case kTagDokad:
        return QStringLiteral("kierunek");
    case kTagKod:
        return QStringLiteral("kod");
    case kTagAsort:
        return QStringLiteral("asort");
    case kTagPartia:
        return QStringLiteral("partia");
    default:
        return {};
    }
}
} // namespace

TurnoverStation::TurnoverStation(Tdm& db, StationContext& stn, QObject* parent)
    : QObject(parent), db_(db), stn_(stn), ops_(std::make_unique<StationOps>(db, stn)), dict_(*ops_),
      lists_(db, stn) {
    for (auto* p : {&skad_,  &dokad_,  &kod_,     &nrZlec_, &ilePojem_, &ciezar1_, &tara_,
                    &asort_, &brutto_, &netto_,   &partia_, &partiaWe_, &dtObTe_,  &dtField_,
                    &nrDok_, &lbSkad_, &lbDokad_, &lbKod_,  &lbAsort_,  &btnWaga_})
        *p = plain();
}

TurnoverStation::~TurnoverStation() = default;

FieldRef TurnoverStation::field(Fz f) const {
    switch (f) {
    case Fz::Skad:
        return skad_;
    case Fz::Dokad:
        return dokad_;
    case Fz::Kod:
        return kod_;
    case Fz::NrZlec:
        return nrZlec_;
    case Fz::IlePojem:
        return ilePojem_;
    case Fz::Ciezar1Pojem:
        return ciezar1_;
    case Fz::Tara:
        return tara_;
    case Fz::Asort:
        return asort_;
    case Fz::Brutto:
        return brutto_;
    case Fz::Netto:
        return netto_;
    case Fz::Partia:
        return partia_;
    case Fz::PartiaWe:
        return partiaWe_;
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
    switch (f) {
    case Fz::Skad:
        return lbSkad_->text();
    case Fz::Dokad:
        return lbDokad_->text();
    case Fz::Kod:
        return lbKod_->text();
    case Fz::Asort:
        return lbAsort_->text();
    default:
        return {};
    }
}

void TurnoverStation::setText(Fz f, const QString& t) {
    const FieldRef r = field(f);
    if (!r) return;
    r->setText(upperField(f) ? t.toUpper() : t);
    if (f == Fz::Partia || f == Fz::PartiaWe) PartiaChange();
    emitChanged();
}

void TurnoverStation::setProcessingDate(const QDate& d) {
    dtObTe_->setDate(d);
    dtObTe_->setText(d.toString(QStringLiteral("dd.MM.yyyy")));
    emitChanged();
}

// ---------------------------------------------------------------- lifecycle

void TurnoverStation::FormShow() {
    StationContext& s = stn_;
    SetTrace(QStringLiteral("TfmFzL"), QStringLiteral("FormShow"));
    panels_.dateRed = st().ProgramName.contains(QLatin1String("OLD"), Qt::CaseInsensitive);
    purchase_ = false;

    // The shared routines work on these fields. The processing date is not the weighing's date:
    // it is copied into DATA_OBTE by the save itself, the date binding is the station's date.
    ScreenBindings& b = s.Bindings;
    b.clearEntries();
    b.Skad = skad_;
    b.Dokad = dokad_;
    b.Netto = netto_;
    b.Brutto = brutto_;
    b.Tara = tara_;
    b.Asort = asort_;
    b.Partia = partia_;
    b.Kod = kod_;
    b.Data = dtField_;
    b.lbAsort = lbAsort_;
    b.lbKod = lbKod_;
    b.NrDok = nrDok_;
    b.btnWaga = btnWaga_;

    docOpen_ = false;
    dt_ = s.DataDok.isValid() ? s.DataDok : QDate::currentDate();
    dtField_->setDate(dt_);
    InitRW(s.RekWaga, dt_, s);
    if (s.par.MC1POJEM != 0) ciezar1_->setText(FormatWeight(stn_, s.par.MC1POJEM));
    if (s.par.MTARA != 0) tara_->setText(FormatWeight(stn_, s.par.MTARA));

    TRekWaga& rw = s.RekWaga;
    rw.SKAD = s.par.MSKAD;
    rw.DOKAD = s.par.MDOKAD;
    rw.NUMFAK.clear();
    rw.DATA = dt_;
    rw.STANOWISKO = s.Stnwsk;
    rw.NR_TERM = 1;
    rw.OPERATOR = st().DbUser;
    skad_->setText(rw.SKAD);
    dokad_->setText(rw.DOKAD);
    nrDok_->setText(rw.NUMFAK);
    resolveName(Fz::Skad);
    resolveName(Fz::Dokad);

    lbAsort_->setText(QString());
    setProcessingDate(QDate::currentDate());

    // The scale reading goes into the gross field; reading starts when the station has a scale.
    // The toggle runs once: the loaded settings leave it so that reading goes on when the station
    // works with a scale and stays off otherwise.
    showScale(toggleScale ? toggleScale() : bool(s.AktywnaWaga));

    if (s.Stnwsk.isEmpty() && messageBox) messageBox(QStringLiteral("Nieustalony kod stanowiska wagowego"));

    listsStale_ = true;
    SetParamProd();
    WriteLog(stn_, QStringLiteral("Obrót wewnętrzny: stanowisko ") + s.Stnwsk + QStringLiteral(" otwarte"));

    if (skad_->text().isEmpty())
        moveTo(Fz::Skad);
    else if (dokad_->text().isEmpty())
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
    s.par.MC1POJEM = StrToNum(ciezar1_->text(), 0);
    s.par.MTARA = StrToNum(tara_->text(), 0);
    s.par.MSKAD = skad_->text();
    s.par.MDOKAD = dokad_->text();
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
    s.RekWaga.SKAD = skad_->text();
    s.RekWaga.DOKAD = dokad_->text();
    if (!listsStale_) return;
    listsStale_ = false;
    s.DataDok = dt_;
    lists_.OpenDokFz(dt_);
    s.RekWaga.DATA = s.DataDok;
    s.KartasCurrent = KartasName(stn_, s.DataDok);
    lbDz_ = u' ' + WeekdayName(0, dt_) + u' ';
}

// ---------------------------------------------------------------- focus

bool TurnoverStation::visibleEnabled(Fz f) const {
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
    const int tag = tagOf(f);
    tag_ = tag;
    stn_.Bindings.PickList = {};
    if (IsListTag(tag)) {
        stn_.Bindings.PickList.Title = listCaption(tag);
        stn_.Bindings.PickList.KeyField = listKey(tag);
        stn_.Bindings.PickList.Code = tag;
    }
    if (tag == kTagSkad || tag == kTagDokad || tag == kTagKod || tag == kTagAsort) {
        current_ = f;
        return_ = f;
    } else if (tag == kTagPartia) {
        current_ = f;
        batchAtEntry_ = text(f);
    } else if (tag == kTagBrutto) {
        return_ = Fz::Brutto;
    }
    panels_.wykazVisible = IsListTag(tag);
    panels_.wykazCaption = listCaption(tag);
}

void TurnoverStation::lbeExit(Fz f) {
    if (closing_) return;
    StationContext& s = stn_;
    if (f == Fz::IlePojem || f == Fz::Ciezar1Pojem) UstalTare();
    if (f == Fz::Tara && StrToNum(brutto_->text(), 0) > 0) NadwazkaExit(stn_);
    const int tag = tagOf(f);
    if (tag == kTagSkad || tag == kTagDokad || tag == kTagKod) resolveName(f);
    if (f == Fz::Asort) {
        if (asort_->text().isEmpty()) {
            lbAsort_->setText(QString());
        } else if (dict_.NazwaAsort(asort_->text(), asortCard_)) {
            lbAsort_->setText(asortCard_.name);
            magPart_ = asortCard_.mag;
            if (s.RekWaga.MAGAZYN == skad_->text()) {
                // Issued from the document's warehouse: its batches.
                magPart_ = skad_->text();
                proposeBatch();
            }
        } else {
            magPart_.clear();
            lbAsort_->setText(QStringLiteral("Brak odpowiednika w kartotece asortymentów"));
        }
    }
    if ((f == Fz::Partia || f == Fz::PartiaWe) && text(f) != batchAtEntry_ && !asort_->text().isEmpty())
        dict_.WritePartia(asort_->text(), text(f));
    if (tag != 0 && tag != kTagBrutto) SetParamProd();
}

void TurnoverStation::resolveName(Fz f) {
    QString name;
    if (f == Fz::Skad || f == Fz::Dokad) {
        const QString code = text(f);
        auto& lb = f == Fz::Skad ? lbSkad_ : lbDokad_;
        if (code.isEmpty())
            lb->setText(QString());
        else
            lb->setText(dict_.NazwaKier(code, name) ? name : QStringLiteral("Brak odpowiednika"));
    } else if (f == Fz::Kod) {
        if (kod_->text().trimmed().isEmpty()) {
            lbKod_->setText(QString());
            return;
        }
        const int kod = DigitsInt(kod_->text());
        lbKod_->setText(dict_.NazwaKtrh(kod, name) ? name : QStringLiteral("Brak odpowiednika"));
    } else if (f == Fz::Asort) {
        if (asort_->text().isEmpty())
            lbAsort_->setText(QString());
        else if (dict_.NazwaAsort(asort_->text(), asortCard_))
            lbAsort_->setText(QStringLiteral("( ") + asortCard_.jm + QStringLiteral(" ) ") + asortCard_.name);
        else
            lbAsort_->setText(QStringLiteral("Brak odpowiednika"));
    }
}

// ---------------------------------------------------------------- keys

bool TurnoverStation::key(int k, Qt::KeyboardModifiers mods) {
    const bool edit = focus_ != Fz::None && focus_ != Fz::DocGrid && focus_ != Fz::WeighGrid &&
                      focus_ != Fz::BtnNewDok && focus_ != Fz::Dt;
    if (edit && !(mods & Qt::ControlModifier) && editKey(k)) {
        emitChanged();
        return true;
    }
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
    const bool forward = k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Down;
    const TRekWaga& rw = stn_.RekWaga;
    if (forward) {
        switch (focus_) {
        case Fz::Skad:
            if (OpenKier(Fz::Skad)) {
                stn_.RekWaga.SKAD = skad_->text();
                if (skad_->text() == st().plant.KierZakupu && st().plant.RejZakupu == 0)
                    ShowNotice(QStringLiteral("Nieustalony nr rejestru zakupu\r\nw parametrach ogólnych"),
                               kTeal);
                moveTo(Fz::Dokad);
            }
            return true;
        case Fz::Dokad:
            if (OpenKier(Fz::Dokad)) {
                stn_.RekWaga.DOKAD = dokad_->text();
                if (!skad_->text().isEmpty())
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
            if (visibleEnabled(return_)) moveTo(return_);
            return true;
        default:
            return false;
        }
    }
    if (k == Qt::Key_Escape) {
        switch (focus_) {
        case Fz::Kod:
            aBackNewDokExecute();
            return true;
        case Fz::Skad:
            skad_->setText(rw.SKAD);
            resolveName(Fz::Skad);
            return true;
        case Fz::Dokad:
            dokad_->setText(rw.DOKAD);
            resolveName(Fz::Dokad);
            return true;
        default:
            return true;
        }
    }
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
    case Qt::Key_Delete:
        if (focus_ == Fz::WeighGrid) {
            btnStornoClick();
            return true;
        }
        return false;
    case Qt::Key_F1:
        return true;
    case Qt::Key_F2:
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
            if (partia_->text().isEmpty()) pnlFPartiaClick();
            moveTo(Fz::Partia);
        }
        return true;
    case Qt::Key_F8:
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
    showScale(on);
    emitChanged();
}

void TurnoverStation::showScale(bool on) {
    panels_.scaleOn = on;
    panels_.scaleCaption = on ? QStringLiteral("Odczyt\rciężaru") : QStringLiteral("Bez odczytu\r ciężaru");
    panels_.scaleButtonEnabled = !scaleAvailable || scaleAvailable();
    btnWaga_->setText(panels_.scaleCaption);
}

void TurnoverStation::btnWagaClick() {
    if (!panels_.scaleButtonEnabled) return;
    if (toggleScale) setScaleOn(toggleScale());
}

void TurnoverStation::btnKbdClick() {
    if (showKeyboard) showKeyboard();
}

void TurnoverStation::btnWykazClick() {
    runList();
    if (visibleEnabled(current_)) moveTo(current_);
    emitChanged();
}

void TurnoverStation::runList() {
    if (!IsListTag(tag_) || !openList) return;
    ListRequest r;
    r.tag = tag_;
    r.condition = filter_;
    r.key = listKey(tag_);
    r.caption = listCaption(tag_);
    const Fz target = current_;
    r.target = field(target);
    if (tag_ == kTagPartia) {
        // The batches of the assortment in the batch warehouse.
        stn_.RekWaga.ASORT = asort_->text();
        stn_.RekWaga.MAGWYD = magPart_.isEmpty() ? skad_->text() : magPart_;
    }
    r.nameRoutine = [this, target] { resolveName(target); };
    openList(r);
    filter_.clear();
    if (target == Fz::Partia || target == Fz::PartiaWe) PartiaChange();
    if (visibleEnabled(return_)) moveTo(return_);
}

void TurnoverStation::lookupNotFound(Fz f, const QString& t) {
    if (!openList) return;
    filter_ = QStringLiteral(" Upper(nazwa)") + LikePattern(t.toUpper());
    current_ = f;
    return_ = f;
    tag_ = tagOf(f);
    runList();
    moveTo(f);
}

} // namespace wg
