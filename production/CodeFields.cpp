/*
 * Holds a station's code-entry fields and their name labels, and keeps track of which one the
 * operator is in. Each Fz kind maps to its field, label and lookup tag. enter must run when a
 * field gets focus, because listCaption, batchLeft and runList read the tag, the target and the
 * batch seen at entry. Names are filled through the lookup helpers, and the batch is proposed from
 * the remembered, stock or new-number sources in that order. The lookup list is opened through the
 * openList callback, and focus is returned through moveTo.
 */
#include "production/CodeFields.h"

#include "core/Records.h"
#include "core/StationContext.h"
#include "entry/Lookup.h"
#include "ops/CodeEntry.h"
#include "ops/Lookups.h"
#include "ops/Weighing.h"

namespace wg {

namespace {
std::shared_ptr<PlainField> plain() {
    return std::make_shared<PlainField>();
}
} // namespace

// Each field and label gets its own PlainField.
CodeFields::CodeFields(StationContext& stn, Tdmu& ops, StationDictionary& dict)
    : skad(plain()), dokad(plain()), kod(plain()), asort(plain()), partia(plain()), partiaWe(plain()),
      lbSkad(plain()), lbDokad(plain()), lbKod(plain()), lbAsort(plain()), kodZm(plain()), lbKodZm(plain()),
      stn_(stn), ops_(ops), dict_(dict) {}

FieldRef CodeFields::field(Fz f) const {
    switch (f) {
    case Fz::Skad:
        return skad;
    case Fz::Dokad:
        return dokad;
    case Fz::Kod:
        return kod;
    case Fz::Asort:
        return asort;
    case Fz::Partia:
        return partia;
    case Fz::PartiaWe:
        return partiaWe;
    case Fz::KodZm:
        return kodZm;
    // Kinds without a field here, such as Brutto or KlasaE, give an empty reference, so a caller
    // must not dereference it.
    default:
        return {};
    }
}

FieldRef CodeFields::label(Fz f) const {
    switch (f) {
    case Fz::Skad:
        return lbSkad;
    case Fz::Dokad:
        return lbDokad;
    case Fz::Kod:
        return lbKod;
    case Fz::Asort:
        return lbAsort;
    case Fz::KodZm:
        return lbKodZm;
    default:
        return {};
    }
}

bool CodeFields::upperCase(Fz f) {
    // The list also names kinds that have no field in this class.
    return f == Fz::Skad || f == Fz::Dokad || f == Fz::Asort || f == Fz::Partia || f == Fz::PartiaWe ||
           f == Fz::KlasaE || f == Fz::PartiaZm || f == Fz::KlasaEZm;
}

int CodeFields::tagOf(Fz f) {
    switch (f) {
    case Fz::Skad:
        return kTagSkad;
    case Fz::Dokad:
        return kTagDokad;
    case Fz::Kod:
        return kTagKod;
    case Fz::KodZm:
        return kTagKod2;
    case Fz::Asort:
        return kTagAsort;
    // Both batch fields share the batch tag; kinds not listed give 0.
    case Fz::Partia:
    case Fz::PartiaWe:
        return kTagPartia;
    case Fz::Brutto:
        return kTagBrutto;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- lookup context

void CodeFields::enter(Fz f) {
    const int tag = tagOf(f);
    tag_ = tag;
    stn_.Bindings.PickList = rEditIni(tag);
    // Code fields become both the list target and the field focus returns to. A batch field only
    // becomes the target and remembers its text for batchLeft. Brutto only changes where focus
    // returns after a list.
    if (tag == kTagSkad || tag == kTagDokad || tag == kTagKod || tag == kTagKod2 || tag == kTagAsort) {
        current_ = f;
        return_ = f;
    } else if (tag == kTagPartia) {
        current_ = f;
        batchAtEntry_ = field(f)->text();
    } else if (tag == kTagBrutto) {
        return_ = Fz::Brutto;
    }
}

QString CodeFields::listCaption() const {
    return IsListTag(tag_) ? rEditIni(tag_).Title : QString();
}

void CodeFields::batchLeft(Fz f) {
    if (f != Fz::Partia && f != Fz::PartiaWe) return;
    const QString batch = field(f)->text();
    // The batch is stored only when it changed since entry and an assortment is given. Updating
    // the remembered text afterwards stops a second leave from writing it again.
    if (batch == batchAtEntry_ || asort->text().isEmpty()) return;
    if (rememberedAnyDay)
        ops_.WritePartiaL(asort->text(), batch);
    else
        dict_.WritePartia(asort->text(), batch);
    batchAtEntry_ = batch;
}

// ---------------------------------------------------------------- names

void CodeFields::resolveName(Fz f) {
    switch (f) {
    case Fz::Skad:
    case Fz::Dokad:
        eNazwaKier(ops_, field(f)->text(), *label(f));
        break;
    case Fz::Kod:
    case Fz::KodZm:
        eNazwaOdb(ops_, field(f)->text(), *label(f));
        break;
    case Fz::Asort:
        eNazwaAso(ops_, asort->text(), *lbAsort);
        break;
    default:
        break;
    }
}

bool CodeFields::OpenKier(Fz f) {
    const QString code = field(f)->text();
    SearchHook search;
    if (hasList()) search = [this, f](const QString& filter) { lookupNotFound(f, filter); };
    return wg::OpenKier(ops_, code, *label(f), search);
}

bool CodeFields::readCard() {
    // On failure card_ and magPart_ keep their earlier values.
    if (asort->text().isEmpty() || !dict_.NazwaAsort(asort->text(), card_)) return false;
    lbAsort->setText(card_.name);
    magPart_ = card_.mag;
    return true;
}

bool CodeFields::OpenPoz() {
    SearchHook search;
    if (hasList()) search = [this](const QString& filter) { lookupNotFound(Fz::Asort, filter); };
    // The batch is proposed even when the card could not be read.
    if (!wg::OpenPoz(ops_, asort->text(), search)) return false;
    readCard();
    proposeBatch();
    return true;
}

// ---------------------------------------------------------------- batches

void CodeFields::proposeBatch() {
    const QString a = asort->text();
    if (a.isEmpty()) return;
    QString batch;
    if (rememberedAnyDay) batch = ops_.ReadPartiaL(a);
    // The any-day remembered batch comes first. Otherwise a source marked "M" proposes a batch in
    // stock from the batch warehouse, or from the source when that warehouse is unknown. Any other
    // source gets a new batch number.
    if (batch.isEmpty()) {
        if (dict_.DajTypM(skad->text()) == QLatin1String("M"))
            batch = dict_.WezPartie(a, magPart_.isEmpty() ? skad->text() : magPart_);
        else
            batch = dict_.NrPartii(a);
    }
    partia->setText(batch);
    if (batchShown) batchShown();
}

// ---------------------------------------------------------------- the lookup list

void CodeFields::runList() {
    if (!IsListTag(tag_) || !hasList()) return;
    const TREdit e = rEditIni(tag_);
    ListRequest r;
    r.tag = tag_;
    r.condition = filter_;
    if (tag_ == kTagAsort && !asortCondition.isEmpty()) {
        r.extraAsort = asortCondition;
        // With filter "NAZWA like 'A%'" and condition X, the list condition becomes "(NAZWA like
        // 'A%') and X".
        r.condition =
            filter_.isEmpty() ? asortCondition : u'(' + filter_ + QStringLiteral(") and ") + asortCondition;
    }
    r.key = e.KeyField;
    r.caption = e.Title;
    const Fz target = current_;
    r.target = field(target);
    if (tag_ == kTagPartia) {
        // The batches of the assortment in the batch warehouse.
        stn_.RekWaga.ASORT = asort->text();
        stn_.RekWaga.MAGWYD = magPart_.isEmpty() ? skad->text() : magPart_;
    }
    r.nameRoutine = [this, target] { resolveName(target); };
    (*openList)(r);
    // The filter is used for one list only.
    filter_.clear();
    if ((target == Fz::Partia || target == Fz::PartiaWe) && batchShown) batchShown();
    // Focus goes back only when a return field is set and canFocus allows it or is not given.
    if (moveTo && return_ != Fz::None && (!canFocus || canFocus(return_))) moveTo(return_);
}

void CodeFields::lookupNotFound(Fz f, const QString& filter) {
    if (!hasList()) return;
    filter_ = filter;
    current_ = f;
    return_ = f;
    // The context is set as if the field had been entered, so the list opens on that field's tag
    // and fills it.
    tag_ = tagOf(f);
    runList();
    if (moveTo) moveTo(f);
}

} // namespace wg
