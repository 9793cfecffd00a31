/*
 * Holds the process's one State, made on first use by st(). resetState swaps in a fresh one, so
 * references taken from st() before a reset no longer refer to a live object.
 */
#include "core/State.h"

#include <memory>

namespace wg {

namespace {
std::unique_ptr<State>& holder() {
    static std::unique_ptr<State> s = std::make_unique<State>();
    return s;
}
} // namespace

State& st() {
    return *holder();
}

void resetState() {
    holder() = std::make_unique<State>();
}

void SetTrace(const QString& window, const QString& routine, const QString& detail) {
    st().Trace = {window, routine, detail};
}

void SetTraceRoutine(const QString& routine) {
    st().Trace.routine = routine;
}

} // namespace wg
