// Protocols 5 (DIGI), 6 (Soehnle, both variants) and 8 (Dibal).
#include "scale/Numbers.h"
#include "scale/ReaderIo.h"

namespace wg::scale::detail {

namespace {
// The newest complete line of `buf` that starts with "0" (a weight line), without its CR LF;
// the complete lines are removed from `buf`, an unfinished last line stays.
QByteArray takeNewestWeightLine(QByteArray& buf) {
    const qsizetype lastLf = buf.lastIndexOf('\n');
    if (lastLf < 0) return {};
    const QList<QByteArray> lines = buf.left(lastLf).split('\n');
    buf.remove(0, lastLf + 1);
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        QByteArray l = lines[i];
        if (l.startsWith('0')) {
            const qsizetype cr = l.indexOf('\r');
            return cr >= 0 ? l.left(cr) : l;
        }
    }
    return {};
}
} // namespace

// 5 DIGI: the indicator sends lines continuously; a weight line starts with the status "0".
// Lines are assembled across readings and the newest complete weight line is taken as soon as its
// LF is in (waited for as long as 50 delays).
Reading readDigi(Io& io) {
    QByteArray local;
    QByteArray& buf = io.ctx.pending ? *io.ctx.pending : local;
    QByteArray field;
    const std::int64_t deadline = io.ctx.clock.now() + 50 * io.s.delay();
    for (;;) {
        io.check();
        buf += io.readAll();
        field = takeNewestWeightLine(buf);
        if (!field.isEmpty() || !io.waitUntil(deadline)) break;
    }
    if (buf.size() > 256) buf = buf.right(256); // garbage without line ends
    if (!hasDigit(field)) return {};
    // The leading "0" is the status; the sign is the first sign or digit after it.
    double w = StrToNumAll(field);
    for (char c : field.mid(1)) {
        if (c == '-') w = -std::abs(w);
        if (c == '-' || (c >= '0' && c <= '9')) break;
    }
    return got(io, w);
}

// 6 Soehnle with the stability indicator: "<A>", a frame of at least 20 characters with "kg" at
// p, the weight in the 7 characters from p-8 and the stability flag at p-17 (1 = stable). The
// frame is waited for as long as 41 delays and taken at its CR.
Reading readSoehnleStable(Io& io) {
    io.clear();
    io.write("<A>");
    QByteArray buf;
    int passes = 0;
    const std::int64_t deadline = io.ctx.clock.now() + 41 * io.s.delay();
    for (;;) {
        const bool kg = io.collect(buf, deadline, hasKg, &passes);
        const qsizetype k = buf.indexOf("kg");
        if (k >= 0 && buf.size() < 20) {
            // Perhaps the rest of a frame is still coming: wait for 20 characters, then judge.
            io.collect(
                buf, deadline, [](const QByteArray& b) { return b.size() >= 20; }, &passes);
        }
        if (io.marker("Hist.dat"))
            io.ctx.log(QStringLiteral("Soehnle:") + QString::fromLatin1(buf) + QStringLiteral(" krok ") +
                       QString::number(passes));
        if (!kg) return {};
        if (buf.size() >= 20) {
            const qsizetype p = k + 1; // 1-based position of "kg"
            const bool flag = io.s.scaleStability;
            if (p - 8 >= 1 && (!flag || p - 17 >= 1)) {
                const QByteArray field = buf.mid(p - 9, 7);
                const bool stable = !flag || buf[p - 18] == '1';
                io.finishLine(buf, k, '\r', io.s.delay());
                if (!hasDigit(field)) return {};
                return got(io, StrToNumAll(field), stable);
            }
        }
        buf.remove(0, k + 2); // a frame cut at its start: not a frame
    }
}

// 6 Soehnle, plain variant (and type S20): asks every 200 ms until an accepted frame of 22
// characters comes: "kg" at p, the weight in the 6 characters from p-7; with S20 the frame begins
// "U001", without it its third character is "1".
Reading readSoehnle(Io& io) {
    for (int passes = 1;; ++passes) {
        io.check();
        io.clear();
        io.write("<A>");
        io.sleep(200);
        QByteArray buf = io.readAll();
        qsizetype k = buf.indexOf("kg");
        if (k >= 0 && buf.size() >= 22) {
            while (buf.size() > 22 && k >= 0 && k + 1 < 20) {
                buf = buf.mid(k + 3, 22); // the next frame starts 3 characters after "kg"
                k = buf.indexOf("kg");
            }
            const qsizetype p = k + 1;
            if (k >= 0 && buf.size() >= 22 && p - 7 >= 1) {
                const bool accepted = io.s.s20 ? buf.startsWith("U001") : buf[2] == '1';
                const QByteArray field = buf.mid(p - 8, 6).trimmed();
                if (accepted && hasDigit(field)) return got(io, StrToNum(field));
            }
        }
        if (passes > 50) return {};
    }
}

// 8 Dibal: ENQ, ACK (waited for one delay), then DC1 and an answer containing "kg", taken to the
// end of its line; the weight follows the first "S".
Reading readDibal(Io& io) {
    const bool hist = io.marker("Hist.dat");
    if (hist) io.ctx.log(QStringLiteral("Dibal 1:"));
    io.clear();
    QByteArray buf;
    int reads = 0;
    for (int tries = 0; tries < 41 && !buf.contains("kg"); ++tries) {
        io.check();
        io.write("\x05");
        if (io.readOneBy(io.ctx.clock.now() + io.s.delay()) != 6) continue;
        io.write("\x11");
        buf.clear();
        reads = 0;
        const std::int64_t deadline = io.ctx.clock.now() + io.s.lineMs(41) + 2 * io.s.delay();
        const auto answered = [&reads](const QByteArray& b) { return b.contains("kg") || reads >= 41; };
        if (io.collect(buf, deadline, answered, &reads) && buf.contains("kg"))
            io.finishLine(buf, buf.indexOf("kg"), '\n', io.s.delay());
    }
    if (hist)
        io.ctx.log(QStringLiteral("Dibal:") + QString::fromLatin1(buf) + QStringLiteral(" krok ") +
                   QString::number(reads));
    if (!buf.contains("kg")) return {};
    const qsizetype s = buf.indexOf('S');
    const QByteArray text = s >= 0 ? buf.mid(s + 1) : buf;
    if (!hasDigit(text.left(text.indexOf("kg")))) return {};
    return got(io, StrToNumAll(text));
}

} // namespace wg::scale::detail
