#pragma once
// The station parameters as one table: each with its key (POLE of WR_PARAMS4), its type (TP, which
// names the column it is read from and written to), its default and whether a load keeps the value
// the previous station left. The defaults of a new station context, the reset before a load, the
// load and the writes (ops/StationParams) and the parameters window all come from it.
#include <QList>
#include <QString>
#include <QVariant>

namespace wg {

struct StationContext;

struct StationParamField {
    QString key; // POLE, upper case
    char type;   // TP: 'S' text (PSTRING), 'I' integer, 'L' logical 0/1 (PINTEGER), 'F' float (PFLOAT)
    QVariant def;
    bool kept; // a load leaves the previous station's value
    QVariant (*get)(const StationContext&);
    void (*set)(StationContext&, const QVariant&);

    // "PSTRING", "PINTEGER" or "PFLOAT".
    QString column() const;
};

// Every station parameter, in the order of the parameters' description. Besides the members of
// StationParams: PROTOK_WAGI (the context's ProtokWagi) and BEZWAGI (its BezWagi flag, which the
// load inverts).
const QList<StationParamField>& StationParamFields();
// The field of a key in any letter case; null when the key is not a station parameter.
const StationParamField* FindStationParam(const QString& key);

// Every parameter of the station to its default; with `keepKept` the kept ones stay.
void ResetStationParams(StationContext& stn, bool keepKept);

} // namespace wg
