#pragma once
// A weighing indicator of one of the nine protocols, as bytes in and bytes out: it parses the
// commands it receives and composes its answers. No I/O here; PtySim serves it on a terminal.
#include <QByteArray>
#include <QList>

namespace wg::sim {

enum class Fault {
    None,
    Partial, // answers are cut after half of their characters
    Garbage, // answers are replaced by characters that are no frame
    Silence, // requests get no answer
};

class Indicator {
public:
    explicit Indicator(int protocol, bool s20 = false) : protocol_(protocol), s20_(s20) {}

    int protocol() const { return protocol_; }
    void setWeight(double w) { weight_ = w; }
    void setStable(bool s) { stable_ = s; }
    void setUnit(const QByteArray& u) { unit_ = u; }
    void setFault(Fault f) { fault_ = f; }
    double weight() const { return weight_; }
    Fault fault() const { return fault_; }

    // Takes received characters; returns the answer to send (possibly empty).
    QByteArray feed(const QByteArray& in);
    // Every command received, in order (including reading requests).
    const QList<QByteArray>& commands() const { return commands_; }
    // True for an indicator that sends by itself (protocol 5); its line is continuousFrame().
    bool continuous() const { return protocol_ == 5; }
    QByteArray continuousFrame() const { return applyFault(frame()); }
    // The weight frame of the protocol for the current weight (without faults).
    QByteArray frame() const;
    // The number of characters of the request and the answer of one reading (line budget).
    int requestChars() const;

private:
    QByteArray answer(const QByteArray& cmd) const;
    QByteArray applyFault(const QByteArray& a) const;
    // The weight with `width` characters at most (sign included), fewer decimals when needed.
    QByteArray number(int width, bool withSign = true) const;

    int protocol_;
    bool s20_;
    double weight_ = 0;
    bool stable_ = true;
    QByteArray unit_ = "kg";
    Fault fault_ = Fault::None;
    QByteArray in_;
    QList<QByteArray> commands_;
};

} // namespace wg::sim
