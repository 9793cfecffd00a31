// The scale under the internal turnover window (offscreen): the scale lost in the middle of
// reading, and a station without a scale ("BezWagi.dat").
#include "production/TurnoverFixture.h"

#include "core/StationContext.h"
#include "production/ui/TurnoverWindow.h"
#include "scale/ScaleLoop.h"
#include "shell/StationSession.h"
#include "support/TempDir.h"
#include "tools/scale-sim/PtySim.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace wg;

namespace {

class ScaleWindow : public test::TurnoverTest {
protected:
    void SetUp() override {
        TurnoverTest::SetUp();
        if (HasFatalFailure()) return;
        folder = QDir::temp().filePath(
            QStringLiteral("wg_scale_window_%1").arg(QCoreApplication::applicationPid()));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        port = folder + QStringLiteral("/COM1");
        s.protocol = 1;
        s.device = port;
        s.nrnd = 2;
    }
    void TearDown() override {
        window.reset();
        loop.reset();
        // Never the working folder: `folder` is empty when the set-up failed before it.
        test::removeTempDir(folder);
        TurnoverTest::TearDown();
    }
    // The port is a link to the simulator's terminal, so that a new simulator can take its place.
    void plug(sim::PtySim& sim) {
        QFile::remove(port);
        ASSERT_TRUE(QFile::link(sim.devicePath(), port));
    }
    void openWindow() {
        loop = std::make_unique<scale::ScaleLoop>(s, stn);
        loop->setFolder(folder);
        loop->setLogSink([](const QString&) {});
        loop->start();
        window = std::make_unique<TurnoverWindow>(StationSession{q, stn, loop.get()});
        window->show(); // the window switches reading on once
    }
    QString shown(Fz f) const { return static_cast<QLineEdit*>(window->widget(f))->text().trimmed(); }
    void ctrlW() {
        QTest::keyClick(window->widget(window->station().focus()), Qt::Key_W, Qt::ControlModifier);
    }

    QString folder, port;
    scale::ScaleSettings s;
    std::unique_ptr<scale::ScaleLoop> loop;
    std::unique_ptr<TurnoverWindow> window;
};

TEST_F(ScaleWindow, TheScaleKilledMidReadingIsShownAndOnePressReadsAgain) {
    sim::PtySim sim(1);
    ASSERT_TRUE(sim.start()) << sim.errorText().toStdString();
    sim.setWeight(12.5);
    plug(sim);
    stn.BezWagi = true; // a station with a scale: its window's toggle switches reading on
    openWindow();
    ASSERT_TRUE(window->station().panels().scaleOn);
    QTRY_COMPARE_WITH_TIMEOUT(shown(Fz::Brutto), QString("12.50"), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(shown(Fz::Netto), QString("12.50"), 5000);

    sim.dropLine(); // the scale's cable is pulled while it is being read
    QTRY_VERIFY_WITH_TIMEOUT(!notices->shown.isEmpty(), 5000);
    EXPECT_TRUE(lastNotice().startsWith("Utracono połączenie z wagą")) << lastNotice().toStdString();
    EXPECT_EQ(notices->colours.last(), kRed);
    EXPECT_EQ(shown(Fz::Brutto), QString());
    EXPECT_EQ(shown(Fz::Netto), QString());
    EXPECT_EQ(window->scaleButton()->text(), QString("Bez odczytu\n ciężaru"));
    EXPECT_TRUE(window->scaleButton()->isEnabled());
    EXPECT_FALSE(stn.AktywnaWaga);
    EXPECT_TRUE(stn.BezWagi);

    // The scale is plugged in again; one Ctrl+W reads it.
    sim::PtySim back(1);
    ASSERT_TRUE(back.start());
    back.setWeight(7.25);
    plug(back);
    ctrlW();
    EXPECT_EQ(window->scaleButton()->text(), QString("Odczyt\nciężaru"));
    QTRY_COMPARE_WITH_TIMEOUT(shown(Fz::Brutto), QString("7.25"), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(shown(Fz::Netto), QString("7.25"), 5000);
    EXPECT_EQ(notices->shown.size(), 1);
    window->reject();
}

TEST_F(ScaleWindow, WithBezWagiDatTheScaleButtonIsDisabled) {
    QFile marker(folder + QStringLiteral("/BezWagi.dat"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    stn.BezWagi = true;
    openWindow();
    EXPECT_FALSE(window->scaleButton()->isEnabled());
    EXPECT_EQ(window->scaleButton()->text(), QString("Bez odczytu\n ciężaru"));
    ctrlW(); // the key of a disabled button does nothing
    EXPECT_FALSE(stn.AktywnaWaga);
    EXPECT_FALSE(window->station().panels().scaleOn);
    EXPECT_FALSE(window->scaleButton()->isEnabled());
    window->reject();
}

} // namespace
