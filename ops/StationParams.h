#pragma once
// Station and plant-wide parameters: loading the parameters of a station and kind (rows of
// WR_PARAMS4) into its context, the plant-wide ones (the parameter store, section "WRB") into the
// working state, and writing station parameters back.
#include <QString>
#include <QStringList>

namespace wg {

class Tdm;
struct StationContext;
struct StationParamField;

// Loads the station's parameters (Stnwsk and TypStnwsk of the context): its rows when it has any
// (InitZmienne4), else the defaults (ClearZmienne); then the plant-wide parameters and the weight
// display format.
void UstalParam(Tdm& db, StationContext& stn);
// Reads every WR_PARAMS4 row of the station and kind into its context.
void InitZmienne4(Tdm& db, StationContext& stn);
// The station's parameters to their defaults ("kept" parameters stay); reading off.
void ClearZmienne(StationContext& stn);
// Reads the plant-wide parameters (program's connection) and derives the container code list, the
// batch threshold text and the barcode layouts.
void InitParamOg();
// Writes back what the stations change while working (warehouse, directions, reading state,
// container weight, tare). When the connection is lost they are kept and written after the
// reconnect (Tdm::RunSQLKept).
void SaveParExit(Tdm& db, const StationContext& stn);
// Writes one parameter of the station (its current value, its key and type).
bool WriteStnPar(Tdm& db, const StationContext& stn, const StationParamField& f);
// Writes every parameter of the station and kind in one transaction (the parameters window);
// false when it was not committed.
bool WriteStationParams(Tdm& db, const StationContext& stn);

// One line per configured station: the key right-aligned in 4 characters, a blank, the
// description. Empty when WR_PARAMS4 does not exist. On the program's connection.
QStringList InitCmbStnwsk();
// Names of the station kinds configured for a station (kinds unknown to this build skipped); all
// kinds of the build when no key is given. On the program's connection.
QStringList InitRdzStnwsk(const QString& stationKey = {});

// One parameter of the station and kind.
QString ReadStnParS(Tdm& db, const StationContext& stn, const QString& key);
bool WriteStnParS(Tdm& db, const StationContext& stn, const QString& key, const QString& value);
bool WriteStnParI(Tdm& db, const StationContext& stn, const QString& key, int value);
bool WriteStnParF(Tdm& db, const StationContext& stn, const QString& key, double value);
bool WriteStnParL(Tdm& db, const StationContext& stn, const QString& key, bool value);

// The quoted, comma-joined SQL list of the non-empty codes of a comma-separated text.
QString QuotedCodeList(const QString& commaSeparated);
// "0." followed by `nrnd` zeros.
QString WeightDisplayFormat(int nrnd);

} // namespace wg
