#pragma once
// The nine indicator protocols: what each sends, how it collects the answer and turns it into a
// weight in kilograms. Plain sequential code over a Link and a Clock.
#include "scale/Link.h"
#include "scale/Settings.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace wg::scale {

struct Reading {
    double weight = 0;
    bool complete = false;  // a whole frame was read and gave a number
    bool stable = false;    // complete and not reported unstable by the scale
    bool fromFile = false;  // read from a test file ("waga.tst", "wagaBA.dat"), not the port
    bool portError = false; // the link failed; `error` says how
    PortError error;
};

struct ReaderContext {
    Link& link;
    Clock& clock;
    const ScaleSettings& settings;
    // True when the reader must end at once (the station is closing or reading went off).
    std::function<bool()> stop = [] { return false; };
    // A line for the local log. `trace` lines are written only with the scale trace on;
    // the caller decides (see Scale.h); `log` lines always.
    std::function<void(const QString&)> trace = [](const QString&) {};
    std::function<void(const QString&)> log = [](const QString&) {};
    // Folder where the marker files "waga.tst", "wagaBA.dat" and "Hist.dat" are looked up.
    QString folder = QStringLiteral(".");
    // Protocol 5 keeps the characters of a line that is not complete yet between readings.
    QByteArray* pending = nullptr;
    // Protocol 6: the variant that reads the scale's stability indicator.
    bool stabilityVariant = false;
};

// One reading in the protocol of ctx.settings.protocol (1..9). A protocol number outside 1..9
// reads nothing (the caller logs it). A port error gives portError with the port's code and text.
Reading ReadScale(ReaderContext& ctx);

// Characters of the weight field in a protocol's frame (0 for a number outside 1..9). A reading
// whose magnitude needs more digits than the field holds is no reading of an indicator: the
// readers refuse it as a bad frame.
int WeightFieldWidth(int protocol);
// The smallest magnitude the field cannot show: 10 to the power of its width.
double WeightLimit(int protocol);

// The tare and zero commands of a protocol; empty when it has none.
QByteArray TareCommand(int protocol);
QByteArray ZeroCommand(int protocol);

} // namespace wg::scale
