/*
 * Runs one protocol reader on a scripted link in virtual time: read() sets the protocol, wires a
 * ReaderContext to the rig's link, clock, settings and callbacks, and calls ReadScale. The clock's
 * onStop raises stopped, which the context's stop returns.
 */
#pragma once
// One protocol reader on a scripted link in virtual time.
#include "scale/Protocols.h"
#include "tests/scale/Virtual.h"

#include <QStringList>

namespace wg::test {

struct Rig {
    VirtualClock clock;
    ScriptedLink link{clock};
    scale::ScaleSettings s;
    // Outlives each read, so a partial frame is carried into the next call.
    QByteArray pending;
    QStringList logs, traces;
    bool stopped = false;
    QString folder = QStringLiteral("/nonexistent-scale-folder");

    Rig() {
        clock.onStop = [this] { stopped = true; };
    }

    scale::Reading read(int protocol, bool stabilityVariant = false) {
        s.protocol = protocol;
        scale::ReaderContext ctx{link, clock, s};
        ctx.stop = [this] { return stopped; };
        ctx.trace = [this](const QString& t) { traces << t; };
        ctx.log = [this](const QString& t) { logs << t; };
        ctx.folder = folder;
        ctx.pending = &pending;
        ctx.stabilityVariant = stabilityVariant;
        return scale::ReadScale(ctx);
    }
    double ms() const { return clock.us / 1000.0; }
};

} // namespace wg::test
