// The on-screen keyboard and the lookup list as windows, under the offscreen platform.
#include "core/State.h"
#include "entry/ui/KbdWindow.h"
#include "entry/ui/LookupWindow.h"
#include "entry/ui/WidgetField.h"
#include "support/TradeDb.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace wg {
namespace {

// Runs `f` once the modal window is up.
void whenShown(std::function<void()> f) {
    // The zero-delay timer fires once the next event loop turns, which is the modal loop of the
    // run() that follows, so f acts on the shown window.
    QTimer::singleShot(0, [f] { f(); });
}

TEST(KbdWindowTest, TouchKeysTypeIntoTheTargetAndEnterClosesAndRefocuses) {
    QWidget host;
    auto* edit = new QLineEdit(&host);
    edit->setText("WAS");
    host.show();
    KbdWindow k;
    k.setTargetEdit(edit);
    QString during;
    whenShown([&] {
        // Showing the keyboard clears the target field's old text.
        EXPECT_EQ(edit->text(), QString()); // emptied on show
        QTest::mouseClick(k.key("S"), Qt::LeftButton);
        QTest::mouseClick(k.key("Shift"), Qt::LeftButton);
        // Shift is marked in red while active, and turns Z into Ż.
        EXPECT_EQ(k.key("Shift")->styleSheet(), "color: red");
        EXPECT_EQ(k.key("Z")->text(), "Ż");
        QTest::mouseClick(k.key("Z"), Qt::LeftButton);
        // Shift is switched off again, so 7, then Backspace, then 1 give SŻ1.
        QTest::mouseClick(k.key("Shift"), Qt::LeftButton);
        QTest::mouseClick(k.key("7"), Qt::LeftButton);
        QTest::mouseClick(k.key("Backspace"), Qt::LeftButton);
        QTest::mouseClick(k.key("1"), Qt::LeftButton);
        during = edit->text();
        QTest::mouseClick(k.key("Enter"), Qt::LeftButton);
    });
    EXPECT_EQ(k.run(), QDialog::Accepted);
    EXPECT_EQ(during, "SŻ1");
    EXPECT_EQ(edit->text(), "SŻ1");
    // Enter both accepts the window and records that Enter was pressed.
    EXPECT_TRUE(k.keyboard().enterPressed());
}

TEST(KbdWindowTest, EscapeKeyOnTheScreenEmptiesTheTargetAndTheHardwareEscapeCloses) {
    QLineEdit edit;
    KbdWindow k;
    k.setTargetEdit(&edit);
    whenShown([&] {
        QTest::mouseClick(k.key("A"), Qt::LeftButton);
        // The on-screen Escape empties the target and closes the window, since run() returns.
        QTest::mouseClick(k.key("Escape"), Qt::LeftButton);
    });
    k.run();
    EXPECT_EQ(edit.text(), QString());
    whenShown([&] {
        QTest::mouseClick(k.key("B"), Qt::LeftButton);
        // The hardware Escape rejects the window but keeps what was typed.
        QTest::keyClick(&k, Qt::Key_Escape);
    });
    EXPECT_EQ(k.run(), QDialog::Rejected);
    EXPECT_EQ(edit.text(), "B");
}

// The echo line names the field and shows what is typed; the keyboard never covers its target,
// wherever the field stands on the screen.
TEST(KbdWindowTest, EchoLineAndPlaceKeepTheTargetInSight) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget host;
    host.setGeometry(screen);
    auto* edit = new QLineEdit(&host);
    host.show();
    KbdWindow k(&host);
    // The field is placed near the top, the middle and the bottom of the screen in turn.
    for (const double at : {0.05, 0.5, 0.9}) {
        edit->setGeometry(20, int(screen.height() * at), 160, 40);
        k.setTargetEdit(edit, "Asortyment");
        bool checked = false;
        whenShown([&] {
            // The target's rectangle in screen coordinates, compared with the keyboard's outer
            // frame.
            const QRect target(edit->mapToGlobal(QPoint(0, 0)), edit->size());
            EXPECT_FALSE(k.frameGeometry().intersects(target)) << at;
            EXPECT_EQ(k.echoCaption(), "Asortyment");
            QTest::mouseClick(k.key("W"), Qt::LeftButton);
            QTest::mouseClick(k.key("2"), Qt::LeftButton);
            EXPECT_EQ(k.echoText(), "W2");
            QTest::mouseClick(k.key("Backspace"), Qt::LeftButton);
            EXPECT_EQ(k.echoText(), "W");
            checked = true;
            QTest::mouseClick(k.key("Enter"), Qt::LeftButton);
        });
        k.run();
        EXPECT_TRUE(checked);
        EXPECT_EQ(edit->text(), "W");
    }
}

class LookupWindowTest : public test::TradeDbTest {
protected:
    // The base SetUp may fail fatally, in which case no rows are inserted.
    void SetUp() override {
        test::TradeDbTest::SetUp();
        if (HasFatalFailure()) return;
        // Two kierunki rows with wsk 'M' and one with 'K'; the list shows all three, sorted by
        // name.
        exec("insert into kierunki (kierunek,nazwa,wsk) values ('M01','MAGAZYN SUROWCA','M')");
        exec("insert into kierunki (kierunek,nazwa,wsk) values ('M02','ROZBIOR','M')");
        exec("insert into kierunki (kierunek,nazwa,wsk) values ('P01','PRODUKCJA','K')");
        st().plant.mKrtSzukPocz = true;
    }
};

TEST_F(LookupWindowTest, TypingNarrowsTheListArrowsMoveAndEnterPicks) {
    QLineEdit field;
    field.setText("m");
    LookupWindow w(q, stn);
    w.list().tag = 100;
    w.list().key = "kierunek";
    w.list().target = std::make_shared<LineEditField>(&field);
    int names = 0;
    w.list().nameRoutine = [&] { ++names; };
    int rowsAtStart = -1, rowsAfterTyping = -1, rowAfterDown = -1;
    QString title;
    whenShown([&] {
        title = w.windowTitle();
        // The field's "m" seeds the search, and two rows match it.
        rowsAtStart = w.grid()->rowCount(); // "m" searches as "M"
        QTest::keyClick(w.searchField(), Qt::Key_Backspace);
        QTest::keyClicks(w.searchField(), "p");
        rowsAfterTyping = w.grid()->rowCount();
        // Clearing the search brings back all three rows; Down then moves to row 1, PRODUKCJA.
        QTest::keyClick(w.searchField(), Qt::Key_Backspace);
        QTest::keyClick(w.searchField(), Qt::Key_Down);
        rowAfterDown = w.grid()->currentRow();
        QTest::keyClick(w.searchField(), Qt::Key_Return);
    });
    EXPECT_TRUE(w.run());
    EXPECT_EQ(title, "Wykaz kierunków");
    EXPECT_EQ(rowsAtStart, 2);
    EXPECT_EQ(rowsAfterTyping, 1);
    EXPECT_EQ(rowAfterDown, 1);
    // Sorted by name: MAGAZYN SUROWCA, PRODUKCJA, ROZBIOR.
    EXPECT_EQ(field.text(), "P01");
    // The name routine runs once, on the pick.
    EXPECT_EQ(names, 1);
}

TEST_F(LookupWindowTest, TheListsOwnKeyboardTypesTheSearchAndEscapeClosesWithoutPicking) {
    QLineEdit field;
    LookupWindow w(q, stn);
    w.list().tag = 101;
    w.list().key = "kierunek";
    w.list().target = std::make_shared<LineEditField>(&field);
    int rowsAfterKeyboard = -1;
    whenShown([&] {
        // Queued before the keyboard button is clicked, so it runs inside the keyboard's own modal
        // loop.
        whenShown([&] {
            KbdWindow* k = w.keyboard();
            ASSERT_NE(k, nullptr);
            QTest::mouseClick(k->key("R"), Qt::LeftButton);
            QTest::mouseClick(k->key("Enter"), Qt::LeftButton);
        });
        QTest::mouseClick(w.keyboardButton(), Qt::LeftButton);
        // The R typed on the keyboard narrows the list to one row.
        rowsAfterKeyboard = w.grid()->rowCount();
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    // Escape closes without a pick, so run() is false and the field stays empty.
    EXPECT_FALSE(w.run());
    EXPECT_EQ(rowsAfterKeyboard, 1);
    EXPECT_EQ(field.text(), QString());
}

TEST_F(LookupWindowTest, DoubleClickOnTheGridPicks) {
    QLineEdit field;
    LookupWindow w(q, stn);
    w.list().tag = 100;
    w.list().key = "kierunek";
    w.list().target = std::make_shared<LineEditField>(&field);
    whenShown([&] {
        // Row 1 is scrolled into view and events processed, so its rectangle is valid before
        // clicking.
        w.grid()->scrollToItem(w.grid()->item(1, 0));
        QApplication::processEvents();
        const QRect r = w.grid()->visualItemRect(w.grid()->item(1, 0));
        QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(w.grid()->viewport(), Qt::LeftButton, {}, r.center());
        // A double click that missed must not leave the test waiting.
        whenShown([&] {
            if (w.isVisible()) w.reject();
        });
    });
    EXPECT_TRUE(w.run());
    EXPECT_EQ(field.text(), "P01"); // sorted by name: MAGAZYN SUROWCA, PRODUKCJA, ROZBIOR
}

} // namespace
} // namespace wg
