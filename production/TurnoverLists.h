#pragma once
// The two lists of the internal turnover station: the documents of the station's date at this
// station, and the weighings of the selected document. Moving in either list copies the row into
// the browse copy of the weighing record.
#include "db/DataSet.h"

#include <QDate>
#include <QString>

namespace wg {

class Tdm;
class Tdmu;
struct StationContext;
struct TRekWaga;

class TurnoverLists {
public:
    // The lists of the station; the selected weighing goes into its browse record.
    TurnoverLists(Tdm& db, StationContext& stn);
    ~TurnoverLists();

    // Opens the documents of the date at the station (newest number first) and selects the first.
    void OpenDokFz(const QDate& date);
    // Reopens the weighings of the selected document (newest first) and selects the first.
    void OpenWazeniaFz();
    void closeWazenia();
    // Selects a row; the browse copy follows (and, for documents, the weighings).
    void selectDok(int row);
    void selectWazenie(int row);
    // Selects the document with a number; false when it is not listed.
    bool locateDok(const QString& numfak);

    const DataSet& dok() const { return dok_; }
    const DataSet& wazenia() const { return waz_; }
    int dokRow() const { return dok_.isEmpty() ? -1 : dok_.recNo(); }
    int wazRow() const { return waz_.isEmpty() ? -1 : waz_.recNo(); }
    bool wazeniaOpen() const { return wazOpen_; }
    // Changes at every open, so that a window refills its grids only then.
    int version() const { return version_; }
    // The statements of the last opens.
    const QString& dokSql() const { return dokSql_; }
    const QString& wazSql() const { return wazSql_; }

    // The purchase station's weighings: those of the document's supplier, oldest first, with their
    // ear tag, class, unit and group.
    bool purchase = false;

private:
    void sdsDokAfterScroll();
    void sdsWazeniaAfterScroll();

    Tdm& db_;
    StationContext& stn_;
    TRekWaga& browse_;
    std::unique_ptr<Tdmu> ops_;
    DataSet dok_, waz_;
    QDate date_;
    QString dokSql_, wazSql_;
    bool wazOpen_ = false;
    int version_ = 0;
};

} // namespace wg
