/*
 * Simulates an indicator as bytes in and bytes out. feed buffers incoming bytes and cuts them into
 * commands: a single control byte, a "<...>" group or a line ending in LF. It records each command
 * and passes it to answer, which picks the reply for the protocol number. Replies are built by
 * frame from the weight, stability and unit state, with number formatting the weight, and then
 * distorted by applyFault.
 */
#include "tools/scale-sim/Indicator.h"

#include <cmath>
#include <cstdio>

namespace wg::sim {

namespace {
const char ENQ = 5, ACK = 6, DC1 = 17, STX = 2, ETX = 3;
} // namespace

// Tries 3 decimals down to 0 until the text fits. At width 6, 12345.678 becomes " 12345". If even
// the integer is too long, it is cut to its leftmost characters.
QByteArray Indicator::number(int width, bool withSign) const {
    const double a = std::fabs(weight_);
    // Protocol 4 passes false because its first character carries the sign.
    const bool neg = withSign && weight_ < 0;
    QByteArray t;
    for (int dec = 3; dec >= 0; --dec) {
        t = QByteArray::number(a, 'f', dec);
        if (neg) t.prepend('-');
        if (t.size() <= width) break;
    }
    return t.rightJustified(width, ' ', true);
}

QByteArray Indicator::frame() const {
    // The unit is padded or cut to exactly two characters.
    const QByteArray unit2 = unit_.rightJustified(2, ' ', true);
    switch (protocol_) {
    case 1:
        return "SI" + QByteArray(stable_ ? " " : "?") + " " + number(10) + " " + unit_ + "\r\n";
    case 2:
    case 7:
        return number(10) + " " + unit_ + "\r\n";
    case 3: {
        // Digits are sent in reverse order: 12.3 gives 123, "00123", sent as "32100". -1.5 gives
        // "-0015", sent as "5100-".
        const long tenths = std::lround(std::fabs(weight_) * 10);
        char digits[16];
        if (weight_ < 0)
            std::snprintf(digits, sizeof digits, "-%04ld", tenths % 10000);
        else
            std::snprintf(digits, sizeof digits, "%05ld", tenths % 100000);
        QByteArray f(1, STX);
        for (int i = 4; i >= 0; --i)
            f += digits[i];
        return f + ETX;
    }
    case 4: {
        const char first = weight_ < 0 ? '-' : (stable_ ? '+' : 'S');
        return QByteArray(1, first) + number(10, false) + " " + unit_ + "\r\n";
    }
    case 5:
        return "0 " + number(9) + " " + unit_ + "\r\n";
    case 6: {
        // The s20 status "U001" replaces the stability prefix.
        QByteArray f = s20_ ? "U001" : (stable_ ? "0010" : "0000");
        f += "0000000 " + number(6) + " " + unit2 + "\r";
        return f;
    }
    case 8:
        return "S " + number(10) + " " + unit_ + "\r\n";
    case 9:
        return number(11) + " " + unit2 + "\r\n";
    }
    return {};
}

int Indicator::requestChars() const {
    switch (protocol_) {
    case 1:
        return 3 + 5; // "S" CR LF; the acknowledgement "S A" CR LF
    case 2:
        return 5 + 12; // "Sx1" CR LF; the confirmation
    case 3:
        return 1 + 1; // ENQ; ACK
    case 4:
        return 4; // "SI" CR LF
    case 5:
        return 0; // continuous
    case 6:
        return 3; // "<A>"
    case 7:
        return 5; // "Sx1" CR LF
    case 8:
        return 1 + 1 + 1; // ENQ, ACK, DC1
    case 9:
        return 4; // "SI" CR LF
    }
    return 0;
}

QByteArray Indicator::applyFault(const QByteArray& a) const {
    switch (fault_) {
    case Fault::None:
        return a;
    case Fault::Partial:
        // An 11-character answer is cut to 5.
        return a.left(a.size() / 2);
    case Fault::Garbage: {
        // The answer keeps its length: 5 characters become "?##?#".
        QByteArray g(a.size(), '#');
        for (qsizetype i = 0; i < g.size(); i += 3)
            g[i] = '?';
        return g;
    }
    case Fault::Silence:
        return {};
    }
    return a;
}

QByteArray Indicator::answer(const QByteArray& cmd) const {
    switch (protocol_) {
    case 1:
        if (cmd == "S\r\n") return applyFault("S A\r\n" + frame());
        break;
    case 2:
    case 7:
        if (cmd == "Sx1\r\n") return applyFault(frame());
        break;
    case 3:
        if (cmd == QByteArray(1, ENQ)) return applyFault(frame());
        break;
    case 4:
    case 9:
        if (cmd == "SI\r\n") return applyFault(frame());
        break;
    case 6:
        if (cmd == "<A>") return applyFault(frame());
        break;
    case 8:
        // Only Silence suppresses the ACK; Partial and Garbage affect only the frame sent after
        // DC1.
        if (cmd == QByteArray(1, ENQ)) return fault_ == Fault::Silence ? QByteArray() : QByteArray(1, ACK);
        if (cmd == QByteArray(1, DC1)) return applyFault(frame());
        break;
    }
    // Unknown commands and any request to protocol 5 get no answer.
    return {};
}

QByteArray Indicator::feed(const QByteArray& in) {
    in_ += in;
    QByteArray out;
    for (;;) {
        if (in_.isEmpty()) break;
        qsizetype end;
        const char c = in_[0];
        if (c == ENQ || c == ACK || c == DC1)
            end = 1;
        else if (c == '<') {
            end = in_.indexOf('>');
            // An incomplete command stays in in_ until later bytes complete it.
            if (end < 0) break;
            ++end;
        } else {
            end = in_.indexOf('\n');
            if (end < 0) break;
            ++end;
        }
        const QByteArray cmd = in_.left(end);
        in_.remove(0, end);
        // Every command is recorded, including those that get no answer.
        commands_ << cmd;
        out += answer(cmd);
    }
    // Keeps unterminated noise from growing the buffer without limit; more than 1024 pending bytes
    // are discarded.
    if (in_.size() > 1024) in_.clear();
    return out;
}

} // namespace wg::sim
