// Label definitions and foreign-language captions on the demo plant: filters, writes of marked
// rows in one transaction, clearing, the country list.
#include "labels/Definitions.h"
#include "LabelsFixture.h"
#include "core/State.h"
#include "db/Query.h"
#include "labels/Source.h"

#include <gtest/gtest.h>

using namespace wg;
using namespace wg::labels;
using wg::test::LabelsDbTest;

namespace {

QStringList column(Tdm& q, const QString& sql, const QString& field) {
    QStringList out;
    DataSet ds = q.Open(sql);
    for (; !ds.eof(); ds.next())
        out << ds.str(field);
    return out;
}

DefinitionFields fields(const QString& customer) {
    return {QStringLiteral("12 dni"),
            customer,
            {QStringLiteral("Uwagi"), QStringLiteral("[Skład]: wołowina"), QString(), QString(), QString(),
             QString(), QString(), QStringLiteral("koniec")}};
}

} // namespace

TEST_F(LabelsDbTest, WritingToMarkedAssortmentsIsOneTransaction) {
    const int year = stn.DataDok.year();
    const auto count = [&](const QString& where) { return this->count(QStringLiteral("etykiety"), where); };
    const int before = count({});
    SaveResult r = writeDefinitions(q, fields(QStringLiteral("1003")), {"B202", "B203", "B204"});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(count({}), before + 3);
    EXPECT_EQ(
        count(QStringLiteral("kod=1003 and termin=12 and linia2='[Skład]: wołowina' and linia8='koniec'")),
        3);
    EXPECT_EQ(r.last.asort, QStringLiteral("B204"));
    // Writing again replaces, never doubles.
    ASSERT_TRUE(writeDefinitions(q, fields(QStringLiteral("1003")), {"B202"}).ok);
    EXPECT_EQ(count({}), before + 3);
    const DefinitionFields back = loadDefinition(q, {QStringLiteral("B203"), 1003, QString()});
    EXPECT_EQ(back.lines, fields({}).lines);
    EXPECT_EQ(back.termin, QStringLiteral("12"));
    EXPECT_EQ(back.customer, QStringLiteral("1003"));

    // A customer that is not in KARTOD, a line longer than its field: refused, nothing written.
    r = writeDefinitions(q, fields(QStringLiteral("999999")), {"B205"});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, kNoCustomer);
    DefinitionFields tooLong = fields({});
    tooLong.lines[3] = QString(61, u'x');
    r = writeDefinitions(q, tooLong, {"B205"});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains(QStringLiteral("Linia 4"))) << r.message.toStdString();
    EXPECT_EQ(count({}), before + 3);
    // One failing row (a code longer than the column) undoes the whole save and says so.
    r = writeDefinitions(q, fields({}), {"B205", "B206", QString(25, u'Z')});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("Nie zapisano etykiet: "))) << r.message.toStdString();
    EXPECT_EQ(count(QStringLiteral("asort in ('B205','B206')")), 0);
    // An empty customer writes for any customer (kod 0).
    ASSERT_TRUE(writeDefinitions(q, fields({}), {"B205"}).ok);
    EXPECT_EQ(count(QStringLiteral("asort='B205' and kod=0")), 1);

    // Clearing empties the content lines only.
    ASSERT_TRUE(clearDefinitions(q, {{QStringLiteral("B202"), 1003, QString()}}).ok);
    EXPECT_EQ(count(QStringLiteral("asort='B202' and kod=1003 and termin=12 and linia1='' and linia8=''")),
              1);

    // The filters of the lists.
    DefinitionFilter f;
    f.asorts = AsortFilter::With;
    f.group = QStringLiteral("WOL");
    EXPECT_EQ(column(q, asortListSql(year, f), QStringLiteral("ASORT")),
              (QStringList{"B203", "B204", "B205"}));
    f.customer = QStringLiteral("1003");
    EXPECT_EQ(column(q, asortListSql(year, f), QStringLiteral("ASORT")), (QStringList{"B203", "B204"}));
    f.asorts = AsortFilter::Without; // leaves out B202, whose definition for 1003 is empty
    const QStringList without = column(q, asortListSql(year, f), QStringLiteral("ASORT"));
    EXPECT_FALSE(without.contains(QStringLiteral("B202")));
    EXPECT_TRUE(without.contains(QStringLiteral("B200")));
    EXPECT_TRUE(without.contains(QStringLiteral("B203")));
    DefinitionFilter d;
    d.definitions = DefFilter::Empty;
    EXPECT_EQ(column(q, definitionListSql(year, d), QStringLiteral("ASORT")), QStringList{"B202"});
    d.definitions = DefFilter::NonEmpty;
    d.customer = QStringLiteral("1003");
    EXPECT_EQ(column(q, definitionListSql(year, d), QStringLiteral("ASORT")), (QStringList{"B203", "B204"}));
}

TEST_F(LabelsDbTest, CaptionsPerCountry) {
    QStringList entries;
    QString message;
    ASSERT_TRUE(countryEntries(q, entries, &message)) << message.toStdString();
    EXPECT_TRUE(entries.contains(QStringLiteral("DE   Niemcy")));
    EXPECT_EQ(entries.first(), QStringLiteral("CZ   Czechy")); // by name
    EXPECT_EQ(countryOfEntry(QStringLiteral("DE   Niemcy")), QStringLiteral("DE"));

    // A country without captions shows empty fields; saving stores all twelve in upper case.
    EXPECT_EQ(readCountryCaptions(q, QStringLiteral("LT")), QStringList(12, QString()));
    QStringList values(12, QString());
    values[5] = QStringLiteral("partija");
    const QString lt = QStringLiteral("nazwa like '%\\_LT' escape '\\'");
    // A letter the database's code page lacks fails the save as a whole, with a message.
    values[6] = QStringLiteral("neto masė");
    SaveResult saved = writeCountryCaptions(q, QStringLiteral("LT"), values);
    EXPECT_FALSE(saved.ok);
    EXPECT_TRUE(saved.message.startsWith(QStringLiteral("Nie zapisano tekstów obcojęzycznych: ")));
    EXPECT_EQ(count(QStringLiteral("parametry"), lt), 0);
    values[6] = QStringLiteral("neto masa");
    saved = writeCountryCaptions(q, QStringLiteral("LT"), values);
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    EXPECT_EQ(count(QStringLiteral("parametry"), lt), 12);
    EXPECT_EQ(readCountryCaptions(q, QStringLiteral("LT"))[6], QStringLiteral("NETO MASA"));
    // The label reads them by the customer's country.
    const QMap<QString, QString> captions = readCaptions(q, QStringLiteral("LT"), QStringLiteral("KG"));
    EXPECT_EQ(captions.value(QStringLiteral("PARTIA_LT")), QStringLiteral("PARTIJA"));
    const QMap<QString, QString> de = readCaptions(q, QStringLiteral("DE"), QStringLiteral("SZT"));
    EXPECT_EQ(de.value(QStringLiteral("SZT_DE")), QStringLiteral("STK"));

    // A text longer than its field is refused before anything is written.
    values[2] = QString(61, u'T');
    const SaveResult r = writeCountryCaptions(q, QStringLiteral("LT"), values);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains(QStringLiteral("Termin przydatności do spożycia")));
    EXPECT_TRUE(readCountryCaptions(q, QStringLiteral("LT"))[2].isEmpty());

    // Without the trade program's country table: a clear message.
    q.disconnect();
    {
        fb::Attachment a = attach();
        fb::Transaction tr(a);
        fb::executeImmediate(a, tr, QStringLiteral("drop table kraj"));
        tr.commit();
    }
    ASSERT_TRUE(q.connectWith(db->options()));
    EXPECT_FALSE(countryEntries(q, entries, &message));
    EXPECT_TRUE(message.contains(QStringLiteral("KRAJ"))) << message.toStdString();
}
