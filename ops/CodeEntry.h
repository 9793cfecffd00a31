#pragma once
// The shared behaviour of the code entry fields of the station windows (directions, customers,
// assortments): the name beside the field, or, when the code is unknown, the station's search
// window filtered by the typed text (SearchFilter). The window is the station's: a station
// without one passes an empty hook, and an unknown code then does nothing.
#include "core/Bindings.h"

#include <QString>
#include <functional>

namespace wg {

class Tdmu;

// Opens the station's search window with a filter condition.
using SearchHook = std::function<void(const QString& filter)>;

// A direction code left: found (NazwaKier) puts the name into `label` and gives true; not found
// with a search window shows "Brak odpowiednika" and searches by the code's text.
bool OpenKier(Tdmu& ops, const QString& code, ScreenField& label, const SearchHook& search);
// A customer number (the digits of the text) left: as OpenKier, with NazwaKtrh.
bool OpenKartod(Tdmu& ops, const QString& text, ScreenField& label, const SearchHook& search);
// An assortment code left: when it has a card in the document year (or the station has no search
// window) the record takes ASORT and DATA (the document date) and the result is true; otherwise the
// search window is opened by the code's text and the label is left as it is.
bool OpenPoz(Tdmu& ops, const QString& asort, const SearchHook& search);

// Names of the pick list: an empty code gives an empty label, a known one its name (an
// assortment "( unit ) name"), an unknown one "Brak odpowiednika".
void eNazwaKier(Tdmu& ops, const QString& code, ScreenField& label);
void eNazwaAso(Tdmu& ops, const QString& asort, ScreenField& label);
void eNazwaOdb(Tdmu& ops, const QString& text, ScreenField& label);

inline const QString kBrakOdpowiednika = QStringLiteral("Brak odpowiednika");

} // namespace wg
