/*
 * Shared station routines that work through the station's screen bindings instead of window
 * controls. They copy bound entry fields into the current weighing record, recompute the net
 * weight from gross and tare, and step a numbered tattoo field. Each one checks a binding before
 * using it, so a window without a control leaves that record field or text untouched. Conversion
 * problems are shown as red notices and not passed on to the caller.
 */
#include "core/Bindings.h"

#include "core/Notice.h"
#include "core/Numbers.h"
#include "core/State.h"
#include "core/Station.h"
#include "core/StationContext.h"
#include "core/Text.h"

namespace wg {

// The information fields and the event handlers keep their bindings.
void ScreenBindings::clearEntries() {
    Brutto.reset();
    Tara.reset();
    Netto.reset();
    edWaga.reset();
    Kod.reset();
    lbKod.reset();
    Skad.reset();
    Dokad.reset();
    Asort.reset();
    lbAsort.reset();
    Partia.reset();
    Nr_Tatu.reset();
    Nr_Zlec.reset();
    NrDok.reset();
    Data.reset();
    btnWaga.reset();
    PickList = {};
}

bool Wpisz2RW(StationContext& stn) {
    SetTraceRoutine(QStringLiteral("Wpisz2RW"));
    const ScreenBindings& b = stn.Bindings;
    TRekWaga& r = stn.RekWaga;
    bool ok = true;
    if (b.Kod) {
        try {
            // On a failed conversion KOD keeps its old value, but the remaining fields are still
            // copied.
            r.KOD = LeadInt(b.Kod->text().trimmed());
        } catch (const ConversionError& e) {
            ShowNotice(QStringLiteral("Niepoprawny kod kontrahenta: ") + e.message(), kRed);
            ok = false;
        }
    }
    if (b.Skad) r.SKAD = b.Skad->text();
    if (b.Dokad) r.DOKAD = b.Dokad->text();
    if (b.Netto) r.ILOSC = StrToNum(b.Netto->text(), 0);
    if (b.Asort) r.ASORT = b.Asort->text();
    if (b.Partia) r.PARTIA = b.Partia->text();
    if (b.Nr_Tatu) r.NR_TATU = b.Nr_Tatu->text();
    if (b.Nr_Zlec) r.NR_ZLEC = b.Nr_Zlec->text();
    // A binding that is not a date picker returns an invalid date through the base class's date().
    if (b.Data) r.DATA = b.Data->date();
    return ok;
}

namespace {
QString weightText(const StationContext& stn, double x) {
    // Weights are right-aligned in ten characters.
    return PadLeft(FormatWeight(stn, x), 10, u' ');
}
} // namespace

void NadwazkaExit(StationContext& stn) {
    SetTraceRoutine(QStringLiteral("NadwazkaExit"));
    const ScreenBindings& b = stn.Bindings;
    if (!b.Brutto || !b.Tara || !b.Netto) {
        ShowNotice(QStringLiteral("Nieustalone pBrutto lub pNetto dla NadwazkaExit"), kRed);
        return;
    }
    // Both inputs are rounded to the station's precision before subtracting, so the net is the
    // difference of the rounded values.
    const double gross = RoundWeight(stn, StrToNum(b.Brutto->text(), 0));
    const double tare = RoundWeight(stn, StrToNum(b.Tara->text(), 0));
    const double net = gross - tare;
    // A net of zero or below, e.g. gross 100 and tare 120, blanks the net field; a zero gross
    // blanks the gross field; the tare field is never rewritten.
    b.Netto->setText(net > 0 ? weightText(stn, net) : QString());
    b.Brutto->setText(gross != 0 ? weightText(stn, gross) : QString());
}

void IncrementBeforeSlash(StationContext& stn) {
    const FieldRef& f = stn.Bindings.Nr_Tatu;
    if (!f) return;
    const QString text = f->text();
    const qsizetype slash = text.indexOf(u'/');
    // Text without a slash is left as it is.
    if (slash < 0) return;
    try {
        const int n = LeadInt(text);
        // The increment is done in 64 bits so the largest int does not wrap; at most ten
        // characters from the slash on are kept, so "7/2024-A" becomes "8/2024-A".
        f->setText(QString::number(qint64(n) + 1) + text.mid(slash, 10));
    } catch (const ConversionError& e) {
        ShowNotice(QStringLiteral("Niepoprawny numer: ") + e.message(), kRed);
    }
}

} // namespace wg
