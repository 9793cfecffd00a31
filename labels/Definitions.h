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

// ---- template lines of the material label (Wiersz1..Wiersz10)

inline const int kTemplateLines = 10;
inline const int kTemplateLineLength = 20;
// The placeholders a template line may hold, in the order the label tries them, each followed by a
// short description ("[PARTIA] numer partii"); the text up to the first "]" is the placeholder.
QStringList templateEntries();
// The placeholder of an entry: its text up to and including the first "]" (all of it when none).
QString placeholderOf(const QString& entry);
// The template lines of a stored definition; ten empty lines when there is none.
QStringList loadTemplate(Tdm& db, const DefinitionKey& key);
// Writes the ten lines into an existing definition (checked against the columns' length).
SaveResult saveTemplate(Tdm& db, const DefinitionKey& key, const QStringList& lines);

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
