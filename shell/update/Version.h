#pragma once
// Program versions such as " 1.6.3 [23.107]": the dotted version, then the build in brackets.
#include <QList>
#include <QString>
#include <optional>

namespace wg {

struct ProgramVersion {
    QList<quint64> numbers; // 1.6.3
    QList<quint64> build;   // [23.107]; empty when the text has none
};

// The first version in the text: a dotted number, optionally followed by a build in brackets.
// Nothing when the text holds none (or a number too large to be a version).
std::optional<ProgramVersion> ParseVersion(const QString& text);
// Compares component by component (a missing component counts as 0): the dotted numbers first,
// then the build. Negative, 0 or positive like strcmp.
int CompareVersions(const ProgramVersion& a, const ProgramVersion& b);

} // namespace wg
