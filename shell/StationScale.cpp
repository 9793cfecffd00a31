#include "shell/StationScale.h"

#include "core/State.h"

namespace wg {

namespace {
scale::ScaleLoop*& current() {
    static scale::ScaleLoop* p = nullptr;
    return p;
}
} // namespace

scale::ScaleLoop* currentScaleLoop() {
    return current();
}

scale::ScaleSettings ScaleSettingsFromState() {
    const State& s = st();
    const Params& p = s.par;
    scale::ScaleSettings c;
    c.protocol = s.ProtokWagi;
    bool ok = false;
    const int port = p.COMWAGA.trimmed().toInt(&ok);
    c.port = ok && port > 0 ? port : 1;
    c.baudText = p.COMWAGABD;
    c.dataBits = p.BDANE;
    c.stopBits = p.BSTOP;
    c.parity = p.BPARITY.isEmpty() ? QLatin1Char('N') : p.BPARITY.at(0).toUpper();
    c.delayMs = p.WAGAREADTIMEOUT;
    c.repeat = p.WAGAREPEAT;
    c.softStability = p.SPRSTBLN;
    c.scaleStability = p.SPRSTBLNSNHL;
    c.s20 = p.SHNLE_S20;
    c.nrnd = p.NRND;
    c.nbRound = p.NBROUND;
    c.stationKind = s.TypStnwsk;
    return c;
}

void StationScale::start() {
    stop();
    loop_ = std::make_unique<scale::ScaleLoop>(ScaleSettingsFromState());
    loop_->start();
    current() = loop_.get();
}

void StationScale::stop() {
    current() = nullptr;
    if (!loop_) return;
    loop_->stop();
    loop_.reset();
}

bool StationScale::running() const {
    return loop_ && loop_->running();
}

} // namespace wg
