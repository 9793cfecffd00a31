#pragma once
// Station and plant-wide parameters: loading the parameters of the current station and kind (rows
// of WR_PARAMS4) and the plant-wide ones (the parameter store, section "WRB") into the working
// state, and writing station parameters back. On the program's connection.
#include <QString>
#include <QStringList>

namespace wg {

// Loads the current station and kind: its rows when it has any (InitZmienne4), else the defaults
// (ClearZmienne); then the plant-wide parameters and the weight display format.
void UstalParam();
// Reads every WR_PARAMS4 row of the current station and kind into the working state.
void InitZmienne4();
// The station part of the working state to its defaults ("kept" parameters stay); reading off.
void ClearZmienne();
// Reads the plant-wide parameters and derives the container code list, the batch threshold
// text and the barcode layouts.
void InitParamOg();
// Writes back what the stations change while working (warehouse, directions, reading state,
// container weight, tare).
void SaveParExit();

// One line per configured station: the key right-aligned in 4 characters, a blank, the
// description. Empty when WR_PARAMS4 does not exist.
QStringList InitCmbStnwsk();
// Names of the station kinds configured for a station (kinds unknown to this build skipped); all
// kinds of the build when no key is given.
QStringList InitRdzStnwsk(const QString& stationKey = {});

// One parameter of the current station and kind.
QString ReadStnParS(const QString& key);
bool WriteStnParS(const QString& key, const QString& value);
bool WriteStnParI(const QString& key, int value);
bool WriteStnParF(const QString& key, double value);
bool WriteStnParL(const QString& key, bool value);

// The quoted, comma-joined SQL list of the non-empty codes of a comma-separated text.
QString QuotedCodeList(const QString& commaSeparated);
// "0." followed by `nrnd` zeros.
QString WeightDisplayFormat(int nrnd);

} // namespace wg
