#pragma once
// Document numbers from the trade program's patterns and its shared counter table LICZNIKDOK.
//
// The counter is advanced in one statement (an update that adds one and returns the new value;
// the row is inserted only when none exists), so two stations never draw the same number. Inside
// the caller's explicit transaction the counter change commits or rolls back with the save; a
// station that meets the row held by another one's save waits and draws again inside the same
// statement, without losing its transaction.
#include <QDate>
#include <QString>

namespace wg {

class Tdm;
struct TRekWaga;

// The counter and the pattern of one document kind, warehouse and date.
struct CounterKey {
    int rok = 0;
    QString nazwa, rdok;
    int rej = 0;
    QString mag;
    int mc = 0;
    QDate data;
    QString typ, typlicz;
    QString pattern; // placeholders other than [LICZn] already replaced
};

// Builds the counter key and the pattern (reads KIERUNKI or the parameter store).
// `handMag` is the record's warehouse for the dispatch hand-document mode (`handMode`).
CounterKey counterKeyFor(Tdm& db, const QString& kind, const QString& mag, const QDate& date, bool handMode,
                         const QString& handMag, int rejZakupu);

// Replaces every [LICZn] by the counter left-padded with "0" to n digits (its last n digits).
QString applyCounter(const QString& pattern, int counter);

// Advances the counter of `key` (the first row of a period is made under the lock of warehouse
// `mag`); returns the new value, or 0 when the counter could not be written (the error is in
// db.LastError; inside a transaction that transaction has failed). `waits` gets the times the
// statement waited for a save of another station that held the counter.
int advanceCounter(Tdm& db, const CounterKey& key, const QString& mag = {}, int* waits = nullptr);

// The next number of a document kind for a warehouse and date; stored in the record (NR_ZAMOW in
// hand-document mode, NUMFAK otherwise). Empty when it could not be produced — also when the
// counter could not be written, so a number is never used without its counter step.
QString DajNrDokum(Tdm& db, TRekWaga& rw, const QString& kind, const QString& mag, const QDate& date,
                   bool handMode = false, int* waits = nullptr);

} // namespace wg
