/*
 * Tells the operator why a save failed: a missing numbering pattern gives a teal notice plus a
 * history line, a refusal shows its own reason in teal, and any other failure shows a red text.
 */
#include "production/SaveReport.h"

#include "core/Notice.h"
#include "core/Records.h"
#include "db/History.h"
#include "ops/Save.h"

namespace wg {

void ReportSaveFailure(Tdm& db, StationContext& stn, const TRekWaga& rw, const SaveResult& r,
                       const QString& what) {
    if (r.noPattern) {
        ShowNotice(QStringLiteral("Brak wzorca ustalenia numeru dokumentu"), kTeal);
        WriteHist(db, stn,
                  QStringLiteral("Pusty nr dok.") + rw.RDOK + u' ' + rw.SKAD + QStringLiteral("->") +
                      rw.DOKAD);
    } else if (r.refused) {
        ShowNotice(r.error, kTeal);
    } else {
        ShowNotice(FailedSaveText(r, what), kRed);
    }
}

} // namespace wg
