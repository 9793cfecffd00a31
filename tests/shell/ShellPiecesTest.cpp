// The error handler, the program information window and the user administration.
#include "ShellFixture.h"

#include "core/Config.h"
#include "core/State.h"
#include "core/Station.h"
#include "shell/ErrorHandler.h"
#include "shell/Users.h"
#include "shell/ui/InfoWindow.h"
#include "shell/ui/UsersWindow.h"

#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace wg::test {
namespace {

TEST(ErrorHandlerTest, LogsWithTraceClearsItAndEndsOnlyWithoutPermission) {
    resetState();
    resetNotices();
    // A plain TEST has no fixture, so this test installs its own recorder and resets it at the
    // end.
    auto rec = std::make_shared<NoticeRecorder>();
    setNoticePresenter(rec);
    st().Trace = {QStringLiteral("TfmWDL"), QStringLiteral("sdsZamowAfterScroll"), QStringLiteral("Z/12")};
    // The trace is laid out as "FORM :" window " ; " routine " , " detail, then CRLF and a line of
    // '!' in front of the message.
    EXPECT_EQ(UncaughtErrorText(QStringLiteral("boom")),
              QStringLiteral("FORM :TfmWDL ; sdsZamowAfterScroll , Z/12\r\n!!!!!!!!!!! boom"));
    QStringList shown;
    const auto show = [&](const QString& m) { shown << m; };
    // For an ordinary error the handler returns false, clears all three trace fields and calls
    // `show` once, without the password from the message text and without posting a notice.
    EXPECT_FALSE(HandleUncaughtError(QStringLiteral("alter user X password 'tajne1' failed"), show));
    EXPECT_TRUE(st().Trace.window.isEmpty() && st().Trace.routine.isEmpty() && st().Trace.detail.isEmpty());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_FALSE(shown[0].contains(QStringLiteral("tajne1")));
    EXPECT_TRUE(rec->texts.isEmpty());
    // For the "no permission" text it returns true and also posts the notice "Brak uprawnień do
    // pracy".
    EXPECT_TRUE(
        HandleUncaughtError(QStringLiteral("no permission for read/select access to TABLE WAZENIA"), show));
    EXPECT_EQ(rec->texts, QStringList{QStringLiteral("Brak uprawnień do pracy")});
    resetNotices();
}

TEST(InfoWindowTest, ShowsProgramDatabaseAndPlant) {
    resetState();
    InitConfig(QStringLiteral("/tmp"));
    st().DbPath = QStringLiteral("serwer:/dane/baza.fdb");
    // The executable path does not exist; the window still builds and shows the path as given, and
    // the date label as a fixed text.
    InfoWindow w(nullptr, QStringLiteral("/nie/ma/takiego/programu"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Informacje o programie "));
    EXPECT_EQ(w.label(QStringLiteral("Label1"))->text(), QStringLiteral("Wagorinal"));
    EXPECT_EQ(w.label(QStringLiteral("lwer"))->text(), QStringLiteral(" 1.6.3 [23.107]"));
    EXPECT_EQ(w.label(QStringLiteral("lnazfir"))->text(), kPlantName);
    EXPECT_EQ(w.label(QStringLiteral("lvet"))->text(), kVetNumber);
    EXPECT_EQ(w.label(QStringLiteral("lbBaza"))->text(), QStringLiteral("serwer:/dane/baza.fdb"));
    EXPECT_EQ(w.label(QStringLiteral("lbExe"))->text(), QStringLiteral("/nie/ma/takiego/programu"));
    EXPECT_EQ(w.label(QStringLiteral("lbData"))->text(), QStringLiteral("( 30.12.1899 00:00:00 )"));
    // The build's station kinds, as its setting lists them.
    EXPECT_EQ(w.label(QStringLiteral("lbRodzaje"))->text(), EnabledKindsText());
    // The kinds text is whatever `EnabledKindsText` produces; the only fixed part is that it
    // begins with kinds 0 and 1.
    EXPECT_TRUE(EnabledKindsText().startsWith(QStringLiteral("0;1;")));
}

class UsersTest : public ShellDbTest {
protected:
    // Only the users table is needed, so the refresh and the station rows are skipped.
    bool refreshed() const override { return false; }
    void SetUp() override {
        ShellDbTest::SetUp();
        if (HasFatalFailure()) return;
        // Flags as rows: ZOSIA wr=1, ADAM wr null, BOLEK wr 0, GRUPA typ 1 with wr=1.
        exec(QStringLiteral(
            "insert into myusers (iduz,loguz,imie,nazwisko,typ,wr) values (1,'ZOSIA','Zofia','Wzorek',0,1)"));
        exec(QStringLiteral("insert into myusers (iduz,loguz,imie,nazwisko,typ,wr) values "
                            "(2,'ADAM','Adam','Próbka',0,null)"));
        exec(QStringLiteral("insert into myusers (iduz,loguz,imie,nazwisko,typ,wr) values "
                            "(3,'BOLEK','Bolesław','Makieta',0,0)"));
        exec(QStringLiteral(
            "insert into myusers (iduz,loguz,imie,nazwisko,typ,wr) values (4,'GRUPA','','',1,1)"));
    }
    // Sorted and trimmed logins from `UsersList`, so comparisons ignore row order and column
    // padding.
    QStringList logins(bool terminalOnly) {
        QStringList out;
        DataSet ds = UsersList(terminalOnly);
        for (; !ds.eof(); ds.next())
            out << ds.str(QStringLiteral("loguz")).trimmed();
        out.sort();
        return out;
    }
};

TEST_F(UsersTest, FlagsAndFilters) {
    // GRUPA has wr=1 but never appears, so `UsersList` leaves out rows with typ 1 in both modes.
    EXPECT_EQ(logins(true), QStringList{QStringLiteral("ZOSIA")});
    EXPECT_EQ(logins(false),
              QStringList({QStringLiteral("ADAM"), QStringLiteral("BOLEK"), QStringLiteral("ZOSIA")}));
    // Toggling a null flag sets it, while `SetUserFlag(false)` clears ZOSIA's, so only ADAM
    // remains flagged.
    EXPECT_TRUE(ToggleUserFlag(QStringLiteral("2"), QVariant())); // empty becomes 1
    EXPECT_TRUE(SetUserFlag(QStringLiteral("1"), false));         // "Cofnij"
    EXPECT_EQ(logins(true), QStringList{QStringLiteral("ADAM")});
    // Toggling from 1 clears the flag, leaving no flagged operators.
    EXPECT_TRUE(ToggleUserFlag(QStringLiteral("2"), 1));
    EXPECT_TRUE(logins(true).isEmpty());
}

TEST_F(UsersTest, WindowListsSortedAndTogglesWithADoubleClick) {
    UsersWindow w;
    // The checks run inside `exec`'s event loop; the `Close` guard accepts the dialog in its
    // destructor, so `exec` returns even when an ASSERT leaves the lambda early.
    QTimer::singleShot(0, &w, [&] {
        struct Close {
            UsersWindow& w;
            ~Close() { w.accept(); }
        } close{w};
        // The window opens on the flagged-only filter, which here holds just ZOSIA.
        EXPECT_EQ(w.table()->rowCount(), 1); // "Użytkownicy ŚT" first
        QRadioButton* all = nullptr;
        for (QRadioButton* r : w.findChildren<QRadioButton*>())
            if (r->text() == QStringLiteral("Wszyscy użytkownicy")) all = r;
        ASSERT_NE(all, nullptr);
        QTest::mouseClick(all, Qt::LeftButton);
        QTableWidget* t = w.table();
        ASSERT_EQ(t->rowCount(), 3);
        EXPECT_EQ(t->item(0, 0)->text(), QStringLiteral("ADAM"));
        EXPECT_EQ(t->item(2, 0)->text(), QStringLiteral("ZOSIA"));
        // Column 3's check box mirrors the wr flag.
        EXPECT_EQ(t->item(2, 3)->checkState(), Qt::Checked);
        // Row 0 is ADAM after sorting; his null flag becomes set.
        w.toggle(0); // ADAM, empty flag
        EXPECT_EQ(t->item(0, 3)->checkState(), Qt::Checked);
    });
    w.exec();
    // After the window closes, the database holds the toggled flag too.
    EXPECT_EQ(logins(true), QStringList({QStringLiteral("ADAM"), QStringLiteral("ZOSIA")}));
}

} // namespace
} // namespace wg::test
