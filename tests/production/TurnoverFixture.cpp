/*
 * Test fixture that drives the internal turnover station as an operator would. SetUp captures
 * notices and sets the user and the rounding parameters, and open builds the station and collects
 * plain message boxes in messages. newDocument and weigh then press keys through enter, asserting
 * the focus after each step, so both need open first.
 */
#include "production/TurnoverFixture.h"

#include "core/State.h"

namespace wg::test {

void TurnoverTest::SetUp() {
    OpsDbTest::SetUp();
    if (HasFatalFailure()) return;
    notices = std::make_shared<CapturedNotices>();
    setNoticePresenter(notices);
    st().DbUser = QStringLiteral("SYSDBA");
    stn.par.NRND = 2;
    stn.par.NBROUND = 1;
}

void TurnoverTest::TearDown() {
    // The station is released before the notices and the base fixture are reset.
    station.reset();
    resetNotices();
    OpsDbTest::TearDown();
}

void TurnoverTest::open() {
    station = std::make_unique<TurnoverStation>(q, stn);
    station->messageBox = [this](const QString& m) { messages << m; };
    station->FormShow();
}

void TurnoverTest::enter(const QString& text) {
    station->setText(station->focus(), text);
    press(Qt::Key_Return);
}

void TurnoverTest::newDocument(const QString& skad, const QString& dokad) {
    // F9 moves the focus to the source field for a new document.
    press(Qt::Key_F9);
    enter(skad);
    ASSERT_EQ(station->focus(), Fz::Dokad) << "source not accepted: " << skad.toStdString();
    enter(dokad);
    ASSERT_EQ(station->focus(), Fz::BtnNewDok) << "destination not accepted: " << dokad.toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(station->documentOpen()) << lastNotice().toStdString();
    ASSERT_EQ(station->focus(), Fz::Asort);
}

void TurnoverTest::weigh(const QString& asort, const QString& brutto) {
    // The focus is set here, so weigh works whatever field the previous save left focused.
    station->setFocus(Fz::Asort);
    enter(asort);
    ASSERT_EQ(station->focus(), Fz::Brutto);
    enter(brutto);
}

} // namespace wg::test
