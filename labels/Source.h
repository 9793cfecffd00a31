#pragma once
// The database rows a label needs, read on the connection given: label definitions, names, units,
// foreign-language captions, and the contents, batches and origins of a container.
#include "labels/Content.h"

namespace wg {
class Tdm;
}

namespace wg::labels {

// The caption names of the foreign-language texts, in the order of the captions editor.
QStringList captionNames();

// FTrescEty and FFormaEty: the definition of the assortment for the customer, else for any
// customer (kod 0); `found` false with empty values when neither exists.
Definition readDefinition(Tdm& db, const QString& asort, int customer, const QString& ean = {});
// The customer's country code (upper case; empty for a customer without one or not found).
QString customerCountry(Tdm& db, int customer);
// The captions of a country: every caption name and the unit's, each with the country code.
QMap<QString, QString> readCaptions(Tdm& db, const QString& country, const QString& unit);
// The assortment card of the year: name and unit (upper case); empty when there is no card.
struct AsortCard {
    QString name, unit;
};
AsortCard readAsortCard(Tdm& db, const QString& asort, int year);
// The customer's own name of the assortment, else the card's name (NazwaObcyAs).
QString customerAsortName(Tdm& db, int customer, const QString& asort, int year);

// What the dispatch station knows of a container when it asks for its label.
struct ContainerRequest {
    int customer = 0;
    QString order;
    QDate date; // the document date
    QString ean;
    int position = 1;
    bool lastOfClosedOrder = false;
    QString orderNetKg, warehouse;
};
ContainerInput readContainer(Tdm& db, const ContainerRequest& r, const LabelSettings& s);

} // namespace wg::labels
