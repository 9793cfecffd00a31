// What the closing window offers, and its container counts.
#include "dispatch/Closing.h"

#include "core/Literals.h"
#include "core/State.h"
#include "core/StationContext.h"
#include "db/Query.h"
#include "dispatch/DispatchData.h"

namespace wg {

// With a printing program the order is btn0..btn3, then btn13, then btn10..btn12; without one,
// btn10..btn13 lead and btn0..btn3 follow. Hidden buttons are dropped, so a button's index in the
// result is not fixed. Example: with a program, in edit mode, invoice printing on and no hand
// document, btn0, btn1 and btn3 are visible, giving [btn0, btn1, btn3].
QVector<CloseButton> ClosingOffer::buttons() const {
    QVector<CloseButton> out;
    const auto order = withProgram ? QVector<CloseButton>{btn0, btn1, btn2, btn3, btn13, btn10, btn11, btn12}
                                   : QVector<CloseButton>{btn10, btn11, btn12, btn13, btn0, btn1, btn2, btn3};
    for (const CloseButton& b : order)
        if (b.visible) out << b;
    return out;
}

// A row below 0 or at containers.size() is ignored, as is every row while the grid is not
// editable.
void ClosingOffer::add(int row) {
    if (gridEditable && row >= 0 && row < containers.size()) ++containers[row].ile;
}

void ClosingOffer::take(int row) {
    // A count already at 0 stays at 0, so counts never go negative.
    if (gridEditable && row >= 0 && row < containers.size() && containers[row].ile > 0) --containers[row].ile;
}

void ClosingOffer::zero(int row) {
    if (gridEditable && row >= 0 && row < containers.size()) containers[row].ile = 0;
}

// Only columns 0, 1 and 2 act; any other column leaves the counts unchanged.
void ClosingOffer::cell(int row, int column) {
    if (column == 0) add(row);
    if (column == 1) take(row);
    if (column == 2) zero(row);
}

// Every button starts hidden with its default caption, and the visibility rules below then switch
// on only the ones that apply.
ClosingOffer makeClosingOffer(TdmWD& wd, StationContext& stn, const ClosingState& s) {
    ClosingOffer o;
    const QString prog = stn.par.PRDRUK.trimmed();
    // Invoice printing is off when the program name contains "bez" in any letter case.
    const bool invoicePrint = !prog.contains(QLatin1String("bez"), Qt::CaseInsensitive);
    const int mode = stn.par.MWDPOJEM;
    // The container panel appears only in container modes 2 and 3, and its counts can be edited
    // only while the document is open for editing.
    o.containerPanel = mode == 2 || mode == 3;
    o.gridEditable = o.containerPanel && s.editMode;
    o.btn0 = {kCloseInvoice, QStringLiteral("Twórz i drukuj dokument"), false};
    o.btn1 = {kCloseOrder, QStringLiteral("Zamknij zamówienie"), false};
    o.btn2 = {kClosePrint, QStringLiteral("Drukuj dokument"), false};
    o.btn3 = {kCloseBack, QStringLiteral("Rezygnacja z zamknięcia"), false};
    o.btn13 = {kCloseDelete, QStringLiteral("Skasuj ważenia"), false};
    o.btn10 = {kCloseCompleted, QStringLiteral("Zamówienie zakończone"), false};
    o.btn11 = {kCloseNotCompleted, QStringLiteral("Zamówienie niezakończone"), false};
    o.btn12 = {kCloseBack2, QStringLiteral("Powrót do edycji"), false};
    // Whether a printing program is configured depends on the trimmed PRDRUK being non-empty.
    o.withProgram = !prog.isEmpty();
    if (o.withProgram) {
        o.btn1.visible = o.btn3.visible = true;
        o.btn0.visible = s.editMode && invoicePrint;
        // A reprint is offered only when viewing an order whose opening status was 4.
        o.btn2.visible = !s.editMode && invoicePrint && s.status == 4;
        o.btn13.visible = s.orderSelected && s.editMode && s.handDocument;
        o.btn3.caption =
            s.editMode ? QStringLiteral("Powrót do edycji") : QStringLiteral("Powrót do przeglądania");
    } else {
        // Without a program, the completed and not-completed buttons appear only in edit mode;
        // btn12 is always shown, as "Powrót do edycji" in edit mode and "Zamknij zamówienie"
        // otherwise.
        o.btn10.visible = o.btn11.visible = s.editMode;
        o.btn12.visible = true;
        o.btn12.caption =
            s.editMode ? QStringLiteral("Powrót do edycji") : QStringLiteral("Zamknij zamówienie");
    }
    // This early return leaves containers empty, gridVisible false and the default panel caption.
    if (!o.containerPanel || st().plant.KodyPojemSql.isEmpty()) return o;
    wd.PokazPojem23();
    const DataSet& p = wd.pojem23();
    const TRekWaga& rw = stn.RekWaga;
    for (int i = 0; i < p.recordCount(); ++i) {
        DataSet row = p;
        row.moveTo(i);
        ContainerCount c{row.str(QStringLiteral("ASORT")).trimmed(),
                         row.str(QStringLiteral("NAZWA")).trimmed(), int(row.integer(QStringLiteral("ILE")))};
        // In mode 3, a kind that reads 0 is recounted as the number of distinct container codes
        // weighed for this day, order and kind. Example: five weighings carrying three different
        // ean_poj codes give 3.
        if (mode == 3 && c.ile == 0)
            c.ile = wd.db().ReadInteger(
                QStringLiteral("ILE"),
                QStringLiteral("select count(distinct ean_poj) as ile from wazenia where data=") +
                    D(stn.DataDok) + QStringLiteral(" and nr_zamow=") + Q(rw.NR_ZAMOW) +
                    QStringLiteral(" and kod_poj=") + Q(c.asort) + QStringLiteral(" and ean_poj<>") +
                    Q(QString()),
                0);
        // initial is set after the recount, so a recounted value is not shown as changed when the
        // window opens.
        c.initial = c.ile;
        o.containers << c;
    }
    o.gridVisible = !o.containers.isEmpty();
    // If the query yields no rows, the grid is hidden and the panel caption changes.
    if (!o.gridVisible) o.panelCaption = QStringLiteral("Nieustalone kody pojemników");
    return o;
}

} // namespace wg
