// The dispatch station: containers in modes 1 and 3 (the current container, new containers with
// the day's EAN numbers, choosing a weighing's container, the container sum, scanned container
// labels) and the container labels.
#include "dispatch/Dispatch.h"

#include "core/Literals.h"
#include "core/Log.h"
#include "core/Notice.h"
#include "core/Numbers.h"
#include "core/State.h"
#include "core/Station.h"
#include "core/StationContext.h"
#include "core/Text.h"
#include "db/Query.h"
#include "ops/Weighing.h"

#include <QRegularExpression>

namespace wg {

namespace {
const QString kCaption = QStringLiteral("Il. w pojemniku ");
const QString kNoEan = QStringLiteral("Nie można nadać numeru nowemu pojemnikowi");
const QString kNoKind = QStringLiteral("Nieustalony rodzaj pojemnika");

// A container number as its label's barcode carries it: twelve digits starting with a day
// (yyyymmdd), alone or followed by the container's total. Empty when the code is none.
QString containerNumber(const QString& code) {
    static const QRegularExpression re(QStringLiteral("^(\\d{12})(\\s+\\d+([.,]\\d+)?)?$"));
    const QRegularExpressionMatch m = re.match(code.trimmed());
    if (!m.hasMatch()) return {};
    const QString ean = m.captured(1);
    return QDate::fromString(ean.left(8), QStringLiteral("yyyyMMdd")).isValid() ? ean : QString();
}
} // namespace

bool DispatchStation::tracksContainers() const {
    return labels::tracksContainers(stn_.par.MWDPOJEM);
}

// Opening a document: the order's containers of the day with their kinds; an order in progress
// opened for editing continues its newest container unless the operator wants a new one.
void DispatchStation::openContainers() {
    closeContainers();
    pojem_.mode = stn_.par.MWDPOJEM;
    pojem_.autoLabels = stn_.par.DRETYAUTO;
    if (!tracksContainers()) return;
    const TRekWaga& rw = stn_.RekWaga;
    if (!handDoc_) labels::loadContainers(pojem_, db_, stn_.DataDok, rw.NR_ZAMOW);
    if (rw.STATUS == 2 && editMode_ && !pojem_.eans.isEmpty()) {
        const QString newest = pojem_.eans.last(); // EANs of the day rise with every container
        if (!askUser(QStringLiteral("Czy nowy pojemnik"), QString()))
            labels::changeContainer(pojem_, newest, pojem_.kinds.value(newest));
    }
    wd_.PokazPojem();
    const QVector<ContainerKind> kinds = containerKinds();
    chosenKind_ = kinds.isEmpty() ? QString() : kinds.last().asort;
    panels_.pojemVisible = true;
}

void DispatchStation::closeContainers() {
    pojem_ = labels::ContainerState{};
    pojemCaption_ = kCaption;
    pojemSum_.clear();
    chosenKind_.clear();
    panels_.pojemVisible = false;
}

QVector<DispatchStation::ContainerKind> DispatchStation::containerKinds() const {
    QVector<ContainerKind> out;
    const fb::Rows& rows = wd_.pojem().rows();
    const int asort = rows.column(QStringLiteral("ASORT")), name = rows.column(QStringLiteral("NAZWA")),
              ile = rows.column(QStringLiteral("ILE"));
    for (const auto& row : rows.data)
        out.push_back({row[asort].toString().trimmed(), row[name].toString().trimmed(), row[ile].toInt()});
    return out;
}

void DispatchStation::chooseKind(const QString& asort) {
    for (const ContainerKind& k : containerKinds())
        if (k.asort == asort.trimmed()) chosenKind_ = k.asort;
    emitChanged();
}

bool DispatchStation::startPojem(QString& error) {
    if (chosenKind_.isEmpty()) {
        error = kNoKind;
        return false;
    }
    bool ok = false;
    const QString due =
        labels::startContainer(pojem_, chosenKind_, [this] { return ops_.NextEanPoj(stn_.DataDok); }, &ok);
    if (!ok) {
        error = kNoEan;
        WriteLog(stn_, kNoEan + QStringLiteral(": ") + db_.LastError);
        return false;
    }
    WriteLog(stn_, QStringLiteral("Nowy pojemnik: ") + pojem_.currentEan + u' ' + chosenKind_);
    if (!due.isEmpty()) DrukEtykL(due); // the container being left
    pojemCaption_ = kCaption + pojem_.currentEan;
    pojemSum_.clear();
    return true;
}

bool DispatchStation::NewPojem() {
    SetTrace(QStringLiteral("TfmWDL"), QStringLiteral("NewPojem"));
    if (!orderSelected_ || !docOpen_ || !editMode_ || busy_ || !tracksContainers()) return false;
    QString error;
    const bool ok = startPojem(error);
    if (!ok) ShowNotice(error, kRed);
    returnFocus();
    emitChanged();
    return ok;
}

bool DispatchStation::btnZmPojemClick() {
    if (!docOpen_ || !tracksContainers() || wd_.wazenia().isEmpty()) return false;
    const QString ean = wd_.wazenia().str(QStringLiteral("EAN_POJ")).trimmed();
    if (ean.isEmpty()) return false;
    labels::changeContainer(pojem_, ean, wd_.wazenia().str(QStringLiteral("KOD_POJ")).trimmed());
    aSumaPojExecute();
    emitChanged();
    return true;
}

void DispatchStation::aSumaPojExecute() {
    stn_.RekWaga.EAN_POJ = pojem_.currentEan;
    pojemCaption_ = kCaption + pojem_.currentEan;
    pojemSum_ = pojem_.currentEan.isEmpty() ? QString() : PadLeft(FormatWeight(stn_, wd_.FSumaKgNettoP()), 10);
}

// After a stored goods row: the container joins the order's list (its kind's count grows).
void DispatchStation::savedInContainer() {
    if (!tracksContainers()) return;
    const qsizetype before = pojem_.eans.size();
    labels::afterSave(pojem_);
    if (pojem_.eans.size() != before) wd_.PokazPojem();
    aSumaPojExecute();
}

bool DispatchStation::btnDrEtyClick() {
    if (!docOpen_ || wd_.wazenia().isEmpty()) return false;
    return DrukEtykL(wd_.wazenia().str(QStringLiteral("EAN_POJ")).trimmed()).delivered();
}

labels::PrintResult DispatchStation::DrukEtykL(const QString& ean, bool lastOfClosedOrder) {
    if (!docOpen_) return {};
    const TRekWaga& rw = stn_.RekWaga;
    labels::ContainerRequest r;
    r.customer = rw.KOD;
    r.order = rw.NR_ZAMOW;
    r.date = stn_.DataDok;
    r.ean = ean;
    r.position = qMax(1, pojem_.position(ean));
    r.lastOfClosedOrder = lastOfClosedOrder;
    if (lastOfClosedOrder) {
        r.orderNetKg = FormatWeight(stn_, wd_.FSumaKgNetto());
        r.warehouse = stn_.par.MMAGAZYN;
    }
    const labels::LabelSettings s =
        labelSettings ? labelSettings()
                      : labels::labelSettingsFrom(stn_.par, st().plant, stn_.TypStnwsk, st().ExeDir);
    const labels::PrintResult res = labels::DrukEtykL(db_, r, s);
    WriteLog(stn_, QStringLiteral("Etykieta pojemnika ") + ean +
                       (res.delivered() ? QString() : QStringLiteral(" nie wydrukowana: ") + res.message));
    return res;
}

// The final closing with choices 4 and 5: with automatic labels the last container gets its label
// when it is the current one; closed complete (status 3) it carries the order's end.
void DispatchStation::printClosingLabel(int finalStatus) {
    if (!saved_ || !pojem_.autoLabels || pojem_.eans.isEmpty() || pojem_.eans.last() != pojem_.currentEan)
        return;
    DrukEtykL(pojem_.currentEan, finalStatus == 3);
}

bool DispatchStation::scanContainer(const QString& code) {
    const QString ean = containerNumber(code);
    if (ean.isEmpty() || !tracksContainers() || !docOpen_) return false;
    const TRekWaga& rw = stn_.RekWaga;
    QString kind = pojem_.kinds.value(ean);
    if (kind.isEmpty() && !rw.NR_ZAMOW.isEmpty())
        kind = db_.ReadString(QStringLiteral("KOD_POJ"),
                              QStringLiteral("select max(kod_poj) as kod_poj from wazenia where data=") +
                                  D(stn_.DataDok) + QStringLiteral(" and nr_zamow=") + Q(rw.NR_ZAMOW) +
                                  QStringLiteral(" and ean_poj=") + Q(ean) +
                                  QStringLiteral(" and asort<>kod_poj"))
                   .trimmed();
    QString why;
    if (kind.isEmpty()) {
        if (labels::containerFitsOrder(db_, stn_.DataDok, rw.NR_ZAMOW, ean, &why))
            why = QStringLiteral("Nieznany pojemnik ") + ean;
        scanResult_ = why;
        WriteLog(stn_, QStringLiteral("Skan pojemnika: ") + why);
        emitChanged();
        return true;
    }
    labels::changeContainer(pojem_, ean, kind);
    aSumaPojExecute();
    scanResult_ = QStringLiteral("Pojemnik ") + ean + u' ' + kind;
    emitChanged();
    return true;
}

} // namespace wg
