#pragma once
// One weighing station at work: what the operations, the station's controller, its window and its
// scale reading loop share, taken by reference. The main window makes one when "Ważenie" opens a
// station and drops it when the window has closed; tests and tools make as many as they need, so
// several stations (each over its own or a pooled connection) can work in one process.
//
// What is one per process (folders, login, marker files, build switches, plant-wide parameters,
// the trace) stays in the working state (State.h).
#include "core/Bindings.h"
#include "core/Params.h"
#include "core/Records.h"

#include <QDate>
#include <QString>
#include <atomic>

namespace wg {

// The flags the station's window and its scale reading loop share; the loop reads them on its
// worker thread.
struct ScaleFlags {
    std::atomic<bool> BezWagi{false};        // reading off (the station works without the scale)
    std::atomic<bool> AktywnaWaga{false};    // the loop reads the scale
    std::atomic<bool> trybSkanowania{false}; // scanning: the loop pauses
    std::atomic<bool> StopRequested{false};  // the window is closing: the loop stops reading
    std::atomic<bool> StartRequested{false}; // reading goes on at the loop's next cycle
};

struct StationContext : ScaleFlags {
    // With every station parameter at its default (core/StationParamTable.h) and the scale flags
    // clear.
    StationContext();

    // Identity and kind of work.
    QString Stnwsk; // "SW01"
    int TypStnwsk = -1;
    QString RodzajPracy; // the kinds entry chosen (" 1.Obrót wewnętrzny")
    int ProtokWagi = 1;  // the scale protocol 1..9 (a station parameter)

    // The working date and the document date (its year selects the year tables).
    QDate DataPracy, DataDok;
    QString KartasCurrent; // the assortment card table of the document year

    StationParams par; // the loaded parameters of this station and kind

    // The current weighing record and the browse copy (the row selected in the station's lists).
    TRekWaga RekWaga, RekWagaB;
    TRekPartia RekPartia;

    // Controls of the station's window.
    ScreenBindings Bindings;
};

// Copies the choice of a station (identity, kind, dates, parameters) into another context; the
// records, bindings and flags of `to` are left alone.
void CopyStationChoice(StationContext& to, const StationContext& from);

} // namespace wg
