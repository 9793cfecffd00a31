/*
 * Drives the on-screen Keyboard against a PlainField target. Key presses, backspace and delete
 * edit the target's text, shift toggles a Polish letter layer, Enter and Escape end entry through
 * callbacks, and KeyboardPlace picks where the keyboard sits on the screen. Before each test the
 * fixture attaches the target and counts every onChange, onEnter and onReturn call, so each test
 * can check exactly how often they fired.
 */
#include "entry/Kbd.h"

#include <gtest/gtest.h>

namespace wg {
namespace {

struct KbdFixture : ::testing::Test {
    Keyboard k;
    // The target starts with text so the first test can see show() empty it.
    std::shared_ptr<PlainField> target = std::make_shared<PlainField>(QStringLiteral("old text"));
    int changes = 0, enters = 0, returns = 0;
    void SetUp() override {
        k.setTarget(target);
        k.onChange = [this] { ++changes; };
        k.onEnter = [this] { ++enters; };
        k.onReturn = [this] { ++returns; };
    }
};

TEST_F(KbdFixture, ShowingEmptiesTheTargetAndKeysAppendTheirCaptions) {
    k.show();
    EXPECT_EQ(target->text(), QString());
    for (const QString& key :
         {QStringLiteral("W"), QStringLiteral("O"), QStringLiteral("L"), QStringLiteral("0"),
          QStringLiteral("."), QStringLiteral("1"), QStringLiteral(" "), QStringLiteral("/")})
        k.press(key);
    EXPECT_EQ(target->text(), QStringLiteral("WOL0.1 /"));
    k.backspace();
    k.backspace();
    EXPECT_EQ(target->text(), QStringLiteral("WOL0.1"));
    // Eight presses plus two backspaces make ten; emptying the target in show() adds nothing to
    // the count.
    EXPECT_EQ(changes, 10);
    // del clears the whole text rather than one character, and it counts as a single change (10 to
    // 11).
    k.del();
    EXPECT_EQ(target->text(), QString());
    EXPECT_EQ(changes, 11);
    k.backspace(); // on an empty target: stays empty
    EXPECT_EQ(target->text(), QString());
}

TEST_F(KbdFixture, ShiftSwitchesTheNinePolishLettersAndTwoPressesRestoreThem) {
    const QString plain = QStringLiteral("EOASLZXCN");
    const QString polish = QStringLiteral("ĘÓĄŚŁŻŹĆŃ");
    k.show();
    // Shift maps the nine letters of plain, in order, onto the nine of polish; letters outside
    // that set are typed as they are.
    k.shift();
    EXPECT_TRUE(k.polish());
    for (QChar c : plain)
        k.press(QString(c));
    k.press(QStringLiteral("Q")); // not switched
    EXPECT_EQ(target->text(), polish + u'Q');
    k.shift();
    EXPECT_FALSE(k.polish());
    // The target is emptied first so the comparison covers only the letters typed after shift is
    // off.
    k.del();
    for (QChar c : plain)
        k.press(QString(c));
    EXPECT_EQ(target->text(), plain);
}

TEST_F(KbdFixture, EnterReturnsToTheTargetAndClosesOnlyAClosingKeyboard) {
    k.show();
    k.press(QStringLiteral("A"));
    EXPECT_FALSE(k.enterPressed());
    // With closing left at its initial value, enter() returns true, fires onEnter and onReturn
    // once each, and leaves the text as typed.
    EXPECT_TRUE(k.enter());
    EXPECT_TRUE(k.enterPressed());
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(target->text(), QStringLiteral("A")); // Enter keeps the text
    k.closing = false;
    EXPECT_FALSE(k.enter());
    // show() resets the enterPressed flag that the earlier enter() set.
    k.show();
    EXPECT_FALSE(k.enterPressed());
}

TEST_F(KbdFixture, EscapeLeavesTheTargetEmpty) {
    k.show();
    k.press(QStringLiteral("B"));
    // Unlike Enter, Escape clears the text and fires only onReturn.
    EXPECT_TRUE(k.escape());
    EXPECT_EQ(target->text(), QString());
    EXPECT_EQ(enters, 0);
    EXPECT_EQ(returns, 1);
}

TEST(Kbd, WithoutATargetTheKeysDoNothing) {
    Keyboard k;
    int calls = 0;
    // All three callbacks share one counter, so a final zero shows that none of them fired.
    k.onChange = k.onEnter = k.onReturn = [&] { ++calls; };
    k.show();
    k.press(QStringLiteral("A"));
    k.backspace();
    k.del();
    EXPECT_FALSE(k.enter());
    EXPECT_FALSE(k.escape());
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(k.enterPressed());
}

// The keyboard's place never covers its target: below it, else above it; inside the screen.
TEST(Kbd, PlaceLeavesTheTargetInSight) {
    const QRect screen(0, 0, 1024, 768);
    const QSize kbd(900, 330);
    // Trace with a 330-high keyboard: below, the target ends at 140 and the keyboard starts at
    // 148; above, 262 + 330 = 592 ends 8 short of the top at 600; on the right, x = 1024 - 900 =
    // 124; in the last case 500 + 8 + 330 passes 768 and 300 - 8 - 330 is negative, so the larger
    // top side wins at y 0 and x -20 is clamped to 0.
    struct Case {
        QRect target;
        QPoint expected;
    } cases[] = {
        {QRect(10, 100, 140, 40), QPoint(10, 148)},   // below
        {QRect(10, 600, 140, 40), QPoint(10, 262)},   // above
        {QRect(500, 100, 140, 40), QPoint(124, 148)}, // kept inside on the right
        {QRect(-20, 300, 140, 200), QPoint(0, 0)},    // neither fits: the side with more room
    };
    for (const Case& c : cases) {
        const QPoint p = KeyboardPlace(screen, c.target, kbd);
        EXPECT_EQ(p, c.expected) << c.target.y();
        EXPECT_TRUE(screen.contains(QRect(p, kbd))) << c.target.y();
    }
    // The last case is left out because, with neither side fitting, the keyboard at 0..330
    // overlaps the target at 300..500.
    for (const Case& c : {cases[0], cases[1], cases[2]})
        EXPECT_FALSE(QRect(KeyboardPlace(screen, c.target, kbd), kbd).intersects(c.target)) << c.target.y();
    // The echo line shows the target's text as typed.
    Keyboard k;
    // With no target the echo line is empty.
    EXPECT_EQ(k.echo(), QString());
    auto target = std::make_shared<PlainField>(QString());
    k.setTarget(target);
    k.press(QStringLiteral("W"));
    k.press(QStringLiteral("1"));
    EXPECT_EQ(k.echo(), QStringLiteral("W1"));
}

} // namespace
} // namespace wg
