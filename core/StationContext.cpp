#include "core/StationContext.h"

#include "core/StationParamTable.h"

namespace wg {

StationContext::StationContext() {
    ResetStationParams(*this, false);
    // The scale flags start clear: reading is neither on nor off until the station is loaded.
    BezWagi = false;
}

void CopyStationChoice(StationContext& to, const StationContext& from) {
    to.Stnwsk = from.Stnwsk;
    to.TypStnwsk = from.TypStnwsk;
    to.RodzajPracy = from.RodzajPracy;
    to.ProtokWagi = from.ProtokWagi;
    to.DataPracy = from.DataPracy;
    to.DataDok = from.DataDok;
    to.KartasCurrent = from.KartasCurrent;
    to.par = from.par;
    to.BezWagi = from.BezWagi.load();
}

} // namespace wg
