#pragma once
// The station's view of the shared dictionary and batch operations (ops/Weighing.h): each look-up
// returns what it found instead of leaving it in the shared "current" values, so that a later
// look-up cannot overwrite a name the station still shows.
#include <QDate>
#include <QString>

namespace wg {

class StationContext;
class Tdmu;

struct AsortCard {
    QString name, jm, grupa;
    QString mag; // the assortment's warehouse (the station's when the card has none)
    bool byWeight = false;
};

class StationDictionary {
public:
    explicit StationDictionary(Tdmu& ops) : ops_(ops) {}

    bool NazwaAsort(const QString& asort, AsortCard& card);
    bool NazwaKier(const QString& code, QString& name);
    bool NazwaKtrh(int kod, QString& name);
    QString DajTypM(const QString& code);
    // Whether a code is one of the container codes.
    bool IsContainer(const QString& code);

    // A new batch number for the assortment on the record's date.
    QString NrPartii(const QString& asort);
    // The batch to propose for an assortment in a warehouse (remembered, oldest with stock, new).
    QString WezPartie(const QString& asort, const QString& mag);
    bool WritePartia(const QString& asort, const QString& batch);
    // The warehouse stock of the record's assortment left after issuing its quantity.
    double UjemnyStan(const QString& mag);
    // The station's issue block: the refusal when an issue (`robr` 2) would drive the warehouse
    // stock below the plant's tolerance; empty when the issue may go on or the block is off.
    QString IssueBlock(const StationContext& s, int robr, const QString& mag);

private:
    Tdmu& ops_;
    QString containers_;
    bool containersRead_ = false;
};

} // namespace wg
