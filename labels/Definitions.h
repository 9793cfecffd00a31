#pragma once
// Label definitions (table ETYKIETY) and the foreign-language captions per country: the filters
// and lists of the definitions window, writing the fields to marked rows, clearing, loading; the
// captions editor's countries and values. Every save is one transaction whose result is checked.
#include "db/DataSet.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace wg {
class Tdm;
}

namespace wg::labels {

enum class AsortFilter { All, Without, With }; // " Kartoteka - Asortymenty "
enum class DefFilter { All, Empty, NonEmpty }; // "Etykiety "

struct DefinitionFilter {
    QString group;    // Grupa
    QString customer; // Kontrahent
    AsortFilter asorts = AsortFilter::All;
    DefFilter definitions = DefFilter::All;
};

QString asortFilterSql(const DefinitionFilter& f);
QString definitionFilterSql(const DefinitionFilter& f);
QString asortListSql(int year, const DefinitionFilter& f);
QString definitionListSql(int year, const DefinitionFilter& f);

struct DefinitionKey {
    QString asort;
    int customer = 0;
    QString ean;
};

// The right-hand fields: Termin, Kod and the content lines.
struct DefinitionFields {
    QString termin, customer;
    QStringList lines; // Linia1..Linia8
};

struct SaveResult {
    bool ok = false;
    QString message;    // why nothing was written (Polish)
    DefinitionKey last; // the row of the last write
};

inline const int kLabelLineLength = 60;
inline const QString kNoCustomer =
    QStringLiteral("Brak odpowiednika kodu kontrahenta w kartotece kontrahentów");

// Writes the fields to each assortment (customer = leading number of Kod, 0 when empty).
SaveResult writeDefinitions(Tdm& db, const DefinitionFields& f, const QStringList& asorts);
// Empties the content lines of the definitions (Termin and the template lines stay).
SaveResult clearDefinitions(Tdm& db, const QList<DefinitionKey>& keys);
// The fields of a stored definition; empty fields when there is none.
DefinitionFields loadDefinition(Tdm& db, const DefinitionKey& key);

// ---- foreign-language captions

struct CaptionField {
    QString key, caption;
    int maxLength = 0; // 0: as long as the parameter store takes
    bool hidden = false;
};
QList<CaptionField> captionFields();

// Entries "code padded to 4, a blank, name" from KRAJ. False with a message when the table is
// missing or cannot be read.
bool countryEntries(Tdm& db, QStringList& entries, QString* message);
QString countryOfEntry(const QString& entry);
// The values of the caption fields for a country (absent = empty).
QStringList readCountryCaptions(Tdm& db, const QString& country);
// Stores all the fields (upper case) for a country in one transaction.
SaveResult writeCountryCaptions(Tdm& db, const QString& country, const QStringList& values);

} // namespace wg::labels
