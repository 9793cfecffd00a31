#pragma once
// The label parameters that container labels read besides the definitions: the origin of a batch
// (WR_MSCPART: places of birth, rearing, slaughter and cutting), the place codes those name
// (WR_MSC), and the shelf life and storage temperature of an assortment group (GRUPYAS).
// Every write is one transaction whose result is checked; a refused or failed write leaves the
// tables as they were and says why in Polish.
#include "labels/Definitions.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace wg {
class Tdm;
}

namespace wg::labels {

// ---- batch origin (tab "Partie")

struct Origin {
    QString partia, mur, mho, mub, mpo;
};
inline const QString kNoBatch = QStringLiteral("Brak numeru partii");
inline const QString kNoPlace = QStringLiteral("Wszystkie pola nie mogą być puste");

QList<Origin> readOrigins(Tdm& db); // by batch
// "Dopisz" (isNew) or "Zmień": the place codes upper case, each one filled must be a place code.
SaveResult saveOrigin(Tdm& db, const Origin& o, bool isNew);
SaveResult deleteOrigin(Tdm& db, const QString& partia);

// ---- shelf life and storage per assortment group (tab "Terminy i temperatury")

struct GroupShelf {
    QString grupa, nazwa;
    int termp = 0;
    QString tempp;
};
QList<GroupShelf> readGroupShelves(Tdm& db); // by group
// termp: whole days, empty = 0.
SaveResult saveGroupShelf(Tdm& db, const QString& grupa, const QString& termp, const QString& tempp);

// ---- place codes (tab "Kody miejsc")

struct Place {
    QString kod, nazwa;
};
QList<Place> readPlaces(Tdm& db); // by code
// The entries of the place list beside a place field: the code, two blanks, the name.
QStringList placeEntries(Tdm& db);
SaveResult savePlace(Tdm& db, const Place& p);
// Refused while a batch origin names the code.
SaveResult deletePlace(Tdm& db, const QString& kod);

// Character lengths of a table's text columns (upper-case column names).
QHash<QString, int> columnLengths(Tdm& db, const QString& table);

} // namespace wg::labels
