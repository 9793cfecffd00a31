/*
 * Keeps three process-wide registries: station window factories by kind, other window factories by
 * name, and function pages in registration order. Each is a function-local static made on first
 * use. Registering a kind or name again replaces its factory, a lookup of an unregistered key
 * gives an empty function, and functionPages returns a copy of the list.
 */
#include "shell/ui/StationWindows.h"

#include <QHash>

namespace wg {

namespace {
QHash<int, StationWindowFactory>& stations() {
    static QHash<int, StationWindowFactory> t;
    return t;
}
QHash<QString, WindowFactory>& others() {
    static QHash<QString, WindowFactory> t;
    return t;
}
QList<FunctionPage>& pages() {
    static QList<FunctionPage> t;
    return t;
}
} // namespace

void registerStationWindow(int kind, StationWindowFactory factory) {
    stations().insert(kind, std::move(factory));
}
StationWindowFactory stationWindow(int kind) {
    return stations().value(kind);
}

void registerShellWindow(const QString& name, WindowFactory factory) {
    others().insert(name, std::move(factory));
}
WindowFactory shellWindow(const QString& name) {
    return others().value(name);
}

void registerFunctionPage(FunctionPage page) {
    pages() << std::move(page);
}
QList<FunctionPage> functionPages() {
    return pages();
}

} // namespace wg
