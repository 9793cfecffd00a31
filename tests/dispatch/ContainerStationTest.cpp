// Containers at the dispatch station on the demo plant's dispatch day, weighed from the scale
// simulator: the day's consecutive container EANs, each goods row with its own container's EAN
// and kind, choosing and scanning containers, an order in progress continued or given a new
// container, the container labels written to PDF and read back (zbar, poppler), the closing's
// container rows written once, and a save refused when no container number can be drawn.
#include "dispatch/ScaleStation.h"

#include "labels/LabelTools.h"
#include "core/State.h"
#include "labels/Content.h"

#include <QFile>

using namespace wg;

namespace {

class ContainerStation : public test::DispatchStationTest {
protected:
    // The station in container mode `mode` with automatic labels, each label written to a PDF of
    // its own; questions answered from `answers` (No when none is left).
    void start(int mode) {
        stn.par.MWDPOJEM = mode;
        stn.par.DRETYAUTO = true;
        stn.par.PARAMETY = QStringLiteral("15;12;13,2");
        open();
        station->ask = [this](const QString& text, const QString&) {
            asked << text;
            return !answers.isEmpty() && answers.takeFirst();
        };
        station->labelSettings = [this] {
            labels::LabelSettings s = labels::labelSettingsFrom(stn.par, st().plant, 0, folder);
            s.pdfPath = QDir(folder).filePath(QStringLiteral("label-%1.pdf").arg(pdfs.size() + 1));
            pdfs << s.pdfPath;
            return s;
        };
    }
    // The barcode and the text (blanks collapsed) of the n-th label printed, from 1.
    QString barcode(int n) {
        const QStringList codes = test::decodeBarcodes(test::pdfToPng(pdfs.value(n - 1)));
        return codes.size() == 1 ? codes[0] : codes.join(u'|');
    }
    QString labelText(int n) { return test::pdfText(pdfs.value(n - 1)).simplified(); }
    // The order's goods rows in the order they were stored: asort, ean_poj, kod_poj, kod_op.
    QStringList goodsRows(const Order& o) {
        DataSet d = q.Open(QStringLiteral("select asort, ean_poj, kod_poj, kod_op from wazenia where nr_zamow=? "
                                          "and data=? and asort<>kod_poj order by klucz"),
                           {o.nr, test::kDispatchDay});
        QStringList rows;
        for (d.first(); !d.eof(); d.next())
            rows << QStringList{d.str("ASORT"), d.str("EAN_POJ"), d.str("KOD_POJ"), d.str("KOD_OP")}.join(u' ');
        return rows;
    }
    // The day's first container EAN (none is given on the demo plant's dispatch day yet).
    QString firstEanOfDay() {
        EXPECT_EQ(count("wazenia", "data='20.05.2024' and ean_poj<>''"), 0);
        return QStringLiteral("202405200001");
    }
    // Leaves the open document as a stopped station would: the order stays in progress.
    void leaveInProgress(const Order& o) {
        station->closeDefault();
        exec("update dysponent set status=2 where nr_zamow='" + o.nr + "' and data='20.05.2024'");
    }
    void selectWeighingOf(const QString& asort) {
        station->aSetWazeniaExecute();
        const DataSet& w = station->data().wazenia();
        const int col = w.rows().column("ASORT");
        for (int r = 0; r < w.recordCount(); ++r)
            if (w.rows().data[r][col].toString().trimmed() == asort) {
                station->selectWeighing(r);
                return;
            }
        ADD_FAILURE() << "no weighing of " << asort.toStdString();
    }

    QStringList asked, pdfs;
    QList<bool> answers;
};

TEST_F(ContainerStation, ModeOneGivesEachContainerTheDaysNextEanAndItsOwnKind) {
    start(1);
    openTour();
    const Order tour = tourOrder();
    EXPECT_TRUE(asked.isEmpty()) << "a new order continues no container";
    EXPECT_TRUE(station->panels().pojemVisible);
    QStringList kinds;
    for (const DispatchStation::ContainerKind& k : station->containerKinds())
        kinds << k.asort;
    kinds.sort();
    EXPECT_EQ(kinds, (QStringList{"E2", "H1", "PAL"}));

    // The first save starts container 1 of the chosen kind before the row is stored.
    const QString first = firstEanOfDay();
    station->chooseKind("E2");
    EXPECT_TRUE(station->container().isEmpty());
    ASSERT_TRUE(weigh("W101", 10.25)) << lastNotice().toStdString();
    const QString a = station->container();
    EXPECT_EQ(a, first);
    ASSERT_TRUE(weigh("W103", 6.4)) << lastNotice().toStdString();
    EXPECT_EQ(station->container(), a);
    EXPECT_EQ(station->containerCaption(), "Il. w pojemniku " + a);
    EXPECT_EQ(station->containerSum().trimmed(), "16.65");
    EXPECT_TRUE(pdfs.isEmpty()) << "no label before the container is left";

    // Ctrl+P: the next EAN of the day with the kind chosen now; the container left gets its label.
    station->chooseKind("H1");
    ASSERT_TRUE(station->key(Qt::Key_P, Qt::ControlModifier));
    const QString b = station->container();
    EXPECT_EQ(b, "202405200002");
    EXPECT_EQ(station->containerKind(), "H1");
    EXPECT_EQ(station->containerCaption(), "Il. w pojemniku " + b);
    ASSERT_EQ(pdfs.size(), 1);
    EXPECT_EQ(barcode(1), a + " 16.65");
    EXPECT_TRUE(labelText(1).contains("POJ.1")) << labelText(1).toStdString();
    EXPECT_TRUE(labelText(1).contains(" Netto: 16.65")) << labelText(1).toStdString();
    ASSERT_TRUE(weigh("W112", 7.95)) << lastNotice().toStdString();
    EXPECT_EQ(station->containerSum().trimmed(), "7.95");

    // "Wybór pojemnika" on a weighing of container 1: it is current again with its own kind, and
    // the next row goes into it as E2 (not the H1 of the newest container).
    selectWeighingOf("W103");
    ASSERT_TRUE(station->btnZmPojemClick());
    EXPECT_EQ(station->container(), a);
    EXPECT_EQ(station->containerKind(), "E2");
    EXPECT_EQ(station->containerSum().trimmed(), "16.65");
    ASSERT_TRUE(weigh("W101", 1.5)) << lastNotice().toStdString();
    EXPECT_EQ(goodsRows(tour), (QStringList{"W101 " + a + " E2 E2", "W103 " + a + " E2 E2",
                                            "W112 " + b + " H1 H1", "W101 " + a + " E2 E2"}));
    EXPECT_EQ(station->containers().eans, (QStringList{a, b}));
    int e2 = -1;
    for (const DispatchStation::ContainerKind& k : station->containerKinds())
        if (k.asort == "E2") e2 = k.count;
    EXPECT_EQ(e2, 1);

    // Ctrl+D: the label of the current weighing's container (the one just stored, in container 1).
    ASSERT_TRUE(station->key(Qt::Key_D, Qt::ControlModifier));
    ASSERT_EQ(pdfs.size(), 2);
    EXPECT_EQ(barcode(2), a + " 18.15");
    EXPECT_TRUE(labelText(2).contains("POJ.1")) << labelText(2).toStdString();
    EXPECT_TRUE(localLog().contains("Nowy pojemnik: " + b + " H1")) << localLog().toStdString();
}

TEST_F(ContainerStation, ScannedContainerLabelsOfThisOrderOnlyBecomeCurrent) {
    start(1);
    openTour();
    station->chooseKind("E2");
    ASSERT_TRUE(weigh("W101", 2));
    const QString a = station->container();
    ASSERT_TRUE(station->NewPojem());
    ASSERT_TRUE(weigh("W103", 3));
    const QString b = station->container();
    // A container of another order of the day, and a number nobody has given.
    const Order other = orderOf(int(num("select first 1 kod from dysponent where data='20.05.2024' and "
                                        "nr_zamow<>'" + tourOrder().nr + "' and status=0")));
    exec("insert into wazenia (data,kod,nr_zamow,asort,ilosc,ean_poj,kod_poj,kod_op,status,magazyn) values "
         "('20.05.2024'," + QString::number(other.kod) + ",'" + other.nr +
         "','W101',1,'202405200077','E2','E2',3,'01')");

    station->aSkanExecute();
    ASSERT_TRUE(station->panels().scanning);
    station->scan(a + " 2.00"); // the label's whole barcode
    EXPECT_EQ(station->container(), a);
    EXPECT_EQ(station->containerKind(), "E2");
    EXPECT_EQ(station->scanResult(), "Pojemnik " + a + " E2");
    station->scan(b);
    EXPECT_EQ(station->container(), b);

    const int rows = count("wazenia", "data='20.05.2024'");
    const QStringList refused{"202405200077", "202405200099 1.00"};
    const QStringList said{"Pojemnik 202405200077 należy do zamówienia " + other.nr,
                           "Nieznany pojemnik 202405200099"};
    for (int i = 0; i < refused.size(); ++i) {
        station->scan(refused[i]);
        EXPECT_EQ(station->scanResult(), said[i]);
        EXPECT_EQ(station->container(), b) << "a refused container is not taken";
    }
    EXPECT_EQ(count("wazenia", "data='20.05.2024'"), rows) << "a scanned container stores nothing";
}

TEST_F(ContainerStation, ModeThreeContinuesOrRenewsAndTheClosingWritesItsContainersOnce) {
    start(3);
    st().plant.MagBuf.clear(); // the completed order stays in the station's warehouse
    const Order tour = tourOrder();
    openTour();
    station->chooseKind("E2");
    ASSERT_TRUE(weigh("W101", 5));
    const QString a = station->container();
    leaveInProgress(tour);

    // Reopened in progress: "Czy nowy pojemnik" answered No continues the newest container.
    answers = {false};
    openTour();
    EXPECT_EQ(asked, QStringList{"Czy nowy pojemnik"});
    EXPECT_EQ(station->container(), a);
    EXPECT_EQ(station->containerKind(), "E2");
    EXPECT_EQ(station->containerSum().trimmed(), "5.00");
    ASSERT_TRUE(weigh("W103", 3));
    leaveInProgress(tour);

    // Answered Yes: no container is current; the next save starts one of the chosen kind.
    answers = {true};
    openTour();
    EXPECT_EQ(asked.size(), 2);
    EXPECT_TRUE(station->container().isEmpty());
    station->chooseKind("H1");
    ASSERT_TRUE(weigh("W112", 2));
    const QString b = station->container();
    EXPECT_EQ(b, "202405200002");
    EXPECT_EQ(goodsRows(tour),
              (QStringList{"W101 " + a + " E2 E2", "W103 " + a + " E2 E2", "W112 " + b + " H1 H1"}));
    EXPECT_TRUE(pdfs.isEmpty());

    // Closed complete: the counts come from the container EANs, one row per kind is written, and
    // the last container's label carries the order's end.
    ClosingOffer shown;
    station->closingWindow = [&](ClosingOffer& o) {
        shown = o;
        return int(kCloseCompleted);
    };
    station->key(Qt::Key_F11);
    ASSERT_FALSE(station->documentOpen()) << lastNotice().toStdString();
    QStringList counts;
    for (const ContainerCount& c : shown.containers)
        counts << c.asort + "=" + QString::number(c.ile);
    counts.sort();
    EXPECT_EQ(counts, (QStringList{"E2=1", "H1=1", "PAL=0"}));
    const QString where = "nr_zamow='" + tour.nr + "' and data='20.05.2024' and asort=kod_poj";
    const auto containerRows = [&] {
        QStringList r;
        DataSet d = q.Open("select asort, sztuki, ean_poj from wazenia where " + where + " order by asort");
        for (d.first(); !d.eof(); d.next())
            r << d.str("ASORT") + " " + QString::number(d.integer("SZTUKI")) + " [" + d.str("EAN_POJ") + "]";
        return r;
    };
    const QStringList written = containerRows();
    EXPECT_EQ(written, (QStringList{"E2 1 []", "H1 1 []", "PAL 0 []"}));
    ASSERT_EQ(pdfs.size(), 1);
    EXPECT_EQ(barcode(1), b + " 2.00");
    EXPECT_TRUE(labelText(1).contains("POJ.2")) << labelText(1).toStdString();
    EXPECT_TRUE(labelText(1).contains("KONIEC ZAM.( 10.00 kg) 01")) << labelText(1).toStdString();

    // Closed a second time (reopened, nothing weighed): the same rows, once, and no label.
    openTour();
    EXPECT_EQ(station->containers().eans, (QStringList{a, b}));
    station->key(Qt::Key_F11);
    ASSERT_FALSE(station->documentOpen()) << lastNotice().toStdString();
    EXPECT_EQ(containerRows(), written);
    EXPECT_EQ(pdfs.size(), 1);
}

TEST_F(ContainerStation, WithoutAContainerNumberNoGoodsRowIsStored) {
    start(1);
    exec("drop table wr_eanpoj"); // no container number can be drawn now
    openTour();
    const Order tour = tourOrder();
    station->chooseKind("E2");
    EXPECT_FALSE(weigh("W101", 4));
    EXPECT_EQ(lastNotice(), "Nie można nadać numeru nowemu pojemnikowi");
    EXPECT_TRUE(station->container().isEmpty());
    EXPECT_EQ(count("wazenia", "nr_zamow='" + tour.nr + "' and data='20.05.2024'"), 0);
    notices->texts.clear();
    EXPECT_FALSE(station->NewPojem());
    EXPECT_EQ(lastNotice(), "Nie można nadać numeru nowemu pojemnikowi");
    EXPECT_TRUE(station->container().isEmpty());
}

} // namespace
