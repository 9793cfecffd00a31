#pragma once
// The invoicing program of the trade side (station parameter PRDRUK): a program in the program
// folder, started with its words as an argument list (never through a shell) and not waited for.
//
// The program needs the database password among its words; wherever the call is shown (the
// history, the local log, a message) the password is masked.
#include <QDate>
#include <QString>
#include <QStringList>

namespace wg {

struct InvoiceCall {
    QString function; // "FAKTURA" (make and print the invoice) or "DRFA" (print it again)
    QString document; // the record's warehouse for FAKTURA, the order's invoice number for DRFA
    int kod = 0;      // the customer
    QDate date;       // the document date
    QString order;    // the order number
};

// The program's words: the function, the database user and password, the document, the customer,
// the date as yyyymmdd and the order number.
QStringList invoiceArguments(const InvoiceCall& c, const QString& user, const QString& password);
// The call as shown: the program name (without its folder) and the words, the password masked.
QString invoiceCommandShown(const QString& program, const InvoiceCall& c, const QString& user);
// What keeps the configured program from being started: not a bare file name of the program
// folder `exeDir`, or no such file there. Empty when it can be started.
QString invoicingProgramProblem(const QString& exeDir, const QString& program);
// Starts the program of `exeDir` with the call's words (the working state's login); false with the
// reason in `error` when it is not started.
bool startInvoicing(const QString& exeDir, const QString& program, const InvoiceCall& c, QString& error);

} // namespace wg
