/*
 * Builds the SQL for the definitions window's assortment and definition lists, and reads and
 * writes ETYKIETY rows: the eight content lines, the ten template lines and the per-country
 * captions in PARAMETRY. Both filters take their customer condition from customerCond and get the
 * group condition appended last by withGroup. Each save checks all its input before StartSQLA
 * opens a transaction, so a refused save writes nothing, and a failed EndSQLA becomes a message
 * carrying db.LastError.
 */
#include "labels/Definitions.h"

#include "core/Literals.h"
#include "core/Numbers.h"
#include "db/Query.h"
#include "labels/LabelParams.h"

namespace wg::labels {

namespace {

// The eight content columns joined with ||; the filters compare it with Q(QString()) to split
// definitions by whether their joined lines equal that literal.
const QString kConcat = QStringLiteral("linia1||linia2||linia3||linia4||linia5||linia6||linia7||linia8");

// Returns -1 when LeadInt throws ConversionError, so callers can tell a failed parse from a number
// and pick their own fallback.
int leadNumber(const QString& text) {
    try {
        return LeadInt(text);
    } catch (const ConversionError&) {
        return -1;
    }
}

// Empty when Kod is blank. A Kod with no readable leading number gives -1, which std::max raises
// to 0, so the filter then matches rows stored with customer 0.
QString customerCond(const DefinitionFilter& f) {
    if (f.customer.trimmed().isEmpty()) return {};
    return QStringLiteral(" kod=") + Q(QString::number(std::max(0, leadNumber(f.customer))));
}

// Opens the where clause itself when sql is empty, otherwise joins with and; a blank group leaves
// sql unchanged.
QString withGroup(QString sql, const DefinitionFilter& f) {
    if (f.group.trimmed().isEmpty()) return sql;
    return sql + (sql.isEmpty() ? QStringLiteral(" where ") : QStringLiteral(" and ")) +
           QStringLiteral(" grupa=") + Q(f.group.trimmed());
}

SaveResult failedSave(Tdm& db, const QString& what) {
    SaveResult r;
    r.message = what + QStringLiteral(": ") + db.LastError;
    return r;
}

} // namespace

// Without keeps assortments outside the set of ETYKIETY rows whose joined lines equal the literal;
// With keeps those inside the set of rows whose lines differ. The customer condition goes inside
// the subquery, before its closing parenthesis, so it narrows which definitions count; with All
// and a customer, only assortments having a definition for that customer remain. The group
// condition lands outside, on Kartas.
QString asortFilterSql(const DefinitionFilter& f) {
    const QString k = customerCond(f);
    QString sql;
    if (f.asorts != AsortFilter::All) {
        sql = (f.asorts == AsortFilter::Without
                   ? QStringLiteral(" where not asort in ( select asort from etykiety where ") + kConcat +
                         QStringLiteral(" =")
                   : QStringLiteral(" where asort in ( select asort from etykiety where ") + kConcat +
                         QStringLiteral(" <>")) +
              Q(QString());
        if (!k.isEmpty()) sql += QStringLiteral(" and ") + k;
        sql += u')';
    } else if (!k.isEmpty()) {
        sql = QStringLiteral(" where asort in ( select asort from etykiety where ") + k + u')';
    }
    return withGroup(sql, f);
}

// Same tests applied to the ETYKIETY rows themselves, with the emptiness test and customer
// condition inside one parenthesis, so the group condition appended by withGroup is joined to
// both.
QString definitionFilterSql(const DefinitionFilter& f) {
    const QString k = customerCond(f);
    QString sql;
    if (f.definitions != DefFilter::All) {
        sql = QStringLiteral(" where (") + kConcat +
              (f.definitions == DefFilter::Empty ? QStringLiteral(" =") : QStringLiteral("<>")) +
              Q(QString());
        if (!k.isEmpty()) sql += QStringLiteral(" and ") + k;
        sql += u')';
    } else if (!k.isEmpty()) {
        sql = QStringLiteral(" where ") + k;
    }
    return withGroup(sql, f);
}

QString asortListSql(int year, const DefinitionFilter& f) {
    return QStringLiteral("Select grupa,asort,jm,nazwa from Kartas") + QString::number(year) +
           asortFilterSql(f) + QStringLiteral(" order by 1,2");
}

// The left join keeps definitions whose assortment is missing from that year's table, with null
// group and name, but a group filter compares grupa and so drops them.
QString definitionListSql(int year, const DefinitionFilter& f) {
    return QStringLiteral(
               "Select e.asort,grupa,nazwa,kod,e.ean,termin,linia1,linia2,linia3,linia4,linia5,linia6,"
               "linia7,linia8 from etykiety e left join Kartas") +
           QString::number(year) + QStringLiteral(" k on e.asort=k.asort ") + definitionFilterSql(f) +
           QStringLiteral(" order by 1");
}

// Checks run in a fixed order: customer number, line lengths, marked assortments, then the
// customer's presence in KARTOD. A blank Kod means customer 0 and skips the KARTOD check; text
// without a leading number gives -1 and is refused.
SaveResult writeDefinitions(Tdm& db, const DefinitionFields& f, const QStringList& asorts) {
    SaveResult r;
    const int customer = f.customer.trimmed().isEmpty() ? 0 : leadNumber(f.customer);
    if (customer < 0) {
        r.message = kNoCustomer;
        return r;
    }
    for (int i = 0; i < f.lines.size(); ++i)
        if (f.lines[i].size() > kLabelLineLength) {
            r.message = QStringLiteral("Linia %1 etykiety jest dłuższa niż %2 znaków")
                            .arg(i + 1)
                            .arg(kLabelLineLength);
            return r;
        }
    if (asorts.isEmpty()) {
        r.message = QStringLiteral("Nie zaznaczono asortymentu");
        return r;
    }
    if (customer != 0 && !db.Jest(QStringLiteral("select kod from kartod where kod=") + IntLit(customer))) {
        r.message = kNoCustomer;
        return r;
    }
    // An unreadable Termin (-1) becomes 0 instead of being refused.
    const int termin = f.termin.trimmed().isEmpty() ? 0 : std::max(0, leadNumber(f.termin));
    QStringList cols, values;
    // QStringList::value yields an empty string for lines f.lines lacks, so fewer than eight lines
    // still fill all eight columns; the lists are built once and reused for every assortment.
    for (int i = 1; i <= 8; ++i) {
        cols << QStringLiteral("Linia%1").arg(i);
        values << Q(f.lines.value(i - 1));
    }
    // One transaction for all assortments; update or insert writes each row with the EAN set to
    // the empty literal.
    db.StartSQLA();
    for (const QString& asort : asorts) {
        db.RunSQLA(QStringLiteral("update or insert into etykiety (asort,kod,ean,termin,") + cols.join(u',') +
                   QStringLiteral(") values(") + Q(asort) + u',' + IntLit(customer) + u',' + Q(QString()) +
                   u',' + IntLit(termin) + u',' + values.join(u',') + u')');
        // Holds the last assortment written; on a failed commit failedSave returns a fresh result,
        // so last is empty.
        r.last = {asort, customer, QString()};
    }
    if (!db.EndSQLA(true)) return failedSave(db, QStringLiteral("Nie zapisano etykiet"));
    r.ok = true;
    return r;
}

// An empty key list still commits an empty transaction and reports ok with a default last key.
SaveResult clearDefinitions(Tdm& db, const QList<DefinitionKey>& keys) {
    QStringList sets;
    for (int i = 1; i <= 8; ++i)
        sets << QStringLiteral("Linia%1=").arg(i) + Q(QString());
    db.StartSQLA();
    for (const DefinitionKey& k : keys)
        db.RunSQLA(QStringLiteral("update etykiety set ") + sets.join(u',') +
                   QStringLiteral(" where asort=") + Q(k.asort) + QStringLiteral(" and kod=") +
                   IntLit(k.customer) + QStringLiteral(" and ean=") + Q(k.ean));
    if (!db.EndSQLA(true)) return failedSave(db, QStringLiteral("Nie wyzerowano etykiet"));
    SaveResult r;
    r.ok = true;
    if (!keys.isEmpty()) r.last = keys.last();
    return r;
}

// The loop adds eight lines even when no row exists, so the editor always gets eight entries;
// termin and customer stay empty then. Otherwise customer comes from the key, not from the row.
DefinitionFields loadDefinition(Tdm& db, const DefinitionKey& key) {
    DefinitionFields f;
    const DataSet ds = db.Open(QStringLiteral("select * from etykiety where asort=") + Q(key.asort) +
                               QStringLiteral(" and kod=") + IntLit(key.customer) +
                               QStringLiteral(" and ean=") + Q(key.ean));
    for (int i = 1; i <= 8; ++i)
        f.lines << (ds.isEmpty() ? QString() : ds.str(QStringLiteral("LINIA%1").arg(i)));
    if (ds.isEmpty()) return f;
    f.termin = QString::number(ds.integer(QStringLiteral("TERMIN"), 0));
    f.customer = QString::number(key.customer);
    return f;
}

QStringList templateEntries() {
    return {QStringLiteral("[DATAUBOJU] data uboju"),
            QStringLiteral("[DATAPAKOWANIA] data pakowania"),
            QStringLiteral("[PARTIA] numer partii"),
            QStringLiteral("[VAC] pakowane próżniowo"),
            QStringLiteral("[MAP] atmosfera ochronna"),
            QStringLiteral("[MASA] masa netto"),
            QStringLiteral("[TERMIN] termin przydatności"),
            QStringLiteral("[TEMP_PRZECH] temperatura przechowania"),
            QStringLiteral("[SKLAD] skład"),
            QStringLiteral("[UWAGI] uwagi (linia 1)")};
}

QString placeholderOf(const QString& entry) {
    const qsizetype end = entry.indexOf(u']');
    return end < 0 ? entry : entry.left(end + 1);
}

QStringList loadTemplate(Tdm& db, const DefinitionKey& key) {
    const DataSet ds = db.Open(QStringLiteral("select * from etykiety where asort=") + Q(key.asort) +
                               QStringLiteral(" and kod=") + IntLit(key.customer) +
                               QStringLiteral(" and ean=") + Q(key.ean));
    QStringList lines;
    for (int i = 1; i <= kTemplateLines; ++i)
        lines << (ds.isEmpty() ? QString() : ds.str(QStringLiteral("WIERSZ%1").arg(i)));
    return lines;
}

SaveResult saveTemplate(Tdm& db, const DefinitionKey& key, const QStringList& lines) {
    SaveResult r;
    const QHash<QString, int> lengths = columnLengths(db, QStringLiteral("ETYKIETY"));
    QStringList sets;
    for (int i = 1; i <= kTemplateLines; ++i) {
        const QString column = QStringLiteral("WIERSZ%1").arg(i);
        const QString line = lines.value(i - 1);
        const int n = lengths.value(column, -1);
        if (n >= 0 && line.size() > n) {
            r.message = QStringLiteral("Wiersz %1 szablonu jest dłuższy niż %2 znaków").arg(i).arg(n);
            return r;
        }
        sets << column + u'=' + Q(line);
    }
    db.StartSQLA();
    // Update only: RunCount gives the rows hit, and 0 means no definition has this key, so the
    // transaction is rolled back and the user is told to save the content, which creates the row.
    const int rows = db.RunCount(QStringLiteral("update etykiety set ") + sets.join(u',') +
                                 QStringLiteral(" where asort=") + Q(key.asort) + QStringLiteral(" and kod=") +
                                 IntLit(key.customer) + QStringLiteral(" and ean=") + Q(key.ean));
    if (rows == 0) {
        db.RlbSQLA();
        r.message = QStringLiteral("Brak etykiety asortymentu %1 dla kontrahenta %2: zapisz najpierw jej treść")
                        .arg(key.asort)
                        .arg(key.customer);
        return r;
    }
    if (!db.EndSQLA(true)) return failedSave(db, QStringLiteral("Nie zapisano szablonu etykiety"));
    r.ok = true;
    r.last = key;
    return r;
}

// Order matters: readCountryCaptions and writeCountryCaptions match values to fields by index.
// Each key ends in an underscore for the country code, so MASA_ with de becomes MASA_DE after
// toUpper. maxLength 0 skips the length check.
QList<CaptionField> captionFields() {
    return {{QStringLiteral("DATAUBOJU_"), QStringLiteral("Data uboju"), 60, true},
            {QStringLiteral("DATAPAKOWANIA_"), QStringLiteral("Data pakowania"), 60, false},
            {QStringLiteral("TERMIN_"), QStringLiteral("Termin przydatności do spożycia"), 60, false},
            {QStringLiteral("VAC_"), QStringLiteral("Pakowane próżniowo"), 60, false},
            {QStringLiteral("MAP_"), QStringLiteral("Pakowane w atmosferze ochronnej"), 60, false},
            {QStringLiteral("PARTIA_"), QStringLiteral("Nr partii"), 60, false},
            {QStringLiteral("MASA_"), QStringLiteral("Masa netto"), 60, false},
            {QStringLiteral("SKLAD_"), QStringLiteral("Skład"), 60, false},
            {QStringLiteral("TEMP_PRZECH_"), QStringLiteral("Temperatura przechowania"), 60, false},
            {QStringLiteral("KG_"), QStringLiteral("Skrót jednostki miary KG (kilogramy)"), 0, false},
            {QStringLiteral("SZT_"), QStringLiteral("Skrót jednostki miary SZT (sztuki)"), 0, false},
            {QStringLiteral("MB_"), QStringLiteral("Skrót jednostki miary MB (metry)"), 0, false}};
}

// entries is cleared first, so a false return leaves it empty. The Firebird catalogue is asked
// whether KRAJ exists before reading it; message is written only when non-null.
bool countryEntries(Tdm& db, QStringList& entries, QString* message) {
    entries.clear();
    if (!db.Jest(QStringLiteral("select 1 from rdb$relations where rdb$relation_name=") +
                 Q(QStringLiteral("KRAJ")))) {
        if (message)
            *message =
                QStringLiteral("W bazie brak tabeli krajów KRAJ programu handlowego: teksty obcojęzyczne "
                               "wymagają listy krajów");
        return false;
    }
    try {
        DataSet ds = db.Open(QStringLiteral("select kod_kraju,nazwa from kraj order by 2"));
        for (ds.first(); !ds.eof(); ds.next())
            entries << ds.str(QStringLiteral("KOD_KRAJU")).leftJustified(4, u' ') + u' ' +
                           ds.str(QStringLiteral("NAZWA"));
    } catch (const fb::Error& e) {
        if (message) *message = QStringLiteral("Nie można odczytać listy krajów: ") + e.text();
        return false;
    }
    return true;
}

QString countryOfEntry(const QString& entry) {
    return entry.left(4).trimmed();
}

// One lookup per caption field, in captionFields order, so the result has one entry per field.
QStringList readCountryCaptions(Tdm& db, const QString& country) {
    QStringList values;
    for (const CaptionField& f : captionFields())
        values << db.ReadString(
            QStringLiteral("PSTRING"),
            QStringLiteral("select pstring from parametry where lokalizacja=? and sekcja=? and nazwa=?"),
            {QStringLiteral("GLOBAL"), QStringLiteral("WRB"), (f.key + country).toUpper()});
    return values;
}

// All values are length-checked before the transaction opens, so one over-long caption stores
// none; missing values are stored empty, and each is upper-cased after its check.
SaveResult writeCountryCaptions(Tdm& db, const QString& country, const QStringList& values) {
    const QList<CaptionField> fields = captionFields();
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].maxLength > 0 && values.value(i).size() > fields[i].maxLength) {
            SaveResult r;
            r.message = QStringLiteral("Tekst \"%1\" jest dłuższy niż %2 znaków")
                            .arg(fields[i].caption)
                            .arg(fields[i].maxLength);
            return r;
        }
    db.StartSQLA();
    for (int i = 0; i < fields.size(); ++i)
        db.RunSQLA(QStringLiteral(
                       "update or insert into PARAMETRY (LOKALIZACJA,SEKCJA,NAZWA,PSTRING) Values(?,?,?,?)"),
                   {QStringLiteral("GLOBAL"), QStringLiteral("WRB"), (fields[i].key + country).toUpper(),
                    values.value(i).toUpper()});
    if (!db.EndSQLA(true)) return failedSave(db, QStringLiteral("Nie zapisano tekstów obcojęzycznych"));
    SaveResult r;
    r.ok = true;
    return r;
}

} // namespace wg::labels
