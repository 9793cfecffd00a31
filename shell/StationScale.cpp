/*
 * Builds scale settings from a station's loaded parameters and owns at most one scale loop, which
 * start replaces and stop destroys.
 */
#include "shell/StationScale.h"

namespace wg {

scale::ScaleSettings ScaleSettingsOf(const StationContext& stn) {
    const StationParams& p = stn.par;
    scale::ScaleSettings c;
    c.protocol = stn.ProtokWagi;
    bool ok = false;
    const int port = p.COMWAGA.trimmed().toInt(&ok);
    // A non-numeric, zero or negative COMWAGA falls back to port 1: " 3" gives 3, "x" gives 1.
    c.port = ok && port > 0 ? port : 1;
    c.baudText = p.COMWAGABD;
    c.dataBits = p.BDANE;
    c.stopBits = p.BSTOP;
    // Parity is the first character upper-cased, so "even" gives 'E' and an empty value gives 'N'.
    c.parity = p.BPARITY.isEmpty() ? QLatin1Char('N') : p.BPARITY.at(0).toUpper();
    c.delayMs = p.WAGAREADTIMEOUT;
    c.intervalMs = p.WAGAINTERVAL;
    c.repeat = p.WAGAREPEAT;
    c.softStability = p.SPRSTBLN;
    c.scaleStability = p.SPRSTBLNSNHL;
    c.s20 = p.SHNLE_S20;
    c.nrnd = p.NRND;
    c.nbRound = p.NBROUND;
    c.stationKind = stn.TypStnwsk;
    return c;
}

void StationScale::start(StationContext& station) {
    // Any earlier loop is stopped and destroyed before the new one is made.
    stop();
    loop_ = std::make_unique<scale::ScaleLoop>(ScaleSettingsOf(station), station);
    loop_->start();
}

void StationScale::stop() {
    if (!loop_) return;
    loop_->stop();
    loop_.reset();
}

bool StationScale::running() const {
    return loop_ && loop_->running();
}

} // namespace wg
