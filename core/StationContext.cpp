#include "core/StationContext.h"

namespace wg {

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
