#pragma once
// Text crosses files and the database in code page 1250; this is the one place that converts.
#include <QByteArray>
#include <QString>
#include <optional>

namespace wg {

// Encodes text in code page 1250. Returns nothing when a character has no place in the code page;
// `bad` then receives the first such character.
std::optional<QByteArray> toCp1250(const QString& text, QChar* bad = nullptr);
// Encodes lossily: characters outside the code page become '?'. For logs and display only.
QByteArray toCp1250Lossy(const QString& text);
QString fromCp1250(const QByteArray& bytes);

} // namespace wg
