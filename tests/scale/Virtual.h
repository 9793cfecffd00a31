#pragma once
// A scripted link and virtual time for the protocol readers: characters arrive at given virtual
// times (paced at the baud rate), an indicator or a script answers what is written, and every
// wait advances the clock instead of sleeping.
#include "scale/Link.h"
#include "tools/scale-sim/Indicator.h"

#include <QList>
#include <deque>
#include <functional>
#include <map>

namespace wg::test {

class VirtualClock : public scale::Clock {
public:
    std::int64_t us = 0;          // virtual time in microseconds
    std::int64_t stopAtUs = -1;   // the stop request comes at this time
    std::function<void()> onStop; // sets the stop flag
    int sleeps = 0;

    std::int64_t now() override { return us / 1000; }
    bool sleep(int ms) override {
        ++sleeps;
        return advanceTo(us + std::int64_t(ms) * 1000);
    }
    // Moves the time forward; false when the stop came on the way (time stops there).
    bool advanceTo(std::int64_t t) {
        if (stopAtUs >= 0 && t >= stopAtUs && us <= stopAtUs) {
            us = std::max(us, stopAtUs);
            stopAtUs = -1;
            if (onStop) onStop();
            return false;
        }
        us = std::max(us, t);
        return true;
    }
};

class ScriptedLink : public scale::Link {
public:
    explicit ScriptedLink(VirtualClock& c, int baud = 9600) : clock(c), charUs(10'000'000 / baud) {}

    VirtualClock& clock;
    std::int64_t charUs;
    std::deque<std::pair<std::int64_t, char>> input; // arrival time, character
    QByteArray written;                              // everything written
    QList<QByteArray> writes;                        // each write
    int opens = 0, closes = 0, clears = 0;
    bool openFails = false;
    std::int64_t failAtUs = -1; // the line breaks at this time
    int answerDelayUs = 1000;   // from the end of a request to the first character of the answer
    // Answers to what is written: an indicator, or a function.
    sim::Indicator* indicator = nullptr;
    std::function<QByteArray(const QByteArray&)> responder;
    // Scripted answers: each write takes the next entry; an entry is a list of (delay ms, bytes).
    std::deque<QList<std::pair<int, QByteArray>>> script;

    // Characters arriving at `atMs` (virtual), paced at the baud rate.
    void arrive(int atMs, const QByteArray& bytes) { arriveUs(std::int64_t(atMs) * 1000, bytes); }
    void arriveUs(std::int64_t at, const QByteArray& bytes) {
        std::int64_t t = std::max(at, input.empty() ? at : input.back().first);
        for (char c : bytes)
            input.emplace_back(t += charUs, c);
        lastArrivalUs = std::max(lastArrivalUs, t);
    }
    std::int64_t lastArrivalUs = 0; // when the last character given so far arrives

    bool broken() const { return failAtUs >= 0 && clock.us >= failAtUs; }
    bool open() override {
        ++opens;
        if (openFails || broken()) {
            failed_ = true;
            return false;
        }
        open_ = true;
        failed_ = false;
        return true;
    }
    void close() override {
        if (open_) ++closes;
        open_ = false;
    }
    bool isOpen() const override { return open_; }
    int bytesWaiting() override {
        if (broken()) return fail();
        int n = 0;
        for (auto& [t, c] : input) {
            if (t > clock.us) break;
            ++n;
        }
        return n;
    }
    QByteArray read(int max) override {
        QByteArray d;
        while (max-- > 0 && !input.empty() && input.front().first <= clock.us) {
            d += input.front().second;
            input.pop_front();
        }
        return d;
    }
    bool write(const QByteArray& data) override {
        if (broken() || !open_) return fail() == 0;
        written += data;
        writes << data;
        const std::int64_t end = clock.us + charUs * data.size();
        QByteArray answer;
        if (indicator)
            answer = indicator->feed(data);
        else if (responder)
            answer = responder(data);
        if (!answer.isEmpty()) arriveUs(end + answerDelayUs, answer);
        if (!script.empty()) {
            for (auto& [ms, bytes] : script.front())
                arriveUs(end + std::int64_t(ms) * 1000, bytes);
            script.pop_front();
        }
        return true;
    }
    bool clear() override {
        if (broken()) return fail() == 0;
        ++clears;
        while (!input.empty() && input.front().first <= clock.us)
            input.pop_front();
        return true;
    }
    bool failed() const override { return failed_; }
    scale::PortError error() const override { return {4, QStringLiteral("Input/output error")}; }
    bool waitForInput(int ms) override {
        const std::int64_t deadline = clock.us + std::int64_t(ms) * 1000;
        std::int64_t t = deadline;
        for (auto& [at, c] : input)
            if (at > clock.us) {
                t = std::min(t, at);
                break;
            } else
                return true;
        return clock.advanceTo(t);
    }

private:
    int fail() {
        failed_ = true;
        return -1;
    }
    bool open_ = false;
    bool failed_ = false;
};

} // namespace wg::test
