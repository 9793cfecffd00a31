#pragma once
// The scale reading loop of the open station window: created and started by the main window just
// before the station window opens (not for kind 12), stopped and discarded when it closes.
#include "scale/ScaleLoop.h"
#include "shell/MainControl.h"

#include <memory>

namespace wg {

// The scale settings of the loaded station parameters.
scale::ScaleSettings ScaleSettingsFromState();

class StationScale : public ReadingLoopControl {
public:
    void start() override;
    void stop() override;
    bool running() const override;
    scale::ScaleLoop* loop() const { return loop_.get(); }

private:
    std::unique_ptr<scale::ScaleLoop> loop_;
};

// The reading loop of the open station window; null when none runs (no station window, kind 12).
scale::ScaleLoop* currentScaleLoop();

} // namespace wg
