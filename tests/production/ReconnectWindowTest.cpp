// The internal turnover window (offscreen) while the database server is stopped and started again:
// a private server of the test's own, the scale simulator on a pseudo-terminal, and the watch that
// the main window keeps over the connection.
#include "production/TurnoverFixture.h"

#include "core/StationContext.h"
#include "db/Query.h"
#include "production/ui/TurnoverWindow.h"
#include "scale/ScaleLoop.h"
#include "shell/ConnectionWatch.h"
#include "shell/StationSession.h"
#include "shell/ui/Application.h"
#include "support/PrivateServer.h"
#include "support/TempDir.h"
#include "tools/scale-sim/PtySim.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

using namespace wg;

namespace {

class ReconnectWindow : public test::OnPrivateServer<test::TurnoverTest> {
protected:
    void SetUp() override {
        OnPrivateServer::SetUp();
        if (HasFatalFailure()) return;
        folder = QDir::temp().filePath(
            QStringLiteral("wg_reconnect_window_%1").arg(QCoreApplication::applicationPid()));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        s.protocol = 1;
        s.device = folder + QStringLiteral("/COM1");
        s.nrnd = 2;
    }
    void TearDown() override {
        window.reset();
        loop.reset();
        // Never the working folder: `folder` is empty when the set-up failed before it.
        test::removeTempDir(folder);
        OnPrivateServer::TearDown();
    }

    QString shown(Fz f) const { return static_cast<QLineEdit*>(window->widget(f))->text().trimmed(); }
    bool said(const QString& start) const {
        for (const QString& n : notices->shown)
            if (n.startsWith(start)) return true;
        return false;
    }
    int weighings() {
        q.probe();
        q.reconnect();
        return rows("WAZENIA");
    }

    QString folder;
    scale::ScaleSettings s;
    std::unique_ptr<scale::ScaleLoop> loop;
    std::unique_ptr<TurnoverWindow> window;
};

TEST_F(ReconnectWindow, StoppedServerIsSaidTheWindowGoesOnAndTheNextSaveAfterTheStartLands) {
    sim::PtySim sim(1);
    ASSERT_TRUE(sim.start()) << sim.errorText().toStdString();
    sim.setWeight(12.5);
    sim.setStable(true);
    ASSERT_TRUE(QFile::link(sim.devicePath(), s.device));
    stn.BezWagi = true;
    loop = std::make_unique<scale::ScaleLoop>(s, stn);
    loop->setFolder(folder);
    loop->setLogSink([](const QString&) {});
    loop->start();
    ConnectionWatch watch(q, 200, 50);
    window = std::make_unique<TurnoverWindow>(StationSession{q, stn, loop.get()});
    window->show();
    station.reset(); // the window's own controller is driven below
    TurnoverStation& st = window->station();
    QTRY_COMPARE_WITH_TIMEOUT(shown(Fz::Brutto), QString("12.50"), 5000);

    // Keys as the program delivers them: an error thrown out of a handler goes to the program's
    // handler, which says it in the notice window.
    const auto press = [&](int key) { Guarded([&] { st.key(key, Qt::NoModifier); }); };
    const auto keys = [&](const QString& text) {
        st.setText(st.focus(), text);
        press(Qt::Key_Return);
    };
    press(Qt::Key_F9);
    keys("M01");
    keys("P01");
    press(Qt::Key_Return); // "Nowy  dok."
    ASSERT_TRUE(st.documentOpen()) << notices->shown.join('\n').toStdString();
    keys("WOL01");
    ASSERT_EQ(st.focus(), Fz::Brutto);
    press(Qt::Key_Return); // saves the scale's gross
    ASSERT_EQ(weighings(), 1) << notices->shown.join('\n').toStdString();
    const QString number = st.nrDok();
    keys("WOL01");
    ASSERT_EQ(st.focus(), Fz::Brutto);

    server->stop();
    // The watch notices the loss by itself and says it in the notice window.
    QTRY_VERIFY_WITH_TIMEOUT(said(Tdm::lostText()), 5000);
    EXPECT_EQ(notices->colours.last(), kRed);
    // The window stays open, the weight display keeps running, the entries stay.
    EXPECT_TRUE(window->isVisible());
    sim.setWeight(7.25);
    QTRY_COMPARE_WITH_TIMEOUT(shown(Fz::Brutto), QString("7.25"), 5000);
    const int before = notices->shown.size();
    press(Qt::Key_Return); // a save while the server is away is refused, said in Polish
    ASSERT_GT(notices->shown.size(), before);
    EXPECT_TRUE(notices->shown.last().startsWith("Ważenie nie zostało zapisane w bazie danych."))
        << notices->shown.last().toStdString();
    EXPECT_TRUE(notices->shown.last().contains(Tdm::lostText()));
    EXPECT_EQ(st.text(Fz::Asort).trimmed(), QString("WOL01"));
    EXPECT_EQ(st.nrDok(), number);

    ASSERT_TRUE(server->start());
    QTRY_VERIFY_WITH_TIMEOUT(said(ConnectionWatch::backText()), 5000);
    EXPECT_FALSE(watch.lost());
    ASSERT_EQ(st.focus(), Fz::Brutto);
    press(Qt::Key_Return); // the next save lands, in the same document
    EXPECT_EQ(weighings(), 2) << notices->shown.join('\n').toStdString();
    EXPECT_EQ(rows("WAZENIA", "numfak='" + number + "' and ilosc=7.25"), 1);
    window->reject();
}

} // namespace
