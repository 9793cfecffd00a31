/*
 * Reads from the database what the label texts need: assortment definitions, customer and
 * assortment names, country captions from the parameter table, and the contents, batches, origins
 * and group data of one container. Each function runs its own queries on the Tdm it is given.
 * readContainer combines several of them and uses the card table of the document's year.
 */
#include "labels/Source.h"

#include "core/Literals.h"
#include "db/Query.h"
#include "labels/Definitions.h"

namespace wg::labels {

namespace {

// Assortment cards are kept in one table per year, named Kartas followed by the year's digits.
QString kartas(int year) {
    return QStringLiteral("Kartas") + QString::number(year);
}

} // namespace

QStringList captionNames() {
    QStringList names;
    for (const CaptionField& f : captionFields())
        names << f.key;
    return names;
}

// A row for the given customer takes precedence over the general row stored under kod 0; both must
// match the EAN as well. Only asort is selected to test existence before the full row is opened.
// When neither row exists, or the open returns nothing, found stays false.
Definition readDefinition(Tdm& db, const QString& asort, int customer, const QString& ean) {
    Definition d;
    const auto clause = [&](int kod) {
        return QStringLiteral(" from etykiety where asort=") + Q(asort) + QStringLiteral(" and kod=") +
               IntLit(kod) + QStringLiteral(" and ean=") + Q(ean);
    };
    QString where = clause(customer);
    if (!db.Jest(QStringLiteral("select asort ") + where)) {
        where = clause(0);
        if (!db.Jest(QStringLiteral("select asort ") + where)) return d;
    }
    const DataSet ds = db.Open(QStringLiteral("select * ") + where);
    if (ds.isEmpty()) return d;
    d.found = true;
    d.termin = static_cast<int>(ds.integer(QStringLiteral("TERMIN"), 0));
    d.tempOd = ds.str(QStringLiteral("TEMP_OD"));
    d.tempDo = ds.str(QStringLiteral("TEMP_DO"));
    // Columns LINIA1..LINIA8 and WIERSZ1..WIERSZ10 are appended in order, so lines[0] holds LINIA1
    // and form[0] holds WIERSZ1.
    for (int i = 1; i <= 8; ++i)
        d.lines << ds.str(QStringLiteral("LINIA%1").arg(i));
    for (int i = 1; i <= 10; ++i)
        d.form << ds.str(QStringLiteral("WIERSZ%1").arg(i));
    return d;
}

QString customerCountry(Tdm& db, int customer) {
    return db
        .ReadString(QStringLiteral("KOD_KRAJU"),
                    QStringLiteral("select kod_kraju from kartod where kod=") + IntLit(customer))
        .trimmed()
        .toUpper();
}

// Each name gets the country as a suffix and is upper-cased, so unit kg and country DE look up
// KG_DE. The result's keys are the stored names trimmed, so they still carry the suffix. Names
// without a row are absent from the map.
QMap<QString, QString> readCaptions(Tdm& db, const QString& country, const QString& unit) {
    QStringList names = captionNames();
    if (!unit.isEmpty() && !names.contains(unit + u'_')) names << unit + u'_';
    // The first two parameters bind lokalizacja and sekcja; one placeholder per name follows, in
    // the same order as the names.
    fb::Params p = {QStringLiteral("GLOBAL"), QStringLiteral("WRB")};
    QStringList marks;
    for (const QString& n : names) {
        p.push_back((n + country).toUpper());
        marks << QStringLiteral("?");
    }
    QMap<QString, QString> out;
    DataSet ds =
        db.Open(QStringLiteral("select nazwa, pstring from parametry where lokalizacja=? and sekcja=? and "
                               "nazwa in (") +
                    marks.join(u',') + u')',
                p);
    for (ds.first(); !ds.eof(); ds.next())
        out.insert(ds.str(QStringLiteral("NAZWA")).trimmed(), ds.str(QStringLiteral("PSTRING")));
    return out;
}

// An assortment with no card in that year's table gives an empty name and unit.
AsortCard readAsortCard(Tdm& db, const QString& asort, int year) {
    const DataSet ds = db.Open(QStringLiteral("select nazwa, jm from ") + kartas(year) +
                               QStringLiteral(" where asort=") + Q(asort));
    if (ds.isEmpty()) return {};
    return {ds.str(QStringLiteral("NAZWA")), ds.str(QStringLiteral("JM")).trimmed().toUpper()};
}

QString customerAsortName(Tdm& db, int customer, const QString& asort, int year) {
    const QString own = db.ReadString(QStringLiteral("NAZWA_ODB"),
                                      QStringLiteral("select nazwa_odb from ObcyAs where kod=") +
                                          IntLit(customer) + QStringLiteral(" and asort=") + Q(asort));
    // An empty own name, including when there is no ObcyAs row, falls back to the name on the card
    // of the given year.
    return own.isEmpty() ? readAsortCard(db, asort, year).name : own;
}

// Copies the request's own fields, then reads the customer's names, the weighed contents, the
// origin of each batch and the term and temperature of the assortment group.
ContainerInput readContainer(Tdm& db, const ContainerRequest& r, const LabelSettings& s) {
    ContainerInput in;
    in.ean = r.ean;
    in.position = r.position;
    in.docDate = r.date;
    in.lastOfClosedOrder = r.lastOfClosedOrder;
    in.orderNetKg = r.orderNetKg;
    in.warehouse = r.warehouse;
    const QString kod = IntLit(r.customer);
    in.customerName =
        db.ReadString(QStringLiteral("NAZWA"), QStringLiteral("select nazwa from kartod where kod=") + kod);
    in.customerShort = db.ReadString(QStringLiteral("NAZWA_SKR"),
                                     QStringLiteral("select nazwa_skr from kartod where kod=") + kod);
    // containerCodesSql is inserted as given into a not-in list, so assortments with those codes
    // are left out of the contents.
    const QString containers = s.containerCodesSql.isEmpty()
                                   ? QString()
                                   : QStringLiteral(" and w.asort not in(") + s.containerCodesSql + u')';
    // Weighings for the document date, order and container EAN are summed per assortment,
    // conversion factor and group, and ordered by assortment. The card fields come from the table
    // of the document's year.
    DataSet rows = db.Open(
        QStringLiteral("select w.asort, k.przelicz,k.grupa, sum(w.ilosc) as ilosc from WAZENIA w  "
                       "left join ") +
        kartas(r.date.year()) + QStringLiteral(" k on k.asort=w.asort ") + QStringLiteral(" where w.DATA=") +
        D(r.date) + QStringLiteral(" and w.nr_zamow=") + Q(r.order) + QStringLiteral(" and w.ean_poj=") +
        Q(r.ean) + containers + QStringLiteral(" group by 1,2,3 order by 1"));
    for (rows.first(); !rows.eof(); rows.next()) {
        ContainerRow row;
        row.asort = rows.str(QStringLiteral("ASORT"));
        row.przelicz = rows.number(QStringLiteral("PRZELICZ"), 0);
        row.group = rows.str(QStringLiteral("GRUPA")).trimmed();
        row.quantity = rows.number(QStringLiteral("ILOSC"), 0);
        // Only rows with a positive quantity get a name lookup; the other rows keep an empty name.
        if (row.quantity > 0) row.name = customerAsortName(db, r.customer, row.asort, r.date.year());
        in.rows << row;
    }
    // Distinct pairs of assortment and batch are read, so a batch weighed under two assortments is
    // listed twice.
    DataSet batches = db.Open(QStringLiteral("select distinct asort,partia from WAZENIA where  DATA=") +
                              D(r.date) + QStringLiteral(" and nr_zamow=") + Q(r.order) +
                              QStringLiteral(" and ean_poj=") + Q(r.ean) + QStringLiteral(" order by 1"));
    const auto country = [&](const QString& code) {
        // A blank place code yields an empty name without running a query.
        if (code.trimmed().isEmpty()) return QString();
        return db
            .ReadString(QStringLiteral("NAZWA"),
                        QStringLiteral("select nazwa from wr_msc where kod=") + Q(code))
            .trimmed();
    };
    for (batches.first(); !batches.eof(); batches.next()) {
        BatchOrigin b;
        b.batch = batches.str(QStringLiteral("PARTIA")).trimmed();
        // Weighings without a batch add no entry.
        if (b.batch.isEmpty()) continue;
        const DataSet o = db.Open(QStringLiteral("select * from wr_mscpart where partia=") + Q(b.batch) +
                                  QStringLiteral(" rows 1"));
        if (!o.isEmpty()) {
            b.found = true;
            b.birth = country(o.str(QStringLiteral("MUR")));
            b.rearing = country(o.str(QStringLiteral("MHO")));
            b.slaughter = country(o.str(QStringLiteral("MUB")));
        }
        in.batches << b;
    }
    // The group of the first row with a positive quantity decides the term and temperature. When
    // there is no such row, grupyas is still queried, with an empty group.
    QString group;
    for (const ContainerRow& row : in.rows)
        if (row.quantity > 0) {
            group = row.group;
            break;
        }
    const DataSet g = db.Open(QStringLiteral("select termp,tempp from grupyas where grupa=") + Q(group) +
                              QStringLiteral(" rows 1"));
    if (!g.isEmpty()) {
        in.groupFound = true;
        in.termp = static_cast<int>(g.integer(QStringLiteral("TERMP"), 0));
        in.tempp = g.str(QStringLiteral("TEMPP"));
    }
    return in;
}

} // namespace wg::labels
