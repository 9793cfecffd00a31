// Protocols 1-4 and 9, and the dispatch by protocol number.
#include "scale/Protocols.h"

#include "scale/Numbers.h"
#include "scale/ReaderIo.h"

#include <algorithm>
#include <cmath>

namespace wg::scale {

namespace detail {

Reading got(Io& io, double w, bool stable) {
    if (!(std::fabs(w) < WeightLimit(io.s.protocol))) {
        io.ctx.trace(QStringLiteral("Odczyt wagi poza zakresem pola wagi: ") + QString::number(w, 'g', 17));
        return {};
    }
    Reading r;
    r.weight = w;
    r.complete = true;
    r.stable = stable;
    return r;
}

bool hasKg(const QByteArray& t) {
    return t.contains("kg");
}

bool hasDigit(const QByteArray& t) {
    for (char c : t)
        if (c >= '0' && c <= '9') return true;
    return false;
}

// 1 RadWag: "S" CR LF, acknowledgement "S A" CR LF, then the weight line ending in LF. Each may
// begin as late as two delays after the request (the request's delay and one more), the line
// also one delay after the acknowledgement.
Reading readRadWag(Io& io) {
    io.write("S\r\n");
    const std::int64_t late = io.ctx.clock.now() + 2 * io.s.delay();
    const QByteArray ack = io.readLineBy(50, late);
    if (ack != "S A\r\n") return {};
    const QByteArray line = io.readLineBy(50, std::max(late, io.ctx.clock.now() + io.s.delay()));
    if (!line.endsWith('\n')) return {};
    QByteArray kept;
    for (char c : line)
        if ((c >= '0' && c <= '9') || c == '.' || c == '-') kept += c;
    if (!hasDigit(kept)) return {};
    return got(io, StrToNum(kept));
}

// 2 Axis and 7 Axis2: "Sx1" CR LF, an answer containing "kg" (waited for as long as 101 delays),
// taken to the end of its line; protocol 2 confirms the reading.
Reading readAxis(Io& io, bool confirm) {
    const QString label = confirm ? QStringLiteral("WagaAxis1:") : QStringLiteral("WagaAxis2:");
    io.ctx.trace(label);
    io.clear();
    io.write("Sx1\r\n");
    QByteArray buf;
    int reads = 0;
    const bool kg = io.collect(buf, io.ctx.clock.now() + 101 * io.s.delay(), hasKg, &reads);
    if (kg) io.finishLine(buf, buf.indexOf("kg"), '\n', io.s.delay());
    io.ctx.trace(label + QString::fromLatin1(buf) + QStringLiteral(" krok ") + QString::number(reads));
    if (!kg || !hasDigit(buf.left(buf.indexOf("kg")))) return {};
    const Reading r = got(io, StrToNumAll(buf));
    // The confirmation leaves the port before its next request (the link sees to that).
    if (r.complete && confirm && io.ctx.link.isOpen()) io.write("PW68-KVMc-\r\n");
    return r;
}

// 3 Lublin: ENQ, a frame STX d d d d d ETX with the weight in tenths, least significant digit
// first; the frame is acknowledged with ACK. The frame may take ten delays to begin.
Reading readLublin(Io& io) {
    io.clear();
    io.write("\x05");
    const std::int64_t start = io.ctx.clock.now() + 10 * io.s.delay();
    while (io.waiting() <= 0)
        if (!io.waitUntil(start)) return {};
    QByteArray text;
    const std::int64_t deadline = io.ctx.clock.now() + io.s.lineMs(20) + io.s.delay();
    for (int reads = 0; reads < 20; ++reads) {
        const int c = io.readOneBy(deadline);
        if (c < 0) break;
        if (c == 2 || !text.isEmpty()) text += char(c);
        if (c == 3 && !text.isEmpty()) break;
    }
    if (!text.endsWith('\x03') || text.size() <= 6) return {};
    QByteArray digits;
    for (int i = 5; i >= 1; --i)
        digits += text[i];
    if (!hasDigit(digits)) return {};
    const Reading r = got(io, RoundTo(1, StrToNum(digits) / 10.0));
    if (r.complete && !io.ctx.stop()) io.write("\x06");
    return r;
}

// 4 WPT: "SI" CR LF; a status or sign character (waited for two delays), then the weight line
// ending in LF.
Reading readWpt(Io& io) {
    int status = 0;
    QByteArray answer;
    if (io.marker("waga.tst")) {
        answer = io.fileText("waga.tst");
    } else {
        io.clear();
        io.write("SI\r\n");
        const int first = io.readOneBy(io.ctx.clock.now() + 2 * io.s.delay());
        if (first < 0) return {}; // status 9: no answer
        if (first == 'S')
            status = 4;
        else if (first == 'E')
            status = 5;
        else if (first == '-')
            status = 8;
        answer = io.readLine(50, io.s.delay());
        if (!answer.endsWith('\n')) status = 7;
    }
    if (status != 0) {
        io.ctx.trace(QStringLiteral("WPT status ") + QString::number(status));
        return {};
    }
    QByteArray kept;
    for (char c : answer.trimmed())
        if ((c >= '0' && c <= '9') || c == '.') kept += c;
    if (!hasDigit(kept)) return {};
    return got(io, StrToNum(kept));
}

// 9 AxisBA: "SI" CR LF, a frame of 16 characters (waited for as long as 101 delays) whose first
// 11 hold the weight. The test file "wagaBA.dat" is read once per delay.
Reading readAxisBa(Io& io) {
    if (io.marker("wagaBA.dat")) {
        const QByteArray t = io.fileText("wagaBA.dat").left(11);
        io.sleep(io.s.delay());
        if (!hasDigit(t)) return {};
        return got(io, StrToNumAll(t));
    }
    io.clear();
    io.write("SI\r\n");
    QByteArray buf;
    const bool whole = io.collect(buf, io.ctx.clock.now() + 101 * io.s.delay(),
                                  [](const QByteArray& b) { return b.size() >= 16; });
    const QByteArray field = buf.left(11);
    if (!whole || !hasDigit(field)) return {};
    return got(io, StrToNumAll(field));
}

} // namespace detail

QByteArray TareCommand(int protocol) {
    switch (protocol) {
    case 1:
    case 2:
    case 3:
        return "T\r\n";
    case 6:
        return "<T>";
    case 9:
        return "ST\r\n";
    default:
        return {};
    }
}

int WeightFieldWidth(int protocol) {
    // The number fields of the frames: 3 has five digits of tenths, 6 seven characters (the
    // plain variant six), 9 eleven; the others send ten characters, 5 nine after its status.
    static const int widths[] = {10, 10, 5, 10, 9, 7, 10, 10, 11};
    return protocol >= 1 && protocol <= 9 ? widths[protocol - 1] : 0;
}

double WeightLimit(int protocol) {
    return std::pow(10.0, WeightFieldWidth(protocol));
}

QByteArray ZeroCommand(int protocol) {
    return (protocol == 1 || protocol == 2) ? QByteArray("Z\r\n") : QByteArray();
}

Reading ReadScale(ReaderContext& ctx) {
    using namespace detail;
    Io io(ctx);
    try {
        io.check();
        if (ctx.settings.protocol < 1 || ctx.settings.protocol > 9) return {};
        const bool fileFed = (ctx.settings.protocol == 9 && io.marker("wagaBA.dat")) ||
                             (ctx.settings.protocol == 4 && io.marker("waga.tst"));
        if (fileFed) {
            Reading r = ctx.settings.protocol == 4 ? readWpt(io) : readAxisBa(io);
            r.fromFile = true;
            return r;
        }
        io.open();
        switch (ctx.settings.protocol) {
        case 1:
            return readRadWag(io);
        case 2:
            return readAxis(io, true);
        case 3:
            return readLublin(io);
        case 4:
            return readWpt(io);
        case 5:
            return readDigi(io);
        case 6:
            return ctx.stabilityVariant ? readSoehnleStable(io) : readSoehnle(io);
        case 7:
            return readAxis(io, false);
        case 8:
            return readDibal(io);
        case 9:
            return readAxisBa(io);
        }
    } catch (const Stopped&) {
    } catch (const Failed& f) {
        Reading r;
        r.portError = true;
        r.error = f.error;
        return r;
    }
    return {};
}

} // namespace wg::scale
