/*
 * Builds the product label of a weighing and the container label of a dispatch container from
 * database reads, and hands each to deliver. Both entry points test the output first, so nothing
 * is read from the database when no destination exists. Any non-empty result message is shown as a
 * red notice, and database errors (fb::Error) become Failed results. For the product label, the
 * composed content decides the layout. The standard layout's body makes a round trip through
 * "t.txt": PrepareRTF writes it and ReadRtf parses the file's bytes back.
 */
#include "labels/Print.h"

#include "core/Notice.h"
#include "core/Records.h"
#include "core/State.h"
#include "db/Firebird.h"
#include "labels/Layouts.h"
#include "labels/Rtf.h"

#include <QDir>
#include <QFile>

namespace wg::labels {

namespace {

// Successful results carry an empty message, so only refusals and failures raise a notice.
PrintResult shown(PrintResult r) {
    if (!r.message.isEmpty()) ShowNotice(r.message, kRed);
    return r;
}

PrintResult failed(const QString& message) {
    PrintResult r;
    r.outcome = Outcome::Failed;
    r.message = message;
    return r;
}

} // namespace

// The brace order follows ProductRequest's fields: asort, quantity, customer, batch, date.
ProductRequest productRequest(const TRekWaga& selected, int customer, const QDate& docDate) {
    return {selected.ASORT, selected.ILOSC, customer, selected.PARTIA, docDate};
}

std::optional<Label> makeProductLabel(Tdm& db, const ProductRequest& r, const LabelSettings& s,
                                      QString* error) {
    // The document date's year selects the assortment card and the customer's assortment name.
    const int year = r.date.year();
    ProductInput in;
    in.asort = r.asort;
    in.quantity = r.quantity;
    in.customer = r.customer;
    in.batch = r.batch;
    in.date = r.date;
    const AsortCard card = readAsortCard(db, r.asort, year);
    in.asortName = card.name;
    in.unit = card.unit;
    // Station kind 8 makes the simple barcode label, which needs only the card's name and unit, so
    // the definition, customer and caption reads are skipped.
    if (s.stationKind != 8) {
        in.def = readDefinition(db, r.asort, r.customer);
        in.customerAsortName = customerAsortName(db, r.customer, r.asort, year);
        in.country = customerCountry(db, r.customer);
        in.captions = readCaptions(db, in.country, in.unit);
    }
    const ProductContent c = composeProduct(in, s);
    switch (c.kind) {
    case ProductKind::None:
        // No label and no error text, so DrukEty_Mat returns a default result silently.
        return std::nullopt;
    case ProductKind::Barcode:
        return barcodeLabel(c, s);
    case ProductKind::Material:
        return materialLabel(c, s);
    case ProductKind::Standard:
        break;
    }
    const QString path =
        QDir(s.workDir.isEmpty() ? QStringLiteral(".") : s.workDir).filePath(QStringLiteral("t.txt"));
    // On failure, `error` holds only what PrepareRTF put there.
    if (!PrepareRTF(c.body, s.fontSizeS, path, error)) return std::nullopt;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("Nie można odczytać pliku ") + path;
        return std::nullopt;
    }
    return standardLabel(c, s, ReadRtf(f.readAll()));
}

Label makeContainerLabel(Tdm& db, const ContainerRequest& r, const LabelSettings& s) {
    const ContainerInput in = readContainer(db, r, s);
    return containerLabel(composeContainer(in, s), in, s);
}

PrintResult DrukEty_Mat(Tdm& db, const ProductRequest& r, const LabelSettings& s) {
    SetTraceRoutine(QStringLiteral("DrukEty_Mat"));
    // A negative quantity gets a default result: Outcome::Nothing, no message and no notice. A
    // quantity of 0 still goes on.
    if (r.quantity < 0) return {};
    PrintResult ready = checkOutput(s);
    if (ready.outcome != Outcome::Printed) return shown(ready);
    try {
        QString error;
        const std::optional<Label> label = makeProductLabel(db, r, s, &error);
        // An empty error means nothing was to be printed (ProductKind::None), which is not shown
        // as a failure.
        if (!label) return error.isEmpty() ? PrintResult{} : shown(failed(error));
        return shown(deliver(*label, s));
    } catch (const fb::Error& e) {
        return shown(failed(QStringLiteral("Błąd odczytu danych etykiety: ") + e.text()));
    }
}

PrintResult DrukEtykL(Tdm& db, const ContainerRequest& r, const LabelSettings& s) {
    SetTraceRoutine(QStringLiteral("DrukEtykL"));
    PrintResult ready = checkOutput(s);
    if (ready.outcome != Outcome::Printed) return shown(ready);
    // Tested after the output check, so a missing printer is reported before a missing container
    // number.
    if (r.ean.trimmed().isEmpty()) return shown(failed(QStringLiteral("Brak numeru pojemnika dla etykiety")));
    try {
        return shown(deliver(makeContainerLabel(db, r, s), s));
    } catch (const fb::Error& e) {
        return shown(failed(QStringLiteral("Błąd odczytu danych etykiety: ") + e.text()));
    }
}

} // namespace wg::labels
