#pragma once
// What the operator is told when a station's save did not happen.
#include <QString>

namespace wg {

class Tdm;
struct SaveResult;
struct StationContext;
struct TRekWaga;

// No numbering pattern: "Brak wzorca ustalenia numeru dokumentu" (teal) and the history line
// "Pusty nr dok." with the kind and directions; a refusal: its reason (teal); a save in doubt: the
// text that says so; otherwise `what` with the database's text.
void ReportSaveFailure(Tdm& db, StationContext& stn, const TRekWaga& rw, const SaveResult& r,
                       const QString& what);

} // namespace wg
