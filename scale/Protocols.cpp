// Protocols 1-4 and 9, and the dispatch by protocol number.
#include "scale/Protocols.h"

#include "scale/Numbers.h"
#include "scale/ReaderIo.h"

namespace wg::scale {

namespace detail {

Reading got(double w, bool stable) {
    Reading r;
    r.weight = w;
    r.complete = true;
    r.stable = stable;
    return r;
}

bool hasDigit(const QByteArray& t) {
    for (char c : t)
        if (c >= '0' && c <= '9') return true;
    return false;
}

// 1 RadWag: "S" CR LF, acknowledgement "S A" CR LF, then the weight line ending in LF.
Reading readRadWag(Io& io) {
    io.write("S\r\n");
    io.sleep(io.s.delay());
    const QByteArray ack = io.readLine(50, io.s.delay());
    if (ack != "S A\r\n") return {};
    const QByteArray line = io.readLine(50, io.s.delay());
    if (!line.endsWith('\n')) return {};
    QByteArray kept;
    for (char c : line)
        if ((c >= '0' && c <= '9') || c == '.' || c == '-') kept += c;
    if (!hasDigit(kept)) return {};
    return got(StrToNum(kept));
}

// 2 Axis and 7 Axis2: "Sx1" CR LF, an answer containing "kg"; protocol 2 confirms the reading.
Reading readAxis(Io& io, bool confirm) {
    const QString label = confirm ? QStringLiteral("WagaAxis1:") : QStringLiteral("WagaAxis2:");
    io.ctx.trace(label);
    io.clear();
    io.write("Sx1\r\n");
    io.sleep(io.s.delay());
    QByteArray buf;
    int passes = 0;
    for (;;) {
        io.check();
        buf += io.readAll();
        ++passes;
        if (buf.contains("kg") || passes >= 101) break;
        io.sleep(io.s.delay());
    }
    io.ctx.trace(label + QString::fromLatin1(buf) + QStringLiteral(" krok ") + QString::number(passes));
    if (!buf.contains("kg") || !hasDigit(buf.left(buf.indexOf("kg")))) return {};
    const Reading r = got(StrToNumAll(buf));
    io.sleep(io.s.delay());
    if (confirm) {
        if (io.ctx.link.isOpen()) io.write("PW68-KVMc-\r\n");
        io.sleep(io.s.delay());
    }
    return r;
}

// 3 Lublin: ENQ, a frame STX d d d d d ETX with the weight in tenths, least significant digit
// first; the frame is acknowledged with ACK.
Reading readLublin(Io& io) {
    io.clear();
    io.write("\x05");
    for (int i = 0; i < 10 && io.waiting() <= 0; ++i)
        io.sleep(io.s.delay());
    if (io.waiting() <= 0) return {};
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
    const Reading r = got(RoundTo(1, StrToNum(digits) / 10.0));
    if (!io.ctx.stop()) io.write("\x06");
    return r;
}

// 4 WPT: "SI" CR LF; a status or sign character, then the weight line ending in LF.
Reading readWpt(Io& io) {
    int status = 0;
    QByteArray answer;
    if (io.marker("waga.tst")) {
        answer = io.fileText("waga.tst");
    } else {
        io.clear();
        io.write("SI\r\n");
        io.sleep(io.s.delay());
        const int first = io.readOneBy(io.ctx.clock.now() + io.s.delay());
        io.sleep(io.s.delay());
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
    return got(StrToNum(kept));
}

// 9 AxisBA: "SI" CR LF, a frame of 16 characters whose first 11 hold the weight.
Reading readAxisBa(Io& io) {
    if (io.marker("wagaBA.dat")) {
        const QByteArray t = io.fileText("wagaBA.dat").left(11);
        io.sleep(io.s.delay());
        if (!hasDigit(t)) return {};
        return got(StrToNumAll(t));
    }
    io.clear();
    io.write("SI\r\n");
    io.sleep(io.s.delay());
    QByteArray buf;
    for (int passes = 1;; ++passes) {
        io.check();
        buf += io.readAll();
        if (buf.size() >= 16 || passes >= 101) break;
        io.sleep(io.s.delay());
    }
    const QByteArray field = buf.left(11);
    io.sleep(io.s.delay());
    if (buf.size() < 16 || !hasDigit(field)) return {};
    return got(StrToNumAll(field));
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
        if (!fileFed) io.open();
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
