// The notice window: colours, keys, the answer panels, sizes, and a question closed by the window
// manager.
#include "shell/ui/NoticeWindow.h"
#include "core/Notice.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace wg {
namespace {

class NoticeWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetNotices();
        // The no-op deleter keeps the shared pointer from deleting the fixture's own member
        // window.
        setNoticePresenter(std::shared_ptr<NoticePresenter>(&w, [](NoticePresenter*) {}));
    }
    void TearDown() override { resetNotices(); }
    // Shows a notice and acts on the window once it is up.
    bool show(const QString& text, Colour colour, bool question, std::function<void(NoticeWindow&)> act) {
        // `act` runs while the window is up; if it leaves the window open, `reject` closes it so
        // that `ShowNotice` can return.
        w.onShown = [act](NoticeWindow& n) {
            act(n);
            if (n.isVisible()) n.reject(); // never leave a test waiting
        };
        // Returns the answer `ShowNotice` reports once the window has closed; `colour` and
        // `question` are passed through unchanged.
        return ShowNotice(text, colour, question);
    }
    NoticeWindow w;
};

TEST_F(NoticeWindowTest, EnterIsYesEscapeIsNo) {
    struct Case {
        int key;
        bool question;
        bool expected;
    };
    // Return and Enter answer yes to a question, Escape answers no, and Return also closes a plain
    // notice with true.
    for (const Case& c : {Case{Qt::Key_Return, true, true}, Case{Qt::Key_Enter, true, true},
                          Case{Qt::Key_Escape, true, false}, Case{Qt::Key_Return, false, true}}) {
        bool closed = false;
        const bool answer = show(QStringLiteral("Usunąć ważenie?"), 0, c.question, [&](NoticeWindow& n) {
            QTest::keyClick(&n, Qt::Key(c.key));
            // Read inside `act`, before the fallback `reject`, so it shows that the key alone
            // closed the window.
            closed = !n.isVisible();
        });
        EXPECT_EQ(answer, c.expected) << c.key;
        EXPECT_TRUE(closed) << c.key;
    }
}

TEST_F(NoticeWindowTest, QuestionClosedByTheWindowManagerIsNoEvenAfterAYes) {
    // The same window object serves all three calls, so these check that the first call's yes does
    // not carry into the later answers.
    EXPECT_TRUE(show(QStringLiteral("Pierwsze?"), 0, true,
                     [](NoticeWindow& n) { QTest::keyClick(&n, Qt::Key_Return); }));
    // Closing the window directly, as the window manager would, counts as no.
    EXPECT_FALSE(show(QStringLiteral("Drugie?"), 0, true, [](NoticeWindow& n) { n.close(); }));
    EXPECT_FALSE(show(QStringLiteral("Trzecie?"), 0, true, [](NoticeWindow& n) { n.okButton()->click(); }));
}

TEST_F(NoticeWindowTest, PanelsCaptionsAndColours) {
    QString style;
    // Both flags start with the opposite of the expected result, so the checks also fail if `act`
    // never runs.
    bool okShown = false, answersShown = true;
    show(QStringLiteral("Błąd zapisu"), kRed, false, [&](NoticeWindow& n) {
        style = n.styleSheet();
        okShown = n.okButton()->isVisible();
        answersShown = n.yesButton()->isVisible() || n.noButton()->isVisible();
        EXPECT_EQ(n.memo()->toPlainText(), QStringLiteral("Błąd zapisu"));
        EXPECT_TRUE(n.windowTitle().isEmpty());
        n.okButton()->click();
    });
    EXPECT_TRUE(style.contains(QStringLiteral("#ff0000")));
    EXPECT_TRUE(okShown);
    EXPECT_FALSE(answersShown);

    // A "chc;" notice before any real question: answer panels with the first captions.
    QString no, yes;
    // Although `question` is false, the "chc;" prefix brings up the answer panels, and the prefix
    // is stripped from the shown text.
    const bool answer = show(QStringLiteral("chc;Zamknąć zamówienie?"), 0, false, [&](NoticeWindow& n) {
        style = n.styleSheet();
        no = n.noButton()->text();
        yes = n.yesButton()->text();
        EXPECT_FALSE(n.okButton()->isVisible());
        EXPECT_EQ(n.memo()->toPlainText(), QStringLiteral("Zamknąć zamówienie?"));
        n.yesButton()->click();
    });
    EXPECT_TRUE(answer);
    EXPECT_TRUE(style.contains(QStringLiteral("#008080")));
    EXPECT_EQ(no, QStringLiteral("Escape - Rezygnacja"));
    EXPECT_EQ(yes, QStringLiteral("Enter - Zatwierdzenie"));

    // A real question answered here means the next "CHC;" notice (upper case) gets the other pair
    // of captions.
    show(QStringLiteral("Pytanie?"), 0, true, [&](NoticeWindow& n) { n.noButton()->click(); });
    // Nothing is clicked, so the fallback `reject` closes this window.
    show(QStringLiteral("CHC;Dalej?"), 0, false, [&](NoticeWindow& n) {
        no = n.noButton()->text();
        yes = n.yesButton()->text();
    });
    EXPECT_EQ(no, QStringLiteral("Escape - Nie"));
    EXPECT_EQ(yes, QStringLiteral("Enter - Tak"));
}

TEST_F(NoticeWindowTest, LongNoticeIsCappedWithAScrollBar) {
    QStringList lines;
    for (int i = 1; i <= 20; ++i)
        lines << QStringLiteral("wiersz %1").arg(i);
    Qt::ScrollBarPolicy policy = Qt::ScrollBarAlwaysOff;
    int memoHeight = 0;
    // Twenty lines joined with CRLF are more than the text area shows without capping.
    show(lines.join(QStringLiteral("\r\n")), 0, false, [&](NoticeWindow& n) {
        policy = n.memo()->verticalScrollBarPolicy();
        memoHeight = n.memo()->height();
    });
    EXPECT_EQ(policy, Qt::ScrollBarAlwaysOn);
    // Ten pixels of slack are allowed over the cap for the frame.
    EXPECT_LE(memoHeight, kNoticeMaxMemoHeight + 10);
    // Nothing to show: no window, false.
    bool shown = false;
    // With empty text, `onShown` never runs and `ShowNotice` returns false.
    EXPECT_FALSE(show(QString(), 0, false, [&](NoticeWindow&) { shown = true; }));
    EXPECT_FALSE(shown);
}

} // namespace
} // namespace wg
