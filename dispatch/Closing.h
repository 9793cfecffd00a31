#pragma once
// Closing an order at the dispatch station: the closing choices, what the closing window offers
// ("Zamknięcie zamówienia") with its container counts, and what the final closing writes.
//
// The window (ui/ClosingWindow.h) only shows a ClosingOffer and returns the choice; the writes are
// the data module's (TdmWD::CLoseDokEnd), all in one transaction.
#include <QString>
#include <QVector>

namespace wg {

class TdmWD;
struct StationContext;

// The closing choice: the code of the pressed button.
enum CloseChoice : int {
    kCloseInvoice = 0,      // "Twórz i drukuj dokument": close and have the invoice made
    kCloseOrder = 1,        // "Zamknij zamówienie": status 3
    kClosePrint = 2,        // "Drukuj dokument": print the invoice again
    kCloseBack = 3,         // "Rezygnacja z zamknięcia" / "Powrót do edycji" / "Powrót do przeglądania"
    kCloseCompleted = 4,    // "Zamówienie zakończone": status 3, optional transfer to the buffer
    kCloseNotCompleted = 5, // "Zamówienie niezakończone": status 1
    kCloseBack2 = 6,        // "Powrót do edycji" / "Zamknij zamówienie" (without a printing program)
    kCloseDelete = 7,       // "Skasuj ważenia": the document's weighings and its order row go
};

// One container kind of the order with the count that goes on the invoice.
struct ContainerCount {
    QString asort, nazwa;
    int ile = 0;
    int initial = 0; // the count when the window opened (drawn red while it differs)
};

// A button of the closing window.
struct CloseButton {
    int code = 0;
    QString caption;
    bool visible = false;
};

// What the closing window shows, decided when it opens (FormShow), and its container counts.
struct ClosingOffer {
    bool withProgram = false; // a printing program is configured: the top row is btn0..btn3
    CloseButton btn0, btn1, btn2, btn3, btn13, btn10, btn11, btn12;
    bool containerPanel = false; // "Pojemniki na fakturę" (modes 2 and 3)
    bool gridEditable = false;
    bool gridVisible = false;
    QString panelCaption = QStringLiteral("Pojemniki na fakturę");
    QVector<ContainerCount> containers;

    // The visible buttons, top row first.
    QVector<CloseButton> buttons() const;
    // Count changes of a row (column 0 adds, 1 takes, never below 0, 2 zeroes); nothing outside
    // the list or while the grid is not editable.
    void add(int row);
    void take(int row);
    void zero(int row);
    void cell(int row, int column);
};

// The state of the open document the offer depends on.
struct ClosingState {
    bool editMode = false;
    bool orderSelected = false;
    bool handDocument = false; // new or reopened ("RZ/")
    int status = 0;            // the order's status when it was opened
};

// Builds the closing window's offer: buttons by the printing program and mode, and in container
// modes 2 and 3 the counts of the order (a kind without container rows in mode 3 is recounted
// from the containers of its goods rows).
ClosingOffer makeClosingOffer(TdmWD& wd, StationContext& stn, const ClosingState& s);

// What the final closing is asked to do.
struct CloseRequest {
    int choice = kCloseOrder;
    bool editMode = true;
    bool transfer = false; // move the completed order into the buffer warehouse (TworzMM)
    int containerMode = 0; // MWDPOJEM: modes 2 and 3 write the container rows, the others remove them
    QVector<ContainerCount> containers;
};

struct CloseResult {
    bool ok = false;
    QString error;
    int status = -1;       // the status the order was left in (-1 untouched)
    bool invoiced = false; // the order had been invoiced: nothing of it changed
    QString log;           // "Pojemniki: …" of the container rows written
};

} // namespace wg
