// The trade program's test database: its objects for two years, the key trigger, package numbers,
// the price procedure, the old state, re-running, and the script runner's failure report.
#include "core/State.h"

#include "support/TradeDb.h"
#include <QCoreApplication>

using namespace wg;

namespace {

// Trade year of this fixture; the tests below also expect the previous year's objects.
constexpr int kYear = 2024;

class TradeObjects : public test::TradeDbTest {
protected:
    // Makes the base fixture build the database for kYear.
    int tradeYear() const override { return kYear; }
};

// Checks that the schema exists for both years, that nothing exists for the next year, and that
// the columns the terminal's statements name are present.
TEST_F(TradeObjects, EveryTableExistsForBothYearsWithItsKeyColumns) {
    for (const QString& t : trade::commonTables())
        EXPECT_TRUE(tableExists(t)) << t.toStdString();
    // Both kYear - 1 and kYear get their year tables and their own price procedure.
    for (int y : {kYear - 1, kYear}) {
        for (const QString& t : trade::yearTables(y))
            EXPECT_TRUE(tableExists(t)) << t.toStdString();
        EXPECT_TRUE(procedureExists(QStringLiteral("P_CENNIK%1").arg(y)));
    }
    // Nothing is created for the following year.
    EXPECT_FALSE(tableExists(QStringLiteral("MAGA%1").arg(kYear + 1)));
    EXPECT_TRUE(procedureExists(QStringLiteral("PNEWKLUCZYK")));
    EXPECT_TRUE(generatorExists(QStringLiteral("GNKL_WAZENIA")));
    EXPECT_TRUE(generatorExists(QStringLiteral("GEN_KLUCZYK")));
    // Columns the terminal's statements name.
    const std::vector<std::pair<const char*, const char*>> columns = {
        {"ZAMSPRZ", "NR_PACZKI"},   {"ZZAMSPRZ", "NR_PACZKI"},   {"REJMAG", "KOD"},
        {"KIERUNKI", "VPARTIE"},    {"KARTOD", "KOD_KRAJU"},     {"OBCYAS", "KOD_EAN"},
        {"JM", "CZY_KG"},           {"ZLEC_OBR", "ASORT_WG"},    {"ETYKIETY", "TEMP_DO"},
        {"REJZAK", "VAT_23"},       {"WAZENIA", "NR_PACZKI_RW"}, {"DYSPONENT", "GODZ_K"},
        {"MAGA2024", "DATA_WPISU"}, {"KAMA2023", "REZERWACJA"},  {"KARTAS2024", "OLDCENA_4"},
        {"LICZNIKDOK", "TYPLICZ"},  {"PARAMETRY", "PBLOB"},      {"MYUSERS", "LOGUZ"},
    };
    // Each pair is a table and a column.
    for (const auto& [t, c] : columns)
        EXPECT_TRUE(columnExists(QString::fromLatin1(t), QString::fromLatin1(c))) << t << "." << c;
}

// The fixture's default (old) state must lack exactly these columns, and running the refreshed
// state on top must add them without repeating work.
TEST_F(TradeObjects, OldStateLacksExactlyTheColumnsTheRefreshAdds) {
    const std::vector<std::pair<QString, QString>> added = {
        {QStringLiteral("WAZENIA"), QStringLiteral("NR_ZLEC")},
        {QStringLiteral("WAZENIA"), QStringLiteral("DATA_OBTE")},
        {QStringLiteral("WAZENIA"), QStringLiteral("PARTIA_WE")},
        {QStringLiteral("DYSPONENT"), QStringLiteral("MAGAZYN")},
        {QStringLiteral("DYSPONENT"), QStringLiteral("TYPM")},
        {QStringLiteral("GRUPYAS"), QStringLiteral("TEMPP")},
        {QStringLiteral("GRUPYAS"), QStringLiteral("TERMP")},
        {QStringLiteral("MYUSERS"), QStringLiteral("WR")},
        {QStringLiteral("MAGA2024"), QStringLiteral("PARTIA_WE")},
        {QStringLiteral("MAGA2023"), QStringLiteral("DATA_OBTE")},
    };
    // None of the refresh's columns exists in the old state.
    for (const auto& [t, c] : added)
        EXPECT_FALSE(columnExists(t, c)) << t.toStdString() << "." << c.toStdString();
    // The movement table holds the other 84 columns of a movement line.
    EXPECT_EQ(q.ReadInteger(
                  QStringLiteral("N"),
                  QStringLiteral("select count(*) as n from rdb$relation_fields where rdb$relation_name = ?"),
                  -1, {QStringLiteral("MAGA2024")}),
              84);

    // Adding the refresh's columns on top works and a second run changes nothing.
    fb::Attachment a = attach();
    // Run over the existing objects: statements for objects already present are skipped, so
    // skipped is above 0.
    const trade::Result r = trade::createTradeObjects(a, {kYear - 1, kYear}, trade::State::Refreshed);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_GT(r.skipped, 0);
    q.disconnect();
    // The column checks below run on a new connection opened after the alteration.
    ASSERT_TRUE(q.connectWith(db->options()));
    for (const auto& [t, c] : added)
        EXPECT_TRUE(columnExists(t, c)) << t.toStdString() << "." << c.toStdString();
    const trade::Result again = trade::createTradeObjects(a, {kYear - 1, kYear}, trade::State::Refreshed);
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    // The second run repeats only the re-runnable statements (grants, CREATE OR ALTER): the 8 shared
    // columns and the 2 per movement table are not added again.
    EXPECT_EQ(r.executed - again.executed, 8 + 2 * 2);
}

TEST_F(TradeObjects, TriggerFillsKluczAndKeepsAGivenOne) {
    // Two rows without klucz are left for the trigger to fill; the third gives 1000 itself.
    exec(QStringLiteral("insert into wazenia (asort, ilosc, data) values ('W01', 1.5, '01.03.2024')"));
    exec(QStringLiteral("insert into wazenia (asort, ilosc, data) values ('W01', 2.5, '01.03.2024')"));
    exec(QStringLiteral("insert into wazenia (klucz, asort, ilosc) values (1000, 'W02', 3)"));
    // Ordered by ilosc (1.5, 2.5, 3), so the two generated keys come first and the given key last.
    DataSet ds = q.Open(QStringLiteral("select klucz, ilosc from wazenia order by ilosc"));
    ASSERT_EQ(ds.recordCount(), 3);
    const qint64 k1 = ds.integer(QStringLiteral("KLUCZ"));
    ds.next();
    const qint64 k2 = ds.integer(QStringLiteral("KLUCZ"));
    ds.next();
    EXPECT_GT(k1, 0);
    // The trigger hands out consecutive keys.
    EXPECT_EQ(k2, k1 + 1);
    EXPECT_EQ(ds.integer(QStringLiteral("KLUCZ")), 1000);
}

TEST_F(TradeObjects, PackageNumbersIncreaseWhicheverWayTheyAreDrawn) {
    // Draws a number by selecting from the procedure.
    const auto draw = [this] {
        return q.ReadInteger(QStringLiteral("NEWID"), QStringLiteral("select newid from PNEWKLUCZYK"), -1);
    };
    const int a = draw();
    const int b = draw();
    // The same procedure called through execute procedure has to continue the same sequence.
    DataSet ex = q.Open(QStringLiteral("execute procedure PNEWKLUCZYK"));
    const qint64 c = ex.integer(QStringLiteral("NEWID"));
    // A second connection drawing in between still gets a larger number than the first
    // connection's previous draw.
    Tdm other; // another station draws in between
    ASSERT_TRUE(other.connectWith(db->options()));
    const int d =
        other.ReadInteger(QStringLiteral("NEWID"), QStringLiteral("select newid from PNEWKLUCZYK"), -1);
    const int e = draw();
    EXPECT_GT(a, 0);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_LT(c, d);
    EXPECT_LT(d, e);
}

TEST_F(TradeObjects, PriceProcedureTellsPriceCategoriesApart) {
    // Customer 7 is in category '2' with a 3.5 discount, yet each case passes its own category,
    // which decides the price.
    exec(QStringLiteral("insert into kartod (kod, nazwa, nrceny, upust) values (7, 'Odbiorca', '2', 3.5)"));
    // 2024 prices 10, 20, 30 and 40 by category; price 2 changed on 15 May 2024 and was 19 before.
    exec(QStringLiteral(
        "insert into kartas2024 (asort, nazwa, jm, cena_1, cena_2, cena_3, cena_4, datazmia_2, oldcena_2) "
        "values ('W101', 'Szynka', 'kg', 10, 20, 30, 40, '15.05.2024', 19)"));
    // 2023 has only cena_1, 9, to show the 2023 procedure reads the 2023 card.
    exec(QStringLiteral(
        "insert into kartas2023 (asort, nazwa, jm, cena_1) values ('W101', 'Szynka', 'kg', 9)"));
    struct Case {
        const char* year;
        int kod;
        const char* day;
        const char* category;
        const char* asort;
        double cena; // -1: no row
        double upust;
    };
    // Digits pick cena_1..cena_4. 'B' gives 20 and 'c' gives 30, so letters map to categories 2
    // and 3 in either case, while '' and 'X' fall back to cena_1. On 14 May price 2 is still 19,
    // and from 15 May it is 20. Unknown customer 99 gets the price with discount 0, and the
    // unknown assortment NIMA gets no row.
    const Case cases[] = {
        {"2024", 7, "20.05.2024", "1", "W101", 10, 3.5}, {"2024", 7, "20.05.2024", "2", "W101", 20, 3.5},
        {"2024", 7, "20.05.2024", "3", "W101", 30, 3.5}, {"2024", 7, "20.05.2024", "4", "W101", 40, 3.5},
        {"2024", 7, "20.05.2024", "B", "W101", 20, 3.5}, {"2024", 7, "20.05.2024", "c", "W101", 30, 3.5},
        {"2024", 7, "20.05.2024", "", "W101", 10, 3.5},  {"2024", 7, "20.05.2024", "X", "W101", 10, 3.5},
        {"2024", 7, "14.05.2024", "2", "W101", 19, 3.5}, {"2024", 7, "15.05.2024", "2", "W101", 20, 3.5},
        {"2024", 99, "20.05.2024", "1", "W101", 10, 0},  {"2024", 7, "20.05.2024", "1", "NIMA", -1, 0},
        {"2023", 7, "20.05.2023", "1", "W101", 9, 3.5},
    };
    for (const Case& c : cases) {
        // rows 1 keeps only the first row the procedure returns.
        const QString sql = QStringLiteral("select asort,cena,upust from P_CENNIK%1(?,?,?,?,?,?)  rows 1")
                                .arg(QString::fromLatin1(c.year));
        // Parameters in order: customer, day, the fixed 30.12.1899 date, category, assortment and
        // store '01'.
        DataSet ds =
            q.Open(sql, {c.kod, QDate::fromString(QString::fromLatin1(c.day), QStringLiteral("dd.MM.yyyy")),
                         QDate(1899, 12, 30), QString::fromLatin1(c.category), QString::fromLatin1(c.asort),
                         QStringLiteral("01")});
        // Labels any failure with the case's year, day, category and assortment.
        SCOPED_TRACE(std::string(c.year) + " " + c.day + " '" + c.category + "' " + c.asort);
        if (c.cena < 0) {
            EXPECT_TRUE(ds.isEmpty());
            continue;
        }
        ASSERT_FALSE(ds.isEmpty());
        EXPECT_EQ(ds.str(QStringLiteral("ASORT")), QString::fromLatin1(c.asort));
        EXPECT_DOUBLE_EQ(ds.number(QStringLiteral("CENA")), c.cena);
        EXPECT_DOUBLE_EQ(ds.number(QStringLiteral("UPUST")), c.upust);
    }
}

// The script runner has to stop at the first failing statement, report where it failed, and treat
// a commit-time refusal and an empty script as failures.
TEST_F(TradeObjects, RunnerNamesTheFailingStatementAndCountsCommitFailures) {
    fb::Attachment a = attach();
    // A plain error: the script, the line and the server's text.
    trade::Result r = trade::runScript(
        a, QStringLiteral("test.sql"),
        QStringLiteral("-- two statements\nCREATE TABLE T1 (A INTEGER);\n\n"
                       "INSERT INTO NO_SUCH_TABLE VALUES (1);\nCREATE TABLE T2 (A INTEGER);\n"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.executed, 1);
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("test.sql, wiersz 4: INSERT INTO NO_SUCH_TABLE")))
        << r.error.toStdString();
    EXPECT_TRUE(r.error.contains(QStringLiteral("NO_SUCH_TABLE"), Qt::CaseInsensitive));
    EXPECT_FALSE(tableExists(QStringLiteral("T2"))) << "the run stops at the first failure";
    // A change that the server refuses only at commit counts as failed.
    exec(QStringLiteral("insert into jm (kod) values ('kg')"));
    r = trade::runScript(a, QStringLiteral("notnull.sql"),
                         QStringLiteral("ALTER TABLE JM ADD X INTEGER NOT NULL;"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("notnull.sql, wiersz 1"))) << r.error.toStdString();
    // The failed change leaves no column X behind.
    EXPECT_FALSE(columnExists(QStringLiteral("JM"), QStringLiteral("X")));
    // An empty or missing script is an error, not a success.
    EXPECT_FALSE(trade::runScript(a, QStringLiteral("empty.sql"), QStringLiteral("-- nothing\n")).ok);
    // Asking for an unknown script also ends in a failed run.
    EXPECT_FALSE(
        trade::runScript(a, QStringLiteral("x"), trade::tradeScript(QStringLiteral("no-such-script"))).ok);
}

// Splitting follows SET TERM: inside the procedure ';' is ordinary text, and the SET TERM lines
// themselves yield no statements.
TEST(TradeScripts, SplitOnTheCurrentTerminator) {
    const QList<trade::ScriptStatement> s =
        trade::splitScript(QStringLiteral("-- comment\r\nCREATE TABLE A (\r\nX INTEGER\r\n);\r\n"
                                          "SET TERM ^ ;\nCREATE PROCEDURE P AS\nBEGIN\n  EXIT;\nEND^\n"
                                          "SET TERM ; ^\nGRANT ALL ON A TO ADMINISTRATOR;\nSELECT 1 FROM X"));
    ASSERT_EQ(s.size(), 4);
    // CRLF becomes LF, the leading comment is dropped, and the terminator is removed.
    EXPECT_EQ(s[0].sql, QStringLiteral("CREATE TABLE A (\nX INTEGER\n)"));
    EXPECT_EQ(s[0].line, 2);
    EXPECT_EQ(s[1].sql, QStringLiteral("CREATE PROCEDURE P AS\nBEGIN\n  EXIT;\nEND"));
    EXPECT_EQ(s[1].line, 6);
    // After SET TERM ; ^ the semicolon ends statements again.
    EXPECT_EQ(s[2].sql, QStringLiteral("GRANT ALL ON A TO ADMINISTRATOR"));
    EXPECT_EQ(s[3].sql, QStringLiteral("SELECT 1 FROM X")) << "a last statement without terminator is kept";
    // Every shipped script splits into statements; the year script names its year only.
    for (const char* name : {"common", "year", "refreshed"}) {
        // Each shipped script, built for 2031, must split into more than five statements and
        // contain no 'XXXX'.
        const QString text = trade::tradeScript(QString::fromLatin1(name), 2031);
        EXPECT_GT(trade::splitScript(text).size(), 5) << name;
        EXPECT_FALSE(text.contains(QStringLiteral("XXXX"))) << name;
    }
    EXPECT_TRUE(trade::tradeScript(QStringLiteral("year"), 2031).contains(QStringLiteral("P_CENNIK2031")));
}

TEST_F(TradeObjects, RightsGoToTheRoleNotToPublic) {
    // No privilege on these objects is granted to PUBLIC.
    EXPECT_EQ(q.ReadInteger(
                  QStringLiteral("N"),
                  QStringLiteral("select count(*) as n from rdb$user_privileges where rdb$user = 'PUBLIC' "
                                 "and rdb$relation_name in ('WAZENIA', 'P_CENNIK2024', 'PNEWKLUCZYK', "
                                 "'KARTOD', 'MAGA2024')"),
                  -1),
              0);
    // rdb$user_type 13 marks a role grantee in Firebird, so each object must be granted to the
    // ADMINISTRATOR role.
    for (const char* object :
         {"WAZENIA", "MAGA2023", "PARAMETRY", "P_CENNIK2024", "PNEWKLUCZYK", "GEN_KLUCZYK"})
        EXPECT_TRUE(
            q.Jest(QStringLiteral("select 1 from rdb$user_privileges where rdb$user = 'ADMINISTRATOR' and "
                                  "rdb$user_type = 13 and rdb$relation_name = ?"),
                   {QString::fromLatin1(object)}))
            << object;
}

// An operator who is not SYSDBA works through the role alone.
TEST_F(TradeObjects, AUserWithTheRoleCanWeighNumberAndPrice) {
    // The process id makes the user name unique per test run.
    const QString user = QStringLiteral("WGT%1").arg(QCoreApplication::applicationPid());
    const QString password = QStringLiteral("Op3rator");
    exec(QStringLiteral("create user %1 password '%2' using plugin Srp").arg(user, password));
    // Its destructor drops the user when the test's scope ends, whichever way the test leaves it.
    struct DropUser {
        Tdm& q;
        QString user;
        ~DropUser() { q.RunSQL(QStringLiteral("drop user %1 using plugin Srp").arg(user)); }
    } dropUser{q, user};
    // Gives W101 the list price 10, which the price step of run expects.
    exec(QStringLiteral(
        "insert into kartas2024 (asort, nazwa, jm, cena_1) values ('W101', 'Szynka', 'kg', 10)"));

    // Connects as the new user and tries each station action; it returns an empty string only when
    // every step succeeds, otherwise the collected errors joined with "; ".
    const auto run = [&] {
        Tdm op;
        // A refused connection returns at once with the server's message.
        if (!op.connectWith(db->options(user, password))) return QStringLiteral("connect: ") + op.LastError;
        QStringList failed;
        if (op.currentRole() != QLatin1String("ADMINISTRATOR"))
            failed << QStringLiteral("role ") + op.currentRole();
        if (!op.RunSQL(QStringLiteral("insert into wazenia (asort, ilosc) values ('W101', 1)")))
            failed << op.LastError;
        if (!op.RunSQL(QStringLiteral("update or insert into PARAMETRY (LOKALIZACJA,SEKCJA,NAZWA,pSTRING) "
                                      "values ('GLOBAL','WRB','X','1')")))
            failed << op.LastError;
        // Failures of these reads surface as fb::Error and are recorded like the others.
        try {
            if (op.ReadInteger(QStringLiteral("NEWID"), QStringLiteral("select newid from PNEWKLUCZYK"), 0) <=
                0)
                failed << QStringLiteral("newid");
            // Category '1' prices W101 at cena_1, 10; customer 1 is not in KARTOD, which the price
            // procedure tests show still yields a price.
            if (op.ReadFloat(
                    QStringLiteral("CENA"),
                    QStringLiteral("select cena from P_CENNIK2024(1, '20.05.2024', '30.12.1899', '1', "
                                   "'W101', '01')"),
                    0) != 10.0)
                failed << QStringLiteral("cena");
        } catch (const fb::Error& e) {
            failed << e.text();
        }
        op.disconnect();
        return failed.join(QStringLiteral("; "));
    };
    // Without the role the user gets nowhere; with it, everything the stations do works.
    EXPECT_FALSE(run().isEmpty());
    // After the grant, run opens a new connection, which must now pass every step.
    exec(QStringLiteral("grant ADMINISTRATOR to %1").arg(user));
    EXPECT_EQ(run().toStdString(), "");
}

} // namespace
