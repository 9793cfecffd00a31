#pragma once
// What a station window works with: the connection, the station's context and its scale reading
// loop. The main window makes the context when "Ważenie" opens a station, starts the loop over it
// and hands the three to the window of the station's kind; it stops the loop and drops the context
// when the window has closed.
namespace wg {

class Tdm;
struct StationContext;
namespace scale {
class ScaleLoop;
}

struct StationSession {
    Tdm& db;
    StationContext& station;
    scale::ScaleLoop* loop = nullptr; // none for a kind without a scale, or in tests
};

} // namespace wg
