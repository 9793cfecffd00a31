/*
 * Runs the demo plant on the given database. On success it copies the writer's per-table row
 * counts and checksum and sets ok; an fb::Error becomes the error text, with ok left false.
 */
#include "tools/demo/DemoPlant.h"

#include "tools/demo/DemoData.h"
#include "tools/demo/DemoWriter.h"

namespace wg::trade {

// Sums the per-table counts, so tables with 3 and 5 rows give 8.
qint64 DemoSummary::total() const {
    qint64 n = 0;
    for (const auto& [t, c] : rows)
        n += c;
    return n;
}

DemoSummary generateDemo(fb::Attachment& db, const DemoOptions& options,
                         const std::function<void(const QString&)>& progress) {
    DemoSummary s;
    try {
        demo::Plant plant(db, options, progress);
        plant.run();
        s.rows = plant.writer().rows();
        s.checksum = plant.writer().checksum();
        s.ok = true;
    } catch (const fb::Error& e) {
        s.error = e.text();
    }
    return s;
}

} // namespace wg::trade
