// The label parameters on the demo plant after the refresh: batch origin, shelf life and storage
// per group, place codes and the template lines of a definition. Every refused or failed write
// leaves the tables exactly as they were.
#include "labels/LabelParams.h"
#include "LabelsFixture.h"
#include "db/Query.h"
#include "labels/Source.h"

#include <gtest/gtest.h>
#include <functional>

using namespace wg;
using namespace wg::labels;
using wg::test::LabelsDbTest;

namespace {

// Every row of the tables these writes touch, as text.
QString snapshot(Tdm& q) {
    QString out;
    // These four queries cover every table the writes below can change. Each is ordered so that
    // equal contents always give an equal string.
    for (const char* sql : {"select * from wr_mscpart order by 1", "select * from wr_msc order by 1",
                            "select grupa,termp,tempp from grupyas order by 1",
                            "select asort,kod,wiersz1,wiersz2,wiersz3,wiersz10 from etykiety order by 1,2"}) {
        DataSet ds = q.Open(QString::fromLatin1(sql));
        for (; !ds.eof(); ds.next()) {
            // Every field is followed by '|' and every row by a newline, so an emptied value or a
            // moved row changes the text.
            for (const QString& f : ds.fields())
                out += ds.str(f) + u'|';
            out += u'\n';
        }
    }
    return out;
}

} // namespace

TEST_F(LabelsDbTest, LabelParameterTablesHaveTheColumnsTheWindowWrites) {
    // The columns are looked up by name in upper case; each failure names the table and the
    // column.
    for (const auto& [table, columns] : QList<std::pair<QString, QStringList>>{
             {QStringLiteral("WR_MSCPART"), {"PARTIA", "MUR", "MHO", "MUB", "MPO"}},
             {QStringLiteral("WR_MSC"), {"KOD", "NAZWA"}},
             {QStringLiteral("GRUPYAS"), {"GRUPA", "NAZWA", "TERMP", "TEMPP"}}})
        for (const QString& c : columns)
            EXPECT_TRUE(columnExists(table, c)) << table.toStdString() << "." << c.toStdString();
    // The lengths come keyed by upper-case column name. The 2, 22 and 20 here are the limits the
    // "za długie" messages report in the refusal cases below.
    const QHash<QString, int> msc = columnLengths(q, QStringLiteral("wr_msc"));
    EXPECT_EQ(msc.value(QStringLiteral("KOD")), 2);
    EXPECT_EQ(msc.value(QStringLiteral("NAZWA")), 22);
    EXPECT_EQ(columnLengths(q, QStringLiteral("WR_MSCPART")).value(QStringLiteral("PARTIA")), 20);
    // Non-empty lists show that the fixture's refresh filled the place codes and the group rows.
    EXPECT_FALSE(readPlaces(q).isEmpty()); // the refresh fills the place codes
    EXPECT_FALSE(readGroupShelves(q).isEmpty());
}

TEST_F(LabelsDbTest, RefusedLabelParameterWritesChangeNothing) {
    // Setup that the refusals need. Place PL is named by the origin of 305W102, so deleting PL
    // must be refused.
    ASSERT_TRUE(savePlace(q, {QStringLiteral("PL"), QStringLiteral("Polska")}).ok);
    ASSERT_TRUE(saveOrigin(q, {QStringLiteral("305W102"), QStringLiteral("DK"), QString(), QString(),
                               QStringLiteral("PL")},
                           true)
                    .ok);
    // An empty customer writes the definition with kod 0, so key b202 exists for the too-long
    // template case. The same assortment for customer 1003 does not.
    ASSERT_TRUE(writeDefinitions(q, {QStringLiteral("3"), QString(), QStringList(8, QStringLiteral("x"))},
                                 {QStringLiteral("B202")})
                    .ok);
    const DefinitionKey b202{QStringLiteral("B202"), 0, QString()};
    // Cyrillic text, used where the cases expect the database to fail the save with its "Nie
    // zapisano ..." message.
    const QString ruska = QStringLiteral("партия");
    struct Case {
        const char* what;
        std::function<SaveResult()> write;
        // It is compared with startsWith, so a message may carry more detail after this prefix.
        QString message; // the start of the refusal
    };
    const QList<Case> cases = {
        {"a new origin without a batch",
         [&] { return saveOrigin(q, {QString(), QStringLiteral("PL"), {}, {}, {}}, true); }, kNoBatch},
        {"an origin without any place",
         [&] { return saveOrigin(q, {QStringLiteral("305W103"), QStringLiteral(" "), {}, {}, {}}, true); },
         kNoPlace},
        {"a place that is not a place code",
         [&] { return saveOrigin(q, {QStringLiteral("305W103"), {}, {}, QStringLiteral("xq"), {}}, true); },
         QStringLiteral("Brak kodu miejsca \"XQ\"")},
        {"a batch longer than its column",
         [&] { return saveOrigin(q, {QString(21, u'1'), QStringLiteral("PL"), {}, {}, {}}, true); },
         QStringLiteral("Pole \"Partia\" jest za długie (najwięcej znaków: 20)")},
        {"a place longer than its column",
         [&] { return saveOrigin(q, {QStringLiteral("305W103"), {}, {}, QStringLiteral("POL"), {}}, true); },
         QStringLiteral("Pole \"Miejsce uboju\" jest za długie")},
        {"a batch in letters the database cannot hold",
         [&] { return saveOrigin(q, {ruska, QStringLiteral("PL"), {}, {}, {}}, true); },
         QStringLiteral("Nie zapisano pochodzenia partii: ")},
        {"a shelf life that is not a number",
         [&] { return saveGroupShelf(q, QStringLiteral("WOL"), QStringLiteral("7 dni"), QStringLiteral("0")); },
         QStringLiteral("Termin przechowania musi być nieujemną liczbą dni")},
        {"a negative shelf life",
         [&] { return saveGroupShelf(q, QStringLiteral("WOL"), QStringLiteral("-1"), QStringLiteral("0")); },
         QStringLiteral("Termin przechowania musi być nieujemną liczbą dni")},
        {"a storage text longer than its column",
         [&] { return saveGroupShelf(q, QStringLiteral("WOL"), QStringLiteral("5"), QString(21, u't')); },
         QStringLiteral("Pole \"Temperatura przechowania\" jest za długie (najwięcej znaków: 20)")},
        {"a group that does not exist",
         [&] { return saveGroupShelf(q, QStringLiteral("ZZZ"), QStringLiteral("5"), QStringLiteral("0")); },
         QStringLiteral("Brak grupy asortymentów \"ZZZ\"")},
        {"a place without a code",
         [&] { return savePlace(q, {QStringLiteral("  "), QStringLiteral("Nigdzie")}); },
         QStringLiteral("Brak kodu miejsca")},
        {"a place code longer than its column",
         [&] { return savePlace(q, {QStringLiteral("POL"), QStringLiteral("Polska")}); },
         QStringLiteral("Pole \"Kod\" jest za długie (najwięcej znaków: 2)")},
        {"a place name longer than its column",
         [&] { return savePlace(q, {QStringLiteral("PX"), QString(23, u'n')}); },
         QStringLiteral("Pole \"Nazwa\" jest za długie (najwięcej znaków: 22)")},
        {"a place name in letters the database cannot hold",
         [&] { return savePlace(q, {QStringLiteral("RU"), ruska}); },
         QStringLiteral("Nie zapisano kodu miejsca: ")},
        {"deleting a place code a batch origin names",
         [&] { return deletePlace(q, QStringLiteral("PL")); },
         QStringLiteral("Kod miejsca \"PL\" jest używany w pochodzeniu partii 305W102: nie usunięto")},
        {"a template line longer than its column",
         [&] {
             // Ten lines where the third, index 2, holds 21 characters, one past the limit. The
             // message numbers lines from 1.
             QStringList lines(10, QStringLiteral("[PARTIA]"));
             lines[2] = QString(21, u'w');
             return saveTemplate(q, b202, lines);
         },
         QStringLiteral("Wiersz 3 szablonu jest dłuższy niż 20 znaków")},
        {"a template of a definition that does not exist",
         [&] { return saveTemplate(q, {QStringLiteral("B202"), 1003, QString()}, QStringList(10)); },
         QStringLiteral("Brak etykiety asortymentu B202 dla kontrahenta 1003")},
    };
    // One snapshot after setup serves every case. A row left behind by one case fails that case's
    // comparison and every later one.
    const QString before = snapshot(q);
    for (const Case& c : cases) {
        const SaveResult r = c.write();
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_TRUE(r.message.startsWith(c.message))
            << c.what << ": " << r.message.toStdString() << " / expected " << c.message.toStdString();
        // Refused input and a database failure must both leave all four tables exactly as they
        // were.
        EXPECT_EQ(snapshot(q), before) << c.what;
        // No refusal or failure may leave the connection inside an open transaction.
        EXPECT_FALSE(q.inTransaction()) << c.what;
    }
}

TEST_F(LabelsDbTest, LabelParametersAreWrittenAndReadBack) {
    // Place codes: a new one, its name changed in place, upper case.
    ASSERT_TRUE(savePlace(q, {QStringLiteral("xa"), QStringLiteral("Xanadu")}).ok);
    // This counts after XA exists, so the rename below can be shown to add no row.
    const int places = count(QStringLiteral("wr_msc"));
    // Saving an existing code again changes its name in place. The result's last.asort carries the
    // place code.
    const SaveResult renamed = savePlace(q, {QStringLiteral("XA"), QStringLiteral("Xanadu Górne")});
    ASSERT_TRUE(renamed.ok) << renamed.message.toStdString();
    EXPECT_EQ(renamed.last.asort, QStringLiteral("XA"));
    EXPECT_EQ(count(QStringLiteral("wr_msc")), places);
    // The list entry shows the code, two spaces, then the new name.
    EXPECT_TRUE(placeEntries(q).contains(QStringLiteral("XA  Xanadu Górne")));

    // A batch with only the place of slaughter is accepted; the codes go upper case.
    SaveResult r = saveOrigin(q, {QStringLiteral(" 305W102 "), {}, {}, QStringLiteral("xa"), {}}, true);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // The surrounding spaces are trimmed and the lower-case place code is stored in upper case.
    EXPECT_EQ(r.last.asort, QStringLiteral("305W102"));
    ASSERT_EQ(readOrigins(q).size(), 1);
    EXPECT_EQ(readOrigins(q)[0].mub, QStringLiteral("XA"));
    // "Zmień" replaces the row of the batch.
    r = saveOrigin(q, {QStringLiteral("305W102"), QStringLiteral("PL"), QStringLiteral("PL"), QString(),
                       QStringLiteral("XA")},
                   false);
    // With the flag false, the save replaces the batch's existing row instead of adding one.
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    const QList<Origin> origins = readOrigins(q);
    ASSERT_EQ(origins.size(), 1);
    // The fields are in the order partia, mur, mho, mub, mpo; the emptied place of slaughter is
    // stored as an empty string.
    EXPECT_EQ((QStringList{origins[0].partia, origins[0].mur, origins[0].mho, origins[0].mub, origins[0].mpo}),
              (QStringList{"305W102", "PL", "PL", "", "XA"}));
    // The place code is free again once no origin names it.
    EXPECT_FALSE(deletePlace(q, QStringLiteral("XA")).ok);
    // The origin goes first; only then is XA no longer named and can be deleted.
    ASSERT_TRUE(deleteOrigin(q, QStringLiteral("305W102")).ok);
    EXPECT_TRUE(readOrigins(q).isEmpty());
    ASSERT_TRUE(deletePlace(q, QStringLiteral("XA")).ok);
    // Deleting removes exactly the one row the rename kept.
    EXPECT_EQ(count(QStringLiteral("wr_msc")), places - 1);

    // Shelf life and storage of a group; an empty shelf life is 0.
    r = saveGroupShelf(q, QStringLiteral("WOL"), QStringLiteral(" 9 "), QStringLiteral("od 0 do 2 °C"));
    // " 9 " is trimmed and taken as the number 9.
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // An empty shelf life is stored as 0, and the apostrophe ends up as a double quote, as checked
    // below.
    ASSERT_TRUE(saveGroupShelf(q, QStringLiteral("POD"), QString(), QStringLiteral("it's cold")).ok);
    QHash<QString, GroupShelf> groups;
    // The groups are keyed by code, so each check below looks up one group regardless of the read
    // order.
    for (const GroupShelf& g : readGroupShelves(q))
        groups.insert(g.grupa, g);
    EXPECT_EQ(groups[QStringLiteral("WOL")].termp, 9);
    EXPECT_EQ(groups[QStringLiteral("WOL")].tempp, QStringLiteral("od 0 do 2 °C"));
    EXPECT_EQ(groups[QStringLiteral("WOL")].nazwa, QStringLiteral("Wołowina"));
    EXPECT_EQ(groups[QStringLiteral("POD")].termp, 0);
    EXPECT_EQ(groups[QStringLiteral("POD")].tempp, QStringLiteral("it\"s cold")); // as the literal stores it
    EXPECT_EQ(groups[QStringLiteral("WIE")].termp, 5); // the other groups stay

    // Template lines: written into the definition, read back by the label as its form.
    ASSERT_TRUE(writeDefinitions(q, {QStringLiteral("4"), QStringLiteral("1003"), QStringList(8)},
                                 {QStringLiteral("B203")})
                    .ok);
    const DefinitionKey key{QStringLiteral("B203"), 1003, QString()};
    // A new definition starts with ten empty template lines.
    EXPECT_EQ(loadTemplate(q, key), QStringList(10));
    QStringList lines(10);
    lines[2] = QStringLiteral("[PARTIA]");
    // Index 9 is the tenth and last template line.
    lines[9] = QStringLiteral("Chłodzić [TERMIN]");
    r = saveTemplate(q, key, lines);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(loadTemplate(q, key), lines);
    // The label reads the template lines as its form. Its termin is the number from the "4"
    // written with the definition.
    const Definition d = readDefinition(q, QStringLiteral("B203"), 1003);
    ASSERT_TRUE(d.found);
    EXPECT_EQ(d.form, lines);
    EXPECT_EQ(d.termin, 4);
    // The template list offers exactly the placeholders the label replaces.
    QStringList placeholders;
    // placeholderOf takes the bracketed token from each entry. The list must give exactly these
    // ten, in this order.
    for (const QString& e : templateEntries())
        placeholders << placeholderOf(e);
    EXPECT_EQ(placeholders, (QStringList{"[DATAUBOJU]", "[DATAPAKOWANIA]", "[PARTIA]", "[VAC]", "[MAP]",
                                         "[MASA]", "[TERMIN]", "[TEMP_PRZECH]", "[SKLAD]", "[UWAGI]"}));
}
