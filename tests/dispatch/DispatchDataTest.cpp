// The dispatch data module on the demo plant's dispatch day: routes, orders, order lines, prices,
// the dispatch save with its checks, and the reversal.
#include "dispatch/DispatchFixture.h"

#include "core/Records.h"
#include "core/State.h"
#include "dispatch/DispatchData.h"
#include "ops/Weighing.h"
#include "tools/demo/DemoPlant.h"

using namespace wg;

namespace {

// Fixture for the single-connection dispatch tests. It adds two lookups on top of the shared
// dispatch database.
class DispatchData : public test::DispatchDbTest {
protected:
    // Reads the customer's `nrceny` from `kartod`. `text()` trims it, so the size check below sees
    // only its real characters.
    QString category(int kod) {
        return text(QStringLiteral("select nrceny from kartod where kod=%1").arg(kod));
    }
    // Counts history rows in `wr_hst` whose `opis` contains the fragment. Firebird's `CONTAINING`
    // matches regardless of case.
    int hist(const QString& fragment) {
        return count(QStringLiteral("wr_hst"), "opis containing '" + fragment + "'");
    }
};

TEST_F(DispatchData, RoutesOrdersAndTheLinesOfTheTourOrder) {
    TdmWD wd(q, stn);
    wd.OpenTrasy(test::kDispatchDay);
    ASSERT_FALSE(wd.trasy().isEmpty());
    // Every order of the day at the cold store is listed under its route, the cancelled one never.
    const Order tour = tourOrder();
    QStringList listed;
    int tourRoute = -1;
    // For each route row, `selectTrasa` must make that route current and load its orders into
    // `zamow()`. The inner loop walks those orders and notes the tour order's route index.
    for (int r = 0; r < wd.trasy().recordCount(); ++r) {
        wd.selectTrasa(r);
        EXPECT_EQ(wd.route(), int(wd.trasy().integer(QStringLiteral("TRASA"))));
        QList<int> codes;
        for (int z = 0; z < wd.zamow().recordCount(); ++z) {
            wd.selectZamow(z);
            listed << wd.zamow().str(QStringLiteral("NR_ZAMOW"));
            codes << int(wd.zamow().integer(QStringLiteral("KOD")));
            if (listed.last() == tour.nr) tourRoute = r;
        }
        // Within one route the customer codes must be non-decreasing.
        EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end())) << "orders by customer";
    }
    // The listed total must match the day's orders at warehouse 01 that are not status 9. The next
    // check proves one such cancelled order exists, so its exclusion is really tested.
    EXPECT_EQ(listed.size(), count("dysponent", "data='20.05.2024' and magazyn='01' and status<>9"));
    EXPECT_EQ(count("dysponent", "data='20.05.2024' and status=9"), 1);
    ASSERT_GE(tourRoute, 0);

    // The remembered route stays current when the routes are opened again; the header note.
    wd.selectTrasa(tourRoute);
    // Reopening the routes after selecting the tour route must leave `trasaRow()` on that same
    // index rather than resetting it.
    wd.OpenTrasy(test::kDispatchDay);
    EXPECT_EQ(wd.trasaRow(), tourRoute);
    // The loop stops with the tour order selected, so `orderNote()` reads that order's header
    // note, trailing space included.
    for (int z = 0; z < wd.zamow().recordCount(); ++z) {
        wd.selectZamow(z);
        if (wd.zamow().str(QStringLiteral("NR_ZAMOW")) == tour.nr) break;
    }
    EXPECT_EQ(wd.orderNote(), QStringLiteral("Dostawa do 6:00 "));

    // The lines in picking sequence, the cursor on the first line with a note.
    TRekWaga& rw = stn.RekWaga;
    InitRW(rw, test::kDispatchDay, stn);
    rw.NR_ZAMOW = tour.nr;
    rw.KOD = tour.kod;
    // With `true` the lines come in the order W101 W103 W104 W112 D407. `noteRow()` gives 2, the
    // zero-based row of W104, the first line with a note.
    wd.OpenWaga(true);
    QStringList asorts;
    for (int r = 0; r < wd.waga().recordCount(); ++r) {
        wd.selectWaga(r);
        asorts << wd.line().asort;
    }
    EXPECT_EQ(asorts.join(u' '), QStringLiteral("W101 W103 W104 W112 D407"));
    EXPECT_EQ(wd.noteRow(), 2);
    // Reopening leaves the current line at the note row, so `line()` is W104 with its note and 6
    // kg ordered.
    wd.OpenWaga(true);
    EXPECT_EQ(wd.line().asort, QStringLiteral("W104"));
    EXPECT_EQ(wd.line().info1, QStringLiteral("Krojone w plastry"));
    EXPECT_EQ(wd.line().zamKg, 6);
    // Nothing is weighed yet, so all five lines count as unweighed and `wazenia()` is empty.
    EXPECT_EQ(wd.unweighedLines(), 5);
    EXPECT_TRUE(wd.wazenia().isEmpty());
    EXPECT_TRUE(
        localLog().contains(QStringLiteral("Edycja  20.05.2024 kod: %1 zam.%2").arg(tour.kod).arg(tour.nr)));
    // With `false` the first row is D407, a different line order from the one above.
    wd.OpenWaga(false);
    wd.selectWaga(0);
    EXPECT_EQ(wd.line().asort, QStringLiteral("D407"));
    // The piece line: its ordered pieces.
    ASSERT_TRUE(wd.locateLine(QStringLiteral("D407")));
    EXPECT_EQ(wd.line().zSzt, 20);
}

TEST_F(DispatchData, PricesFromTheOrderFromThePriceListOrNone) {
    const Order tour = tourOrder();
    const Order plain = orderOf(trade::demo::kCustomerWithoutCategory);
    TdmWD wd(q, stn);
    const QString cat = category(tour.kod);
    // The category must have two characters, because the price-list case uses only its first one.
    ASSERT_EQ(cat.size(), 2);
    // Builds the expected price by calling the price procedure directly with the same customer,
    // category and assortment, and warehouse 01.
    const auto list = [&](int kod, const QString& c, const QString& asort) {
        return num(
            QStringLiteral("select cena from p_cennik2024(%1, '20.05.2024', '30.12.1899', '%2', '%3', '01')")
                .arg(kod)
                .arg(c, asort));
    };
    const double upust = num(QStringLiteral("select upust from kartod where kod=%1").arg(tour.kod));
    struct Case {
        Order o;
        QString asort, category;
        double cena, upust;
    } cases[] = {
        // The price agreed in the order, without the customer's discount.
        {tour, "W101", cat, num("select cena from zamsprz where nr_zamow='" + tour.nr + "' and asort='W101'"),
         0},
        // The price list of the category's first character, with the customer's discount.
        {tour, "W103", cat, list(tour.kod, cat.left(1), "W103"), upust},
        // Nothing prices these goods.
        {tour, "W112", cat, 0, upust},
        // A customer without a category: the price list's default.
        {plain, "W102", QString(), list(plain.kod, QString(), "W102"), 0},
    };
    // Each case fills a fresh record with quantity 1 and the case's category, then compares the
    // resulting `CENA` and `UPUST`.
    for (const Case& c : cases) {
        fill(stn, c.o, c.asort, 1);
        wd.priceCategory = c.category;
        wd.UstalCene();
        // Every expected price except W112's must be positive, so a `CENA` of 0 cannot match by
        // accident. W112 is the one case meant to end at 0.
        EXPECT_GT(c.asort == QLatin1String("W112") ? 1 : c.cena, 0) << c.asort.toStdString();
        EXPECT_DOUBLE_EQ(stn.RekWaga.CENA, c.cena) << c.asort.toStdString();
        EXPECT_DOUBLE_EQ(stn.RekWaga.UPUST, c.upust) << c.asort.toStdString();
    }
    // Only the unpriced W112 writes a history line, and it names the assortment.
    EXPECT_EQ(hist(QStringLiteral("nieustalona cena")), 1);
    EXPECT_EQ(hist(QStringLiteral("Asort: W112")), 1);

    // A price list that fails keeps the price the record had, and says why in the history.
    fill(stn, tour, "W103", 1);
    // `CENA` is preset to 7.5 so the check below can see it survive the failed lookup.
    stn.RekWaga.CENA = 7.5;
    stn.DataDok = QDate(2025, 5, 20); // no price procedure of that year
    wd.UstalCene();
    EXPECT_EQ(stn.RekWaga.CENA, 7.5);
    // The failure leaves exactly one history line beginning with the procedure's prefix.
    EXPECT_EQ(hist(QStringLiteral("Ustalcene: ")), 1);
}

TEST_F(DispatchData, SaveStoresTheWeighingAndReturnsItsOwnKey) {
    const Order tour = tourOrder();
    TdmWD wd(q, stn);
    wd.priceCategory = category(tour.kod);
    // The batch "140W103" is given so the stored `PARTIA` can be compared.
    fill(stn, tour, "W103", 12.34, "140W103");
    stn.RekWaga.MAGWYD = QStringLiteral("01");
    wd.UstalCene();
    const double cena = stn.RekWaga.CENA;
    WydSaveOptions o;
    o.magWyd = QStringLiteral("03"); // the row carries the assortment's issuing warehouse
    const SaveResult r = wd.ZapisWagaWyd(o);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The save may switch `MAGAZYN` to the issuing warehouse while writing. Afterwards the record
    // must hold the station's 01 again.
    EXPECT_EQ(stn.RekWaga.MAGAZYN, QStringLiteral("01")) << "the station's warehouse again";
    const DataSet row = q.Open(QStringLiteral("select * from wazenia where klucz=?"), {r.klucz});
    ASSERT_FALSE(row.isEmpty());
    EXPECT_EQ(row.integer("KOD"), tour.kod);
    EXPECT_EQ(row.integer("TRASA"), tour.route);
    EXPECT_EQ(row.str("MAGAZYN"), "03");
    EXPECT_EQ(row.str("NR_ZAMOW"), tour.nr);
    EXPECT_EQ(row.str("ASORT"), "W103");
    EXPECT_DOUBLE_EQ(row.number("ILOSC"), 12.34);
    EXPECT_DOUBLE_EQ(row.number("CENA"), cena);
    EXPECT_EQ(row.integer("STATUS"), 3);
    EXPECT_EQ(row.str("STANOWISKO"), "SW05");
    EXPECT_EQ(row.integer("NR_TERM"), 0);
    // The two packaging codes of the stored row must be equal.
    EXPECT_EQ(row.str("KOD_OP"), row.str("KOD_POJ"));
    EXPECT_EQ(row.str("PARTIA"), "140W103");
    // One row, nothing else changed: no read-back, no overwrite.
    EXPECT_EQ(count("wazenia", "data='20.05.2024'"), 1);
    // The procedure's sum equals the single saved quantity, 12.34.
    EXPECT_DOUBLE_EQ(num("select suma from pbl_suma_kg_2024('" + tour.nr + "', '20.05.2024', " +
                         QString::number(tour.kod) + ")"),
                     12.34);
}

TEST_F(DispatchData, AHandDocumentIsNumberedWithItsHeaderOrNotAtAll) {
    const Order plain = orderOf(trade::demo::kCustomerWithoutCategory);
    TdmWD wd(q, stn);
    fill(stn, plain, "W102", 3.5);
    // With no order number, the hand-document save has to number the document itself.
    stn.RekWaga.NR_ZAMOW.clear();
    WydSaveOptions o;
    o.handDocument = true;
    o.magWyd = QStringLiteral("01");
    // Sums the RZ document counters, so any step that stayed behind after a failed save would show
    // as a non-zero value.
    const QString counters = QStringLiteral("select sum(licznik) from licznikdok where rdok='RZ'");

    // The header's procedure fails: neither the weighing, nor the header, nor the counter step stay.
    exec("create exception E_TEST 'naglowek odrzucony'");
    // Makes every insert into `dysponent` raise `E_TEST`, so the header step of the save fails.
    exec("create trigger T_TEST_DYSP for dysponent before insert as begin exception E_TEST; end");
    SaveResult r = wd.ZapisWagaWyd(o);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("naglowek odrzucony"))) << r.error.toStdString();
    // The record's order number stays empty, so no number drawn in the failed attempt leaks to the
    // station.
    EXPECT_TRUE(stn.RekWaga.NR_ZAMOW.isEmpty());
    EXPECT_EQ(count("wazenia", "data='20.05.2024'"), 0);
    EXPECT_EQ(num(counters), 0);
    // The header trigger is dropped so the next case fails only at commit.
    exec("drop trigger T_TEST_DYSP");

    // The commit fails: nothing stays either.
    exec("create trigger T_TEST_MARK for wazenia after insert as begin "
         "rdb$set_context('USER_TRANSACTION', 'WAZENIE', '1'); end");
    exec("create trigger T_TEST_COMMIT on transaction commit as begin "
         "if (rdb$get_context('USER_TRANSACTION', 'WAZENIE') = '1') then exception E_TEST 'commit "
         "odrzucony'; end");
    r = wd.ZapisWagaWyd(o);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("commit odrzucony"))) << r.error.toStdString();
    EXPECT_TRUE(stn.RekWaga.NR_ZAMOW.isEmpty());
    EXPECT_EQ(count("wazenia", "data='20.05.2024'"), 0);
    EXPECT_EQ(count("dysponent", "nr_zamow starting with 'RZ/'"), 0);
    EXPECT_EQ(num(counters), 0);
    // Dropping the commit trigger lets the third save go through.
    exec("drop trigger T_TEST_COMMIT");

    // Whole: the number, the weighing and the header (the station's warehouse) together.
    r = wd.ZapisWagaWyd(o);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The first whole save draws the first RZ number. The record now carries it, and one weighing
    // plus one header row in warehouse 01 share it.
    EXPECT_EQ(r.number, QStringLiteral("RZ/2405010001"));
    EXPECT_EQ(stn.RekWaga.NR_ZAMOW, r.number);
    EXPECT_EQ(count("wazenia", "nr_zamow='RZ/2405010001' and ilosc=3.5"), 1);
    EXPECT_EQ(count("dysponent", "nr_zamow='RZ/2405010001' and magazyn='01' and ilosc_wyd=3.5"), 1);
    EXPECT_EQ(num(counters), 1);
    // The next weighing of the document keeps its number.
    stn.RekWaga.ILOSC = 1.5;
    r = wd.ZapisWagaWyd(o);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(count("wazenia", "nr_zamow='RZ/2405010001'"), 2);
    EXPECT_EQ(num(counters), 1);
}

TEST_F(DispatchData, AnOrderGoneOrClosedElsewhereTakesNoWeighing) {
    const Order tour = tourOrder();
    TdmWD wd(q, stn);
    const QString where = " where nr_zamow='" + tour.nr + "' and data='20.05.2024'";
    struct Case {
        QString change, said;
    } cases[] = {
        {"update dysponent set status=3" + where, "zamknięte na innym stanowisku"},
        {"update dysponent set status=4" + where, "zafakturowane"},
        {"update dysponent set status=9" + where, "anulowane"},
        {"delete from dysponent" + where, "nie ma już w bazie"},
    };
    // The changes pile up: status 3, then 4, then 9, then the row is deleted. Each case must
    // refuse the save with its own message and write no weighing.
    for (const Case& c : cases) {
        exec(c.change);
        fill(stn, tour, "W101", 2);
        const SaveResult r = wd.ZapisWagaWyd({});
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(c.said)) << r.error.toStdString();
        EXPECT_EQ(count("wazenia", "data='20.05.2024'"), 0);
    }
}

TEST_F(DispatchData, AReversalWorksOnItsOwnRecordAndReversesARowOnce) {
    const Order tour = tourOrder();
    TdmWD wd(q, stn);
    fill(stn, tour, "W101", 5);
    const SaveResult first = wd.ZapisWagaWyd({});
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    // The same quantity by another station into the same order.
    StationContext other;
    setUpStation(other, QStringLiteral("SW06"));
    {
        TdmWD wd2(q, other);
        InitRW(other.RekWaga, test::kDispatchDay, other);
        other.RekWaga.KOD = tour.kod;
        other.RekWaga.NR_ZAMOW = tour.nr;
        other.RekWaga.ASORT = "W101";
        other.RekWaga.ILOSC = 5;
        ASSERT_TRUE(wd2.ZapisWagaWyd({}).ok);
    }
    // The weighing being entered now: another assortment from another warehouse.
    fill(stn, tour, "D407", 20);
    stn.RekWaga.MAGWYD = "02";
    stn.RekWaga.MAGAZYN = "01";

    ASSERT_TRUE(wd.StornoAllowed(first.klucz));
    const SaveResult r = wd.Stornuj(first.klucz);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(stn.RekWaga.ASORT, "D407");
    EXPECT_EQ(stn.RekWaga.ILOSC, 20);
    const DataSet rev = q.Open(QStringLiteral("select * from wazenia where klucz=?"), {r.klucz});
    ASSERT_FALSE(rev.isEmpty());
    EXPECT_EQ(rev.number("ILOSC"), -5);
    EXPECT_EQ(rev.str("ASORT"), "W101");
    // The reversal row takes its warehouse from the reversed row. It does not take it from the
    // current record's 02.
    EXPECT_EQ(rev.str("MAGAZYN"), "01") << "the reversed row's warehouse";
    EXPECT_EQ(rev.str("STANOWISKO"), "SW05");
    // The history line names the order, the assortment and the quantity with three decimals.
    EXPECT_EQ(hist(QStringLiteral("STORNO: ") + tour.nr + QStringLiteral(" asort:W101 5.000")), 1);

    // Reversed once: not again, although another station weighed the same quantity.
    EXPECT_FALSE(wd.StornoAllowed(first.klucz));
    EXPECT_EQ(wd.Stornuj(first.klucz).error, QStringLiteral("Storno niedozwolone"));
    EXPECT_FALSE(wd.StornoAllowed(r.klucz)) << "a reversal is not reversed";
    EXPECT_EQ(count("wazenia", "ilosc<0"), 1);
    EXPECT_EQ(hist(QStringLiteral("STORNO: ")), 1);

    // A reversal that is not saved leaves no history line.
    const qint64 second = q.ReadInteger("KLUCZ", "select klucz from wazenia where stanowisko='SW06'", 0);
    exec("create exception E_TEST 'storno odrzucone'");
    // Rejects any insert with a negative quantity, so the reversal's row cannot be stored.
    exec("create trigger T_TEST_NEG for wazenia before insert as begin "
         "if (new.ilosc < 0) then exception E_TEST; end");
    const SaveResult failed = wd.Stornuj(second);
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.error.contains(QStringLiteral("storno odrzucone")));
    // The history count stays at 1, so the history line is written only for a reversal that was
    // stored.
    EXPECT_EQ(hist(QStringLiteral("STORNO: ")), 1);
    EXPECT_EQ(count("wazenia", "ilosc<0"), 1);
}

TEST_F(DispatchData, AScannedPackageIsTakenOnceUntilReversed) {
    const Order tour = tourOrder();
    TdmWD wd(q, stn);
    const QString code = QStringLiteral("2310400052506");
    fill(stn, tour, "W104", 5.25);
    stn.RekWaga.EAN = code;
    const SaveResult first = wd.ZapisWagaWyd({});
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    // Saving the same record again with the same EAN is refused, and only one row carries the
    // code.
    const SaveResult again = wd.ZapisWagaWyd({});
    EXPECT_FALSE(again.ok);
    EXPECT_TRUE(again.error.contains(QStringLiteral("był już zeskanowany"))) << again.error.toStdString();
    EXPECT_EQ(count("wazenia", "ean='" + code + "'"), 1);
    // Reversed, the package may come again.
    ASSERT_TRUE(wd.Stornuj(first.klucz).ok);
    EXPECT_TRUE(wd.ZapisWagaWyd({}).ok);
    // The sum is 5.25 − 5.25 + 5.25. The reversal row carries the EAN and cancels the first save,
    // leaving the second.
    EXPECT_EQ(num("select sum(ilosc) from wazenia where ean='" + code + "'"), 5.25);
}

} // namespace
