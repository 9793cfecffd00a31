/*
 * Defines in one table every station parameter: its key, type letter, default, whether a load
 * keeps it, and a getter and setter on a StationContext. The field template binds a StationParams
 * member pointer to generic accessors. PROTOK_WAGI and BEZWAGI use lambdas because they live on
 * the context itself rather than in par. The table is built once, then searched by key or walked
 * to write defaults.
 */
#include "core/StationParamTable.h"

#include "core/StationContext.h"

#include <type_traits>

namespace wg {

namespace {

template <auto M> QVariant getPar(const StationContext& s) {
    return QVariant::fromValue(s.par.*M);
}
// The value is converted to the member's own type, so an int default fills an int member and a
// bool default a bool member; a QVariant that cannot convert yields a default-constructed value.
template <auto M> void setPar(StationContext& s, const QVariant& v) {
    using T = std::remove_cvref_t<decltype(s.par.*M)>;
    s.par.*M = v.value<T>();
}

// Entries are not kept across a reset unless kept is passed as true.
template <auto M> StationParamField field(const char* key, char type, QVariant def, bool kept = false) {
    return {QString::fromLatin1(key), type, std::move(def), kept, &getPar<M>, &setPar<M>};
}

// Text defaults pass through Latin-1, so they must stay ASCII.
QVariant text(const char* s) {
    return QString::fromLatin1(s);
}

// PROTOK_WAGI writes ProtokWagi and BEZWAGI the atomic flag; neither goes through par, and both
// are reset along with the rest. Because BEZWAGI defaults to true, the constructor clears it again
// after the reset.
QList<StationParamField> makeTable() {
    using P = StationParams;
    // clang-format off
    return {
        field<&P::OPIS>("OPIS", 'S', text("")),
        {QStringLiteral("PROTOK_WAGI"), 'I', 1, false,
         [](const StationContext& s) { return QVariant(s.ProtokWagi); },
         [](StationContext& s, const QVariant& v) { s.ProtokWagi = v.toInt(); }},
        field<&P::COMWAGA>("COMWAGA", 'S', text("1")),
        field<&P::COMWAGABD>("COMWAGABD", 'S', text("9600")),
        field<&P::BPARITY>("BPARITY", 'S', text("N")),
        field<&P::BSTOP>("BSTOP", 'I', 1),
        field<&P::BDANE>("BDANE", 'I', 8),
        field<&P::SHNLE_S20>("SHNLE_S20", 'L', false),
        field<&P::WAGAREADTIMEOUT>("WAGAREADTIMEOUT", 'I', 25),
        field<&P::WAGAREPEAT>("WAGAREPEAT", 'I', 20),
        field<&P::WAGAINTERVAL>("WAGAINTERVAL", 'I', 500),
        field<&P::WAGACONTREPEAT>("WAGACONTREPEAT", 'I', 5),
        field<&P::SPRSTBLN>("SPRSTBLN", 'L', false),
        field<&P::SPRSTBLNSNHL>("SPRSTBLNSNHL", 'L', false),
        field<&P::WAGATAROWANIEAUTO>("WAGATAROWANIEAUTO", 'L', false),
        field<&P::WAGAZEROWANIEAUTO>("WAGAZEROWANIEAUTO", 'L', false),
        // Reading off: a station without rows opens with reading on (the window's toggle inverts it).
        {QStringLiteral("BEZWAGI"), 'L', true, false,
         [](const StationContext& s) { return QVariant(s.BezWagi.load()); },
         [](StationContext& s, const QVariant& v) { s.BezWagi = v.toBool(); }},
        field<&P::NOCHECKW>("NOCHECKW", 'L', false),
        field<&P::NRND>("NRND", 'I', 1),
        field<&P::NBROUND>("NBROUND", 'I', 2),
        field<&P::MMAGAZYN>("MMAGAZYN", 'S', text("")),
        field<&P::MSKAD>("MSKAD", 'S', text("")),
        field<&P::MDOKAD>("MDOKAD", 'S', text("")),
        field<&P::MC1POJEM>("MC1POJEM", 'F', 0.0),
        field<&P::MTARA>("MTARA", 'F', 0.0),
        field<&P::MWDPOJEM>("MWDPOJEM", 'I', 0),
        field<&P::MBLOKWYD>("MBLOKWYD", 'L', false),
        field<&P::MBLOKWYDP>("MBLOKWYDP", 'L', false, true),
        field<&P::ZMIANAWIERSZA>("ZMIANAWIERSZA", 'L', true),
        field<&P::ZAPISHIST>("ZAPISHIST", 'L', true),
        field<&P::DRETYAUTO>("DRETYAUTO", 'L', false),
        field<&P::PRDRUK>("PRDRUK", 'S', text("")),
        field<&P::PRINTERETY>("PRINTERETY", 'S', text("")),
        field<&P::FONTSIZEETY>("FONTSIZEETY", 'I', 0),
        field<&P::FONTSIZEETYS>("FONTSIZEETYS", 'I', 0),
        field<&P::NBARKODTYP>("NBARKODTYP", 'I', 0),
        field<&P::BARKODVERT>("BARKODVERT", 'L', false, true),
        field<&P::PARAMETY>("PARAMETY", 'S', text("10;10;13,2"), true),
        field<&P::ARCHETY>("ARCHETY", 'S', text("")),
        field<&P::BCPRZP>("BCPRZP", 'S', text(""), true),
        field<&P::BZWROTNICA>("BZWROTNICA", 'L', false, true),
        field<&P::COMAVT>("COMAVT", 'I', 1),
        field<&P::ACTIVEAVT1>("ACTIVEAVT1", 'I', 0),
        field<&P::ACTIVEAVT2>("ACTIVEAVT2", 'I', 0),
        field<&P::TIMEOUTAVT1>("TIMEOUTAVT1", 'I', 300),
        field<&P::TIMEOUTAVT2>("TIMEOUTAVT2", 'I', 300),
        field<&P::INTERVALAVT>("INTERVALAVT", 'I', 250),
        field<&P::TARAPOJAVT>("TARAPOJAVT", 'F', 2.0),
        field<&P::RZNCAVT>("RZNCAVT", 'F', 0.1),
        field<&P::COMAVTF>("COMAVTF", 'I', 0, true),
        field<&P::TIMEOUTAVTF>("TIMEOUTAVTF", 'I', 0, true),
        field<&P::ACTIVEAVTF>("ACTIVEAVTF", 'I', 0, true),
    };
    // clang-format on
}

} // namespace

// 'I', 'L' and any other letter map to PINTEGER, so booleans are stored as integers.
QString StationParamField::column() const {
    switch (type) {
    case 'S':
        return QStringLiteral("PSTRING");
    case 'F':
        return QStringLiteral("PFLOAT");
    default:
        return QStringLiteral("PINTEGER");
    }
}

// Built on the first call and never changed afterwards, so pointers returned by FindStationParam
// stay valid for the life of the process.
const QList<StationParamField>& StationParamFields() {
    static const QList<StationParamField> table = makeTable();
    return table;
}

// The key is trimmed and upper-cased before comparing, so " nrnd " finds NRND; an unknown key
// gives nullptr.
const StationParamField* FindStationParam(const QString& key) {
    const QString k = key.trimmed().toUpper();
    for (const StationParamField& f : StationParamFields())
        if (f.key == k) return &f;
    return nullptr;
}

// With keepKept set, entries marked kept, such as PARAMETY, BCPRZP and the relay module F
// settings, keep their current values; with it clear, every entry returns to its default, as the
// constructor needs.
void ResetStationParams(StationContext& stn, bool keepKept) {
    for (const StationParamField& f : StationParamFields())
        if (!(keepKept && f.kept)) f.set(stn, f.def);
}

} // namespace wg
