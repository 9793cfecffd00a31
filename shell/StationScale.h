#pragma once
// The scale reading loop of the open station window: created and started by the main window just
// before the station window opens (not for kind 12), stopped and discarded when it closes.
#include "scale/ScaleLoop.h"
#include "shell/MainControl.h"

#include <memory>

namespace wg {

// The scale settings of a station's loaded parameters.
scale::ScaleSettings ScaleSettingsOf(const StationContext& stn);

class StationScale : public ReadingLoopControl {
public:
    void start(StationContext& station) override;
    void stop() override;
    bool running() const override;
    scale::ScaleLoop* scaleLoop() const override { return loop_.get(); }

private:
    std::unique_ptr<scale::ScaleLoop> loop_;
};

} // namespace wg
