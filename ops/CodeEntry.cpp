/*
 * Backs the code entry fields: the Tdmu lookups NazwaKier, NazwaKtrh and NazwaAsort fill ops.cur,
 * and the name goes into the label beside the field. The Open functions report whether the code
 * was accepted, and on a miss they call the search hook with SearchFilter of the typed text. The
 * eNazwa functions only refresh the label.
 */
#include "ops/CodeEntry.h"

#include "core/Literals.h"
#include "core/Numbers.h"
#include "core/Records.h"
#include "core/StationContext.h"
#include "db/Query.h"
#include "ops/Lookups.h"
#include "ops/Weighing.h"

namespace wg {

namespace {
bool notFound(const QString& text, ScreenField& label, const SearchHook& search) {
    // Without a hook the label is left unchanged; the result is false either way.
    if (!search) return false;
    label.setText(kBrakOdpowiednika);
    search(SearchFilter(text));
    return false;
}
} // namespace

bool OpenKier(Tdmu& ops, const QString& code, ScreenField& label, const SearchHook& search) {
    if (ops.NazwaKier(code)) {
        label.setText(ops.cur.nazwa.trimmed());
        return true;
    }
    return notFound(code, label, search);
}

bool OpenKartod(Tdmu& ops, const QString& text, ScreenField& label, const SearchHook& search) {
    // Only the digits of the text form the customer number.
    if (ops.NazwaKtrh(DigitsInt(text))) {
        label.setText(ops.cur.nazwa.trimmed());
        return true;
    }
    return notFound(text, label, search);
}

bool OpenPoz(Tdmu& ops, const QString& asort, const SearchHook& search) {
    const bool exists = ops.db().Jest(QStringLiteral("select asort from KARTAS") +
                                      QString::number(ops.station().DataDok.year()) +
                                      QStringLiteral(" where asort=") + Q(asort));
    // With no search hook, even an assortment that has no card is accepted.
    if (exists || !search) {
        ops.rw().ASORT = asort;
        ops.rw().DATA = ops.station().DataDok;
        return true;
    }
    search(SearchFilter(asort));
    return false;
}

void eNazwaKier(Tdmu& ops, const QString& code, ScreenField& label) {
    if (code.isEmpty())
        label.setText(QString());
    else
        label.setText(ops.NazwaKier(code) ? ops.cur.nazwa.trimmed() : kBrakOdpowiednika);
}

void eNazwaAso(Tdmu& ops, const QString& asort, ScreenField& label) {
    if (asort.isEmpty())
        label.setText(QString());
    else if (ops.NazwaAsort(asort))
        label.setText(QStringLiteral("( ") + ops.cur.jm.trimmed() + QStringLiteral(" ) ") +
                      ops.cur.nazwa.trimmed());
    else
        label.setText(kBrakOdpowiednika);
}

void eNazwaOdb(Tdmu& ops, const QString& text, ScreenField& label) {
    // A text of spaces counts as empty and clears the label.
    if (text.trimmed().isEmpty())
        label.setText(QString());
    else
        label.setText(ops.NazwaKtrh(DigitsInt(text)) ? ops.cur.nazwa.trimmed() : kBrakOdpowiednika);
}

} // namespace wg
