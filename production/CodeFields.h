#pragma once
// What the two internal turnover stations (kinds 1 and 10) share: the source and destination
// direction fields, the assortment, the batch and the incoming batch with their name labels, the
// lookup context of the entered field (its tag, the field the list fills, the field the focus
// returns to, the search filter, the batch at entry), the name look-ups and the batch proposal.
// The stations own one each and keep their own key maps, saves and lists.
#include "core/Bindings.h"
#include "production/Dictionary.h"

#include <functional>
#include <memory>

namespace wg {

class Tdmu;
struct StationContext;

// The controls of the production stations that take the focus; each station uses its own.
enum class Fz {
    None,
    Dt,
    Skad,
    Dokad,
    BtnNewDok,
    Kod,
    NrZlec,
    IlePojem,
    Ciezar1Pojem,
    Tara,
    Asort,
    Brutto,
    Netto,
    Partia,
    PartiaWe,
    DtObTe,
    DocGrid,
    WeighGrid,
    // the W station's lists and order grids, and its save button
    SkadList,
    DokadList,
    AsortList,
    ZlecGrid,
    ZlecPozGrid,
    BtnSave,
    // the purchase station's ear tag and carcass class, its change panels' fields and the
    // cutting direction of its RW panel
    NrTatu,
    KlasaE,
    PartiaZm,
    NrTatuZm,
    IloscZm,
    KlasaEZm,
    KodZm,
    RwDir,
};

// What the window needs to open the lookup list for the current field.
struct ListRequest {
    int tag = 0;
    QString condition, key, caption;
    FieldRef target;
    std::function<void()> nameRoutine;
    bool anywhere = false; // the search matches anywhere in the names, whatever mKrtSzukPocz says
    QString extraAsort;    // a standing condition on the assortments listed
};

class CodeFields {
public:
    // The station's context, its shared operations and its view of the dictionaries must outlive
    // the fields.
    CodeFields(StationContext& stn, Tdmu& ops, StationDictionary& dict);

    // kodZm: the new supplier of a document (the purchase station's supplier change)
    const std::shared_ptr<PlainField> skad, dokad, kod, asort, partia, partiaWe, lbSkad, lbDokad, lbKod,
        lbAsort, kodZm, lbKodZm;

    // ---- set by the station
    // The station's lookup list hook (an empty one: the station has no list).
    const std::function<void(const ListRequest&)>* openList = nullptr;
    std::function<void(Fz)> moveTo;   // moves the focus
    std::function<bool(Fz)> canFocus; // visible and enabled
    std::function<void()> batchShown; // a batch was proposed or picked
    bool rememberedAnyDay = false;    // the remembered batch counts whatever its day (W station)
    QString asortCondition;           // only these assortments are listed (an SQL condition)

    // The field of a control (null for controls that are not these fields) and its name label.
    FieldRef field(Fz f) const;
    FieldRef label(Fz f) const;
    // Whether the field is upper-cased as typed; the lookup tag of a control.
    static bool upperCase(Fz f);
    static int tagOf(Fz f);

    // ---- lookup context
    // A field was entered (lbeEnter): the tag and pick list, the field the list fills and the one
    // the focus returns to, the batch at entry.
    void enter(Fz f);
    int tag() const { return tag_; }
    Fz current() const { return current_; }
    Fz returnField() const { return return_; }
    void setReturnField(Fz f) { return_ = f; }
    // The list button's caption for the entered field; empty when it opens no list.
    QString listCaption() const;
    // The batch field left: a batch changed since entry is remembered for the assortment.
    void batchLeft(Fz f);

    // ---- names and look-ups
    // The name label of a direction, the customer or the assortment (eNazwaKier, eNazwaOdb,
    // eNazwaAso).
    void resolveName(Fz f);
    // Enter in a direction field: its name, or the list filtered by the typed code.
    bool OpenKier(Fz f);
    // Enter in the assortment field: when it exists, its card, the record's assortment and a
    // batch proposal, true; otherwise the list filtered by the typed code.
    bool OpenPoz();
    // The card of the assortment in the field (its name into the label); false when unknown.
    bool readCard();
    const AsortCard& card() const { return card_; }
    // The warehouse whose batches are meant (the assortment's, or the source's).
    const QString& batchWarehouse() const { return magPart_; }
    void setBatchWarehouse(const QString& mag) { magPart_ = mag; }

    // ---- batches
    // Proposes a batch for the assortment into the batch field: the remembered one (any day, at
    // the W station), else from the batch warehouse's stock when the source is a warehouse, else
    // a new batch number.
    void proposeBatch();

    // ---- the lookup list
    // Opens the list of the entered field (Ctrl+Z, the list button), then returns the focus.
    void runList();
    // An unknown code: the list filtered by it, then back to the field.
    void lookupNotFound(Fz f, const QString& filter);

private:
    bool hasList() const { return openList && *openList; }

    StationContext& stn_;
    Tdmu& ops_;
    StationDictionary& dict_;
    Fz current_ = Fz::None; // the field the list fills
    Fz return_ = Fz::None;  // the field the focus returns to
    int tag_ = 0;
    QString filter_, batchAtEntry_, magPart_;
    AsortCard card_;
};

} // namespace wg
