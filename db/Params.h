#pragma once
// The parameter store: typed reads and writes of rows of the trade program's table PARAMETRY,
// one row per (LOKALIZACJA, SEKCJA, NAZWA). Keys are stored upper case, the name also trimmed,
// so reads and writes are case-insensitive in the name. A write replaces the value column of its
// type and leaves the others as they were.
//
// Reads return the default when no row exists (a row whose column is null reads as "", 0 or
// 0.0) and throw fb::Error when the read itself fails. Writes return false on failure, which the
// query layer has logged; apostrophes in string values are stored as double quotes.
#include <QString>

namespace wg {

inline const QString kParGlobal = QStringLiteral("GLOBAL");
inline const QString kParWrb = QStringLiteral("WRB");

QString ReadParS(const QString& name, const QString& def, const QString& section = kParWrb,
                 const QString& scope = kParGlobal);
int ReadParI(const QString& name, int def, const QString& section = kParWrb,
             const QString& scope = kParGlobal);
double ReadParF(const QString& name, const QString& scope, const QString& section, double def);

bool WriteParS(const QString& name, const QString& value, const QString& section = kParWrb,
               const QString& scope = kParGlobal);
bool WriteParI(const QString& name, int value, const QString& section = kParWrb,
               const QString& scope = kParGlobal);
bool WriteParF(const QString& name, const QString& scope, const QString& section, double value);

} // namespace wg
