// "Wydruk\retykiety" of the internal turnover window (offscreen): the product label of the selected
// weighing goes to the preview when "ViewEty.dat" is in the program folder, a reversal prints
// nothing, and a station without a label printer is told so.
#include "production/TurnoverFixture.h"

#include "core/State.h"
#include "core/StationContext.h"
#include "labels/Output.h"
#include "production/ui/TurnoverWindow.h"
#include "shell/StationSession.h"

#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace wg;

namespace {

class LabelButton : public test::TurnoverTest {
protected:
    void SetUp() override {
        TurnoverTest::SetUp();
        if (HasFatalFailure()) return;
        exeDir = st().ExeDir;
        st().ExeDir = dir;
        labels::setLabelPreview([this](const labels::Label& l, const QString&) {
            previewed << l;
            return true;
        });
    }
    void TearDown() override {
        labels::setLabelPreview({});
        window.reset();
        st().ExeDir = exeDir;
        TurnoverTest::TearDown();
    }
    void key(const QString& text, Qt::Key end = Qt::Key_Return) {
        QWidget* target = window->widget(window->station().focus());
        ASSERT_NE(target, nullptr);
        if (!text.isEmpty()) QTest::keyClicks(target, text);
        QTest::keyClick(target, end);
    }
    // A document M01 -> P01 with one weighing of WOL01, 12.5 kg.
    void weighOne() {
        window = std::make_unique<TurnoverWindow>(StationSession{q, stn});
        window->show();
        EXPECT_FALSE(window->labelButton()->isEnabled()); // nothing to print yet
        key("M01");
        key("P01");
        key(QString()); // "Nowy  dok."
        key("WOL01");
        key("12.5");
        ASSERT_EQ(rows("wazenia", "asort='WOL01' and ilosc=12.5"), 1) << lastNotice().toStdString();
    }
    static QString texts(const labels::Label& l) {
        QStringList out;
        for (const labels::Band& b : l.bands)
            for (const labels::Element& e : b.elements)
                out << e.lines;
        return out.join('\n');
    }

    std::unique_ptr<TurnoverWindow> window;
    QList<labels::Label> previewed;
    QString exeDir;
};

TEST_F(LabelButton, TheSelectedWeighingsLabelGoesToThePreview) {
    QFile marker(dir + "ViewEty.dat");
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    ASSERT_NO_FATAL_FAILURE(weighOne());
    QPushButton* b = window->labelButton();
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(b->text(), "Wydruk\netykiety");
    ASSERT_TRUE(b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton);
    ASSERT_EQ(previewed.size(), 1) << lastNotice().toStdString();
    const QString text = texts(previewed[0]);
    EXPECT_TRUE(text.contains("Łopatka")) << text.toStdString();
    EXPECT_TRUE(text.contains("Numer partii: " + stn.RekWagaB.PARTIA)) << text.toStdString();
    EXPECT_TRUE(text.contains("Masa netto kg: 12.50")) << text.toStdString();

    // The reversal row selected: no label for a negative quantity.
    window->station().setFocus(Fz::WeighGrid);
    QTest::keyClick(window->weighingsGrid(), Qt::Key_Delete);
    ASSERT_EQ(rows("wazenia", "asort='WOL01' and ilosc=-12.5"), 1) << lastNotice().toStdString();
    window->station().selectWeighing(0);
    ASSERT_LT(stn.RekWagaB.ILOSC, 0);
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(previewed.size(), 1);
}

TEST_F(LabelButton, AStationWithoutALabelPrinterIsToldSo) {
    stn.par.PRINTERETY.clear();
    ASSERT_NO_FATAL_FAILURE(weighOne());
    notices->shown.clear();
    QTest::mouseClick(window->labelButton(), Qt::LeftButton);
    EXPECT_TRUE(previewed.isEmpty());
    EXPECT_EQ(lastNotice(), labels::kNoPrinter);
}

} // namespace
