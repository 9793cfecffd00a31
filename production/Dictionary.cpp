/*
 * Runs the shared dictionary and batch operations of Tdmu and copies what each one leaves in
 * ops_.cur into the caller's own values, with names, units and groups trimmed. The batch calls
 * first put the assortment, and the warehouse where one is given, into the shared record and
 * state, because the Tdmu operations read their input from there. The container codes are read
 * once, on the first IsContainer call, and kept for the life of the object. IssueBlock combines
 * the station parameters, the plant tolerance and UjemnyStan into a refusal text.
 */
#include "production/Dictionary.h"

#include "core/Literals.h"
#include "core/Numbers.h"
#include "core/Records.h"
#include "core/State.h"
#include "core/StationContext.h"
#include "db/Query.h"
#include "ops/Weighing.h"

namespace wg {

bool StationDictionary::NazwaAsort(const QString& asort, AsortCard& c) {
    if (!ops_.NazwaAsort(asort)) return false;
    c.name = ops_.cur.nazwa.trimmed();
    c.jm = ops_.cur.jm.trimmed();
    c.grupa = ops_.cur.grupa.trimmed();
    c.mag = ops_.cur.mag;
    c.byWeight = ops_.cur.czyKg;
    return true;
}

bool StationDictionary::NazwaKier(const QString& code, QString& name) {
    const bool found = ops_.NazwaKier(code);
    // The name is copied even when the code is not found, so the caller gets whatever the shared
    // look-up left.
    name = ops_.cur.nazwa.trimmed();
    return found;
}

bool StationDictionary::NazwaKtrh(int kod, QString& name) {
    const bool found = ops_.NazwaKtrh(kod);
    name = ops_.cur.nazwa.trimmed();
    return found;
}

QString StationDictionary::DajTypM(const QString& code) {
    return ops_.DajTypM(code).trimmed();
}

bool StationDictionary::IsContainer(const QString& code) {
    if (!containersRead_) {
        containers_ = ops_.UstalKodyPoj();
        containersRead_ = true;
    }
    // The list holds the codes as quoted literals: the code is compared in the same form.
    return (u',' + containers_ + u',').contains(u',' + Q(code) + u',');
}

QString StationDictionary::NrPartii(const QString& asort) {
    ops_.rw().ASORT = asort;
    return ops_.NrPartii();
}

QString StationDictionary::WezPartie(const QString& asort, const QString& mag) {
    ops_.rw().ASORT = asort;
    ops_.cur.magPart = mag;
    ops_.cur.vpartie = ops_.VPartie(mag);
    return ops_.WezPartie();
}

bool StationDictionary::WritePartia(const QString& asort, const QString& batch) {
    return ops_.WritePartia(asort, batch);
}

double StationDictionary::UjemnyStan(const QString& mag) {
    ops_.cur.mag = mag;
    return ops_.UjemnyStan();
}

QString StationDictionary::IssueBlock(const StationContext& s, int robr, const QString& mag) {
    // Only an issue (robr 2) with the station's MBLOKWYD set is checked; receipts and stations
    // without the block pass at once.
    if (!s.par.MBLOKWYD || robr != 2) return {};
    const double stock = UjemnyStan(mag);
    // With a tolerance of 5, a stock of -4.5 passes and -6 is refused; the sign of TBlokWyd is
    // ignored.
    if (stock >= -qAbs(st().plant.TBlokWyd)) return {};
    return QStringLiteral("Ujemny stan w magazynie ") + mag + QStringLiteral(" ( ") + FormatFixed(2, stock) +
           QStringLiteral(" ). Blokada wydania");
}

} // namespace wg
