/*
 * Turns version text into lists of numbers and orders two versions: ParseVersion takes the first
 * dotted number in the text plus an optional bracketed build, and CompareVersions orders by the
 * main numbers first, then by the build.
 */
#include "shell/update/Version.h"

#include <QRegularExpression>

namespace wg {

namespace {
std::optional<QList<quint64>> numbers(const QString& dotted) {
    QList<quint64> out;
    for (const QString& part : dotted.split(u'.')) {
        if (part.size() > 18) return std::nullopt;
        bool ok = false;
        out << part.toULongLong(&ok);
        if (!ok) return std::nullopt;
    }
    return out;
}

int compare(const QList<quint64>& a, const QList<quint64>& b) {
    for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i) {
        // A missing component counts as 0, so 1.6 equals 1.6.0, and 1.6.3 beats 1.6 because 3 > 0.
        const quint64 x = i < a.size() ? a[i] : 0, y = i < b.size() ? b[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}
} // namespace

std::optional<ProgramVersion> ParseVersion(const QString& text) {
    static const QRegularExpression re(QStringLiteral(R"((\d+(?:\.\d+)*)(?:\s*\[\s*(\d+(?:\.\d+)*)\s*\])?)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    ProgramVersion v;
    const auto n = numbers(m.captured(1));
    if (!n) return std::nullopt;
    v.numbers = *n;
    // With no bracket the build stays empty, which compares equal to [0].
    if (m.hasCaptured(2)) {
        const auto b = numbers(m.captured(2));
        if (!b) return std::nullopt;
        v.build = *b;
    }
    return v;
}

int CompareVersions(const ProgramVersion& a, const ProgramVersion& b) {
    if (const int c = compare(a.numbers, b.numbers)) return c;
    return compare(a.build, b.build);
}

} // namespace wg
