#pragma once
// Inside the protocol readers: the link and clock steps, each ending the reading by an exception
// on a stop request or a port error, so that the readers stay plain sequential code.
#include "core/Files.h"
#include "scale/Protocols.h"

namespace wg::scale::detail {

struct Stopped {};
struct Failed {
    PortError error;
};

class Io {
public:
    explicit Io(ReaderContext& c) : ctx(c), s(c.settings) {}

    ReaderContext& ctx;
    const ScaleSettings& s;

    void check() {
        if (ctx.stop()) throw Stopped{};
    }
    void fail() { throw Failed{ctx.link.error()}; }
    void open() {
        if (!ctx.link.isOpen() && !ctx.link.open()) fail();
    }
    void clear() {
        if (!ctx.link.clear()) fail();
    }
    void write(const QByteArray& d) {
        if (!ctx.link.write(d)) fail();
    }
    void sleep(int ms) {
        ctx.clock.sleep(ms);
        if (ctx.link.failed()) fail();
        check();
    }
    int waiting() {
        const int n = ctx.link.bytesWaiting();
        if (n < 0 || ctx.link.failed()) fail();
        return n;
    }
    // Reads what is there.
    QByteArray readAll() {
        const int n = waiting();
        if (n <= 0) return {};
        QByteArray d = ctx.link.read(n);
        if (ctx.link.failed()) fail();
        return d;
    }
    // Reads one character; -1 when none is there.
    int readOne() {
        if (waiting() <= 0) return -1;
        const QByteArray d = ctx.link.read(1);
        if (ctx.link.failed()) fail();
        return d.isEmpty() ? -1 : (unsigned char)d[0];
    }
    // Waits for input until `deadline` (clock time); false when the deadline has passed.
    bool waitUntil(std::int64_t deadline) {
        const std::int64_t left = deadline - ctx.clock.now();
        if (left <= 0) return false;
        ctx.link.waitForInput(int(left));
        if (ctx.link.failed()) fail();
        check();
        return true;
    }
    // Reads one character, waiting for it up to `deadline`; -1 when none came.
    int readOneBy(std::int64_t deadline) {
        for (;;) {
            check();
            const int c = readOne();
            if (c >= 0) return c;
            if (!waitUntil(deadline)) return -1;
        }
    }
    // Appends what arrives to `buf` until `done(buf)` holds or the deadline has passed; returns
    // done(buf). Each read that brought characters is counted in `reads`. The reader wakes as
    // soon as a character arrives, so a frame is taken the moment its last character is in.
    template <class Done>
    bool collect(QByteArray& buf, std::int64_t deadline, Done done, int* reads = nullptr) {
        for (;;) {
            check();
            const QByteArray d = readAll();
            if (!d.isEmpty()) {
                buf += d;
                if (reads) ++*reads;
            }
            if (done(buf)) return true;
            if (!waitUntil(deadline)) return false;
        }
    }
    // After a frame's mark ("kg"): the rest of its line up to `end`, at most `ms` (the delay the
    // reader would have paused). Characters beyond `end` stay in the port.
    void finishLine(QByteArray& buf, qsizetype from, char end, int ms) {
        const std::int64_t deadline = ctx.clock.now() + ms;
        while (buf.indexOf(end, from) < 0) {
            const int c = readOneBy(deadline);
            if (c < 0) return;
            buf += char(c);
        }
    }
    // Reads a line one character at a time (stop check before each) until LF or `maxChars`
    // characters. A line that has started may take as long as `maxChars` characters need at the
    // port's baud rate plus one delay; before the first character the reader waits `firstMs`.
    QByteArray readLine(int maxChars, int firstMs) { return readLineBy(maxChars, ctx.clock.now() + firstMs); }
    // The same with the first character waited for until `first` (clock time).
    QByteArray readLineBy(int maxChars, std::int64_t first) {
        QByteArray line;
        std::int64_t deadline = first;
        while (line.size() < maxChars) {
            const int c = readOneBy(deadline);
            if (c < 0) break;
            if (line.isEmpty()) deadline = ctx.clock.now() + s.lineMs(maxChars) + s.delay();
            line += char(c);
            if (c == '\n') break;
        }
        return line;
    }
    // Marker files are found whatever the case of their names.
    bool marker(const char* name) const { return !FindFileNoCase(ctx.folder, QLatin1String(name)).isEmpty(); }
    QByteArray fileText(const char* name) const {
        const QString path = FindFileNoCase(ctx.folder, QLatin1String(name));
        return path.isEmpty() ? QByteArray() : ReadFileBytes(path);
    }
};

bool hasDigit(const QByteArray& t);
bool hasKg(const QByteArray& t);
// A complete reading of weight `w`; no reading when `w` is beyond the protocol's weight field
// (the frame is refused, with a trace line).
Reading got(Io& io, double w, bool stable = true);

Reading readRadWag(Io& io);
Reading readAxis(Io& io, bool confirm);
Reading readLublin(Io& io);
Reading readWpt(Io& io);
Reading readDigi(Io& io);
Reading readSoehnle(Io& io);
Reading readSoehnleStable(Io& io);
Reading readDibal(Io& io);
Reading readAxisBa(Io& io);

} // namespace wg::scale::detail
