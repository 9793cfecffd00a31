// Order balance, dispatch list, order sums, carcass receipt rows and the repair run.
#include "RefreshedDb.h"

using namespace wg;

namespace {

// Helpers for order 'Z1' with KOD 5: order lines due day() and dated day(-1), and weighings dated
// day().
class OrderProceduresTest : public test::RefreshedDbTest {
protected:
    void orderLine(int lp, const QString& asort, double ilosc, double cena) {
        exec(
            QStringLiteral(
                "insert into ZAMSPRZ (NR_ZAMOW, LP, KOD, TERMIN_DOSTAWY, DATA, ASORT, ILOSC, ILOSC2JM, CENA, "
                "PROCENT_UPUSTU, INFO1, WSK) values ('Z1', ?, 5, ?, ?, ?, ?, 0, ?, 0, '', null)"),
            {lp, day(), day(-1), asort, ilosc, cena});
    }
    // PARTIA is 'P-' followed by the assortment, so S1's weighing carries batch P-S1. The test's
    // comment marks status -9 as cancelled.
    void weighed(const QString& asort, double ilosc, double cena, int status = 0, int sztuki = 1) {
        exec(QStringLiteral("insert into WAZENIA (DATA, NR_ZAMOW, KOD, ASORT, ILOSC, SZTUKI, CENA, UPUST, "
                            "STATUS, NUMFAK, "
                            "PARTIA) values (?, 'Z1', 5, ?, ?, ?, ?, 0, ?, '', 'P-' || ?)"),
             {day(), asort, ilosc, sztuki, cena, status, asort});
    }
    // One row of the balance procedures, read from the columns IZ, IW, I_ and WSK.
    struct Balance {
        double iz, iw, i_;
        int wsk;
    };
    // Keys the rows by ASORT. A later row with the same ASORT overwrites the earlier one, so
    // size() counts distinct assortments.
    std::map<QString, Balance> balance(const QString& sql, const fb::Params& p) {
        std::map<QString, Balance> out;
        DataSet ds = q.Open(sql, p);
        for (; !ds.eof(); ds.next())
            out[ds.str(QStringLiteral("ASORT"))] = {
                ds.number(QStringLiteral("IZ")), ds.number(QStringLiteral("IW")),
                ds.number(QStringLiteral("I_")), static_cast<int>(ds.integer(QStringLiteral("WSK")))};
        return out;
    }
};

TEST_F(OrderProceduresTest, OrderBalance) {
    orderLine(1, QStringLiteral("S1"), 10, 0);   // price 0: every weighing of S1 counts
    orderLine(2, QStringLiteral("S2"), 5, 12.5); // priced: only weighings at that price
    weighed(QStringLiteral("S1"), 3, 10);
    weighed(QStringLiteral("S1"), 2, 11);
    weighed(QStringLiteral("S2"), 2, 12.5);
    weighed(QStringLiteral("S2"), 1, 9);
    weighed(QStringLiteral("S3"), 4, 7);     // not ordered
    weighed(QStringLiteral("S3"), 1, 7, -9); // cancelled
    exec(QStringLiteral(
             "insert into KARTAS%1 (ASORT, NAZWA, JM, MAG, SEKTOR, LP_SEKTOR) values ('S1', 'Schab', 'kg', "
             "'M01', 4, 2)")
             .arg(y()));

    // S1 has price 0, so both weighings count: IW 3+2 = 5 and I_ 10-5 = 5. S2 is priced at 12.5,
    // so only the 2 kg at that price counts, giving I_ 5-2 = 3. S3 was never ordered: IZ is 0 and
    // only the uncancelled 4 counts, so I_ = -4.
    auto b = balance(QStringLiteral("select * from PBL_DAJ_ZAM0_%1('Z1', 5, ?)").arg(y()), {day()});
    ASSERT_EQ(b.size(), 3u);
    EXPECT_DOUBLE_EQ(b[QStringLiteral("S1")].iw, 5);
    EXPECT_DOUBLE_EQ(b[QStringLiteral("S1")].i_, 5);
    EXPECT_DOUBLE_EQ(b[QStringLiteral("S2")].iw, 2);
    EXPECT_DOUBLE_EQ(b[QStringLiteral("S2")].i_, 3);
    EXPECT_DOUBLE_EQ(b[QStringLiteral("S3")].iz, 0);
    EXPECT_DOUBLE_EQ(b[QStringLiteral("S3")].i_, -4);
    EXPECT_EQ(b[QStringLiteral("S1")].wsk, 0);
    // ZAM1 adds the card fields: NAZWA and MAGWYD come from the KARTAS row inserted above, and
    // PARTIA comes from the weighing.
    DataSet card = q.Open(
        QStringLiteral("select * from PBL_DAJ_ZAM1_%1('Z1', 5, ?) where asort = 'S1'").arg(y()), {day()});
    ASSERT_FALSE(card.isEmpty());
    EXPECT_EQ(card.str(QStringLiteral("NAZWA")), QStringLiteral("Schab"));
    EXPECT_EQ(card.str(QStringLiteral("MAGWYD")), QStringLiteral("M01"));
    EXPECT_EQ(card.str(QStringLiteral("PARTIA")), QStringLiteral("P-S1"));

    // The balance of one assortment that the order lacks: its weighings, flagged 2.
    auto one = balance(QStringLiteral("select * from PWM_BILANS_Z_W2('Z1', 5, ?, 'S3')"), {day()});
    // With an assortment named, only that row comes back. An assortment absent from the order gets
    // WSK 2.
    ASSERT_EQ(one.size(), 1u);
    EXPECT_DOUBLE_EQ(one[QStringLiteral("S3")].i_, -4);
    EXPECT_EQ(one[QStringLiteral("S3")].wsk, 2);
    // An empty assortment argument returns the full balance of three rows.
    EXPECT_EQ(balance(QStringLiteral("select * from PWM_BILANS_Z_W2('Z1', 5, ?, '')"), {day()}).size(), 3u);

    // Net weight: pieces times the conversion factor where the card has one.
    exec(QStringLiteral(
             "insert into KARTAS%1 (ASORT, NAZWA, JM, PRZELICZ) values ('S2', 'Kiełbasa', 'szt', 2)")
             .arg(y()));
    // The expected 16 is written as three terms; the middle one multiplies by 2, the PRZELICZ of
    // S2's card.
    EXPECT_DOUBLE_EQ(q.ReadFloat(QStringLiteral("SUMA"),
                                 QStringLiteral("select suma from PBL_SUMA_KG_%1('Z1', ?, 5)").arg(y()), -1,
                                 {day()}),
                     5 + 3 * 2 + 5);
    DataSet m = q.Open(QStringLiteral("select * from PBL_SUMA_KG_M%1('')").arg(y()));
    ASSERT_EQ(m.recordCount(), 1);
    // Only the total of the three sums is checked, and it must be 0.
    EXPECT_DOUBLE_EQ(m.number(QStringLiteral("SUMAKG")) + m.number(QStringLiteral("SUMAWART")) +
                         m.number(QStringLiteral("SUMASZT")),
                     0);
}

TEST_F(OrderProceduresTest, DispatchListRowIsCreatedOnce) {
    orderLine(1, QStringLiteral("S1"), 10, 0);
    weighed(QStringLiteral("S1"), 3, 10, 0, 2);
    exec(QStringLiteral("insert into KARTOD (KOD, NAZWA, TRASA_LOG) values (5, 'Odbiorca', 7)"));
    const QString call = QStringLiteral("execute procedure PBL_PISZ_DY_ZAM('Z1', 'M01', 'S1', ?, 5, 1)");
    // The first call builds the dispatch row from the 3 kg / 2 pieces weighed so far.
    exec(call, {day()});
    weighed(QStringLiteral("S1"), 4, 10, 0, 1);
    exec(call, {day()});
    // The second call, made after another 4 kg / 1 piece, updated the same row instead of adding
    // one. It now holds 3+4 = 7 kg and 2+1 = 3 pieces.
    ASSERT_EQ(count(QStringLiteral("DYSPONENT")), 1);
    DataSet d = q.Open(QStringLiteral("select * from DYSPONENT"));
    EXPECT_DOUBLE_EQ(d.number(QStringLiteral("ILOSC_WYD")), 7);
    EXPECT_EQ(d.integer(QStringLiteral("SZT_WYD")), 3);
    // TRASA is copied from the recipient card's TRASA_LOG.
    EXPECT_EQ(d.integer(QStringLiteral("TRASA")), 7);
    EXPECT_EQ(d.integer(QStringLiteral("STATUS")), 1);
    EXPECT_EQ(d.integer(QStringLiteral("WSK")), 1);
    EXPECT_GT(d.integer(QStringLiteral("NR_PACZKI")), 0);
    EXPECT_TRUE(d.isNull(QStringLiteral("GODZ_K")));
    // Closing the document stamps GODZ_K on the existing row and creates no new one.
    exec(QStringLiteral("execute procedure PWR_CLOSE_DOK('Z1', 'OP', 5, ?, 'M01', 2)"), {day()});
    d = q.Open(QStringLiteral("select * from DYSPONENT"));
    EXPECT_FALSE(d.isNull(QStringLiteral("GODZ_K")));
    EXPECT_EQ(count(QStringLiteral("DYSPONENT")), 1);
}

TEST_F(OrderProceduresTest, CarcassReceiptRowsSplitTheTattooNumbers) {
    // The tattoo numbers go in out of order, so the expected rows below prove that the procedure
    // sorts them.
    for (const char* t : {"105", "101", "104", "102", "103"})
        exec(QStringLiteral(
                 "insert into WAZENIA (DATA, NR_TERM, NR_TATU, ILOSC, KLASAE, STANOWISKO) values (?, 3, "
                 "?, 80, 'E', 'SW01')"),
             {day(), QString::fromLatin1(t)});
    DataSet ds = rows(QStringLiteral("select * from PWR_RP01('SW01', ?)"), {day()});
    // Five sorted numbers split into two columns: 101..103 on the left, 104 and 105 on the right,
    // with the third right cell empty.
    ASSERT_EQ(ds.recordCount(), 3);
    const QStringList left = {QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103")};
    const QStringList right = {QStringLiteral("104"), QStringLiteral("105"), QString()};
    for (int i = 0; i < 3; ++i, ds.next()) {
        EXPECT_EQ(ds.integer(QStringLiteral("WSK")), 0);
        EXPECT_EQ(ds.str(QStringLiteral("NR_TATU1")), left[i]);
        EXPECT_EQ(ds.str(QStringLiteral("NR_TATU2")), right[i]);
        // LP2 is the position of the right-hand number in the sorted list (4, 5), and 0 where the
        // cell is empty.
        EXPECT_EQ(ds.integer(QStringLiteral("LP2")), i < 2 ? 4 + i : 0);
    }
}

// The card of a station lists that station's weighings only (its footer counts the same rows).
TEST_F(OrderProceduresTest, CarcassReceiptListsTheWeighingsOfItsStation) {
    const auto weigh = [&](const QString& station, int kind, const QString& tatu, double kg) {
        exec(QStringLiteral(
                 "insert into WAZENIA (DATA, NR_TERM, NR_TATU, ILOSC, KLASAE, STANOWISKO) values (?, ?, ?, "
                 "?, 'U', ?)"),
             {day(), kind, tatu, kg, station});
    };
    weigh(QStringLiteral("SW01"), 3, QStringLiteral("201"), 81);
    weigh(QStringLiteral("SW01"), 3, QStringLiteral("202"), 82);
    weigh(QStringLiteral("SW01"), 3, QStringLiteral("204"), 84);
    weigh(QStringLiteral("SW02"), 3, QStringLiteral("203"), 83);
    weigh(QStringLiteral("SW01"), 2, QStringLiteral("B1"), 60);
    weigh(QStringLiteral("SW02"), 2, QStringLiteral("B1"), 61);
    // Only SW01 rows appear. Its three kind-3 numbers split as 201/204 and 202/, so the left
    // column takes the extra one. Its kind-2 weighing comes out as a WSK 1 row with its 60 kg in
    // ILOSC5, and kind-3 rows carry 0 there.
    DataSet ds = rows(QStringLiteral("select * from PWR_RP01('SW01', ?) order by wsk, id"), {day()});
    QStringList got;
    for (; !ds.eof(); ds.next())
        got << QStringLiteral("%1:%2/%3:%4")
                   .arg(ds.integer(QStringLiteral("WSK")))
                   .arg(ds.str(QStringLiteral("NR_TATU1")), ds.str(QStringLiteral("NR_TATU2")))
                   .arg(ds.number(QStringLiteral("ILOSC5")));
    EXPECT_EQ(got, (QStringList{QStringLiteral("0:201/204:0"), QStringLiteral("0:202/:0"),
                                QStringLiteral("1:B1/:60")}));
}

// Two workplaces with one station key: each connection builds and reads its own work rows, also
// while the other one's change of them is not yet committed.
TEST_F(OrderProceduresTest, CarcassReceiptWorkRowsBelongToTheConnection) {
    exec(QStringLiteral(
             "insert into WAZENIA (DATA, NR_TERM, NR_TATU, ILOSC, KLASAE, STANOWISKO) values (?, 3, '301', "
             "90, 'E', 'SW01')"),
         {day()});
    // The same station weighs on the next day, so each connection's card below has exactly one
    // number to show.
    exec(QStringLiteral(
             "insert into WAZENIA (DATA, NR_TERM, NR_TATU, ILOSC, KLASAE, STANOWISKO) values (?, 3, '302', "
             "91, 'E', 'SW01')"),
         {day(1)});
    const QString card = QStringLiteral("select * from PWR_RP01('SW01', ?)");
    ASSERT_EQ(rows(card, {day()}).recordCount(), 1); // this workplace's rows, committed
    Tdm other;
    ASSERT_TRUE(other.connectWith(db->options())) << other.LastError.toStdString();
    // The other connection's transaction stays open, so the work rows its card writes remain
    // uncommitted while q reads.
    other.StartSQLA(); // the other workplace builds its card and has not committed yet
    // OpenWrite is used because the card procedure writes work rows and so needs a writable
    // transaction.
    const std::optional<DataSet> theirs = other.OpenWrite(card, {day(1)});
    ASSERT_TRUE(theirs.has_value()) << other.LastError.toStdString();
    ASSERT_EQ(theirs->recordCount(), 1);
    EXPECT_EQ(theirs->str(QStringLiteral("NR_TATU1")), QStringLiteral("302"));
    // This bounds how long q may wait on locks held by the other connection, so shared work rows
    // would surface as a failure instead of a hang.
    q.LockTimeoutSec = 2;
    const std::optional<DataSet> mine = q.OpenWrite(card, {day()});
    ASSERT_TRUE(mine.has_value()) << q.LastError.toStdString();
    ASSERT_EQ(mine->recordCount(), 1);
    EXPECT_EQ(mine->str(QStringLiteral("NR_TATU1")), QStringLiteral("301"));
    EXPECT_TRUE(other.EndSQLA(true)) << other.LastError.toStdString();
    // After the other side commits, q still reads only its own 301.
    DataSet again = rows(card, {day()});
    ASSERT_EQ(again.recordCount(), 1);
    EXPECT_EQ(again.str(QStringLiteral("NR_TATU1")), QStringLiteral("301"));
    other.disconnect();
}

TEST_F(OrderProceduresTest, RepairRunIsIdempotent) {
    // A weighing with NR_PACZKI 0 and NUMFAK 'MM/7', matching the MAGA row inserted next.
    exec(QStringLiteral("insert into WAZENIA (DATA, NR_TERM, KOD, NUMFAK, NR_PACZKI, ILOSC) values (?, 1, 0, "
                        "'MM/7', 0, 5)"),
         {day()});
    exec(QStringLiteral(
             "insert into MAGA%1 (ROKMC, MAGAZYN, ASORT, TYPM, ROBR, ILOSC, WARTOSC, DATA_DWP, FANO, NUMFAK, "
             "NR_PACZKI, KIERUNEK, RODZ_DOK) values (?, 'M01', 'A1', 1, 2, 5, 50, ?, 0, 'MM/7', 0, 'M02', "
             "'MM')")
             .arg(y()),
         {monthKey(day()), day()});
    exec(QStringLiteral("execute procedure PWR_RET1"));
    // The repair appends the day as MMdd, so on 3 January the number becomes "MM/70103".
    const QString number = QStringLiteral("MM/7") + day().toString(QStringLiteral("MMdd"));
    const int package =
        q.ReadInteger(QStringLiteral("NR_PACZKI"), QStringLiteral("select nr_paczki from wazenia"), 0);
    EXPECT_GT(package, 0);
    EXPECT_EQ(q.ReadString(QStringLiteral("NUMFAK"), QStringLiteral("select numfak from wazenia")), number);
    EXPECT_EQ(q.ReadString(QStringLiteral("NUMFAK"), QStringLiteral("select numfak from maga%1").arg(y())),
              number);
    ASSERT_EQ(count(QStringLiteral("REJMAG")), 1);
    EXPECT_DOUBLE_EQ(q.ReadFloat(QStringLiteral("ILOSC"),
                                 QStringLiteral("select ilosc from rejmag where nr_paczki = ?"), 0,
                                 {package}),
                     5);
    // The second run must neither append the date again, nor change the package, nor add a REJMAG
    // row.
    exec(QStringLiteral("execute procedure PWR_RET1"));
    EXPECT_EQ(q.ReadString(QStringLiteral("NUMFAK"), QStringLiteral("select numfak from wazenia")), number);
    EXPECT_EQ(q.ReadInteger(QStringLiteral("NR_PACZKI"), QStringLiteral("select nr_paczki from wazenia"), 0),
              package);
    EXPECT_EQ(count(QStringLiteral("REJMAG")), 1);
}

} // namespace
