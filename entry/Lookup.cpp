/*
 * Builds, opens, sorts and navigates the rows of a lookup list through the database: directions,
 * customers, assortments, or the batches of an assortment. The tag chosen by the caller selects
 * the caption, the columns, the SQL and the search condition everywhere in this file. show()
 * prepares everything once. setSearch(), filterGroup() and resetGroup() replace `condition` and
 * reopen. Every open ends in sortRows(), which also puts the cursor on the first row. pick() then
 * writes the current row's `key` column into the target.
 */
#include "entry/Lookup.h"

#include "core/Literals.h"
#include "core/Log.h"
#include "core/Numbers.h"
#include "core/State.h"
#include "core/Station.h"
#include "core/StationContext.h"
#include "core/Text.h"
#include "db/Query.h"
#include "ops/Weighing.h"

#include <algorithm>

namespace wg {

bool IsListTag(int tag) {
    switch (tag) {
    case kTagSkad:
    case kTagDokad:
    case kTagKod:
    case kTagKod2:
    case kTagAsort:
    case kTagAsort2:
    case kTagPartia:
        return true;
    default:
        return false;
    }
}

namespace {
// With fromStart false, the pattern also gets a leading '%', so it matches anywhere in the column
// rather than only at the start.
QString likePiece(const QString& text, bool fromStart) {
    QString pattern = text + u'%';
    if (!fromStart) pattern = u'%' + pattern;
    return QStringLiteral(" like ") + Q(pattern) + u' ';
}

bool isDirection(int tag) {
    return tag == kTagSkad || tag == kTagDokad;
}
bool isCustomer(int tag) {
    return tag == kTagKod || tag == kTagKod2;
}
bool isAsort(int tag) {
    return tag == kTagAsort || tag == kTagAsort2;
}
} // namespace

// The cases are chosen by tag and text. For a customer, "12-3" searches nip only, "123" searches
// kod or nip, and "ABC" searches the upper-cased name. Assortments match asort or the name, ANDed
// with `extraAsort` inside the same parentheses. Any other tag, batches included, gets no
// condition.
QString SearchCondition(int tag, const QString& text, bool fromStart, const QString& extraAsort) {
    if (text.isEmpty()) return {};
    const QString p = likePiece(text, fromStart);
    if (isDirection(tag))
        return QStringLiteral("(Upper(kierunek)") + p + QStringLiteral(" or Upper(nazwa)") + p + u')';
    if (isCustomer(tag)) {
        if (StartsWithDigit(text)) {
            if (text.contains(u'-')) return QStringLiteral(" nip ") + p;
            return QStringLiteral("( kod ") + p + QStringLiteral(" or nip ") + p + u')';
        }
        return QStringLiteral(" Upper(nazwa) ") + p;
    }
    if (isAsort(tag)) {
        QString c = QStringLiteral("(Upper(asort)") + p + QStringLiteral(" or Upper(nazwa)") + p;
        if (!extraAsort.isEmpty()) c += QStringLiteral(" and ") + extraAsort;
        return c + u')';
    }
    return {};
}

LookupList::LookupList(Tdm& db, StationContext& stn) : db_(db), stn_(stn) {}

void LookupList::show() {
    search_.clear();
    if (target) search_ = target->text().toUpper(); // the search field is upper case
    // A non-empty target text overrides the caller's condition. An empty target text leaves the
    // caller's condition as it was.
    if (!search_.isEmpty()) condition = SearchCondition(tag, search_, st().plant.mKrtSzukPocz, extraAsort);
    setUp();
    open();
    // When no condition results, the cursor is placed on the row matching the target's code. An
    // unparsable customer code falls back to 0.
    if (condition.isEmpty() && target && !target->text().isEmpty()) {
        if (isCustomer(tag)) {
            int kod = 0;
            try {
                kod = LeadInt(target->text());
            } catch (const ConversionError&) {
            }
            locate(QStringLiteral("KOD"), QString::number(kod));
        } else if (isAsort(tag)) {
            locate(QStringLiteral("ASORT"), target->text());
        }
    }
}

void LookupList::setUp() {
    columns_.clear();
    if (isDirection(tag)) {
        caption_ = QStringLiteral("Wykaz kierunków");
        columns_ = {{QStringLiteral("KIERUNEK"), QStringLiteral("Kierunek")},
                    {QStringLiteral("NAZWA"), QStringLiteral("Nazwa")}};
    } else if (isCustomer(tag)) {
        caption_ = QStringLiteral("Wykaz kontrahentów");
        columns_ = {{QStringLiteral("KOD"), QStringLiteral("Kod")},
                    {QStringLiteral("NIP"), QStringLiteral("NIP")},
                    {QStringLiteral("NAZWA"), QStringLiteral("Nazwa")},
                    {QStringLiteral("MIEJSCE"), QStringLiteral("Miejscowość")},
                    {QStringLiteral("ULICA"), QStringLiteral("Ulica")}};
    } else if (isAsort(tag)) {
        caption_ = QStringLiteral("Wykaz asortymentów");
        columns_ = {{QStringLiteral("ASORT"), QStringLiteral("Asortyment")},
                    {QStringLiteral("NAZWA"), QStringLiteral("Nazwa")}};
    } else if (tag == kTagPartia) {
        caption_ = batchCaption;
        // The batch date column depends on BatchMode. openBatches() may later switch it to DATA.
        columns_ = {{QStringLiteral("PARTIA"), QStringLiteral("Partia"), true},
                    {st().BatchMode ? QStringLiteral("DATA_PART") : QStringLiteral("DATA"),
                     QStringLiteral("Data partii"), true},
                    {QStringLiteral("STAN"), QStringLiteral("Stan"), true}};
    }
}

void LookupList::setSearch(const QString& text) {
    search_ = text.toUpper();
    // Batch lists are not filtered by text. Only the search text is stored, and the rows stay as
    // they are.
    if (tag == kTagPartia) return;
    condition = SearchCondition(tag, search_, st().plant.mKrtSzukPocz, extraAsort);
    open();
}

void LookupList::open() {
    const QString where = condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition;
    if (isDirection(tag)) {
        sql_ = QStringLiteral("select kierunek,nazwa from kierunki ") + where + QStringLiteral(" order by 2");
        rows_ = db_.Open(sql_);
        sortRows(QStringLiteral("NAZWA"));
    } else if (isCustomer(tag)) {
        sql_ = QStringLiteral("select kod,nazwa,nazwa2,nip,miejsce,ulica,nrceny from kartod ") + where +
               QStringLiteral(" order by 1");
        rows_ = db_.Open(sql_);
        sortRows(QStringLiteral("NAZWA"));
    } else if (isAsort(tag)) {
        openAsort();
    } else if (tag == kTagPartia) {
        openBatches();
    } else {
        sql_.clear();
        rows_ = DataSet();
    }
}

// The assortment card and the stock table are named after the year of the document date. For
// station kinds other than 1 and 10, only assortments held in the station's warehouse (MMAGAZYN)
// are listed, ANDed with the search condition.
void LookupList::openAsort() {
    const QString year = QString::number(stn_.DataDok.year());
    const QString card = QStringLiteral("KARTAS") + year;
    const int kind = stn_.TypStnwsk;
    QString where;
    if (kind != 1 && kind != 10) {
        where = QStringLiteral(" where asort in ( select asort from Kama") + year +
                QStringLiteral(" where magazyn=") + Q(stn_.par.MMAGAZYN) + QStringLiteral(" ) ");
        if (!condition.isEmpty()) where += QStringLiteral(" and (") + condition + u')';
    } else if (!condition.isEmpty()) {
        where = QStringLiteral(" where ") + condition;
    }
    sql_ = QStringLiteral("select asort,nazwa from ") + card + where + QStringLiteral(" order by 2");
    rows_ = db_.Open(sql_);
    // The fallback drops only the warehouse filter and keeps the search condition, so a search
    // with no matches at all still ends empty.
    if (rows_.isEmpty() && kind != 1 && kind != 10) {
        // Nothing held in the station warehouse: the whole card.
        sql_ = QStringLiteral("select asort,nazwa from ") + card +
               (condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition) +
               QStringLiteral(" order by 2");
        rows_ = db_.Open(sql_);
    }
    sortRows(QStringLiteral("NAZWA"));
}

void LookupList::openBatches() {
    const State& s = st();
    const TRekWaga& r = stn_.RekWaga;
    const QString args = Q(r.ASORT) + u',' + Q(r.MAGWYD) + u',' + D(stn_.DataDok);
    Tdmu ops(db_, stn_);
    QString proc = ops.partieProc(0);
    QString tail = QStringLiteral(") ");
    // The procedure defaults to partieProc(0). The variant with the extra arguments 9 and
    // PartiaProg is used only in BatchMode when the issuing warehouse's VPartie is 2.
    if (s.BatchMode && ops.VPartie(r.MAGWYD) == 2) {
        proc = ops.partieProc(2);
        tail = QStringLiteral(",9,") + s.plant.PartiaProg + QStringLiteral(") ");
    }
    sql_ = QStringLiteral("select * from ") + proc + u'(' + args + tail;
    // The batch procedures keep work rows in a table: they run in a transaction that may write.
    std::optional<DataSet> rows = db_.OpenWrite(sql_);
    // A failed write-open leaves an empty list rather than the previous rows.
    rows_ = rows ? std::move(*rows) : DataSet();
    if (!s.BatchMode && !proc.contains(QLatin1String("PARTIE5")) && !columns_.isEmpty())
        columns_[1].field = QStringLiteral("DATA");
    sortRows(QStringLiteral("PARTIA"));
}

// The SQL order is redone here as a case-insensitive stable sort, so rows with equal text keep
// their SQL order. An unknown field leaves the order unchanged, but the cursor still resets to the
// first row.
void LookupList::sortRows(const QString& field) {
    fb::Rows rows = rows_.rows();
    const int col = rows.column(field);
    if (col >= 0) {
        std::stable_sort(rows.data.begin(), rows.data.end(), [col](const auto& a, const auto& b) {
            return a[col].toString().compare(b[col].toString(), Qt::CaseInsensitive) < 0;
        });
    }
    rows_ = DataSet(std::move(rows));
    rows_.first();
}

void LookupList::locate(const QString& field, const QString& value) {
    const int col = rows_.rows().column(field);
    if (col < 0) return;
    for (int i = 0; i < rows_.recordCount(); ++i) {
        // Both sides are trimmed because the column values may carry padding blanks. The first
        // match wins. When there is no match, the cursor stays where sortRows() left it.
        if (rows_.rows().data[i][col].toString().trimmed() == value.trimmed()) {
            rows_.moveTo(i);
            return;
        }
    }
}

void LookupList::setCurrent(int row) {
    if (rows_.isEmpty()) return;
    // The row is clamped into the list. With 5 rows, 9 becomes 4 and -3 becomes 0. This is why
    // move() by a page never leaves the list.
    rows_.moveTo(std::clamp(row, 0, rows_.recordCount() - 1));
}

void LookupList::move(int delta) {
    setCurrent(rows_.recNo() + delta);
}

// Out-of-range rows, unknown fields and null values give an empty text. STAN is formatted as a
// weight for the station, dates as dd.MM.yyyy, and everything else is trimmed.
QString LookupList::cell(int row, const QString& field) const {
    const int col = rows_.rows().column(field);
    if (col < 0 || row < 0 || row >= rows_.recordCount()) return {};
    const QVariant v = rows_.rows().data[row][col];
    if (v.isNull()) return {};
    if (field.compare(QLatin1String("STAN"), Qt::CaseInsensitive) == 0) return GetWaga(stn_, v.toDouble());
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    return v.toString().trimmed();
}

// The name routine runs even when the list is empty and nothing was written. The stock target
// receives STAN with two decimals only when the rows have that field.
bool LookupList::pick() {
    const int row = current();
    if (target && row >= 0) target->setText(cell(row, key));
    if (nameRoutine) nameRoutine();
    if (stockTarget && row >= 0 && rows_.hasField(QStringLiteral("STAN")))
        stockTarget->setText(FormatFixed(2, rows_.number(QStringLiteral("STAN"))));
    return true;
}

QStringList LookupList::groups() {
    QStringList items;
    DataSet g = db_.Open(QStringLiteral("select * from grupyas"));
    for (g.first(); !g.eof(); g.next())
        items << PadLeft(g.str(QStringLiteral("GRUPA")).trimmed(), 3) + u' ' +
                     g.str(QStringLiteral("NAZWA")).trimmed();
    return items;
}

// This replaces the whole condition, search included, with the group's equality. resetGroup()
// empties the condition, which lists everything.
void LookupList::filterGroup(const QString& item) {
    // The group is padded with blanks on the left in the item; the code itself has none.
    condition = QStringLiteral("grupa=") + Q(item.left(3).trimmed());
    open();
}

void LookupList::resetGroup() {
    condition.clear();
    open();
}

} // namespace wg
