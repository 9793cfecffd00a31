/*
 * Opens two data sets for one date: the documents written at this station, and the weighings of
 * the selected document. OpenDokFz keeps the date, opens the documents and selects the first row.
 * sdsDokAfterScroll then copies that document's header columns into the browse record
 * (stn.RekWagaB), settles its document types and reopens the weighings. Moving in the weighings
 * copies assortment, tag, quantity and batch into the same record. Every open or close bumps
 * version_, and the public purchase flag chooses which weighings statement is built.
 */
#include "production/TurnoverLists.h"

#include "core/Literals.h"
#include "core/Records.h"
#include "core/StationContext.h"
#include "db/Query.h"
#include "ops/Weighing.h"

namespace wg {

TurnoverLists::TurnoverLists(Tdm& db, StationContext& stn)
    : db_(db), stn_(stn), browse_(stn.RekWagaB), ops_(std::make_unique<Tdmu>(db, stn, stn.RekWagaB)) {}

TurnoverLists::~TurnoverLists() = default;

void TurnoverLists::OpenDokFz(const QDate& date) {
    // Kept for OpenWazeniaFz, which filters on this date and picks the assortment table by its
    // year.
    date_ = date;
    const StationContext& s = stn_;
    // distinct folds the weighings into one row per document and its header columns; "order by 1"
    // sorts on numfak, descending, so the highest number comes first. Only rows of this station
    // and of its TypStnwsk are listed.
    dokSql_ =
        QStringLiteral(
            "select distinct w.numfak,w.nr_paczki,w.kod,w.skad,w.dokad,w.robr,w.nr_zlec,k.nazwa, m.nazwa as "
            "nskad, i.nazwa as ndokad from Wazenia w left join Kartod k on w.kod=k.kod  left join kierunki m "
            "on w.skad=m.kierunek  left join kierunki i on w.dokad=i.kierunek  where DATA=") +
        D(date) + QStringLiteral(" and stanowisko=") + Q(s.Stnwsk) + QStringLiteral(" and nr_term =") +
        IntLit(s.TypStnwsk) + QStringLiteral(" order by 1 desc");
    dok_ = db_.OpenSds(dokSql_);
    ++version_;
    dok_.first();
    sdsDokAfterScroll();
}

void TurnoverLists::sdsDokAfterScroll() {
    // With no documents the weighings are closed rather than left from an earlier date; the browse
    // record keeps its previous values.
    if (dok_.isEmpty()) {
        closeWazenia();
        return;
    }
    browse_.SKAD = dok_.str(QStringLiteral("SKAD")).trimmed();
    browse_.DOKAD = dok_.str(QStringLiteral("DOKAD")).trimmed();
    browse_.ROBR = int(dok_.integer(QStringLiteral("ROBR")));
    browse_.KOD = int(dok_.integer(QStringLiteral("KOD")));
    browse_.NUMFAK = dok_.str(QStringLiteral("NUMFAK")).trimmed();
    browse_.NR_PACZKI = int(dok_.integer(QStringLiteral("NR_PACZKI")));
    // Runs after SKAD, DOKAD and KOD are copied, because the types are settled from those fields.
    ops_->UstalTypy(browse_);
    OpenWazeniaFz();
}

void TurnoverLists::OpenWazeniaFz() {
    // With no document numfak is empty, and "numfak=''" together with "numfak<>''" matches no row,
    // so the grid comes up empty.
    const QString numfak = dok_.isEmpty() ? QString() : dok_.str(QStringLiteral("NUMFAK")).trimmed();
    // Purchase rows are also limited to the document's supplier code and ordered by klucz
    // ascending; the assortment table is "Kartas" followed by the four-digit year of date_.
    if (purchase)
        wazSql_ = QStringLiteral(
                      "select w.klucz,w.nr_paczki,w.kod,w.asort,k.jm, k.grupa, "
                      "w.klasae,w.nr_tatu,w.data_part,w.partia,w.ilosc,k.nazwa  from Wazenia w left join ") +
                  QStringLiteral("Kartas") + QString::number(date_.year()) +
                  QStringLiteral(" k on w.asort=k.asort ") + QStringLiteral(" where DATA=") + D(date_) +
                  QStringLiteral(" and kod=") +
                  IntLit(dok_.isEmpty() ? 0 : int(dok_.integer(QStringLiteral("KOD")))) +
                  QStringLiteral(" and numfak=") + Q(numfak) + QStringLiteral(" and numfak<>") +
                  Q(QString()) + QStringLiteral(" order by 1");
    else
        wazSql_ = QStringLiteral("select w.klucz,w.asort,w.partia,w.data_part,") +
                  QStringLiteral("w.data_obte,w.partia_we,") + QStringLiteral("w.nr_tatu,w.ilosc,k.nazwa ") +
                  QStringLiteral(" from Wazenia w left join ") + QStringLiteral("Kartas") +
                  QString::number(date_.year()) + QStringLiteral(" k on w.asort=k.asort ") +
                  QStringLiteral(" where DATA=") + D(date_) + QStringLiteral(" and numfak=") + Q(numfak) +
                  QStringLiteral(" and numfak<>") + Q(QString()) + QStringLiteral(" order by klucz desc");
    waz_ = db_.OpenSds(wazSql_);
    ++version_;
    // Set even when the statement returns no rows; only closeWazenia clears it.
    wazOpen_ = true;
    waz_.first();
    sdsWazeniaAfterScroll();
}

void TurnoverLists::closeWazenia() {
    // An empty data set makes wazRow() return -1, which turns the label button off in emitChanged.
    waz_ = DataSet();
    wazOpen_ = false;
    ++version_;
}

void TurnoverLists::sdsWazeniaAfterScroll() {
    // An empty list leaves the browse fields as they were.
    if (waz_.isEmpty()) return;
    browse_.ASORT = waz_.str(QStringLiteral("ASORT")).trimmed();
    browse_.NR_TATU = waz_.str(QStringLiteral("NR_TATU")).trimmed();
    browse_.ILOSC = waz_.number(QStringLiteral("ILOSC"));
    browse_.PARTIA = waz_.str(QStringLiteral("PARTIA")).trimmed();
    browse_.DATA_PART = waz_.date(QStringLiteral("DATA_PART"));
}

void TurnoverLists::selectDok(int row) {
    // Rows out of range are ignored: neither the cursor nor the browse record moves.
    if (dok_.isEmpty() || row < 0 || row >= dok_.recordCount()) return;
    dok_.moveTo(row);
    sdsDokAfterScroll();
}

void TurnoverLists::selectWazenie(int row) {
    if (waz_.isEmpty() || row < 0 || row >= waz_.recordCount()) return;
    waz_.moveTo(row);
    sdsWazeniaAfterScroll();
}

bool TurnoverLists::locateDok(const QString& numfak) {
    // The scan moves the cursor without the after-scroll step; only a match refreshes the browse
    // record and the weighings.
    for (int r = 0; r < dok_.recordCount(); ++r) {
        dok_.moveTo(r);
        if (dok_.str(QStringLiteral("NUMFAK")).trimmed() == numfak) {
            sdsDokAfterScroll();
            return true;
        }
    }
    // Without a match the cursor returns to the first row, but the browse record and the weighings
    // stay as they were before the call.
    dok_.first();
    return false;
}

} // namespace wg
