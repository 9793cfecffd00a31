// The purchase station: the set-up by kind, the supplier of every document, the ear tag and class,
// the keys beyond the internal turnover station's, and the save with the ear-tag limit.
#include "production/Purchase.h"

#include "core/Literals.h"
#include "core/Log.h"
#include "core/Notice.h"
#include "core/Numbers.h"
#include "core/State.h"
#include "core/Station.h"
#include "core/StationContext.h"
#include "core/Text.h"
#include "db/Params.h"
#include "db/Query.h"
#include "ops/CodeEntry.h"
#include "ops/Save.h"
#include "production/PurchaseDocs.h"

namespace wg {

// The station's own fields are created here, before any binding; lists_.purchase switches the
// shared lists to their purchase form.
PurchaseStation::PurchaseStation(Tdm& db, StationContext& stn, QObject* parent)
    : TurnoverStation(db, stn, parent) {
    for (auto* p : {&nrTatu_, &klasaE_, &edWaga_, &partiaZm_, &nrTatuZm_, &iloscZm_, &klasaEZm_})
        *p = std::make_shared<PlainField>();
    lists_.purchase = true;
}

PurchaseStation::~PurchaseStation() = default;

FieldRef PurchaseStation::field(Fz f) const {
    // The station's own fields are looked up first; every other control falls back to the base
    // station.
    switch (f) {
    case Fz::NrTatu:
        return nrTatu_;
    case Fz::KlasaE:
        return klasaE_;
    case Fz::PartiaZm:
        return partiaZm_;
    case Fz::NrTatuZm:
        return nrTatuZm_;
    case Fz::IloscZm:
        return iloscZm_;
    case Fz::KlasaEZm:
        return klasaEZm_;
    default:
        return TurnoverStation::field(f);
    }
}

// ---------------------------------------------------------------- lifecycle

void PurchaseStation::FormShow() {
    // The kind decides the panels: 4 gets the container fields, 3 the class, 2 and 3 the ear tag,
    // 2 to 4 the scale reading field, and 2 the quarter buttons. Kind 8 is weighed by hand.
    StationContext& s = stn_;
    kind_ = s.TypStnwsk;
    pp_ = PurchasePanels{};
    pp_.pojem = kind_ == 4;
    pp_.klasa = kind_ == 3;
    pp_.tatu = kind_ == 2 || kind_ == 3;
    pp_.waga = kind_ >= 2 && kind_ <= 4;
    pp_.quarters = kind_ == 2;
    if (kind_ == 8) {
        // Weighed by hand: no scale, assortments beginning with P.
        pp_.bruttoCaption = QStringLiteral("Ciężar");
        codes_.asortCondition = QStringLiteral("  asort like ") + Q(QStringLiteral("P%"));
    }
    // For kind 8 the base set-up runs without the scale toggle hook, and the hook is put back
    // afterwards.
    const auto toggle = toggleScale;
    if (kind_ == 8) toggleScale = nullptr;
    TurnoverStation::FormShow();
    toggleScale = toggle;
    SetTrace(QStringLiteral("TfmPrz"), QStringLiteral("FormShow"));
    purchase_ = true;
    s.Bindings.Nr_Tatu = nrTatu_;
    if (pp_.waga) s.Bindings.edWaga = edWaga_;
    if (kind_ == 4) tara_->setText(QString());
    // Quarters start on the plant's front-quarter assortment and half-carcasses on the plant's
    // last one; the name is then resolved for either.
    if (kind_ == 2) {
        codes_.asort->setText(st().plant.AsorCwP);
        quarterCaptions();
    } else if (kind_ == 3) {
        codes_.asort->setText(st().plant.AsorPlt);
    }
    resolveName(Fz::Asort);
    // The cutting directions of the RW panel: the production departments; the one chosen last.
    const DataSet dirs = db_.Open(QStringLiteral("select kierunek,nazwa from kierunki where wsk=") +
                                  Q(QStringLiteral("U")) + QStringLiteral(" order by kierunek"));
    cuttingList_.clear();
    for (int r = 0; r < dirs.recordCount(); ++r) {
        DataSet row = dirs;
        row.moveTo(r);
        cuttingList_ << row.str(QStringLiteral("KIERUNEK")).trimmed() + u' ' +
                            row.str(QStringLiteral("NAZWA")).trimmed();
    }
    cutting_ = ReadParS(QStringLiteral("ROZBIOR_WO"), QString()).trimmed();
    // With no saved parameter, the code of the first department is taken from its "code name"
    // entry: "U1 Name" gives left(3) "U1 ", trimmed to "U1".
    if (cutting_.isEmpty() && !cuttingList_.isEmpty()) cutting_ = cuttingList_.first().left(3).trimmed();
    setMode(PurchasePanels::Browsing);
    emitChanged();
}

void PurchaseStation::setMode(PurchasePanels::Mode m) {
    pp_.mode = m;
}

void PurchaseStation::quarterCaptions() {
    pp_.rbCwp = QStringLiteral("Ctrl+P Ćwierci przednie ") + st().plant.AsorCwP;
    pp_.rbCwt = QStringLiteral("Ctrl+T Ćwierci tylne ") + st().plant.AsorCwT;
}

void PurchaseStation::rbCwClick(bool rear) {
    // Only the quarters station has the front and rear choice.
    if (kind_ != 2) return;
    pp_.rear = rear;
    codes_.asort->setText(rear ? st().plant.AsorCwT : st().plant.AsorCwP);
    resolveName(Fz::Asort);
    emitChanged();
}

void PurchaseStation::showReading(const QString& text) {
    // Kind 8 shows no reading. Stations without the scale field show it the base way; the others
    // put it in edWaga, and only while the scale is on and the window is not closing.
    if (kind_ == 8) return;
    if (!pp_.waga) {
        TurnoverStation::showReading(text);
        return;
    }
    if (!panels_.scaleOn || closing_) return;
    edWaga_->setText(text);
    emitChanged();
}

void PurchaseStation::takeWeight() {
    // The reading is taken only into an open document. Unreadable text counts as 0, and the value
    // is rounded and formatted as the station weighs and padded to 10 characters before
    // NadwazkaExit checks it.
    if (!docOpen_) return;
    brutto_->setText(PadLeft(FormatWeight(stn_, RoundWeight(stn_, StrToNum(edWaga_->text(), 0))), 10));
    NadwazkaExit(stn_);
    moveTo(Fz::Brutto);
    emitChanged();
}

// ---------------------------------------------------------------- documents

bool PurchaseStation::bZakup() {
    // Every document of this station is a purchase from a supplier.
    purchase_ = true;
    return true;
}

void PurchaseStation::btnNewDokClick() {
    // A new document starts with the supplier code: the document list is hidden and the close
    // button replaces the new one.
    nrDok_->setText(QStringLiteral("Nowy dokument"));
    panels_.closeDokVisible = true;
    panels_.newDokVisible = false;
    panels_.kodVisible = true;
    panels_.docGridVisible = false;
    setMode(PurchasePanels::NewSupplier);
    moveTo(Fz::Kod);
    emitChanged();
}

bool PurchaseStation::checkHeader() {
    // A blank supplier is refused before any look-up.
    if (codes_.kod->text().trimmed().isEmpty()) {
        codes_.lbKod->setText(QStringLiteral("Nieustalony kod kontrahenta"));
        moveTo(Fz::Kod);
        return false;
    }
    QString name;
    const int kod = DigitsInt(codes_.kod->text());
    if (!dict_.NazwaKtrh(kod, name)) {
        codes_.lbKod->setText(kBrakOdpowiednika);
        moveTo(Fz::Kod);
        return false;
    }
    // Directions are checked only once the supplier is known, and the types are settled only when
    // the directions passed; headerChecked turns the collected errors into the result.
    codes_.lbKod->setText(name);
    QString errors;
    Fz bad = Fz::None;
    checkDirections(errors, bad);
    if (errors.isEmpty()) settleTypes(kod, errors, QStringLiteral("Nieustalony nr rejestru zakupu\r\n"));
    return headerChecked(errors, bad);
}

void PurchaseStation::OpenDok() {
    // Nothing more is done when the base did not open the document.
    TurnoverStation::OpenDok();
    if (!docOpen_) return;
    setMode(PurchasePanels::Open);
    // A batch is proposed only for an assortment already typed that has a card.
    if (!codes_.asort->text().isEmpty() && codes_.readCard()) codes_.proposeBatch();
    moveTo(pp_.tatu ? Fz::NrTatu : Fz::Asort);
    emitChanged();
}

void PurchaseStation::dbgDokDblClick() {
    // Only a document that opened takes over the selected weighing's values, and only when a
    // weighing row is selected.
    TurnoverStation::dbgDokDblClick();
    if (!docOpen_) return;
    setMode(PurchasePanels::Open);
    // The batch, ear tag and class of the weighing selected go on.
    const DataSet& w = lists_.wazenia();
    if (lists_.wazRow() >= 0) {
        codes_.partia->setText(w.str(QStringLiteral("PARTIA")).trimmed());
        nrTatu_->setText(w.str(QStringLiteral("NR_TATU")).trimmed());
        // The class is copied only where the class field exists.
        if (kind_ == 3) klasaE_->setText(w.str(QStringLiteral("KLASAE")).trimmed());
    }
    emitChanged();
}

void PurchaseStation::aBackNewDokExecute() {
    // The station's own header and weighing fields are cleared before the base goes back, so the
    // next document starts empty.
    for (const FieldRef& f :
         {FieldRef(codes_.kod), FieldRef(codes_.lbKod), FieldRef(codes_.asort), FieldRef(codes_.lbAsort),
          FieldRef(codes_.partia), FieldRef(klasaE_), FieldRef(nrTatu_)})
        f->setText(QString());
    closePanels();
    setMode(PurchasePanels::Browsing);
    TurnoverStation::aBackNewDokExecute();
}

// ---------------------------------------------------------------- fields and keys

bool PurchaseStation::visibleEnabled(Fz f) const {
    // The ear tag and class need both their panel and an enabled assortment; the change-panel
    // fields follow whichever panel is open.
    switch (f) {
    case Fz::NrTatu:
        return pp_.tatu && panels_.asortEnabled;
    case Fz::KlasaE:
        return pp_.klasa && panels_.asortEnabled;
    case Fz::IlePojem:
    case Fz::Ciezar1Pojem:
        return pp_.pojem;
    case Fz::PartiaZm:
    case Fz::IloscZm:
        return pp_.zmiana;
    case Fz::NrTatuZm:
        return pp_.zmiana && pp_.tatu;
    case Fz::KlasaEZm:
        return pp_.zmiana && pp_.klasa;
    case Fz::KodZm:
        return pp_.zmKod;
    case Fz::RwDir:
        return pp_.rw;
    default:
        return TurnoverStation::visibleEnabled(f);
    }
}

void PurchaseStation::normaliseEarTag(const FieldRef& f) {
    // Only the quarters station normalises the ear tag, and a blank one is left as it is.
    if (kind_ == 2 && !f->text().trimmed().isEmpty()) f->setText(PlNumber(f->text()));
}

void PurchaseStation::lbeExit(Fz f) {
    TurnoverStation::lbeExit(f);
    // While closing, the base exit is the only step.
    if (closing_) return;
    if (f == Fz::NrTatu) normaliseEarTag(nrTatu_);
    // The quantity as the station weighs (not cut to one decimal).
    if (f == Fz::IloscZm)
        iloscZm_->setText(FormatWeight(stn_, RoundWeight(stn_, StrToNum(iloscZm_->text(), 0))));
}

bool PurchaseStation::stationKey(int k, Qt::KeyboardModifiers mods) {
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    // While a change, supplier or RW panel is open, every key goes to panelKey and none reaches
    // the main keys.
    if (pp_.zmiana || pp_.zmKod || pp_.rw) return panelKey(k);
    if (mods & Qt::ControlModifier) {
        switch (k) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            btnZmKodClick();
            return true;
        case Qt::Key_D:
            aDrukEtyExecute();
            return true;
        case Qt::Key_P:
        case Qt::Key_T:
            rbCwClick(k == Qt::Key_T);
            return true;
        case Qt::Key_W:
            // Ctrl+W is consumed only at kind 8; elsewhere false passes it on.
            return kind_ == 8; // no scale
        default:
            return false;
        }
    }
    // While a new document's supplier is entered, Enter in a known source or destination opens it.
    if (enter && (focus_ == Fz::Skad || focus_ == Fz::Dokad) && pp_.mode == PurchasePanels::NewSupplier) {
        const Fz f = focus_;
        // Only a direction that opens puts its code into the working record before the supplier
        // step follows.
        if (OpenKier(f)) {
            if (f == Fz::Skad)
                stn_.RekWaga.SKAD = codes_.skad->text();
            else
                stn_.RekWaga.DOKAD = codes_.dokad->text();
            OpenKod();
        }
        emitChanged();
        return true;
    }
    if (focus_ == Fz::Kod && enter && codes_.kod->text().trimmed().isEmpty()) {
        // checkHeader runs here only for its message and focus move.
        checkHeader(); // says the supplier is missing
        return true;
    }
    if (focus_ == Fz::WeighGrid && enter) {
        btnZmPozClick();
        return true;
    }
    if (focus_ == Fz::WeighGrid && k == Qt::Key_Space) {
        // Space steps to the next weighing row.
        selectWeighing(lists_.wazRow() + 1);
        return true;
    }
    switch (k) {
    case Qt::Key_F2:
        // F3 and F6 are consumed even when their field is not available, so nothing else acts on
        // them.
        if (!pp_.waga) return false;
        takeWeight();
        return true;
    case Qt::Key_F3:
        if (pp_.klasa && panels_.asortEnabled) moveTo(Fz::KlasaE);
        return true;
    case Qt::Key_F6:
        if (pp_.tatu && panels_.asortEnabled) moveTo(Fz::NrTatu);
        return true;
    case Qt::Key_F10:
        moveTo(pp_.pojem ? Fz::IlePojem : Fz::Tara);
        return true;
    default:
        return weighingKey(k);
    }
}

bool PurchaseStation::weighingKey(int k) {
    // Forward runs batch, then ear tag, then class, then gross weight, depending on the kind. For
    // example, kind 3 goes Partia, NrTatu, KlasaE, Brutto. Elsewhere the focus returns to the
    // field the lookup left, when that field is set, differs from the current one and is
    // available; otherwise it goes to the assortment.
    const bool forward = k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Down;
    const Fz back = codes_.returnField();
    const bool backOk = back != Fz::None && back != focus_ && visibleEnabled(back);
    if (forward) {
        switch (focus_) {
        case Fz::Partia:
            moveTo(backOk ? back : pp_.tatu ? Fz::NrTatu : Fz::Asort);
            return true;
        case Fz::NrTatu:
            moveTo(kind_ == 2 ? Fz::Brutto : kind_ == 3 ? Fz::KlasaE : backOk ? back : Fz::Asort);
            return true;
        case Fz::KlasaE:
            moveTo(kind_ == 3 ? Fz::Brutto : backOk ? back : Fz::Asort);
            return true;
        default:
            return false;
        }
    }
    if (k == Qt::Key_Up) {
        switch (focus_) {
        case Fz::NrTatu:
            moveTo(Fz::Partia);
            return true;
        case Fz::KlasaE:
            moveTo(Fz::NrTatu);
            return true;
        case Fz::Asort:
            moveTo(pp_.klasa ? Fz::KlasaE : Fz::Partia);
            return true;
        default:
            return false;
        }
    }
    // Escape in the ear tag or class is consumed so that it does not leave the weighing.
    if (k == Qt::Key_Escape && (focus_ == Fz::NrTatu || focus_ == Fz::KlasaE)) return true;
    return false;
}

bool PurchaseStation::panelKey(int k) {
    const bool forward = k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Down;
    // Escape closes the panel and goes back: to the assortment from a supplier change in an open
    // document, to the document list from any other supplier change or when the document list had
    // the focus with no document open, and otherwise to the weighings. Marks are dropped only for
    // a position change.
    if (k == Qt::Key_Escape) {
        const Fz back = pp_.zmKod && docOpen_                           ? Fz::Asort
                        : pp_.zmKod || (focusedGrid_ == 0 && !docOpen_) ? Fz::DocGrid
                                                                        : Fz::WeighGrid;
        if (pp_.zmiana) marks_.clear();
        closePanels();
        moveTo(back);
        return true;
    }
    if (pp_.zmiana) {
        // Forward and Up skip the hidden fields. At kind 4, with no ear tag or class, Enter goes
        // PartiaZm, IloscZm and then applies the change; Up past the first field does nothing.
        const QList<Fz> order = {Fz::PartiaZm, Fz::NrTatuZm, Fz::IloscZm, Fz::KlasaEZm};
        qsizetype at = order.indexOf(focus_);
        if (at < 0) return false;
        if (k == Qt::Key_F7 && focus_ == Fz::PartiaZm) {
            // A new batch number for the document's supplier and day.
            stn_.RekWaga.KOD = stn_.RekWagaB.KOD;
            partiaZm_->setText(dict_.NrPartii(stn_.RekWagaB.ASORT));
            return true;
        }
        const int step = forward ? 1 : k == Qt::Key_Up ? -1 : 0;
        if (step == 0) return false;
        for (at += step; at >= 0 && at < order.size(); at += step)
            if (visibleEnabled(order[at])) {
                moveTo(order[at]);
                return true;
            }
        if (step > 0) applyPositionChange();
        return true;
    }
    if (forward && focus_ == Fz::KodZm) {
        applySupplierChange();
        return true;
    }
    if ((k == Qt::Key_Return || k == Qt::Key_Enter) && focus_ == Fz::RwDir) {
        btnRunRwClick();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- the save

bool PurchaseStation::checkBeforeSave(const AsortCard&) {
    // A purchase is a receipt: no issue block. Quarters: at most four to an ear tag a day.
    if (kind_ != 2) return true;
    // The ear tag is normalised and written into the record before the count, so the count uses
    // the form that will be stored.
    normaliseEarTag(nrTatu_);
    TRekWaga& rw = stn_.RekWaga;
    rw.NR_TATU = nrTatu_->text();
    // With the limit of four, three quarters already stored for that ear tag and day allow the
    // save and a fourth refuses the next one.
    if (QuartersOfEarTag(db_, rw.NR_TATU, stn_.DataDok) < kQuartersPerEarTag) return true;
    ShowNotice(kEarTagLimit, kRed);
    return false;
}

SaveResult PurchaseStation::runSave(const SaveOptions& o) {
    TRekWaga& rw = stn_.RekWaga;
    // A station without the ear tag or class panel saves them blank, not whatever the fields last
    // held.
    rw.NR_TATU = pp_.tatu ? nrTatu_->text() : QString();
    rw.KLASAE = pp_.klasa ? klasaE_->text() : QString();
    return SavePurchase(*ops_, o);
}

void PurchaseStation::afterSave() {
    const TRekWaga& rw = stn_.RekWaga;
    WriteLog(stn_, QStringLiteral("Zakup: ") + rw.NUMFAK + u' ' + rw.ASORT + u' ' + rw.NR_TATU + u' ' +
                       FloatLit(rw.ILOSC));
    if (kind_ == 3) {
        // The next half-carcass: the same assortment, the next number.
        IncrementBeforeSlash(stn_);
        st().plant.AsorPlt = rw.ASORT;
        moveTo(Fz::NrTatu);
    } else if (kind_ == 2) {
        (pp_.rear ? st().plant.AsorCwT : st().plant.AsorCwP) = rw.ASORT;
        quarterCaptions();
        moveTo(Fz::Brutto);
    } else {
        moveTo(Fz::Asort);
    }
}

void PurchaseStation::aDrukEtyExecute() {
    SetTrace(QStringLiteral("TfmPrz"), QStringLiteral("aDrukEtyExecute"));
    // A label needs a selected weighing and a print hook; it prints the selected weighing with its
    // supplier and the document date.
    if (lists_.wazRow() < 0 || !printLabel) return;
    printLabel(stn_.RekWagaB, stn_.RekWagaB.KOD, stn_.DataDok);
}

} // namespace wg
