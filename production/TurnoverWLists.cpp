/*
 * Builds and runs the queries behind the station's grids: the pair's source, destination and
 * assortment history, the day's weighings and document number, and open processing orders with
 * their items. Every query reads the station code, station type, stored source and destination
 * pair, and document year from the shared StationContext when it runs. Callers must therefore
 * update those settings before reopening. Each reopen raises version_ by one, and grid() hands out
 * the data sets by field id.
 */
#include "production/TurnoverWLists.h"

#include "core/Literals.h"
#include "core/StationContext.h"
#include "db/Query.h"

namespace wg {

TurnoverWLists::TurnoverWLists(Tdm& db, StationContext& stn) : db_(db), stn_(stn) {}

// The card table is chosen by the document year: year N reads the table KartasN.
QString TurnoverWLists::kartas() const {
    return QStringLiteral("Kartas") + QString::number(stn_.DataDok.year());
}

// The filter starts with " where", so callers can append further " and ..." conditions. Text
// values go through Q and the station type through IntLit.
QString TurnoverWLists::pairFilter() const {
    return QStringLiteral(" where stanowisko=") + Q(stn_.Stnwsk) + QStringLiteral(" and nr_term=") +
           IntLit(stn_.TypStnwsk) + QStringLiteral(" and skad=") + Q(stn_.par.MSKAD) +
           QStringLiteral(" and dokad=") + Q(stn_.par.MDOKAD);
}

void TurnoverWLists::openPairLists() {
    const QString w = pairFilter();
    // Each list is joined to its name by the upper-cased direction or by assortment. The left
    // joins keep codes without a name, and distinct removes repeated rows.
    skad_ = db_.OpenSds(QStringLiteral("select distinct skad,nazwa from asort_fazy a left join kierunki k on "
                                       "Upper(k.kierunek)=a.skad") +
                        w);
    dokad_ =
        db_.OpenSds(QStringLiteral("select distinct dokad,nazwa from asort_fazy a left join kierunki k on "
                                   "Upper(k.kierunek)=a.dokad") +
                    w);
    asort_ = db_.OpenSds(
        QStringLiteral("select distinct a.asort,k.nazwa,a.partia_we from asort_fazy a left join ") +
        kartas() + QStringLiteral(" k on k.asort=a.asort") + w);
    ++version_;
}

TurnoverWLists::Document TurnoverWLists::findDocument(const QDate& date) {
    // A weighing without a number (stored before such saves were refused) is no document.
    const DataSet d = db_.Open(
        QStringLiteral("select first 1 numfak,nr_paczki from wazenia where data=") + D(date) +
        QStringLiteral(" and stanowisko=") + Q(stn_.Stnwsk) + QStringLiteral(" and nr_term=") +
        IntLit(stn_.TypStnwsk) + QStringLiteral(" and skad=") + Q(stn_.par.MSKAD) +
        QStringLiteral(" and dokad=") + Q(stn_.par.MDOKAD) + QStringLiteral(" and numfak<>") + Q(QString()));
    // An empty result leaves the Document at its defaults, which the caller reads as no document
    // yet.
    Document doc;
    if (!d.isEmpty()) {
        doc.numfak = d.str(QStringLiteral("NUMFAK")).trimmed();
        doc.package = int(d.integer(QStringLiteral("NR_PACZKI")));
    }
    return doc;
}

void TurnoverWLists::openWeighings(const QDate& date) {
    // The query text is kept in wazSql_. Ordering by klucz descending and moving to the first row
    // puts the cursor on the newest weighing.
    wazSql_ = QStringLiteral("select w.klucz,w.skad,w.dokad,w.asort,w.partia_we,w.partia,w.data_part,w.ilosc,"
                             "k.nazwa,d.nazwa as nazwad  from Wazenia w left join ") +
              kartas() + QStringLiteral(" k on w.asort=k.asort ") +
              QStringLiteral(" left join kierunki d on w.dokad=Upper(d.kierunek) ") + pairFilter() +
              QStringLiteral(" and DATA=") + D(date) + QStringLiteral(" order by klucz desc");
    waz_ = db_.OpenSds(wazSql_);
    waz_.first();
    ++version_;
}

QString TurnoverWLists::orderConditions(const OrderFilter& f) const {
    QString c;
    // Each enabled flag adds one condition, on magazyn for the source or on faza for the
    // destination. With both off, only wsk_end=0 filters the orders.
    if (f.skad) c += QStringLiteral(" and magazyn=") + Q(f.skadCode);
    if (f.dokad) c += QStringLiteral(" and faza=") + Q(f.dokadCode);
    return c;
}

void TurnoverWLists::openOrders(const OrderFilter& f) {
    zlecSql_ =
        QStringLiteral("select distinct a.nr_zlec,a.data_o,a.asort_wg,a.nr_paczki,k.nazwa from zlec_obr a "
                       "left join ") +
        kartas() + QStringLiteral(" k on k.asort=a.asort_wg ") + QStringLiteral("where wsk_end=0") +
        orderConditions(f);
    // A typed number matches anywhere inside nr_zlec, because it is wrapped in % on both sides.
    if (!f.number.isEmpty()) zlecSql_ += QStringLiteral(" and nr_zlec like ") + Q(u'%' + f.number + u'%');
    zlec_ = db_.OpenSds(zlecSql_);
    zlec_.first();
    ++version_;
}

void TurnoverWLists::openItems(const OrderFilter& f) {
    // Items belong to the package of the order row under the cursor; with no orders, package 0 is
    // used.
    const int package = zlec_.isEmpty() ? 0 : int(zlec_.integer(QStringLiteral("NR_PACZKI")));
    zlecPoz_ = db_.OpenSds(
        QStringLiteral("select a.asort,a.ilosc,a.magazyn,a.faza,k.nazwa from zlec_obr a left join ") +
        kartas() + QStringLiteral(" k on k.asort=a.asort ") + QStringLiteral("where nr_paczki=") +
        IntLit(package) + orderConditions(f));
    zlecPoz_.first();
    ++version_;
}

// The returned pointers point into this object and stay valid while it lives. Non-grid fields give
// nullptr, which isGrid relies on.
DataSet* TurnoverWLists::grid(Fz f) {
    switch (f) {
    case Fz::SkadList:
        return &skad_;
    case Fz::DokadList:
        return &dokad_;
    case Fz::AsortList:
        return &asort_;
    case Fz::WeighGrid:
        return &waz_;
    case Fz::ZlecGrid:
        return &zlec_;
    case Fz::ZlecPozGrid:
        return &zlecPoz_;
    default:
        return nullptr;
    }
}

} // namespace wg
