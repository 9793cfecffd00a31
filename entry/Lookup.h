#pragma once
// The dictionary lookup list: directions, customers, assortments or the batches of an assortment,
// filtered by a search text, writing the chosen code back into the field that asked for it. The
// window (ui/LookupWindow.h) shows the rows and forwards keys and clicks here.
#include "core/Bindings.h"
#include "db/DataSet.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace wg {

class Tdm;
struct StationContext;

// Lookup tags of the entry fields.
enum LookupTag {
    kTagSkad = 100,
    kTagDokad = 101,
    kTagKod = 102,
    kTagAsort = 104,
    kTagPartia = 105,
    kTagBrutto = 107,
    kTagKod2 = 202,
    kTagAsort2 = 204,
};
// Whether a tag opens a list (directions, customers, assortments, batches).
bool IsListTag(int tag);

struct LookupColumn {
    QString field, title;
    bool centred = false;
};

// The search condition for a text at a tag; empty text gives no condition. `fromStart`: the
// pattern matches the beginning only (mKrtSzukPocz); `extraAsort` is added for assortments.
QString SearchCondition(int tag, const QString& text, bool fromStart, const QString& extraAsort = {});

// The list of one station (its document year, kind, warehouse and current record).
class LookupList {
public:
    LookupList(Tdm& db, StationContext& stn);

    // ---- set by the calling window before show()
    int tag = 0;
    QString condition;                 // the caller's prepared condition; may be empty
    FieldRef target;                   // receives the key value of the picked row; may be unset
    QString key;                       // the column written ("kierunek", "kod", "asort", "partia")
    std::function<void()> nameRoutine; // fills the calling window's name label
    FieldRef stockTarget;              // receives the batch stock; may be unset
    QString extraAsort;                // an extra assortment condition; may be empty
    QString batchCaption;              // caption of the batch list (the caller's)

    // ---- the list
    // Prepares and opens the list: search text from the target, caption, columns, rows, cursor.
    void show();
    // The search field changed: rebuild the condition and reopen (not for batches).
    void setSearch(const QString& text);
    const QString& search() const { return search_; }
    const QString& caption() const { return caption_; }
    const QList<LookupColumn>& columns() const { return columns_; }
    const DataSet& rows() const { return rows_; }
    // The statement of the last open (for the log and tests).
    const QString& statement() const { return sql_; }

    // Cursor: the current row, -1 when the list is empty.
    int current() const { return rows_.isEmpty() ? -1 : rows_.recNo(); }
    void setCurrent(int row);
    void move(int delta); // by rows; stays within the list
    // Text of a cell for display.
    QString cell(int row, const QString& field) const;

    // Picking: writes the current row's key value into the target, runs the name routine and
    // fills the stock target. Returns whether the list closes (always true).
    bool pick();

    // Group filter of the assortment list (shown in test mode): the items "grupa nazwa" with the
    // group padded to three characters, and picking one or none.
    QStringList groups();
    void filterGroup(const QString& item);
    void resetGroup();

private:
    void setUp();
    void open();
    void openAsort();
    void openBatches();
    void sortRows(const QString& field);
    void locate(const QString& field, const QString& value);

    Tdm& db_;
    StationContext& stn_;
    QString search_, caption_, sql_, where_;
    QList<LookupColumn> columns_;
    DataSet rows_;
};

} // namespace wg
