#pragma once
// The script catalogue: named DDL and procedure texts of the program's own part of the database.
// Names beginning "C_" define tables (with "_IDX" their indexes), "G_" generators, "T_" triggers;
// the others are procedures, and a name containing "XXXX" is a per-year template.
#include <QString>
#include <QStringList>

namespace wg::schema {

// The lines of an entry; an empty list for a name not in the catalogue.
QStringList DajSkrypt(const QString& name);
// Every entry name, sorted.
QStringList catalogueNames();

} // namespace wg::schema
