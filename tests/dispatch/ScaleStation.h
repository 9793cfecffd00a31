#pragma once
// The dispatch station's controller over the demo plant's dispatch day with the scale simulator on a
// pseudo-terminal (protocol 6 with the scale's stability indicator), or without a scale: opening
// the tour's order, weighing a line from the scale, waiting for events.
#include "dispatch/DispatchFixture.h"

#include "dispatch/Dispatch.h"
#include "scale/ScaleLoop.h"
#include "support/TempDir.h"
#include "tools/scale-sim/PtySim.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

namespace wg::test {

class DispatchStationTest : public DispatchDbTest {
protected:
    void SetUp() override {
        DispatchDbTest::SetUp();
        if (HasFatalFailure()) return;
        folder =
            QDir::temp().filePath(QStringLiteral("wg_dispatch_%1").arg(QCoreApplication::applicationPid()));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }
    void TearDown() override {
        station.reset();
        loop.reset();
        sim.reset();
        // Never the working folder: `folder` is empty when the set-up failed before it.
        removeTempDir(folder);
        DispatchDbTest::TearDown();
    }
    // The station with the scale simulator (reading on) or without a scale.
    void open(bool withScale = true) {
        if (withScale) {
            sim = std::make_unique<sim::PtySim>(6);
            ASSERT_TRUE(sim->start()) << sim->errorText().toStdString();
            sim->setStable(true);
            scale::ScaleSettings s;
            s.protocol = 6;
            s.device = sim->devicePath();
            s.nrnd = 2;
            s.scaleStability = true;
            loop = std::make_unique<scale::ScaleLoop>(s, stn);
            loop->setFolder(folder);
            loop->setLogSink([](const QString&) {});
            loop->start();
            stn.BezWagi = true; // the window's toggle switches reading on
        } else {
            stn.BezWagi = false;
        }
        station = std::make_unique<DispatchStation>(q, stn, loop.get());
        station->markerFolder = folder;
        station->FormShow();
        ASSERT_EQ(station->panels().scaleOn, withScale);
    }
    // The tour's order from the routes, opened for editing.
    void openTour() {
        const Order tour = tourOrder();
        TdmWD& wd = station->data();
        for (int r = 0; r < wd.trasy().recordCount(); ++r) {
            wd.selectTrasa(r);
            for (int z = 0; z < wd.zamow().recordCount(); ++z) {
                wd.selectZamow(z);
                if (wd.zamow().str("NR_ZAMOW").trimmed() == tour.nr) {
                    ASSERT_TRUE(station->openOrder(true));
                    return;
                }
            }
        }
        FAIL() << "the tour's order is not listed";
    }
    void wait(const std::function<bool()>& done, int ms = 8000) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // The assortment confirmed, the weight on the scale, Enter in Brutto; waits for the save.
    bool weigh(const QString& asort, double kg) {
        station->setFocus(Wd::Asort);
        station->setText(Wd::Asort, asort);
        station->key(Qt::Key_Return);
        EXPECT_EQ(station->focus(), Wd::Brutto) << station->lbAsort().toStdString();
        pickBatch();
        sim->setWeight(kg);
        wait([&] { return std::abs(loop->LastWeight() - kg) < 1e-9 && loop->ScaleStable(); });
        station->key(Qt::Key_Return);
        wait([&] { return !station->busy(); });
        return station->lastSaveOk();
    }
    // Waits for `n` readings published after this call, all stable: a stable flag the loop
    // published before the indicator settled does not count.
    void waitFreshStableReadings(int n = 3) {
        int stableInARow = 0;
        const auto c = QObject::connect(loop.get(), &scale::ScaleLoop::reading,
                                        [&](double, bool stable, const QString&, quint64) {
                                            stableInARow = stable ? stableInARow + 1 : 0;
                                        });
        wait([&] { return stableInARow >= n; });
        QObject::disconnect(c);
        ASSERT_GE(stableInARow, n) << "the scale did not settle";
    }
    // Without a scale: the assortment confirmed, a batch picked, the gross typed.
    void typed(const QString& asort, const QString& brutto) {
        station->setFocus(Wd::Asort);
        station->setText(Wd::Asort, asort);
        station->key(Qt::Key_Return);
        pickBatch();
        station->setText(Wd::Brutto, brutto);
    }
    // A line weighed for the first time has no batch yet: the newest batch with stock is chosen.
    void pickBatch() {
        if (!station->text(Wd::Partia).isEmpty()) return;
        EXPECT_FALSE(station->batches().isEmpty());
        station->pickBatch(0);
        station->setFocus(Wd::Brutto);
    }
    QString ean(const QString& twelve) {
        int sum = 0;
        for (int i = 0; i < 12; ++i)
            sum += twelve[i].digitValue() * (i % 2 ? 3 : 1);
        return twelve + QString::number((10 - sum % 10) % 10);
    }

    QString folder;
    std::unique_ptr<sim::PtySim> sim;
    std::unique_ptr<scale::ScaleLoop> loop;
    std::unique_ptr<DispatchStation> station;
};

} // namespace wg::test
