// The batch windows under Qt's offscreen platform on the demo plant: the browser with zeroing and
// its refusal, the corrections window, and the report pages of the main window's function panel.
#include "BatchesFixture.h"

#include "batches/StockReport.h"
#include "batches/ui/BrowserWindow.h"
#include "batches/ui/CorrectionWindow.h"
#include "batches/ui/ReportPages.h"
#include "core/State.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/StationWindows.h"
#include "tools/demo/DemoPlant.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace wg;
using namespace wg::batches;

namespace {

const QString kCured = QString::fromLatin1(trade::demo::kCuredStore);
const QString kCold = QString::fromLatin1(trade::demo::kColdStore);

QPushButton* button(QWidget* w, const QString& caption) {
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    ADD_FAILURE() << "no button " << caption.toStdString();
    return nullptr;
}

int rowOf(QTableWidget* g, const QString& first) {
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->item(r, 0) && g->item(r, 0)->text() == first) return r;
    return -1;
}

void click(QTableWidget* g, int row) {
    ASSERT_GE(row, 0);
    g->setCurrentCell(row, 0);
    QTest::keyClick(g, Qt::Key_Return);
}

class BatchWindowsTest : public test::BatchesDbTest {
protected:
    // The browser and the correction window open on today: the fixture's tables and documents are
    // of today's year here.
    int tradeYear() const override { return QDate::currentDate().year(); }
    QDate tradeDay() const override {
        const QDate today = QDate::currentDate();
        return QDate(today.year(), today.month(), std::min(today.day(), 28));
    }
    labels::LabelSettings settings() {
        labels::LabelSettings s = labels::labelSettingsFrom(stn.par, st().plant, 1, work.path());
        s.pdfPath = work.filePath(QStringLiteral("wydruk.pdf"));
        return s;
    }
};

// The browser lists warehouses, the month's assortments and the batches on the day; Enter picks;
// "Wyzeruj partię" asks, zeroes the batch and shows the list again. The picture goes to the README
// (scripts/screenshots-station).
TEST_F(BatchWindowsTest, BrowserListsAndZeroesABatch) {
    const QString coldAsort = stockedAsort(kCold);
    const QString fresh = QString::number(day.dayOfYear()).rightJustified(3, u'0') + coldAsort;
    receive(kCold, coldAsort, fresh, 100);
    const QString asort = stockedAsort(kCured);
    receive(kCured, asort, QStringLiteral("W125"), 12.5);
    BrowserWindow w(q, stn, env(), [this] { return settings(); });
    w.resize(1024, 768);
    w.show();
    QApplication::processEvents();
    ASSERT_GE(w.warehouses()->rowCount(), 4);
    EXPECT_EQ(w.date()->date(), QDate::currentDate());
    w.date()->setDate(day);

    // The cold store keeps its batches in its movement lines.
    click(w.warehouses(), rowOf(w.warehouses(), kCold));
    EXPECT_EQ(w.browser().source(), StockSource::Movements);
    click(w.assortments(), rowOf(w.assortments(), coldAsort));
    ASSERT_GE(rowOf(w.batches(), fresh), 0);
    click(w.batches(), rowOf(w.batches(), fresh));
    const QString out = qEnvironmentVariable("WG_SHOT_DIR");
    const QImage img = w.grab().toImage();
    EXPECT_EQ(img.size(), QSize(1024, 768));
    if (!out.isEmpty()) {
        EXPECT_TRUE(img.save(out + QStringLiteral("/batches-browser.png")));
    }

    // The cured-meat store keeps them on its stock card.
    click(w.warehouses(), rowOf(w.warehouses(), kCured));
    EXPECT_EQ(w.browser().source(), StockSource::Card);
    click(w.assortments(), rowOf(w.assortments(), asort));
    const int row = rowOf(w.batches(), QStringLiteral("W125"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(w.batches()->item(row, 2)->text(), QStringLiteral("12.500"));
    click(w.batches(), row);

    // The operator says no: nothing changes.
    notices->answer = false;
    button(&w, QStringLiteral("Wyzeruj partię"))->click();
    ASSERT_EQ(notices->texts.size(), 1);
    EXPECT_TRUE(notices->texts[0].endsWith(QStringLiteral("Czy naprawdę wyzerować partię?")));
    EXPECT_TRUE(notices->views[0].question);
    EXPECT_GE(rowOf(w.batches(), QStringLiteral("W125")), 0);
    notices->answer = true;
    button(&w, QStringLiteral("Wyzeruj partię"))->click();
    EXPECT_EQ(notices->texts.size(), 2) << "a question and no error";
    EXPECT_EQ(rowOf(w.batches(), QStringLiteral("W125")), -1);
    EXPECT_EQ(historyRows(QStringLiteral("Wyzerowana Mag: 02%W125%")), 1);
    w.done(0);
}

TEST_F(BatchWindowsTest, ZeroingWithoutACorrectionsWarehouseIsRefusedBeforeTheQuestion) {
    const QString asort = stockedAsort(kCold);
    receive(kCold, asort, QStringLiteral("N1"), 3);
    BrowserWindow w(q, stn, BrowserEnv{QString(), true}, [this] { return settings(); });
    w.show();
    w.date()->setDate(day);
    click(w.warehouses(), rowOf(w.warehouses(), kCold));
    click(w.assortments(), rowOf(w.assortments(), asort));
    click(w.batches(), rowOf(w.batches(), QStringLiteral("N1")));
    notices->answer = true;
    const int lines = count(QStringLiteral("MAGA") + y());
    button(&w, QStringLiteral("Wyzeruj partię"))->click();
    ASSERT_EQ(notices->texts, QStringList{kNoCorrectionsWarehouse});
    EXPECT_FALSE(notices->views[0].question);
    EXPECT_EQ(count(QStringLiteral("MAGA") + y()), lines);
    w.done(0);
}

TEST_F(BatchWindowsTest, PrintoutOfTheBrowsedWarehouse) {
    BrowserWindow w(q, stn, env(), [this] { return settings(); });
    w.show();
    w.date()->setDate(day);
    click(w.warehouses(), rowOf(w.warehouses(), kCold));
    button(&w, QStringLiteral("Wydruk z wybranego magazynu"))->click();
    EXPECT_TRUE(notices->texts.isEmpty()) << notices->texts.join('\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(work.filePath(QStringLiteral("wydruk.pdf"))));
    // The corrections warehouse holds no batches: nothing to print.
    click(w.warehouses(), rowOf(w.warehouses(), QStringLiteral("KOR")));
    button(&w, QStringLiteral("Wydruk z wybranego magazynu"))->click();
    EXPECT_EQ(notices->texts, QStringList{kNoData});
    w.done(0);
}

// The fields take the batches picked in the lists, the last entered one yellow; "Wykonaj" moves
// the quantity and reads the lists again.
TEST_F(BatchWindowsTest, CorrectionWindowMovesAQuantity) {
    const QString asort = stockedAsort(kCold);
    receive(kCold, asort, QStringLiteral("CA"), 10);
    receive(kCold, asort, QStringLiteral("CB"), 1);
    CorrectionWindow w(q, stn, env(), kCold, asort, day);
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.date()->date(), QDate::currentDate());
    w.date()->setDate(day);
    button(&w, QStringLiteral("Odśwież"))->click();
    ASSERT_GE(rowOf(w.inStock(), QStringLiteral("CA")), 0);
    EXPECT_GE(rowOf(w.all(), QStringLiteral("CB")), 0);
    w.from()->setFocus();
    QApplication::processEvents();
    click(w.inStock(), rowOf(w.inStock(), QStringLiteral("CA")));
    w.to()->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(w.to()->styleSheet().contains(QStringLiteral("yellow")));
    click(w.all(), rowOf(w.all(), QStringLiteral("CB")));
    EXPECT_EQ(w.from()->text(), QStringLiteral("CA"));
    EXPECT_EQ(w.to()->text(), QStringLiteral("CB"));
    w.quantity()->setText(QStringLiteral("2,5"));
    button(&w, QStringLiteral("Wykonaj"))->click();
    EXPECT_TRUE(notices->texts.isEmpty()) << notices->texts.join('\n').toStdString();
    EXPECT_DOUBLE_EQ(shown(kCold, asort).value(QStringLiteral("CA")), 7.5);
    EXPECT_DOUBLE_EQ(shown(kCold, asort).value(QStringLiteral("CB")), 3.5);
    // A typed assortment that does not exist is refused with a message.
    w.assortment()->setText(QStringLiteral("NIEMA"));
    button(&w, QStringLiteral("Wykonaj"))->click();
    EXPECT_EQ(notices->texts.value(0), QStringLiteral("Nieznany asortyment NIEMA"));
    button(&w, QStringLiteral("Reset "))->click();
    EXPECT_TRUE(w.from()->text().isEmpty() && w.to()->text().isEmpty() && w.quantity()->text().isEmpty());
    w.done(0);
}

// The main window shows "Wydruki" while it says so (administrator, kind 2 or 3); the
// identification-mark page stays hidden in this build. The card of a day without weighings is
// "Brak danych do wydruku".
TEST_F(BatchWindowsTest, ReportPagesOfTheFunctionPanel) {
    const PageEnv penv{[] { return QStringLiteral("SW05"); }, [this] { return settings(); }, {}};
    registerFunctionPage({QStringLiteral("Wydruki"),
                          [&](StationContext&, QWidget* p) { return new ReceiptPage(q, penv, p); },
                          [](const MainControl& m) { return m.printsPage; }});
    registerFunctionPage({QStringLiteral("Etykiety"),
                          [&](StationContext&, QWidget* p) { return new MarkLabelsPage(penv, p); },
                          [](const MainControl&) { return false; }});
    MainWindow mw;
    mw.control().admin = true;
    mw.control().printsPage = false;
    mw.sync();
    QTabWidget* pages = mw.functionPages();
    ASSERT_EQ(pages->count(), 3);
    EXPECT_FALSE(pages->isTabVisible(1));
    EXPECT_FALSE(pages->isTabVisible(2));
    mw.control().printsPage = true;
    mw.sync();
    EXPECT_EQ(pages->count(), 3) << "pages are made once";
    EXPECT_TRUE(pages->isTabVisible(1));
    EXPECT_EQ(pages->tabText(1), QStringLiteral("Wydruki"));
    EXPECT_FALSE(pages->isTabVisible(2));

    auto* receipt = qobject_cast<ReceiptPage*>(pages->widget(1));
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->choice(), Carcasses::Both);
    receipt->date()->setDate(day);
    button(receipt, QStringLiteral("Wykonaj"))->click();
    EXPECT_EQ(notices->texts, QStringList{kNoData});

    auto* marks = qobject_cast<MarkLabelsPage*>(pages->widget(2));
    ASSERT_TRUE(marks);
    marks->copies()->setText(QStringLiteral("2"));
    button(marks, QStringLiteral("Drukowanie etykiet z numerem weterynaryjnym"))->click();
    EXPECT_TRUE(QFileInfo::exists(work.filePath(QStringLiteral("wydruk.pdf"))));
}

} // namespace
