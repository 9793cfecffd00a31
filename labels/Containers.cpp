/*
 * Keeps the dispatch station's container bookkeeping in a ContainerState and reads container facts
 * from the wazenia table. startContainer and changeContainer set the current EAN. stampWeighing
 * copies that EAN and its kind onto a goods row, and afterSave adds the EAN to the list once.
 * loadContainers rebuilds the list and kinds when a document is reopened. The other functions are
 * single queries.
 */
#include "labels/Containers.h"

#include "core/Literals.h"
#include "core/Records.h"
#include "db/Query.h"

namespace wg::labels {

bool tracksContainers(int mode) {
    return mode == 1 || mode == 3;
}

int ContainerState::position(const QString& ean) const {
    // indexOf gives -1 for an absent EAN, so an absent EAN maps to 0 and the first entry to 1.
    return static_cast<int>(eans.indexOf(ean)) + 1;
}

QString startContainer(ContainerState& st, const QString& kind, const std::function<QString()>& nextEan,
                       bool* ok) {
    const QString ean = nextEan ? nextEan() : QString();
    if (ok) *ok = !ean.isEmpty();
    if (ean.isEmpty()) return {};
    // A label is due only with automatic labels and a container already current, and it is the
    // list's last EAN. The new EAN itself joins eans only in afterSave, so with no current
    // container yet nothing is due.
    const QString due =
        (st.autoLabels && !st.currentEan.isEmpty() && !st.eans.isEmpty()) ? st.eans.last() : QString();
    st.currentEan = ean;
    st.kinds.insert(ean, kind);
    return due;
}

void changeContainer(ContainerState& st, const QString& ean, const QString& kind) {
    st.currentEan = ean;
    // An empty EAN clears the current container; an empty kind keeps whatever kind is already
    // stored for that EAN.
    if (!ean.isEmpty() && !kind.isEmpty()) st.kinds.insert(ean, kind);
}

void stampWeighing(const ContainerState& st, TRekWaga& rw) {
    if (!tracksContainers(st.mode)) {
        rw.EAN_POJ.clear();
        rw.KOD_POJ.clear();
        return;
    }
    rw.EAN_POJ = st.currentEan;
    rw.KOD_POJ = st.currentKind();
}

void afterSave(ContainerState& st) {
    if (!st.currentEan.isEmpty() && !st.eans.contains(st.currentEan)) st.eans << st.currentEan;
}

void loadContainers(ContainerState& st, Tdm& db, const QDate& date, const QString& order) {
    st.eans.clear();
    st.kinds.clear();
    DataSet ds = db.Open(QStringLiteral("select ean_poj, max(kod_poj) as kod_poj from wazenia where data=") +
                         D(date) + QStringLiteral(" and nr_zamow=") + Q(order) +
                         QStringLiteral(" and asort<>kod_poj and ean_poj<>") + Q(QString()) +
                         QStringLiteral(" group by 1 order by 1"));
    for (ds.first(); !ds.eof(); ds.next()) {
        const QString ean = ds.str(QStringLiteral("EAN_POJ"));
        st.eans << ean;
        st.kinds.insert(ean, ds.str(QStringLiteral("KOD_POJ")));
    }
}

bool containerFitsOrder(Tdm& db, const QDate& date, const QString& order, const QString& ean,
                        QString* message) {
    const QString other =
        db.ReadString(QStringLiteral("NR_ZAMOW"), QStringLiteral("select nr_zamow from wazenia where data=") +
                                                      D(date) + QStringLiteral(" and ean_poj=") + Q(ean) +
                                                      QStringLiteral(" and nr_zamow<>") + Q(order));
    // When db.Pusty is set after the query, no other order holds the EAN and it is accepted;
    // otherwise `other` names that order.
    if (db.Pusty) return true;
    if (message) *message = QStringLiteral("Pojemnik %1 należy do zamówienia %2").arg(ean, other);
    return false;
}

int nextContainerNumber(Tdm& db, const QDate& date, const QString& order) {
    // Counting skips rows where asort equals kod_poj and rows without an EAN, the same filter
    // loadContainers uses.
    if (order.isEmpty()) return 1;
    return 1 +
           db.ReadInteger(QStringLiteral("ILE"),
                          QStringLiteral("select count(distinct(ean_poj)) as ile from wazenia where data=") +
                              D(date) + QStringLiteral(" and nr_zamow=") + Q(order) +
                              QStringLiteral(" and asort<>kod_poj and ean_poj<>") + Q(QString()),
                          0);
}

double containerSum(Tdm& db, const QString& order, const QDate& date, int customer, const QString& ean) {
    if (order.isEmpty() || ean.isEmpty()) return 0;
    return db.ReadFloat(QStringLiteral("SUMA"),
                        QStringLiteral("select suma from PBL_SUMA_KG_P") + QString::number(date.year()) +
                            u'(' + Q(order) + u',' + D(date) + u',' + IntLit(customer) + u',' + Q(ean) + u')',
                        0);
}

} // namespace wg::labels
