#pragma once
// Container accounting at dispatch (station parameter MWDPOJEM): the current container, new
// containers with their EAN numbers, the order's container list and the container sum. The
// dispatch station holds one ContainerState per open document and calls these.
//
// Every container keeps the kind it was started with: goods rows carry the EAN and the kind of
// their own container, also after the operator switches between containers.
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

namespace wg {
class Tdm;
struct TRekWaga;
} // namespace wg

namespace wg::labels {

// Modes 1 and 3 give each container an EAN and stamp it on the goods rows.
bool tracksContainers(int mode);

struct ContainerState {
    int mode = 0;
    bool autoLabels = false;       // DRETYAUTO
    QString currentEan;            // empty: no current container
    QStringList eans;              // the order's containers in order of first use
    QHash<QString, QString> kinds; // EAN -> container kind

    QString currentKind() const { return kinds.value(currentEan); }
    // Position of a container in the order's list, from 1; 0 when it is not in the list.
    int position(const QString& ean) const;
};

// Starts a new container of `kind` with the EAN `nextEan` gives (NextEanPoj of the document date).
// Returns the EAN whose label is due now (automatic labels: the last container of the list, the
// one being left), else empty. False in `ok` when no EAN could be drawn: the state is unchanged.
QString startContainer(ContainerState& st, const QString& kind, const std::function<QString()>& nextEan,
                       bool* ok = nullptr);
// Makes the container of an existing goods row current (its EAN and kind).
void changeContainer(ContainerState& st, const QString& ean, const QString& kind);
// The current container's EAN and kind on a goods row about to be saved (EAN_POJ, KOD_POJ); in
// modes without tracking both stay empty.
void stampWeighing(const ContainerState& st, TRekWaga& rw);
// After a save: the current container joins the list when it is not in it yet.
void afterSave(ContainerState& st);
// Reopening a document: the order's containers of the day in EAN order, each with its kind.
void loadContainers(ContainerState& st, Tdm& db, const QDate& date, const QString& order);

// A container EAN scanned for `order`: false with a message when goods of another order of the day
// are already in that container (it must not be continued or labelled for this one).
bool containerFitsOrder(Tdm& db, const QDate& date, const QString& order, const QString& ean,
                        QString* message);

// The number of the next container of the order: 1 + the distinct container EANs on its goods rows.
int nextContainerNumber(Tdm& db, const QDate& date, const QString& order);
// The net kg in one container (PBL_SUMA_KG_P of the year): 0 without an order or EAN.
double containerSum(Tdm& db, const QString& order, const QDate& date, int customer, const QString& ean);

} // namespace wg::labels
